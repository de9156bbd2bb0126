// "Суммарный трудовой отчет по водителям": per driver, the time of his
// orders in a period split into working and non-working hours, and his
// mileage divided between the two in proportion.
//
// Each minute mark of an order counts, from its start (seconds dropped) up
// to and including its end, at least one: a mark inside the daily window
// (both bounds included) of a working day is working time; inside the window
// on a day off it is non-working time; outside the window it is non-working
// time only when the night counts. A mark belongs to its own day, so an
// order crossing midnight is split at it.
#pragma once

#include "platform/office/Spreadsheet.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

namespace kv {

class AppContext;

namespace report {

struct WorkMinutes {
    qint64 working = 0, nonWorking = 0;
};

// The minute marks of one order, counted day by day (not minute by minute).
WorkMinutes CountWorkMinutes(const QDateTime& start, const QDateTime& end, const QTime& from, const QTime& to,
                             const QSet<QDate>& daysOff, bool useNight);

// A driver's row: hours to a tenth (a half to the even tenth), the mileage
// split by the shares truncated to whole per cent (0 and 0 when no minute
// counted).
struct WorkRow {
    double working = 0, nonWorking = 0, total = 0;
    double kmWorking = 0, kmNonWorking = 0;
    qint64 km = 0;
};
WorkRow WorkRowOf(const WorkMinutes& m, qint64 km);

struct DriverWorkRequest {
    int firmId = 0;
    bool allFirms = false;
    QDate begin, end;
    QList<std::pair<int, QString>> drivers;  // ID and name, in the list's order
    QTime from, to;
    QSet<QDate> daysOff;
    bool useNight = false;
};

office::Workbook BuildDriverWorkTime(AppContext& ctx, const DriverWorkRequest& r);
// Built and shown, with its audit line; the file shown.
QString MakeDriverWorkTime(AppContext& ctx, const DriverWorkRequest& r);

// The daily window kept in Константы (WT_from, WT_to: "hh:mm:ss"); a key
// that is missing or no time gives 08:00 and 20:00. Storing updates the
// rows there are.
std::pair<QTime, QTime> ReadWorkWindow(AppContext& ctx);
void StoreWorkWindow(AppContext& ctx, const QTime& from, const QTime& to);

}  // namespace report
}  // namespace kv
