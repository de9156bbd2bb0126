// Working days: the list of non-working weekdays (StopDays) and the count of
// working days that payment due dates are built on.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

class StopDays {
public:
    StopDays() = default;

    // The program's list (the official non-working weekdays it knows).
    static const StopDays& Standard();
    // One date "dd.mm.yyyy" a line; blank lines and lines starting with '#'
    // are skipped, as is anything that is no date.
    static StopDays Parse(const QString& text);

    bool contains(const QDate& d) const { return m_days.contains(d); }
    void add(const QDate& d) { m_days.insert(d); }
    // Saturdays and Sundays made working days by the calendar ("+dd.mm.yyyy").
    bool isWorkingDay(const QDate& d) const { return m_workDays.contains(d); }
    void addWorkingDay(const QDate& d) { m_workDays.insert(d); }
    int size() const { return int(m_days.size()); }
    // The last year the list covers; 0 for an empty list.
    int lastYear() const;

private:
    QSet<QDate> m_days;
    QSet<QDate> m_workDays;
};

// The date dayCount working days after from: every day after from that is
// neither a Saturday, a Sunday nor a stop day counts, and a weekend day that
// the calendar made a working day counts too. The time of day is kept.
// A count of 0 or less gives from unchanged.
QDateTime AddBusinessDay(const QDateTime& from, int dayCount, const StopDays& stopDays = StopDays::Standard());

}  // namespace kv
