// When a reminder is due, and with which kind of alert: the rules the reminder
// centre's poll applies once a second to the reminders of Events.rem, on the
// clock of the run's context.
//
// Kinds: 1 due now; 2 due earlier today; 3 missed on an earlier day (yearly:
// missed yesterday); 4 yearly, missed the day before yesterday; 5 yearly,
// missed since its date; 6 yearly, due tomorrow; 7 yearly, due the day after
// tomorrow; 8 yearly, due soon.
//
// Every alert records what keeps it from coming again: a once reminder goes,
// a recurring one gets Last, a postponement is cleared. A reminder whose
// stored values are no valid day or time (29 February in a common year, a
// hand-edited date) is simply not due; the others are polled all the same.
#pragma once

#include "crm/ReminderFile.h"

#include <QDateTime>
#include <QList>

namespace kv {

class Clock;

// The two day counts of Settings.ini, section Reminder.
struct ReminderDayCounts {
    int AfterDaysCount = 0;   // monthly and yearly: days a missed reminder is still reported
    int BeforeDaysCount = 0;  // yearly: days it is announced in advance
};

struct ReminderDue {
    int kind = 0;            // 0 not due
    bool postponed = false;  // the postponement of a recurring reminder is due

    explicit operator bool() const { return kind != 0; }
};

// 29 or 28 for February by the leap-year rule, else 31 or 30.
int DaysInMonth(int month, int year);
// Whether a day on weekday w (0 Monday ... 6 Sunday) lies after last and
// before today: a weekly reminder alerted on `last` missed an occurrence.
bool WeekdayPassedSince(int w, const QDate& last, const QDate& today);

class ReminderRules {
public:
    ReminderRules(const Clock& clock, ReminderDayCounts counts) : m_clock(clock), m_counts(counts) {}

    // The rules at the clock's minute.
    ReminderDue Due(const Reminder& r) const;
    // The first due reminder of the list, in list order, and its index; -1
    // when none is due.
    int FirstDue(const QList<Reminder>& list, ReminderDue* due) const;

    // The rules at any moment (seconds are dropped).
    static ReminderDue Due(const Reminder& r, const QDateTime& now, ReminderDayCounts counts);

private:
    const Clock& m_clock;
    ReminderDayCounts m_counts;
};

// The entries of the alert's menu that postpone a reminder.
enum class Postponement { Min1, Min3, Min5, Min10, Min15, Min30, Hour1, Tomorrow, DayAfterTomorrow };

// The moment a postponement gives, to the minute: the delay added to now (a
// delay past midnight lands on the next day), or the same time one or two
// days on.
QDateTime PostponedMoment(Postponement p, const QDateTime& now);

}  // namespace kv
