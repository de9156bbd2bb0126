// A driver's busy status by day (BusyInfo): busy or free, how much of the day
// is taken (a percent from 0 to 100 in steps of 5, which stands for the time
// until which the driver is busy) and a comment. The status dialogs set the
// days by hand; an order's save writes rows of its own (with its Order_ID),
// which the hand-set status leaves alone.
#pragma once

#include "shell/Catalogue.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace kv {

class AppContext;

// The time until which a percent of the day is busy: 0 → 00:00:00; 5 to 95
// → 07:30 to 16:30 in half hours; 100 → 23:59:59.
QTime BusyEndTime(int percent);
// The time label of the day dialog: "Нет данных", "до 07:30", "Весь день".
QString BusyTimeText(int percent);
// A percent on the scale: between 0 and 100, to the nearest step of 5.
int BusyPercentOnScale(int percent);

class BusyCalendar {
public:
    explicit BusyCalendar(AppContext& ctx) : m_ctx(ctx) {}

    // Sets the driver's status for one day: the day's hand-set row is
    // updated, or a row inserted, with the end time of the percent; logged
    // "Установка занятости на дату dd.mm.yyyy". Needs ACCESS_BUSY.
    Refusal SetDay(int driverId, const QDate& day, bool busy, int percent, const QString& hint);
    // Sets every day from first to last inclusive, the whole day (100), in
    // one transaction; logged once. A period whose last day lies before its
    // first is refused.
    Refusal SetPeriod(int driverId, const QDate& first, const QDate& last, bool busy, const QString& hint);

    struct Day {
        bool found = false;
        bool busy = false;
        int percent = 0;
        QString hint;
    };
    // The driver's hand-set status of a day.
    Day Status(int driverId, const QDate& day);

private:
    void setDay(int driverId, const QDate& day, bool busy, int percent, const QString& hint);

    AppContext& m_ctx;
};

namespace busy_texts {
inline const QString PeriodReversed =
    QStringLiteral("Дата окончания периода <b>раньше даты начала</b>. Укажите период заново.");
}

}  // namespace kv
