// The card of one client payment document: its number, postfix and date,
// the printing options, the delivery marks with their dates and, for an
// invoice, the paid sum with its payment date and payment order. Saving an
// invoice books its paid sum through the payment booking (the orders follow
// in the same transaction).
#pragma once

#include "finance/PaymentBooking.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

struct PDCardData {
    int id = 0;
    int kind = 1;              // 1 invoice, 2 VAT invoice, 3 act, 4 transfer document
    QString number;            // НомерДок as typed (digits)
    QString postfix;
    QDate date;
    bool details = false;      // ПдрДок
    bool tarif = false;        // TarifMode
    Money sum;                 // СуммаДок
    Money paid;                // invoices
    QDate payDate;             // invoices; today when none is stored
    QString paymentOrder;
    bool sent = false, orig = false, scan = false;
    QDate sentDate, origDate, scanDate;  // invalid when none is stored
    bool closedOrder = false;  // the order that carries it is closed: number, postfix and date stay
    // The payment as the card read it: a save that leaves it so books
    // nothing (a payment booked meanwhile elsewhere stays).
    Money loadedPaid;
    QDate loadedPayDate;
    QString loadedPaymentOrder;
};

class PDCard {
public:
    // Client documents (Платежи, within the user's clients) or the documents
    // received from performers (ИспПлатежи: no detail or tariff options; a
    // number left empty is stored as 0).
    explicit PDCard(AppContext& ctx, BookSide side = BookSide::Client) : m_ctx(ctx), m_side(side) {}
    BookSide side() const { return m_side; }

    // The document as the card shows it; none when it is gone or out of the
    // user's clients.
    std::optional<PDCardData> Load(int id);
    // "Счет № 15а — 12000 руб.".
    QString Caption(const PDCardData& d) const;

    // Stores the card: the number must be a whole number of the column's
    // range, the date filled and, for a paid sum, the payment date; the
    // marks are written only with the right to mark documents. An invoice's
    // paid sum is spread over its orders. Refusals come as BookingError,
    // nothing written. The notices of the booking to send come back.
    Booking Save(const PDCardData& d);

private:
    bool workers() const { return m_side == BookSide::Worker; }
    AppContext& m_ctx;
    BookSide m_side;
};

}  // namespace kv
