// A bank statement booked: the clients' incoming payments against their
// unpaid invoices, or the company's payments to performers against the
// performers' invoices. Each payment is matched to its counterparty (INN,
// then short name, then full name; an empty value matches nothing) and to
// invoices (the one of the same sum whose number the purpose names, else
// the first of the same sum, else the oldest ones until they cover it); the
// user corrects the matches; booking goes through the one payment-booking
// service, the whole statement in one transaction.
//
// A statement is remembered as imported (ПД.ini, section
// "1CClientBankExchange": its creation date → its creation times) only
// after its booking was stored; a payment whose counterparty already holds
// an invoice, or a part payment of one, paid on its date by its payment
// order is not booked again.
#pragma once

#include "bank/BankExchange.h"
#include "finance/PaymentBooking.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {
class AppContext;
}

namespace kv::bank {

// One payment as the import window shows it.
struct ImportRow {
    bool on = true;              // book it
    QString name;                // the payer's (recipient's) name; the counterparty's once matched
    QString inn;
    QString amountText;
    Money amount;
    QString date;                // dd.mm.yyyy
    QString issued;              // the payment order's own date ("Дата=")
    QString invoiceNumbers;      // "15а, 16"
    QString invoiceIds;          // "12,13"
    QString paymentOrder;        // the statement's "Номер="
    QString purpose;
    int counterparty = 0;        // the matched client (performer), 0 none
};

// One invoice booked.
struct ImportResult {
    QString who;
    QString number;
    Money paid;     // the invoice's paid sum after the import
    QString date;
    bool part = false;  // still not paid in full
};

// The money of a booked payment that its invoices did not take (they lacked
// less than it brought): it stays unbooked, and the user is told.
struct UnbookedRest {
    QString who;
    QString paymentOrder;
    QString date;
    Money amount;
};

// An unpaid invoice of a counterparty, as the invoice picker lists it.
struct UnpaidInvoice {
    int id = 0;
    QDate date;
    QString number;  // number and postfix
    QString counterparty;
    Money sum, paid;
    QDate paidOn;
    bool sent = false, orig = false, scan = false;
};

class StatementImport {
public:
    StatementImport(AppContext& ctx, Side side, int firmId);

    Side side() const { return m_side; }

    // The own firms' INNs and the counterparties (active ones, in name order;
    // clients within the user's scope).
    void LoadLists();
    const QStringList& Names() const { return m_names; }
    // The counterparty of a short name (0 none) and its INN.
    int IdOfName(const QString& name) const;
    QString InnOfName(const QString& name) const;

    // Whether the memory holds the statement as imported.
    bool AlreadyImported(const Statement& st) const;
    // Writes it there (after the booking was stored).
    void Remember(const Statement& st) const;

    // The rows of a statement: payments between the company's own accounts
    // only with ownPayments; with onlyNew, the payments of a matched
    // counterparty booked before are left out. Every row is matched when
    // match is set. Throws StatementError for a payment date that is no date.
    QList<ImportRow> Rows(const Statement& st, bool ownPayments, bool onlyNew, bool match);

    // Matches a row: by its name alone (byName), else by INN, short name,
    // full name; then its invoices.
    void MatchRow(ImportRow& row, bool byName);
    // The counterparty chosen by hand (a short name of Names()).
    void SetCounterparty(ImportRow& row, const QString& name);

    // The counterparty's unpaid invoices of the firm, oldest first.
    QList<UnpaidInvoice> UnpaidInvoices(int counterparty) const;

    // Books the rows that are on and have invoices, in one transaction;
    // progress(i) before row i. The notices of the orders that became paid
    // go into *booking. Remembers the statement once stored.
    QList<ImportResult> Book(const QList<ImportRow>& rows, const Statement& st, Booking* booking,
                             const std::function<void(int)>& progress = {});
    // What the last Book left unbooked of its payments, in row order.
    const QList<UnbookedRest>& Unbooked() const { return m_unbooked; }

    // "1CClientBankExchange" of ПД.ini in the data folder.
    QString MemoryFile() const;

private:
    struct Counterparty {
        int id = 0;
        QString name, fullName, inn;
    };
    int find(const ImportRow& row, bool byName) const;
    // Whether an invoice of the counterparty, or a part payment of one,
    // holds the row's payment order, paid on the day it was written off or
    // on the order's own date.
    bool bookedBefore(int counterparty, const ImportRow& row) const;

    AppContext& m_ctx;
    Side m_side;
    int m_firmId;
    QStringList m_ownInns;
    QList<Counterparty> m_list;
    QStringList m_names;
    QList<UnbookedRest> m_unbooked;
};

// Every double quote out.
QString RemoveQuotes(QString s);

}  // namespace kv::bank
