#include "order/OrderRecord.h"

namespace kv {

QString OrderRecord::numberText() const
{
    const QString n = OrderNumber.trimmed();
    if (OrderNumberShown && !n.isEmpty())
        return n;
    return QString::number(ID);
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString MoneyText(Money m)
{
    const std::int64_t k = m.kopecks();
    const std::uint64_t a = k < 0 ? std::uint64_t(0) - std::uint64_t(k) : std::uint64_t(k);
    QString t = QString::number(a / 100);
    if (a % 100 != 0)
        t += u',' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return k < 0 ? u'-' + t : t;
}

}  // namespace kv
