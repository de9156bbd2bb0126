// What the pages of the order window show beside the record's own rows: the
// expense kinds and the document kinds a grid lists, the comment feed, and
// the checks of the attached files' names. The rows the user edits live in
// the record (OrderRecord) and are stored with the order's save.
#pragma once

#include "order/OrderRecord.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

namespace db {
class Database;
}
class AppContext;

// An active expense kind of the orders (Расходы, Тип 1), in name order.
struct ExpenseKindRow {
    int kindId = 0;
    QString name;
    int mode = 0;
    bool taxless = false;
};
QList<ExpenseKindRow> ActiveExpenseKinds(db::Database& db);

// An active document kind (ВидыДокументов), in name order.
struct DocumentKindRow {
    int kindId = 0;
    QString name;
    QString action;  // "1" and four switches, or ""
    bool tracking = false;
};
QList<DocumentKindRow> ActiveDocumentKinds(db::Database& db);

// The row of the kind in the rows, appended (empty) when there is none.
OrderExpenseRow& ExpenseRowOf(QList<OrderExpenseRow>& rows, const ExpenseKindRow& kind);
OrderDocumentRow& DocumentRowOf(QList<OrderDocumentRow>& rows, const DocumentKindRow& kind);

// The document kind's action on the order's marks: switches 2 to 5 of a
// five-character action say which marks follow the row's done mark (the
// client's and the performer's payment term, the client's and the
// performer's documents received). A mark set takes the row's date. Returns
// whether a payment term was set (its period is to be added).
struct DocActionResult {
    bool clientTerm = false;
    bool workerTerm = false;
};
DocActionResult ApplyDocAction(OrderRecord& r, const QString& action, bool done, const QDate& day);

// A comment of the order's feed.
struct OrderComment {
    int id = 0;
    QDateTime created;
    QString text;
    QString author;
};
// Newest first.
QList<OrderComment> LoadOrderComments(db::Database& db, int orderId);
// Stores the trimmed text as a comment of the signed-in user and writes the
// audit entry. Returns the new comment's ID, 0 when nothing was stored (an
// empty text, no order); an order deleted on another workstation meanwhile
// takes no comment and says so in refused.
int AddOrderComment(AppContext& ctx, int orderId, const QString& text, Refusal* refused = nullptr);
// Deletes a comment of the order (another order's comment is left alone) and
// writes the audit entry with the order's number and the comment's time and
// text. False when there was no such comment.
bool DeleteOrderComment(AppContext& ctx, int orderId, int commentId, const QString& number, const QString& description);
// The longest comment text both databases take.
inline constexpr int kOrderCommentMax = 4000;

// A subcontracted stage of the order (Привлечены), in the order added.
struct OrderStage {
    int id = 0;
    QString performer;
    QString route;
    QString purpose;
    Money sum;
    bool paid = false;
    QString invoice;  // the performer invoice's number and suffix; "" without one
    bool hasInvoice = false;
    // The vehicle and the driver, for the row's hint.
    QString make, plate, driver, phone;
};
QList<OrderStage> LoadOrderStages(db::Database& db, int orderId);
// "<b>performer</b> (route—purpose) / Счет № 12-А", the texts escaped.
QString StageDescription(const OrderStage& s);
// "<b>make</b> plate<br><b>driver</b> — phone", each part when known.
QString StageHint(const OrderStage& s);
// Deletes the stages of the order among the IDs with their points (another
// order's stage is left alone); run inside the order's save.
void DeleteOrderStages(db::Database& db, int orderId, const QList<int>& ids);

// Deletes the booked staff rows (Грузчики) of the order among the IDs; run
// inside the order's save.
void DeleteOrderStaff(db::Database& db, int orderId, const QList<int>& ids);

// A member of the performer's staff (Персонал), active, in name order, with
// the service he performs ("" for none).
struct StaffMember {
    int id = 0;
    QString name;
    QString service;
};
QList<StaffMember> PerformerStaff(db::Database& db, const QString& performer);
// The active services' names, in name order.
QStringList ActiveServiceNames(db::Database& db);
// The active services (ID and name), in name order.
struct ServiceItem {
    int id = 0;
    QString name;
};
QList<ServiceItem> ActiveServices(db::Database& db);
// The rows of the services grid: one per active service, in the order
// given, holding the stored row of that service when there is one (a new
// row: nothing ticked, quantity 0). Stored rows of services that are no
// longer active follow them as stored: the order keeps what it took (a
// duplicate, what its source took).
QList<OrderServiceRow> ServiceGridRows(const QList<ServiceItem>& active, const QList<OrderServiceRow>& stored);

// Why a file may not be listed under the name among the order's files
// (skipping the row `self`), "" when it may: a plain name (no folder part,
// not "." or ".."), at most 255 characters, not taken.
QString FileNameProblem(const QList<OrderFileRow>& files, const QString& name, int self = -1);

}  // namespace kv
