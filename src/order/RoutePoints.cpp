/*
 * Keeps the extra points of an order's route in Маршруты and turns an order record into editable
 * rows and back. RouteEditModel::Fill gathers the address lists, the period, the information
 * positions and the Route list into rows, the edit methods change those rows, and Apply spreads
 * them over the record again. StoreRoutePoints then brings the table into line with a point list
 * such as the record's Route. Row index 0 is route row 1 and lives in the record itself, so Пункт
 * in the table starts at 2. The rowId of a point ties it to its stored row and decides between
 * update and insert.
 */
#include "order/RoutePoints.h"

#include "order/OrderLookups.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSet>

namespace kv {

using db::Query;
using orderdb::Cut;

// The first index is the side used throughout the model (0 loading, 1 unloading). Fill and Apply
// address the second index by position, so reordering a line here would swap fields in both.
const char* const kRouteInfoCodes[2][4] = {
    {"$ГО$", "$ГО_РЕКВИЗИТЫ$", "$ПОГРУЗКА_ЛИЦО$", "$ПОГРУЗКА_ТЕЛ$"},
    {"$ГП$", "$ГП_РЕКВИЗИТЫ$", "$РАЗГРУЗКА_ЛИЦО$", "$РАЗГРУЗКА_ТЕЛ$"},
};

// The layout has fixed widths, because ParseRouteDateTime cuts it by position: 10 characters of
// date, 2 spaces, 5 of time, 3 for the dash with its spaces, 5 of time. That makes 25 in all,
// within the 30 kept by bindTexts.
QString RouteDateTimeText(const QDate& date, const QTime& from, const QTime& to)
{
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") + from.toString(QStringLiteral("hh:mm")) +
           QStringLiteral(" — ") + to.toString(QStringLiteral("hh:mm"));
}

RouteTimeParts ParseRouteDateTime(const QString& text)
{
    RouteTimeParts p;
    // For "05.03.2024  08:00 — 17:30" the date starts at 0, the first time at 10 + 2 = 12 and the
    // second at 12 + 5 + 3 = 20. A shorter text gives empty pieces, which parse as invalid values.
    p.date = QDate::fromString(text.mid(0, 10), QStringLiteral("dd.MM.yyyy"));
    p.from = QTime::fromString(text.mid(12, 5), QStringLiteral("hh:mm"));
    p.to = QTime::fromString(text.mid(20, 5), QStringLiteral("hh:mm"));
    return p;
}

QList<OrderRoutePoint> LoadRoutePoints(db::Database& db, int orderId)
{
    QList<OrderRoutePoint> out;
    Query q(db);
    q.add(QStringLiteral("select ID, Тип, Пункт, ДатаВремя, Организация, Реквизиты, Контакт, Телефон from Маршруты"));
    q.add(QStringLiteral("where Заказ_ID=:Заказ and (Суб_ID is null or Суб_ID=0) order by Пункт, Тип, ID"));
    q.bind(QStringLiteral("Заказ"), orderId).open();
    for (; !q.eof(); q.next()) {
        OrderRoutePoint p;
        p.rowId = q.integer(QStringLiteral("ID"));
        // Any type other than 2 is taken as a loading point, so kind is always 1 or 2 from here
        // on.
        p.kind = q.integer(QStringLiteral("Тип")) == 2 ? 2 : 1;
        p.row = q.integer(QStringLiteral("Пункт"));
        p.dateTime = q.str(QStringLiteral("ДатаВремя"));
        p.organisation = q.str(QStringLiteral("Организация"));
        p.requisites = q.str(QStringLiteral("Реквизиты"));
        p.contact = q.str(QStringLiteral("Контакт"));
        p.phone = q.str(QStringLiteral("Телефон"));
        // Row 1 is held by the order record, so a stored point below row 2 has no place in this
        // list.
        if (p.row < 2)
            continue;
        // One point per row and kind: a second stored one is left for the
        // save to remove.
        bool seen = false;
        for (const OrderRoutePoint& o : out)
            seen = seen || (o.row == p.row && o.kind == p.kind);
        // The query sorts by ID last, so of several points with the same Пункт and Тип the one
        // with the lowest ID stays.
        if (!seen)
            out.append(p);
    }
    return out;
}

namespace {

// Texts are not trimmed here, so a single space already counts as a detail. Row, kind and key do
// not count.
bool hasDetails(const OrderRoutePoint& p)
{
    return !p.dateTime.isEmpty() || !p.organisation.isEmpty() || !p.requisites.isEmpty() || !p.contact.isEmpty() ||
           !p.phone.isEmpty();
}

// Binds the parameters that the update and the insert have in common; the caller adds Заказ and,
// for the update, ID. The length limits apply to the bound values only, and the point in memory
// keeps its full text.
void bindTexts(Query& q, const OrderRoutePoint& p)
{
    q.bind(QStringLiteral("Пункт"), p.row)
        .bind(QStringLiteral("Тип"), p.kind)
        .bind(QStringLiteral("ДатаВремя"), Cut(p.dateTime, 30))
        .bind(QStringLiteral("Организация"), Cut(p.organisation, 255))
        .bind(QStringLiteral("Реквизиты"), Cut(p.requisites, 255))
        .bind(QStringLiteral("Контакт"), Cut(p.contact, 255))
        .bind(QStringLiteral("Телефон"), Cut(p.phone, 50));
}

}  // namespace

// Works in three steps: pick the points worth keeping, delete the order's other stored points,
// then update or insert the rest. The caller's list is replaced only at the end, so it stays as it
// was if a statement throws.
void StoreRoutePoints(db::Database& db, int orderId, QList<OrderRoutePoint>& points)
{
    QList<OrderRoutePoint> kept;
    QSet<int> keep;
    for (const OrderRoutePoint& p : points) {
        // A point dropped here does not enter keep either, so its stored row is deleted below.
        if (hasDetails(p) && p.row >= 2) {
            kept.append(p);
            if (p.rowId > 0)
                keep.insert(p.rowId);
        }
    }
    // The order's stored points that are gone (rows deleted or emptied).
    QList<int> stale;
    QSet<int> stored;
    {
        // The same filter as in LoadRoutePoints: rows that carry a Суб_ID belong to a
        // subcontractor and must not end up among the stale ones.
        Query q(db, QStringLiteral("select ID from Маршруты where Заказ_ID=:Заказ and (Суб_ID is null or Суб_ID=0)"));
        q.bind(QStringLiteral("Заказ"), orderId).open();
        for (; !q.eof(); q.next()) {
            const int id = q.integer(QStringLiteral("ID"));
            stored.insert(id);
            if (!keep.contains(id))
                stale.append(id);
        }
    }
    // With 5, 6 and 7 stored and points carrying the keys 5, 7 and 0, row 6 is deleted here, 5 and
    // 7 are updated below and the point with 0 is inserted.
    for (int id : stale) {
        Query d(db, QStringLiteral("delete from Маршруты where ID=:ID"));
        d.bind(QStringLiteral("ID"), id).exec();
    }
    for (OrderRoutePoint& p : kept) {
        // A point whose row is not the order's (a duplicate's source, or gone
        // meanwhile) is written anew.
        if (p.rowId > 0 && stored.contains(p.rowId)) {
            Query q(db);
            q.add(QStringLiteral("update Маршруты set Пункт=:Пункт, Тип=:Тип, ДатаВремя=:ДатаВремя, Организация=:Организация,"));
            q.add(QStringLiteral("Реквизиты=:Реквизиты, Контакт=:Контакт, Телефон=:Телефон where ID=:ID and Заказ_ID=:Заказ"));
            bindTexts(q, p);
            q.bind(QStringLiteral("ID"), p.rowId).bind(QStringLiteral("Заказ"), orderId).exec();
            continue;
        }
        Query q(db);
        q.add(QStringLiteral("insert into Маршруты (Заказ_ID, Тип, Пункт, ДатаВремя, Организация, Реквизиты, Контакт, Телефон)"));
        q.add(QStringLiteral("values (:Заказ, :Тип, :Пункт, :ДатаВремя, :Организация, :Реквизиты, :Контакт, :Телефон)"));
        bindTexts(q, p);
        q.bind(QStringLiteral("Заказ"), orderId).exec();
        // Replaces a foreign or vanished key as well, so the next save finds the point among the
        // stored ones and updates it.
        p.rowId = int(q.lastInsertId());
    }
    points = kept;
}

// ---- The route window's rows ----------------------------------------------------------------

namespace {

// Without a valid end the start time is written twice, as in "08:00 — 08:00", which Apply reads as
// no time window.
QString periodText(const QDateTime& at, const QTime& to)
{
    if (!at.isValid())
        return {};
    return RouteDateTimeText(at.date(), at.time(), to.isValid() ? to : at.time());
}

QString infoValue(const OrderRecord& r, const char* code)
{
    for (const OrderInfoRow& i : r.Info)
        if (i.code == QString::fromUtf8(code))
            return i.value;
    return {};
}

// Changes the first position with the code, the same one infoValue reads. A code the record does
// not have is not added.
void setInfoValue(OrderRecord& r, const char* code, const QString& value)
{
    for (OrderInfoRow& i : r.Info)
        if (i.code == QString::fromUtf8(code)) {
            i.value = value;
            return;
        }
}

// Addresses are trimmed because Apply writes a single space for a blank one. A leftover rowId does
// not make a row count as filled.
bool rowEmpty(const RouteRow& row)
{
    return row.address[0].trimmed().isEmpty() && row.address[1].trimmed().isEmpty() && row.point[0].empty() &&
           row.point[1].empty();
}

}  // namespace

void RouteEditModel::Fill(const OrderRecord& r)
{
    m_rows.clear();
    // The lists may differ in length, since Apply trims each on its own; value() yields an empty
    // string past the end of the shorter one.
    const qsizetype n = std::max(r.Load.size(), r.Unload.size());
    for (qsizetype i = 0; i < n; ++i) {
        RouteRow row;
        row.address[0] = r.Load.value(i);
        row.address[1] = r.Unload.value(i);
        m_rows.append(row);
    }
    // The model holds at least one row after Fill, which the access to m_rows[0] here and rows[0]
    // in Apply depends on.
    if (m_rows.isEmpty())
        m_rows.append(RouteRow{});
    // This reference must not be used once rowAt has run below, as growing the list can move its
    // rows in memory. The rowId of these details stays 0, because they are not rows of Маршруты.
    RouteRow& first = m_rows[0];
    first.point[0].dateTime = periodText(r.Start, r.TimeWindows ? r.StartTimeTo : QTime());
    first.point[1].dateTime = periodText(r.End, r.TimeWindows ? r.EndTimeTo : QTime());
    for (int side = 0; side < 2; ++side) {
        RoutePointDetails& d = first.point[side];
        d.organisation = infoValue(r, kRouteInfoCodes[side][0]);
        d.requisites = infoValue(r, kRouteInfoCodes[side][1]);
        d.contact = infoValue(r, kRouteInfoCodes[side][2]);
        d.phone = infoValue(r, kRouteInfoCodes[side][3]);
    }
    for (const OrderRoutePoint& p : r.Route) {
        // Пункт counts from 1, so a point of row 3 goes to index 2. Rows are added when the route
        // reaches further than the address lists.
        RouteRow& row = rowAt(p.row - 1);
        row.point[p.kind == 2 ? 1 : 0] = {p.dateTime, p.organisation, p.requisites, p.contact, p.phone, p.rowId};
    }
    m_changed = false;
}

// Fills the gap up to the index with empty rows. The index must not be negative, and the reference
// holds only until the list changes again.
RouteRow& RouteEditModel::rowAt(int row)
{
    while (m_rows.size() <= row)
        m_rows.append(RouteRow{});
    return m_rows[row];
}

void RouteEditModel::SetAddress(int row, int side, const QString& text)
{
    if (row < 0 || side < 0 || side > 1)
        return;
    QString& a = rowAt(row).address[side];
    if (a != text) {
        a = text;
        m_changed = true;
    }
}

void RouteEditModel::SetDetails(int row, int side, const RoutePointDetails& d)
{
    if (row < 0 || side < 0 || side > 1)
        return;
    RoutePointDetails& p = rowAt(row).point[side];
    // The row keeps its own key whatever the caller passes, otherwise an edit would cut the point
    // off from its stored row. Setting it before the comparison also keeps a differing key from
    // counting as a change.
    const int id = p.rowId;
    RoutePointDetails next = d;
    next.rowId = id;
    if (!(p == next)) {
        p = next;
        m_changed = true;
    }
}

const RoutePointDetails& RouteEditModel::details(int row, int side) const
{
    // An index without a row gets this shared empty value, so asking for details never adds a row,
    // unlike the setters.
    static const RoutePointDetails none;
    if (row < 0 || row >= m_rows.size() || side < 0 || side > 1)
        return none;
    return m_rows[row].point[side];
}

void RouteEditModel::DeleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // With the keys cleared, the new first row's details reach the order through the period and
    // the information positions, and StoreRoutePoints deletes their old rows. The rows after it
    // keep their keys and only get a new Пункт.
    if (row == 0 && m_rows.size() > 1) {
        // Row 1 is the order's own: the next row takes its place, its
        // stored details going with the row that disappears.
        m_rows[1].point[0].rowId = 0;
        m_rows[1].point[1].rowId = 0;
    }
    m_rows.removeAt(row);
    if (m_rows.isEmpty())
        m_rows.append(RouteRow{});
    m_changed = true;
}

