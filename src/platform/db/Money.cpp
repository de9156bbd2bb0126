#include "platform/db/Money.h"

#include <cmath>
#include <limits>

namespace kv {

Money Money::fromDouble(double rubles)
{
    // Far beyond any real amount, and undefined to convert: the nearest
    // amount that fits (not a number is nothing).
    const double k = rubles * 100.0;
    if (std::isnan(k))
        return {};
    if (k >= 9.2e18)
        return fromKopecks(std::numeric_limits<std::int64_t>::max());
    if (k <= -9.2e18)
        return fromKopecks(std::numeric_limits<std::int64_t>::min());
    // An amount worked out from decimals is held in binary a hair off the
    // decimal it stands for, and a half kopeck may fall just below the half
    // (2,51 × 12,50 gives 3137.4999999999995 kopecks): what lies within a
    // rounding error of a half is the half, and goes away from zero.
    const double whole = std::trunc(k);
    const double slack = std::fabs(k) * 16 * std::numeric_limits<double>::epsilon();
    if (slack < 0.001 && std::fabs(std::fabs(k - whole) - 0.5) <= slack)
        return fromKopecks(static_cast<std::int64_t>(whole) + (k < 0 ? -1 : 1));
    return fromKopecks(static_cast<std::int64_t>(std::llround(k)));
}

bool Money::parse(const QString& text, Money* out)
{
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.replace(u',', u'.');
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    for (QChar c : QString(whole + frac))
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    // The magnitude in kopecks, refused when it leaves 64 bits.
    std::uint64_t k = 0;
    auto push = [&k](int digit) {
        return !__builtin_mul_overflow(k, std::uint64_t(10), &k) && !__builtin_add_overflow(k, std::uint64_t(digit), &k);
    };
    for (QChar c : whole)
        if (!push(c.unicode() - '0'))
            return false;
    for (qsizetype i = 0; i < 2; ++i)
        if (!push(i < frac.size() ? frac.at(i).unicode() - '0' : 0))
            return false;
    // More decimals round half away from zero on the third.
    if (frac.size() > 2 && frac.at(2).unicode() >= '5' && __builtin_add_overflow(k, std::uint64_t(1), &k))
        return false;
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (k > kMax + (negative ? 1 : 0))
        return false;
    *out = fromKopecks(negative ? std::int64_t(0 - k) : std::int64_t(k));
    return true;
}

Money Money::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    {
        std::int64_t k = 0;
        if (__builtin_mul_overflow(v.toLongLong(), std::int64_t(100), &k))
            return fromDouble(v.toDouble());
        return fromKopecks(k);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default: {
        Money m;
        if (parse(v.toString(), &m))
            return m;
        return {};
    }
    }
}

QString Money::toDecimalString() const
{
    const std::uint64_t a = m_kopecks < 0 ? 0 - std::uint64_t(m_kopecks) : std::uint64_t(m_kopecks);
    return QStringLiteral("%1%2.%3")
        .arg(m_kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(qulonglong(a / 100))
        .arg(qulonglong(a % 100), 2, 10, QChar(u'0'));
}

QString MoneyToStr(Money m)
{
    const std::int64_t k = m.kopecks();
    const std::uint64_t a = k < 0 ? std::uint64_t(0) - std::uint64_t(k) : std::uint64_t(k);
    QString text = QString::number(a / 100);
    if (a % 100 != 0)
        text += u',' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
    return k < 0 ? u'-' + text : text;
}

}  // namespace kv
