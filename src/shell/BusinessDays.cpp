/*
 * Keeps two sets of dates, the stop days and the weekend dates that are worked, filled from a text
 * resource, and steps through the calendar day by day against both. A list can also begin as a
 * mere marker that takes over the standard sets on first access, which is why each accessor goes
 * through read() before it touches a set.
 */
#include "shell/BusinessDays.h"

#include <QFile>
#include <QStringList>

namespace kv {

const StopDays& StopDays::Standard()
{
    static const StopDays days = [] {
        QFile f(QStringLiteral(":/shell/StopDays.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return StopDays();
        return Parse(QString::fromUtf8(f.readAll()));
    }();
    return days;
}

StopDays StopDays::StandardWhenUsed()
{
    StopDays s;
    s.m_unread = true;
    return s;
}

void StopDays::read() const
{
    if (!m_unread)
        return;
    // A date added to an unread list also comes through here first, so the copied sets cannot
    // overwrite it.
    m_unread = false;
    const StopDays& standard = Standard();
    m_days = standard.m_days;
    m_workDays = standard.m_workDays;
}

StopDays StopDays::Parse(const QString& text)
{
    StopDays s;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const bool working = line.startsWith(u'+');
        const QDate d = QDate::fromString(working ? line.mid(1).trimmed() : line, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            continue;
        if (working)
            s.addWorkingDay(d);
        else
            s.add(d);
    }
    return s;
}

int StopDays::lastYear() const
{
    int y = 0;
    for (const QDate& d : days())
        y = std::max(y, d.year());
    return y;
}

QDateTime AddBusinessDay(const QDateTime& from, int dayCount, const StopDays& stopDays)
{
    if (dayCount <= 0)
        return from;
    QDateTime d = from;
    int counted = 0;
    while (counted < dayCount) {
        d = d.addDays(1);
        const int dow = d.date().dayOfWeek();
        // With no listed dates near, a count of 1 from a Friday passes Saturday and Sunday and
        // ends on Monday.
        if ((dow == Qt::Saturday || dow == Qt::Sunday) && !stopDays.isWorkingDay(d.date()))
            continue;
        if (!stopDays.contains(d.date()))
            ++counted;
    }
    return d;
}

}  // namespace kv
