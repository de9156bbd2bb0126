#include "platform/db/Money.h"

#include <cmath>

namespace kv {

Money Money::fromDouble(double rubles)
{
    return fromKopecks(static_cast<std::int64_t>(std::llround(rubles * 100.0)));
}

bool Money::parse(const QString& text, Money* out)
{
    QString t = text.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.replace(u',', u'.');
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    for (QChar c : QString(whole + frac))
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    if (frac.size() > 2) {
        // Round half away from zero on the third digit; the rest must be digits.
        const bool up = frac.at(2).unicode() >= '5';
        frac = frac.left(2);
        std::int64_t k = whole.toLongLong() * 100 + frac.toLongLong() + (up ? 1 : 0);
        *out = fromKopecks(negative ? -k : k);
        return true;
    }
    while (frac.size() < 2)
        frac += u'0';
    const std::int64_t k = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + frac.toLongLong();
    *out = fromKopecks(negative ? -k : k);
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
        return fromKopecks(v.toLongLong() * 100);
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
    const std::int64_t a = m_kopecks < 0 ? -m_kopecks : m_kopecks;
    return QStringLiteral("%1%2.%3")
        .arg(m_kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QChar(u'0'));
}

}  // namespace kv
