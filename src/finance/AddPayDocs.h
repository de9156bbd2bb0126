// The documents a performer hands over for one order registered in one step
// ("Платежные документы от исполнителя" of the order window): an invoice, a
// VAT invoice, an act and a transfer document, each with its number,
// postfix and date, the order's performer sum and the VAT rate; each linked
// to the order. Numbers run per performer, kind and calendar year; a number
// the performer already used with the firm in that year is refused. No
// printed form is made.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace kv {

class AppContext;

struct AddPayDocsKind {
    bool on = true;
    QString number;   // digits; empty stores 0
    QString postfix;
    QDate date;
};

// What the dialog registers.
struct AddPayDocsInput {
    int orderId = 0;
    int firmId = 0;       // the own firm of the order's performer side (the buyer)
    int workerId = 0;     // the performer (the seller)
    Money sum;            // the order's performer sum: every document's sum
    bool commonNumber = false;  // the VAT invoice, act and transfer document take the invoice's
    bool withoutVat = false;
    QString vat = QStringLiteral("20");  // the rate typed
    std::array<AddPayDocsKind, 4> kinds;
};

// The order as the dialog opens on it.
struct AddPayDocsOrder {
    bool found = false;
    int firmId = 0, workerId = 0;
    Money sum;
    bool withoutVat = false;       // the performer's "without VAT"
    std::array<bool, 4> has{};     // the kinds the order has already
};

class AddPayDocs {
public:
    explicit AddPayDocs(AppContext& ctx) : m_ctx(ctx) {}

    // "Счет", "Счет-фактура", "Акт", "УПД" for the messages.
    static QString KindTitle(int kind);

    AddPayDocsOrder Order(int orderId);
    // The next number of each kind of the performer in the year (1 when it
    // has none), and the postfix of its latest one.
    void Propose(int workerId, int year, std::array<QString, 4>* numbers, std::array<QString, 4>* postfixes);
    // Registers the kinds ticked (those the order has already are passed
    // over) and links them to the order, in one transaction; the new IDs.
    // Refusals (no right, a rate or number that is no number, a number used
    // already) come as BookingError with nothing written.
    QList<int> Create(const AddPayDocsInput& in);

private:
    AppContext& m_ctx;
};

}  // namespace kv
