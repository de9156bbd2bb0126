/*
 * Reads the local system clock and drops the milliseconds.
 */
#include "shell/Clock.h"

namespace kv {

QDateTime Clock::now() const
{
    const QDateTime t = QDateTime::currentDateTime();
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

}  // namespace kv
