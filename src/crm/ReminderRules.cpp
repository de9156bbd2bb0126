#include "crm/ReminderRules.h"

#include "shell/Clock.h"

#include <optional>

namespace kv {

namespace {

// A stored whole number within [low, high]; nothing for another text.
std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<QTime> timeOf(const Reminder& r)
{
    const auto h = number(r.Time_H, 0, 23);
    const auto m = number(r.Time_M, 0, 59);
    if (!h || !m)
        return std::nullopt;
    return QTime(*h, *m);
}

// Last as a day; invalid when empty or no date (both mean: never alerted).
QDate lastOf(const Reminder& r)
{
    return r.Last.trimmed().isEmpty() ? QDate() : ParseReminderDate(r.Last);
}

// The kinds of a moment of one day: 1 at its minute, 2 later that day, 3 on
// a later day.
int momentKind(const QDate& day, const QTime& t, const QDate& d, const QTime& n)
{
    if (d == day && t == n)
        return 1;
    if (d == day && t < n)
        return 2;
    if (d > day)
        return 3;
    return 0;
}

// On its day, not yet alerted today: 1 at its minute, 2 after it.
int onTheDay(const QDate& last, const QTime& t, const QDate& d, const QTime& n)
{
    if (last.isValid() && last == d)
        return 0;
    if (t == n)
        return 1;
    return t < n ? 2 : 0;
}

int weekly(const Reminder& r, const QTime& t, const QDate& d, const QTime& n)
{
    const auto w = number(r.DayOfWeek, 0, 6);
    if (!w)
        return 0;
    const QDate last = lastOf(r);
    if (*w == d.dayOfWeek() - 1)
        return onTheDay(last, t, d, n);
    if (last.isValid() && d > last && WeekdayPassedSince(*w, last, d))
        return 3;
    return 0;
}

int monthly(const Reminder& r, const QTime& t, const QDate& d, const QTime& n, int after)
{
    const auto k = number(r.DayOfMonth, 1, 31);
    if (!k)
        return 0;
    const QDate last = lastOf(r);
    if (*k == d.day())
        return onTheDay(last, t, d, n);
    // Missed this month's day k, not alerted since.
    if (*k < d.day() && d.day() - *k <= after) {
        const QDate due(d.year(), d.month(), *k);
        if (!last.isValid() || last < due)
            return 3;
    }
    return 0;
}

int yearly(const Reminder& r, const QTime& t, const QDate& d, const QTime& n, ReminderDayCounts counts)
{
    const auto mo = number(r.Month, 0, 11);
    const auto k = number(r.DayOfMonth, 1, 31);
    if (!mo || !k)
        return 0;
    const QDate last = lastOf(r);
    if (d.month() == *mo + 1 && d.day() == *k)
        return onTheDay(last, t, d, n);
    // Missed: the last date before today, this year's or, early in January,
    // last year's (no such date, as 29 February in a common year, is no
    // alert).
    QDate o(d.year(), *mo + 1, *k);
    if (!o.isValid() || o > d)
        o = QDate(d.year() - 1, *mo + 1, *k);
    if (o.isValid() && d > o && d <= o.addDays(counts.AfterDaysCount) && (!last.isValid() || last < o)) {
        if (d == o.addDays(1))
            return 3;
        if (d == o.addDays(2))
            return 4;
        return 5;
    }
    // In advance: once in the days before the next date, this year's or,
    // late in December, next year's, after the reminder's time of day.
    QDate a(d.year(), *mo + 1, *k);
    if (!a.isValid() || a <= d)
        a = QDate(d.year() + 1, *mo + 1, *k);
    const QDate from = a.isValid() ? a.addDays(-counts.BeforeDaysCount) : QDate();
    if (a.isValid() && from <= d && d < a && t <= n && (!last.isValid() || last < from)) {
        if (a == d.addDays(1))
            return 6;
        if (a == d.addDays(2))
            return 7;
        return 8;
    }
    return 0;
}

}  // namespace

int DaysInMonth(int month, int year)
{
    if (month == 2)
        return QDate::isLeapYear(year) ? 29 : 28;
    if (month <= 7)
        return month % 2 == 1 ? 31 : 30;
    return month % 2 == 0 ? 31 : 30;
}

bool WeekdayPassedSince(int w, const QDate& last, const QDate& today)
{
    // Any seven days in a row hold every weekday.
    for (QDate day = last.addDays(1); day < today && day <= last.addDays(7); day = day.addDays(1))
        if (day.dayOfWeek() - 1 == w)
            return true;
    return false;
}

ReminderDue ReminderRules::Due(const Reminder& r, const QDateTime& now, ReminderDayCounts counts)
{
    const QDate d = now.date();
    const QTime n(now.time().hour(), now.time().minute());
    const bool recurring = r.RemType >= rem::Weekly && r.RemType <= rem::Yearly;
    if (recurring && !r.Postponed.trimmed().isEmpty()) {
        const QDateTime p = ParseReminderMoment(r.Postponed);
        if (p.isValid())
            if (const int kind = momentKind(p.date(), p.time(), d, n))
                return {kind, true};
    }
    const std::optional<QTime> t = timeOf(r);
    if (!t)
        return {};
    switch (r.RemType) {
    case rem::Once: {
        const QDate day = ParseReminderDate(r.Date);
        return {day.isValid() ? momentKind(day, *t, d, n) : 0};
    }
    case rem::Weekly:
        return {weekly(r, *t, d, n)};
    case rem::Monthly:
        return {monthly(r, *t, d, n, counts.AfterDaysCount)};
    case rem::Yearly:
        return {yearly(r, *t, d, n, counts)};
    default:
        return {};
    }
}

ReminderDue ReminderRules::Due(const Reminder& r) const
{
    return Due(r, m_clock.now(), m_counts);
}

int ReminderRules::FirstDue(const QList<Reminder>& list, ReminderDue* due) const
{
    const QDateTime now = m_clock.now();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ReminderDue found = Due(list[i], now, m_counts);
        if (found) {
            if (due)
                *due = found;
            return int(i);
        }
    }
    return -1;
}

QDateTime PostponedMoment(Postponement p, const QDateTime& now)
{
    // Wall-clock arithmetic: no zone's change of hour moves the result.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
    int minutes = 0;
    int days = 0;
    switch (p) {
    case Postponement::Min1: minutes = 1; break;
    case Postponement::Min3: minutes = 3; break;
    case Postponement::Min5: minutes = 5; break;
    case Postponement::Min10: minutes = 10; break;
    case Postponement::Min15: minutes = 15; break;
    case Postponement::Min30: minutes = 30; break;
    case Postponement::Hour1: minutes = 60; break;
    case Postponement::Tomorrow: days = 1; break;
    case Postponement::DayAfterTomorrow: days = 2; break;
    }
    const QDateTime at = minute.addDays(days).addSecs(qint64(minutes) * 60);
    return QDateTime(at.date(), at.time());
}

}  // namespace kv
