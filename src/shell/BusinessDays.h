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
    // The program's list too, read when first asked about (what the run's
    // caches start with, so that a start that asks nothing reads nothing).
    static StopDays StandardWhenUsed();
    // One date "dd.mm.yyyy" a line; blank lines and lines starting with '#'
    // are skipped, as is anything that is no date.
    static StopDays Parse(const QString& text);

    bool contains(const QDate& d) const { return days().contains(d); }
    void add(const QDate& d)
    {
        read();
        m_days.insert(d);
    }
    // Saturdays and Sundays made working days by the calendar ("+dd.mm.yyyy").
    bool isWorkingDay(const QDate& d) const
    {
        read();
        return m_workDays.contains(d);
    }
    void addWorkingDay(const QDate& d)
    {
        read();
        m_workDays.insert(d);
    }
    int size() const { return int(days().size()); }
    // The last year the list covers; 0 for an empty list.
    int lastYear() const;

private:
    // The program's list taken in, when it is still to be read.
    void read() const;
    const QSet<QDate>& days() const
    {
        read();
        return m_days;
    }

    mutable QSet<QDate> m_days;
    mutable QSet<QDate> m_workDays;
    mutable bool m_unread = false;  // the program's list, not read yet
};

// The date dayCount working days after from: every day after from that is
// neither a Saturday, a Sunday nor a stop day counts, and a weekend day that
// the calendar made a working day counts too. The time of day is kept.
// A count of 0 or less gives from unchanged.
QDateTime AddBusinessDay(const QDateTime& from, int dayCount, const StopDays& stopDays = StopDays::Standard());

}  // namespace kv