void RouteEditModel::MoveRow(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < 0 || to >= m_rows.size() || from == to)
        return;
    // The target is the index the row has after the move. If the former first row moves down, its
    // details have no key yet and are inserted as new points.
    m_rows.move(from, to);
    // Row 1's details belong to the order, not to Маршруты.
    m_rows[0].point[0].rowId = 0;
    m_rows[0].point[1].rowId = 0;
    m_changed = true;
}

void RouteEditModel::ClearAll()
{
    m_rows.clear();
    m_rows.append(RouteRow{});
    m_changed = true;
}

void RouteEditModel::Apply(OrderRecord& r) const
{
    QList<RouteRow> rows = m_rows;
    // Only empty rows at the end go. An empty one in between stays, because the position of a row
    // is its Пункт. One row is always left for the reads of rows[0] below.
    while (rows.size() > 1 && rowEmpty(rows.last()))
        rows.removeLast();

    // The point lists: a row without a point of a side keeps its place
    // with a blank.
    r.Load.clear();
    r.Unload.clear();
    const bool none = rows.size() == 1 && rows[0].address[0].trimmed().isEmpty() && rows[0].address[1].trimmed().isEmpty();
    if (!none) {
        for (const RouteRow& row : rows) {
            // Loading addresses "A", "", "C" become "A", " ", "C", so "C" still belongs to row 3.
            // Blanks at the end are removed afterwards, and Fill reads them back as empty.
            r.Load << (row.address[0].isEmpty() ? QStringLiteral(" ") : row.address[0]);
            r.Unload << (row.address[1].isEmpty() ? QStringLiteral(" ") : row.address[1]);
        }
        // The lists end with their last point.
        while (!r.Load.isEmpty() && r.Load.last().trimmed().isEmpty())
            r.Load.removeLast();
        while (!r.Unload.isEmpty() && r.Unload.last().trimmed().isEmpty())
            r.Unload.removeLast();
    }

    // The start from row 1's loading point.
    const RouteTimeParts start = ParseRouteDateTime(rows[0].point[0].dateTime);
    // Only the valid parts of the text replace those of the start: a text with just a time keeps
    // the date the order has.
    if (start.date.isValid() || start.from.isValid()) {
        QDateTime s = r.Start.isValid() ? r.Start : QDateTime(start.date, QTime(0, 0));
        if (start.date.isValid())
            s.setDate(start.date);
        if (start.from.isValid())
            s.setTime(start.from);
        r.Start = s;
    }
    if (start.to.isValid() && start.from.isValid()) {
        // "08:00 — 12:00" sets the window's end to 12:00 and turns windows on, while "08:00 —
        // 08:00" turns them off.
        if (start.to != start.from) {
            r.StartTimeTo = start.to;
            r.TimeWindows = true;
        } else if (r.TimeWindows) {
            r.StartTimeTo = start.to;
            r.TimeWindows = false;
        }
    }
    // The end from row 1's unloading point, else from the last row that has one.
    int endRow = -1;
    // With unloading addresses "", "X", "Y" the first row has none, so the search from the bottom
    // picks index 2. Without any unloading address the order's end is left alone.
    if (!rows[0].address[1].trimmed().isEmpty())
        endRow = 0;
    else
        for (int i = int(rows.size()) - 1; i >= 0 && endRow < 0; --i)
            if (!rows[i].address[1].trimmed().isEmpty())
                endRow = i;
    if (endRow >= 0) {
        const RouteTimeParts end = ParseRouteDateTime(rows[endRow].point[1].dateTime);
        if (end.date.isValid() || end.from.isValid()) {
            QDateTime e = r.End.isValid() ? r.End : QDateTime(end.date, QTime(0, 0));
            if (end.date.isValid())
                e.setDate(end.date);
            if (end.from.isValid())
                e.setTime(end.from);
            r.End = e;
        }
        // Has to come after the start: a window at the unloading point turns TimeWindows on again
        // even if the start has just turned it off.
        if (end.to.isValid() && end.from.isValid() && end.to != end.from) {
            r.EndTimeTo = end.to;
            r.TimeWindows = true;
        }
    }

    // Row 1's shipper and consignee.
    for (int side = 0; side < 2; ++side) {
        const RoutePointDetails& d = rows[0].point[side];
        // Empty values are written too, so clearing a field in the window also clears its position
        // in the order.
        setInfoValue(r, kRouteInfoCodes[side][0], d.organisation);
        setInfoValue(r, kRouteInfoCodes[side][1], d.requisites);
        setInfoValue(r, kRouteInfoCodes[side][2], d.contact);
        setInfoValue(r, kRouteInfoCodes[side][3], d.phone);
    }

    // The extra points, row by row.
    r.Route.clear();
    for (int i = 1; i < rows.size(); ++i)
        for (int side = 0; side < 2; ++side) {
            const RoutePointDetails& d = rows[i].point[side];
            if (d.empty())
                continue;
            // Index 1 on the unloading side becomes row 2, kind 2. The key travels along so that
            // StoreRoutePoints updates the stored row; a point skipped above for lack of details
            // loses its row there.
            r.Route.append({i + 1, side + 1, d.dateTime, d.organisation, d.requisites, d.contact, d.phone, d.rowId});
        }
}

}  // namespace kv
