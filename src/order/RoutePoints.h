// The route of an order: its loading and unloading points row by row. Row 1
// is the order's own pair of points (its period and the shipper's and
// consignee's information positions); the rows after it are extra points
// whose addresses stay in the order's point lists and whose details (time
// window, organisation, requisites, contact, phone) are rows of Маршруты,
// written by the order's save inside its transaction.
//
//   RouteEditModel m;
//   m.Fill(record);            // the route window opens
//   m.SetAddress(2, 1, "...");  // the user edits
//   m.Apply(record);           // "Готово": back into the order
#pragma once

#include "order/OrderRecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace kv {

namespace db {
class Database;
}

// The time window of a point as Маршруты keeps it: "dd.mm.yyyy  hh:nn — hh:nn".
QString RouteDateTimeText(const QDate& date, const QTime& from, const QTime& to);
struct RouteTimeParts {
    QDate date;  // invalid when the text holds no valid date
    QTime from;  // invalid when the text holds no valid time
    QTime to;
};
// Reads the text back by position; what is not valid stays invalid.
RouteTimeParts ParseRouteDateTime(const QString& text);

// The details of the order's extra points, by row and kind. Rows a
// subcontractor's route keeps (Суб_ID) are not the order's own.
QList<OrderRoutePoint> LoadRoutePoints(db::Database& db, int orderId);
// Writes the points inside the caller's transaction: a point with its ID is
// updated in place (also its row number), a new one inserted and given the
// key of its insert, the order's stored points no longer listed deleted. A
// point with no detail at all is not kept.
void StoreRoutePoints(db::Database& db, int orderId, QList<OrderRoutePoint>& points);

// The information position codes of the first row's details, loading then
// unloading: organisation, requisites, contact, phone.
extern const char* const kRouteInfoCodes[2][4];

struct RoutePointDetails {
    QString dateTime;
    QString organisation;
    QString requisites;
    QString contact;
    QString phone;
    int rowId = 0;

    bool empty() const
    {
        return dateTime.isEmpty() && organisation.isEmpty() && requisites.isEmpty() && contact.isEmpty() &&
               phone.isEmpty();
    }
    friend bool operator==(const RoutePointDetails&, const RoutePointDetails&) = default;
};

struct RouteRow {
    QString address[2];          // 0 loading, 1 unloading
    RoutePointDetails point[2];  // 0 loading, 1 unloading
};

class RouteEditModel {
public:
    // The rows from the order: the point lists, row 1's details from the
    // period and the information positions, the others from its route.
    void Fill(const OrderRecord& r);

    // The route rows (the window adds its empty row for a new point).
    const QList<RouteRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // Something was edited since Fill.
    bool changed() const { return m_changed; }
    void setChanged() { m_changed = true; }

    // Edits by row index (0 = route row 1) and side (0 loading, 1
    // unloading); a row past the end is added.
    void SetAddress(int row, int side, const QString& text);
    void SetDetails(int row, int side, const RoutePointDetails& d);
    const RoutePointDetails& details(int row, int side) const;
    // Removes a row; the rows after it move up with their details.
    void DeleteRow(int row);
    // Moves a row to another place; the others close up.
    void MoveRow(int from, int to);
    void ClearAll();

    // "Готово": the point lists, the period from row 1 and from the last
    // unloading point, the information positions and the extra points go
    // into the record. The rows left empty at the end are dropped.
    void Apply(OrderRecord& r) const;

private:
    RouteRow& rowAt(int row);

    QList<RouteRow> m_rows;
    bool m_changed = false;
};

}  // namespace kv
