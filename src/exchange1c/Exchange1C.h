// The exchange with the accounting program: its settings and marks in
// ПД.ini of the data folder, the four lists of what can be unloaded, the
// exports of the checked rows into exchange files, and the imports of
// counterparties and client payment documents from its files.
//
// Lists are rows of texts in a fixed column layout (the export reads them
// back by column, hidden columns included):
//   counterparties: 0 unused, 1..16 the values of CounterpartyField + 1, 17 the ID;
//   documents: 1 date, 2 number, 3 kind text, 4 client (payer), 5 total,
//     6 ID, 7 tax, 8 payer's INN/KPP;
//   purchases: 1 date, 2 number, 3 performer, 4 total, 5 INN/KPP, 6 tax,
//     7/8 VAT invoice number/date, 9/10 act, 11 ID, 12/13 invoice.
//
// A file is written whole before anything is marked: a failed save leaves
// no mark and no order closed. An import runs in one transaction per file:
// a failure stores nothing of it.
#pragma once

#include "platform/db/SqlCondition.h"

#include "exchange1c/ExchangeFiles.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kv {
class AppContext;
}

namespace kv::exchange1c {

// A message for the user: its title and HTML text.
class ExchangeError : public std::runtime_error {
public:
    ExchangeError(QString title, QString html)
        : std::runtime_error(html.toStdString()), m_title(std::move(title)), m_html(std::move(html)) {}
    const QString& title() const { return m_title; }
    const QString& html() const { return m_html; }

private:
    QString m_title, m_html;
};

// The paths and options kept in section Обмен.
struct ExchangeSettings {
    QString cltLoad, docLoad, wrkLoad, cltUnload, docUnload, wrkUnload, buyUnload;
    bool description = true;
    bool createOrders = false;
};

// The default file of a key: the user's documents folder and the file's
// usual name.
QString DefaultExchangePath(const QString& fileName);

struct ListRow {
    QStringList cells;
    bool exported = false;
};

// The unload modes of purchases: 1 every order, 2 invoices, 3 VAT invoices,
// 4 acts, 5 transfer documents.
enum PurchaseMode { AllOrders = 1, Invoices, VatInvoices, Acts, Transfers };

struct CounterpartyImport {
    int added = 0, updated = 0;
};

struct DocumentImport {
    int added = 0;
    QStringList refused;     // "<b>Счет № 12</b> от 01.03.2023 — <b>300,00 руб.</b>"
    QStringList duplicates;  // "<b>Счет № 12</b> уже существует."
    QList<int> orders;       // orders that received a document
};

// One document row of the load list, with what the file says of it.
struct LoadDocument {
    ReadDocument doc;
    bool checked = false;
};

class Exchange1C {
public:
    explicit Exchange1C(AppContext& ctx);

    // ---- Settings and marks ------------------------------------------------------

    QString IniPath() const;
    ExchangeSettings LoadSettings() const;
    // One key of section Обмен.
    void SaveSetting(const QString& key, const QString& value) const;
    QString Prefix(const QString& firm) const;
    void SavePrefix(const QString& firm, const QString& prefix) const;
    bool IsMarked(const QString& section, const QString& key) const;

    // ---- Lists -------------------------------------------------------------------

    // The active firm of the name, 0 when none.
    int FirmId(const QString& firm) const;
    // The active clients (performers), narrowed by the condition of the
    // client (performer) filter when it has one.
    QList<ListRow> Clients(const SqlCondition& filter = {}) const;
    QList<ListRow> Workers(const SqlCondition& filter = {}) const;
    QList<ListRow> Documents(int firmId, const QDate& from, const QDate& to) const;
    QList<ListRow> Purchases(int firmId, const QDate& from, const QDate& to, PurchaseMode mode, bool byOrigDate) const;
    static QString PurchaseNumberHeader(PurchaseMode mode);

    // ---- Export ------------------------------------------------------------------

    // Each writes the rows given (the checked, shown ones; the window tells
    // an empty list itself) to the path and
    // returns how many elements it wrote; then marks them, and with the
    // setting to block orders closes the documents' orders. Throws
    // ExchangeError with the user's message.
    int ExportCounterparties(bool workers, const QList<ListRow>& rows, const QString& path) const;
    int ExportDocuments(const QString& firm, const QString& prefix, bool detailed, const QList<ListRow>& rows,
                        const QString& path) const;
    // The documents and purchases are written as they are when exported: a
    // row whose document (order) is gone meanwhile is left out and unmarked.
    int ExportPurchases(const QString& firm, const QString& prefix, bool detailed, PurchaseMode mode,
                        const QList<ListRow>& rows, const QString& path, bool byOrigDate = false) const;

    // The ORDER BY of detailed lines by the user's sort of the journal.
    QString OrderLinesPriority() const;

    // ---- Contracts ---------------------------------------------------------------

    struct Contract {
        QString number, date;
    };
    Contract DocContract(int documentId) const;
    Contract PurchaseContract(int orderId) const;
    // The type of the client's contract of the firm with that number and
    // date; 1 when none matches.
    int FindContractType(int firmId, int clientId, const Contract& c) const;

    // ---- Import ------------------------------------------------------------------

    // Reads an exchange file; throws ExchangeError for a missing file and
    // for one that breaks the format (with its place).
    static ExchangeFile ReadFile(const QString& path);

    // The rows given (the checked ones), in one transaction; a failure
    // stores nothing of them. Throws ExchangeError without the right.
    CounterpartyImport ImportCounterparties(bool workers, const QList<Counterparty>& rows, bool update) const;
    DocumentImport ImportDocuments(const QString& firm, const QList<ReadDocument>& docs, bool createOrders) const;

private:
    // The rows of the lists, of a period and of the documents (orders) of
    // the IDs when given.
    QList<ListRow> documentRows(int firmId, const std::optional<QPair<QDate, QDate>>& period,
                                const QList<int>* ids) const;
    QList<ListRow> purchaseRows(int firmId, const std::optional<QPair<QDate, QDate>>& period, PurchaseMode mode,
                                bool byOrigDate, const QList<int>* ids) const;
    int createOrder(int firmId, int clientId, Money amount, const QDate& day) const;
    void closeOrders(const QString& condition, int id) const;
    QString responsible(const QString& condition, int id) const;
    void requireRight() const;

    AppContext& m_ctx;
};

// The document kind of a list's kind text ("Счет", "Сч-ф", "Акт", "УПД"), 0
// for another; and back.
int KindOfText(const QString& text);
QString TextOfKind(int kind);
// The tax of a document as the list shows it: -1 gives "0", 0 "0%", else the rate.
QString TaxText(int tax);
// INN and KPP of a key "INN/KPP" (KPP "" without a slash).
QPair<QString, QString> SplitKey(const QString& key);

}  // namespace kv::exchange1c
