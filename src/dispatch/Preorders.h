// The preorder journal without its window: the preorders of one own firm or
// of all, unarchived or as a filter chooses, within the user's preorder
// scope; archiving and deleting one; the texts of its cells; and the
// conditions of the preorder filter.
//
//   PreorderListRequest r;
//   r.firmId = PreorderFirmId(ctx, "ООО Север");   // 0: not found, lists nothing
//   r.filter = PreorderFilter{...}.condition(ctx.db());
//   const QList<PreorderRow> rows = LoadPreorders(ctx, r);
#pragma once

#include "platform/db/SqlCondition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

namespace db {
class Database;
}

struct PreorderRow {
    int id = 0;
    QDateTime start, end;
    QString client, clientPhone, clientContacts;
    QString contact, contactPhone;
    QString vehicleType;
    QString load, unload, cargo, places, volume, weight, equipment;
    QString notes;
    double sum = 0;
    QString manager, firm;
    bool archived = false;
    int orderId = 0;  // the order made from it; 0 while none
};

struct PreorderListRequest {
    // The own firm chosen; nullopt for "(Все)", 0 for a name no active firm
    // holds (nothing is listed then).
    std::optional<int> firmId;
    // The filter's condition; empty lists the unarchived preorders only.
    SqlCondition filter;
};

// The statement of the list: every preorder with whatever of its client,
// contact, vehicle type, manager and firm still exists, in order of start.
BoundSql PreorderListStatement(AppContext& ctx, const PreorderListRequest& request);
QList<PreorderRow> LoadPreorders(AppContext& ctx, const PreorderListRequest& request);

// The ID of the active own firm of this name; 0 when there is none.
int PreorderFirmId(AppContext& ctx, const QString& firm);

// "В архив" and "Удалить", each with its audit line.
void ArchivePreorder(AppContext& ctx, int id);
void DeletePreorder(AppContext& ctx, int id);

// The period cell: "dd.mm.yyyy  hh:mm — hh:mm" on one day, both in full
// otherwise; with hideTime the dates alone, the end only when it differs.
QString PreorderPeriodText(const QDateTime& start, const QDateTime& end, bool hideTime);
// An address list without its trailing "; " and blanks; its hint, one
// address a line.
QString TrimAddressList(const QString& text);
QString AddressListHint(const QString& text);

// ---- The preorder filter ---------------------------------------------------

struct PreorderFilter {
    enum class State { All, Active, Archive };
    // Each criterion counts only when it is set.
    std::optional<State> state;
    std::optional<std::pair<QDateTime, QDateTime>> start;  // inclusive at both ends
    std::optional<QString> client;
    bool clientContains = false;  // "~" rather than "="
    std::optional<QString> contact;
    std::optional<QString> cargo;
    bool cargoContains = false;

    bool empty() const { return !state && !start && !client && !contact && !cargo; }
    // The condition with every value bound ("contains" matches the text as
    // typed, its wildcards included).
    SqlCondition condition(db::Database& db) const;
};

// The lists of the filter window: the cargo texts of the preorders, the
// active clients within the user's client scope, the active contacts.
struct PreorderFilterLists {
    QStringList cargo, clients, contacts;
};
PreorderFilterLists LoadPreorderFilterLists(AppContext& ctx);

// The rows of the client search: each active client the user may see, with
// its phone and INN/KPP joined by a blank (the phone only where the user may
// see the client's contacts).
struct PreorderClientRow {
    QString name, hidden;
};
QList<PreorderClientRow> LoadPreorderClientRows(AppContext& ctx);

}  // namespace kv

namespace kv::office {
class Workbook;
}

namespace kv {

// "Журнал предзаказов" as a sheet: one row a preorder in the order given
// (period, client, contact, phones, vehicle type, addresses, cargo, the first
// line of the notes, sum, manager, firm, the order made from it or "—").
// Phones stay empty with hideContacts.
office::Workbook PreorderListWorkbook(AppContext& ctx, const QList<PreorderRow>& rows);

}  // namespace kv
