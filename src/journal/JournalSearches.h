// The quick ways to narrow the orders journal, as conditions for its
// selection (FilterData): the quick filter by a column's value, the number
// search of the ribbon, the search by a document's number, the keyword
// suggestions and their chips, and the match of a word in the journal's
// cells. Values are bound; typed text is searched for as text.
#pragma once

#include "platform/db/SqlCondition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

struct Session;
namespace db {
class Database;
}

// The quick filter of a header click: the orders whose value in the column
// of `kind` equals `value`, the text of the current order's cell (`orderId`
// its order; `docKind` the document kind chosen for the event-date columns
// 74 and 75, 0 none). Nothing for kinds that do not filter (the menus of
// kinds 1 and 2 included) and for an event-date column without its kind.
// The status column goes by the current order's status, not by its cell.
std::optional<SqlCondition> QuickFilterCondition(int kind, const QString& value, qint64 orderId, int docKind);

// The number search of the ribbon: 1 an order's number, 2 a client invoice's
// number, 3 a performer invoice's. Nothing when the text is no whole number.
enum class NumberSearchMode { Order = 1, ClientInvoice = 2, WorkerInvoice = 3 };
std::optional<SqlCondition> NumberSearchCondition(NumberSearchMode mode, const QString& text);

// The search by a document's number: the areas of the search window.
enum class DocumentArea {
    Delivered = 1,        // "Документооборот": delivered documents containing the text
    ClientDocuments = 2,  // "ПД ": client invoice, invoice-facture, act, UPD of the number
    OrderNumber = 3,      // "№ заказа"
    ClientNumber = 4,     // "Клт №"
    ClientPayment = 5,    // "п/п": payment order of a client invoice
    WorkerDocuments = 6,  // "ПД от Исп"
    WorkerPayment = 7,    // "п/п от Исп "
};
// The number of a document's text: the leading digits after blanks and a
// sign; 0 when there are none ("15/2" is 15).
qlonglong LeadingNumber(const QString& text);
// The orders found, without repeats, in the order found; a text without a
// leading number finds no payment document. Database errors reach the
// caller.
QList<qint64> SearchOrdersByDocument(db::Database& db, DocumentArea area, const QString& text);

// A keyword suggestion: its title and the condition of its chip.
struct KeywordSuggestion {
    QString title;
    SqlCondition condition;
};
inline constexpr int kKeywordSuggestionLimit = 16;
// The suggestions for a keyword of at least 2 characters: clients,
// contacts, performers and theirs, vehicles, drivers, dispatchers, statuses,
// users, then the towns that contain it (loading and unloading); at most
// kKeywordSuggestionLimit. `clientsScope` limits the clients (the user's
// data scope on Клиенты); contacts the session may not see are not searched.
// Database errors reach the caller.
QList<KeywordSuggestion> KeywordSuggestions(db::Database& db, const Session& session, const QString& keyword,
                                            const SqlCondition& clientsScope, const QStringList& towns);
// The chips' conditions: any of them.
SqlCondition ChipsCondition(const QList<SqlCondition>& chips);

// A journal cell's text without its HTML.
QString PlainCellText(const QString& html);
// Whether a cell matches the word: equal to it (whole) or containing it,
// with or without regard to letter case.
bool CellMatches(const QString& cellHtml, const QString& word, bool whole, bool matchCase);

class JournalTable;

// How the grid shows the numbers of its cells (thousands apart, no kopecks).
struct JournalNumberLook {
    bool thousands = false;
    bool noKopecks = false;
};
// The text of a cell that a search meets: its own text, or a number cell's
// number as the grid shows it (the thousands parted by plain blanks).
QString JournalSearchText(const JournalTable& rows, int row, int position, const JournalNumberLook& look = {});

// The rows of the journal with a cell that matches the word, in the given
// positions (1..77).
QList<int> JournalRowsMatching(const JournalTable& rows, const QList<int>& positions, const QString& word, bool whole,
                               bool matchCase, const JournalNumberLook& look = {});
// The distinct non-empty trimmed texts of a position, in row order.
QStringList JournalColumnValues(const JournalTable& rows, int position, const JournalNumberLook& look = {});
// The first `limit` values that contain the word, letter case ignored.
QStringList ValueSuggestions(const QStringList& values, const QString& word, int limit = 3);
// The cell after (row, position) in row order, then left to right over the
// positions, that matches; wraps round to the first row once. Nothing when
// no cell matches.
std::optional<std::pair<int, int>> NextMatchingCell(const JournalTable& rows, const QList<int>& positions, int row,
                                                    int position, const QString& word, bool whole, bool matchCase,
                                                    const JournalNumberLook& look = {});

}  // namespace kv
