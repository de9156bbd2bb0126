#include "platform/sys/Plural.h"

namespace kv {

const QString& Plural(long long n, const QString& one, const QString& few, const QString& many)
{
    const unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    const unsigned long long mod100 = m % 100;
    const unsigned long long mod10 = m % 10;
    if (mod100 >= 11 && mod100 <= 14)
        return many;
    if (mod10 == 1)
        return one;
    if (mod10 >= 2 && mod10 <= 4)
        return few;
    return many;
}

QString PluralCount(long long n, const QString& one, const QString& few, const QString& many)
{
    return QString::number(n) + u' ' + Plural(n, one, few, many);
}

}  // namespace kv
