// The one booking of money received from clients or paid to performers and
// dispatchers: every window and import that books a payment goes through
// it (the payment-document journals' "Провести оплату", the document cards,
// the part-payment lists of orders and invoices, the bank statements).
//
// What a booking touches, in this order, all in one transaction per command
// (a failure rolls everything back and reaches the caller):
//   1. the invoice: its paid sum (СуммаОплач), payment date (ДатаОплСч) and
//      payment order;
//   2. the paid flags of its orders (Оплата.ОплатаКлиента/ОплКлтДата, the
//      performer's and the dispatcher's twins): an invoice paid in full pays
//      every order; a part of it pays the orders it covers, oldest first
//      (by start, then ID), and the order where the money runs out gets
//      what is left as one part payment marked with the invoice;
//   3. the part payments (ЧастОпл, ВодЧастОпл, ДспЧастОпл by order;
//      КлтЧастПлат, ИспЧастПлат by invoice): a command adds, changes or
//      removes one row and never deletes the others; the invoice's own row
//      on an order is adjusted, not added again;
//   4. the e-mail notices of the orders that became paid ("CLT_PAY",
//      "WRK_PAY"), handed back in Booking::notices for the windows to send
//      once the command is stored (SendBookingNotices, finance/windows/FinanceCard.h);
//   5. the refresh of what shows it: each changed order's version rises and
//      its notice goes out (OrdersChanged), the changed documents and part
//      payments are announced (ChangeNotifier), so the journals, cards and
//      order windows read them again.
//
//   PaymentBooking booking(ctx, BookSide::Client);
//   const Booking b = booking.PayInvoices({12, 15}, day, QStringLiteral("ПП 17"));
//   SendBookingNotices(host, b);
//
// Commands check their right where they run and throw BookingError (title
// and HTML for the message dialog) when it is missing or the input is wrong;
// nothing is written then.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kv {

class AppContext;

// Whose money: the client's payments for its orders and invoices, the
// performer's for the orders it carried out and the documents it issued,
// the dispatcher's pay (orders only, no documents, no notices).
enum class BookSide { Client, Worker, Dispatcher };

class BookingError : public std::runtime_error {
public:
    BookingError(QString title, QString html)
        : std::runtime_error(html.toStdString()), m_title(std::move(title)), m_html(std::move(html)) {}
    const QString& title() const { return m_title; }
    const QString& html() const { return m_html; }

private:
    QString m_title;
    QString m_html;
};

// An e-mail notice of orders that became paid: SendMailNotification(event,
// orderId, byOrders).
struct PaymentNotice {
    QString event;     // "CLT_PAY", "WRK_PAY"
    int orderId = 0;   // the first of the orders
    QString byOrders;  // every order of the notice, "12,15"
    friend bool operator==(const PaymentNotice&, const PaymentNotice&) = default;
};

// What a command changed.
struct Booking {
    QList<int> orders;     // orders whose payment changed, in the order met
    QList<int> paid;       // orders the command marked paid
    QList<int> documents;  // documents whose paid sum changed
    QList<PaymentNotice> notices;
};

// One part payment (instalment).
struct Instalment {
    int id = 0;
    QDate date;
    Money sum;
    QString comment;
    int invoice = 0;  // by order: the invoice whose payment made the row (0 typed by hand)
};

// Where part payments are kept: by order (the order's ID) or by invoice
// (the document's ID; clients and performers only).
struct InstalmentOwner {
    bool byInvoice = false;
    int id = 0;
};

class PaymentBooking {
public:
    PaymentBooking(AppContext& ctx, BookSide side);

    BookSide side() const { return m_side; }

    // ---- Invoices --------------------------------------------------------------

    // The invoices paid in full on the day ("Провести оплату"): each one's
    // paid sum becomes its sum, every order of it paid on the day with an
    // audit line; the payment order is written when given (nullopt keeps
    // the stored one). Documents of other kinds in the list are passed over.
    // Notices: the orders of one counterparty together. unasked: those the
    // caller showed as not paid in full (nobody was asked to pay them
    // again); one of them found paid in full once locked (on another
    // workstation meanwhile) is passed over and named in *passedOver.
    Booking PayInvoices(const QList<int>& invoices, const QDate& day, const std::optional<QString>& paymentOrder,
                        const QList<int>& unasked = {}, QList<int>* passedOver = nullptr);

    // The paid sum of an invoice as a card sets it, spread over its orders:
    // 0 makes every order unpaid; the invoice's sum or more pays every
    // order; a part pays the orders it covers (see above). Short of the
    // whole invoice, an order its own part payments (typed by hand) pay in
    // full stays paid by them. The payment
    // date is kept only with a paid sum; the payment order is written as
    // given (nullopt keeps it). orderAudit, when not empty, is written with
    // the order's ID for each order marked paid.
    Booking SetInvoicePaid(int invoice, Money paid, const QDate& day, const std::optional<QString>& paymentOrder,
                           const QString& orderAudit = {});

