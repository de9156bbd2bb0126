// The journal of the payment documents issued to clients: the documents of
// a period, a client, an own firm, a kind and a payment state, or exactly
// the documents of one order; each row with its sums, payment and marks.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace db {
class Query;
}

enum class PDPayment { All, Unpaid, PartlyPaid, Paid };

struct PDLogFilter {
    // Order mode: exactly these documents; period, client and firm play no
    // part.
    bool orderMode = false;
    QList<int> ids;
    // A number or postfix sought once: any date, client and firm.
    QString findNumber;
    QDate from, to;
    int clientId = 0;  // 0: every client
    int firmId = 0;    // 0: every firm
    int kind = 0;      // 0: every kind, else 1 invoice … 4 transfer document
    PDPayment payment = PDPayment::All;
    // The performer invoices to pay: only those not paid in full; the firm
    // left out when allFirms.
    bool toPay = false;
    bool allFirms = false;
};

struct PDLogRow {
    int id = 0;
    QDate date;
    int kind = 1;
    int number = 0;
    QString postfix;
    QString numberText;  // the firm's prefix of the kind, number, postfix
    QString client;      // the client, or the performer of a performer document
    int clientId = 0;    // its ID (two clients may share a name)
    int firmId = 0;
    Money sum, paid;
    QDate payDate;       // invoices only
    int byOrder = 0;     // the order a document was issued for alone
    bool sent = false, orig = false, scan = false;
    bool edo = false;    // the client takes its documents through electronic document flow
    int tax = 0;         // the VAT rate; -1 without VAT
};

struct PDLogClient {
    int id = 0;
    QString name;
    QString inn;  // ИННКПП
};

class PDLog {
public:
    // workers: the documents received from performers (ИспПлатежи), the
    // performer in place of the client; else the client documents within
    // the user's clients.
    explicit PDLog(AppContext& ctx, bool workers = false);
    bool workers() const { return m_workers; }

    // "Счет", "Сч-ф", "Акт", "УПД".
    static QString KindName(int kind);
    // "—" without VAT, else the rate and "%".
    static QString TaxText(int tax);
    // The days of a period preset: 1 week, 2 month, 3..6 quarters, 7 year;
    // false for any other code ("Все" is AllDates).
    static bool PresetDays(int code, const QDate& today, QDate* from, QDate* to);

    // The active clients within the user's scope (the active performers),
    // by name.
    QList<PDLogClient> Clients();
    // The documents the filter lets through, by date, number and kind.
    QList<PDLogRow> Load(const PDLogFilter& filter);
    // One document as the journal shows it; none when it is gone or out of
    // the user's scope.
    std::optional<PDLogRow> Row(int id);
    // Many documents at once, by ID (those gone or out of scope missing).
    QHash<int, PDLogRow> Rows(const QList<int>& ids);
    // The dates of the earliest and the latest document of the client and
    // the firm (0: all); today for both when there is none.
    std::pair<QDate, QDate> AllDates(int clientId, int firmId);

    // The documents of an order: its linked invoice, VAT invoice, act and
    // transfer document, then those issued for it alone; each once. The
    // performer journal's: those linked to the order and to its
    // subcontracted vehicles.
    QList<int> OrderDocumentIds(int orderId);
    // Only the documents issued for the order alone (those between the
    // order's own firms among them).
    QList<int> DirectDocumentIds(int orderId);

private:
    PDLogRow read(db::Query& q) const;
    void addScope(db::Query& q) const;
    QString table() const;
    AppContext& m_ctx;
    bool m_workers = false;
};

}  // namespace kv
