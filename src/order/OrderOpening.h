// What the main window's order commands decide before a window opens: the
// user's monthly revenue limit, whether an order lies in the user's scope,
// the notes of an order edited without its window, what a duplicate keeps
// of the order it copies, and the conversions between orders and
// preorders (the contact persons at loading and unloading travel between
// the preorder's panel and the order's information positions).
#pragma once

#include "order/OrderRecord.h"
#include "order/OrderWindowRules.h"
#include "shell/Catalogue.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv {

class AppContext;
namespace db {
class Database;
}

// ---- Monthly revenue limit --------------------------------------------------------

inline const QString kRevenueLimitTitle = QStringLiteral("Ограничение");
QString RevenueLimitText();
// The sum of the signed-in user's own orders (not in the trash) starting in
// the current month; compared with the user's SumMonLimit.
Money MonthlyRevenue(AppContext& ctx);
// True when the user has a limit and the month's revenue reached it.
bool MonthlyRevenueReached(AppContext& ctx);

// ---- Scope ----------------------------------------------------------------------------

// Whether the order exists and lies in the signed-in user's scope of orders.
bool OrderInUserScope(AppContext& ctx, int orderId);
// The invoices of the order (Счет_ID, ИспСчет_ID), its author and creator.
struct OrderHeading {
    int clientInvoiceId = 0;
    int workerInvoiceId = 0;
    int creatorId = 0;
    QString author;
};
OrderHeading ReadOrderHeading(db::Database& db, int orderId);

// ---- Notes without the window ----------------------------------------------------------

struct OrderNotes {
    QString caption;  // "Заказ № " and the number
    QString text;     // as stored, line breaks kept
};
std::optional<OrderNotes> ReadOrderNotes(db::Database& db, int orderId);
// Why the signed-in user may not change the notes of the order: a right or
// a lock of the order (as its window would apply it); "" when allowed.
QString OrderNotesRefusal(AppContext& ctx, int orderId);
// Stores the notes when they differ from `shown` (audit line, notice for
// the journal); false when nothing was written. An order deleted on another
// workstation meanwhile, closed or locked there (OrderNotesRefusal), or whose
// notes were stored elsewhere since `shown` was read, takes nothing and says
// so in refused.
bool StoreOrderNotes(AppContext& ctx, int orderId, const QString& shown, const QString& text, Refusal* refused = nullptr);

// ---- Duplicate ----------------------------------------------------------------------------

struct DuplicateKeys {
    bool ctrlHeld = false;   // keep the source's dates
    bool shiftHeld = false;  // the other way round for the expenses
};
// Turns a loaded order into a new one: no ID (the source's ID is never
// kept), no number (its fields shown as the settings say), no row IDs, no files, no marks, dates moved to today
// unless Ctrl is held, the expenses by the setting and Shift, the sums by
// "Дублировать без сумм", the status emptied with statuses on, an order's
// own tariff replaced by the first item of the tariff list.
void PrepareDuplicate(OrderRecord& r, const OrderWindowSettings& s, const QDate& today, const DuplicateKeys& keys);

// ---- Preorders -----------------------------------------------------------------------------

// The information positions of a new order, every value empty.
QList<OrderInfoRow> NewOrderInfoRows(db::Database& db);
// A preorder turned into a new order: its contacts go to the information
// positions of their codes, or, with the positions hidden, are added to the
// notes (the preorder's own notes are kept); sum and kilometres carried
// over. The record holds no ID; Preorder_ID names the preorder.
void PreorderIntoOrder(OrderRecord& r, int preorderId, bool infoShown);
// A stored order turned into a new preorder: the contacts from the
// information positions, sum and kilometres. The record holds no ID.
void OrderIntoPreorder(OrderRecord& r, bool infoShown);

}  // namespace kv
