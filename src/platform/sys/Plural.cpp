/*
 * Picks among three word forms by the last digits of the number's absolute value.
 */
#include "platform/sys/Plural.h"

#include <cstdlib>

namespace kv {

QString Plural(qint64 n, const QString& one, const QString& few, const QString& many)
{
    const qint64 a = n < 0 ? -n : n;
    const qint64 lastTwo = a % 100;
    const qint64 last = a % 10;
    // Must come before the last-digit tests: 112 ends in 2 but takes many, while 122 takes few.
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString CountWithWord(qint64 n, const QString& one, const QString& few, const QString& many)
{
    return QString::number(n) + u' ' + Plural(n, one, few, many);
}

}  // namespace kv
