// A payment spread over a counterparty's unpaid orders: money received from
// a client, or paid to a performer or a dispatcher. The payment joins the
// counterparty's advance balance and goes to the ticked orders by ascending
// ID: an order whose debt is covered is marked paid on the payment date,
// the order where the money runs out gets what is left, and the rest stays
// as the balance. The paid sums of the invoices of the orders that received
// money follow. All of it in one transaction.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

enum class PieceSide { Client, Worker, Disp };

struct PieceCounterparty {
    int id = 0;
    QString name;
    QString inn;  // searched with the name ("" for dispatchers)
};

struct PieceSetChoice {
    int counterparty = 0;
    int firmId = 0;
    bool allFirms = false;
    bool onlyCashless = false;  // clients and performers
    QString driver;             // performers: only this driver's orders ("" all)
};

struct PieceOrder {
    int id = 0;
    QString label;      // OrderNum, or the ID
    QString html;       // the description of the list
    QString driver;
    Money sum, paid;    // what is owed in all, and paid so far
    Money debt() const { return sum - paid; }
};

struct PieceSetResult {
    QString report;             // the HTML of "Результаты проведения"
    Money remainder;            // the new advance balance
    QList<int> paidInFull;      // ascending
    QList<int> paidInPart;
    QList<int> invoices;        // the invoices whose paid sum was recomputed
};

class PieceSet {
public:
    PieceSet(AppContext& ctx, PieceSide side);

    PieceSide side() const { return m_side; }
    // "Проведение оплаты по клиенту" ...
    QString Caption() const;
    // "ClientPieceSet", "WorkerPieceSet"; "" for dispatchers.
    QString IniSection() const;
    bool HasCashless() const { return m_side != PieceSide::Disp; }

    // The counterparties (clients within the user's scope), by name.
    QList<PieceCounterparty> Counterparties();
    // The advance balance now.
    Money Balance(int counterparty);
    // The unpaid orders of the choice, in the order the settings give.
    QList<PieceOrder> Orders(const PieceSetChoice& choice);

    // Spreads balance + newMoney over the ticked orders. Refusals ("Нет
    // заказов", "Отсутствует сумма") come as messages, with nothing; a
    // database failure rolls everything back and reaches the caller.
    std::optional<PieceSetResult> Distribute(const PieceSetChoice& choice, const QList<int>& ticked, Money newMoney,
                                             const QDate& payDate, const QString& paymentOrder);

    // Sets the advance balance by hand: only with the right to change
    // operations of the side; logged. False when refused.
    bool SaveBalance(int counterparty, Money value);

private:
    struct Names;
    const Names& names() const;

    AppContext& m_ctx;
    PieceSide m_side;
};

}  // namespace kv