    // Money received for an invoice (a bank statement's payment): at most
    // what the invoice still lacks is applied; a payment that does not pay
    // the whole invoice at once is kept as a part payment of the invoice
    // ("Предоплата по счету № …", with the payment order); then the
    // invoice's new paid sum is spread as SetInvoicePaid does. Returns what
    // was applied (0 when nothing: a paid invoice, an amount of 0 or less)
    // in *applied.
    Booking ReceivePayment(int invoice, Money amount, const QDate& day, const QString& paymentOrder, Money* applied);

    // Locks an invoice to the end of the caller's transaction as every
    // booking of it takes it: its orders first (by ID), then the document.
    // On the server a payment of the invoice or of one of its orders booked
    // elsewhere at the same time waits (or is waited for) and is counted.
    // The caller's transaction reads what is committed
    // (db::Isolation::ReadCommitted).
    void LockInvoice(int invoice);

    // An invoice about to be deleted gives its payment back: its part
    // payments by invoice go, its paid sum becomes 0, every order of it
    // loses the part payment the invoice made on it and is unpaid, but for
    // one its own part payments (typed by hand or spread over orders, which
    // stay) still pay in full. The caller deletes the document in the
    // same transaction and checks its own right.
    Booking DropInvoice(int invoice);

    // ---- Part payments ---------------------------------------------------------

    // The part payments of an order or an invoice, by date and ID.
    QList<Instalment> Instalments(const InstalmentOwner& owner);
    // A part payment added, changed or removed (the day is kept whole; a sum
    // of 0 is refused). label: the order's number or the invoice's number
    // for the audit line. By order, the order's paid flag then follows its
    // part payments (paid when they reach its sum, on the day of the part
    // saved) and its invoice's paid sum is counted again; by invoice, the
    // invoice's paid sum becomes the sum of its part payments, spread over
    // its orders at once.
    Booking AddInstalment(const InstalmentOwner& owner, const QDate& day, Money sum, const QString& comment,
                          const QString& label);
    Booking EditInstalment(const InstalmentOwner& owner, int instalmentId, const QDate& day, Money sum,
                           const QString& comment, const QString& label);
    // After a removal the paid flag and the invoice's paid sum are settled
    // again as after a change; an order its part payments did not pay
    // before (paid by its invoice, or marked by hand) stays paid.
    Booking DeleteInstalment(const InstalmentOwner& owner, int instalmentId);

    // The paid sums of invoices counted again from their orders: the sums of
    // the paid orders and the part payments of the others, dated the day
    // and with the payment order when given (the payment spread over a
    // counterparty's orders, an order saved, the orders' paid marks set at
    // once). Without a day the invoice keeps its payment date (today when
    // it had none); a paid sum of 0 never has one. Runs inside the caller's
    // transaction when there is one; no right is checked here (the caller's
    // command has its own).
    Booking RecountInvoices(const QList<int>& invoices, const std::optional<QDate>& day,
                            const std::optional<QString>& paymentOrder);

    // ---- Orders ----------------------------------------------------------------

    // Money spread over orders in the order given ("Проведение оплаты по
    // клиенту", the performer's and the dispatcher's twins): each order gets
    // what it still owes (its sum less its part payments) as one part
    // payment dated the day, and is marked paid on the day, until the money
    // runs out; the order where it runs out gets what is left as a part
    // payment and stays unpaid. Then the paid sums of the invoices of the
    // orders that received money are counted again (dated the day, with the
    // payment order when not empty). The money left over comes back in
    // *rest. Needs the right to book the side's operations.
    struct OrderShare {
        int order = 0;
        Money sum;
        bool inFull = false;
    };
    Booking PayOrders(const QList<int>& orders, Money money, const QDate& day, const QString& paymentOrder,
                      QList<OrderShare>* shares, Money* rest);

    // ---- Texts ---------------------------------------------------------------

    // "Счет № 15а" of a document: the firm's prefix, number and postfix.
    QString InvoiceNumber(int invoice);

private:
    struct Names;
    const Names& names() const;
    struct Order;
    QList<Order> invoiceOrders(int invoice);
    void requireRight(bool granted) const;
    void markOrder(int order, bool paid, const QDate& day, bool keepDate = false);
    void setOwnInstalment(int order, int invoice, Money sum, const QDate& day, const QString& number);
    // The orders to notify. inFull: the whole invoice is paid, every order
    // with it, whatever the sums.
    QList<int> spread(int invoice, Money paid, const QDate& day, const QString& orderAudit, Booking& b, bool inFull = false);
    // removed: the sum of a part payment just removed from the order.
    void settleOrder(int order, const std::optional<QDate>& day, Booking& b, const std::optional<Money>& removed = std::nullopt);
    // Locks the order or the invoice of part payments (see LockInvoice);
    // false when it is no longer there.
    bool lockOwner(const InstalmentOwner& owner);
    void recountInvoice(int invoice, const std::optional<QDate>& day, const std::optional<QString>& paymentOrder, Booking& b);
    void invoiceFromInstalments(int invoice, Booking& b);
    void writeInvoice(int invoice, Money paid, const std::optional<QDate>& day, const std::optional<QString>& paymentOrder);
    void finish(Booking& b);
    void notify(Booking& b, const QList<int>& paidOrders);

    AppContext& m_ctx;
    BookSide m_side;
};

}  // namespace kv
