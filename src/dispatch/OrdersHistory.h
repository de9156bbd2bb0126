// The performer order history: the orders carried out (not in the trash,
// within the user's order scope) by route, period, volume and weight,
// performer, vehicle type, make and the performer's payment type, to offer
// a job to the carrier that did it before. Orders without a driver or a
// vehicle are found as well; the volume and weight bounds are compared as
// decimal numbers, the same on both databases.
//
//   OrdersHistoryRequest r;
//   r.from = QDate(2024, 1, 1); r.to = QDate(2024, 12, 31); r.load = "Тверь";
//   const OrdersHistoryResult found = SearchOrdersHistory(ctx, r);
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

// The bounds hold at most this many characters.
inline constexpr int kHistoryBoundLength = 10;

struct OrdersHistoryRequest {
    QDate from, to;  // whole days, inclusive
    QString load, unload;  // contained, as typed
    QString volumeFrom, volumeTo, weightFrom, weightTo;  // as typed; empty: no bound
    QString worker, vehicleType, make;  // exact; empty: any
    std::optional<int> payType;  // the stored payment type of the performer
};

struct OrdersHistoryRow {
    int orderId = 0;
    QString number;  // OrderNum, or the ID where there is none or numbers are not manual
    QDateTime start;
    QString load, unload, vehicleType, volume, weight;
    int workerId = 0;
    QString worker, workerPhone, workerNote;
    double workerSum = 0;
    int payType = 0;  // stored
    QString driver, driverPhone, passport;
    QString make, plate;
};

struct OrdersHistoryResult {
    QList<OrdersHistoryRow> rows;
    // A bound that is no number: the message, and nothing searched.
    QString error;
};

OrdersHistoryResult SearchOrdersHistory(AppContext& ctx, const OrdersHistoryRequest& request);

// A stored volume or weight ("5,9", "5.9", " 12 ") as a number; nothing for
// any other text.
std::optional<double> HistoryNumber(const QString& text);

// The lists of the criteria: active performers, vehicle types and makes.
struct OrdersHistoryLists {
    QStringList workers, vehicleTypes, makes;
};
OrdersHistoryLists LoadOrdersHistoryLists(AppContext& ctx);

// The rows of the performer search: the active performers by name, each
// with its phone (left out for a user who may not see contacts) and INN/KPP.
struct HistoryPerformerRow {
    QString name, hidden;
};
QList<HistoryPerformerRow> LoadHistoryPerformerRows(AppContext& ctx);
// The start of the earliest order ("Все"); today when there is none.
QDate EarliestOrderDate(AppContext& ctx);

}  // namespace kv

namespace kv::office {
class Workbook;
}

namespace kv {

// "История заказов" as a sheet: the caption and the period in A1, the
// titles in row 2, the rows' cells as shown from row 3, thin borders,
// landscape.
office::Workbook OrdersHistoryWorkbook(const QString& caption, const QDate& from, const QDate& to,
                                       const QStringList& titles, const QList<QStringList>& rows,
                                       int rightAlignedColumn);

}  // namespace kv
