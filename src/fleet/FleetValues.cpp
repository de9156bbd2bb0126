#include "fleet/FleetValues.h"

#include "platform/db/Query.h"

#include <QDateTime>

#include <cmath>

namespace kv {

namespace {

// "2,50" -> "2,5": a number in the general format with a decimal comma.
QString generalText(double v)
{
    return QString::number(v, 'g', 12).replace(u'.', u',');
}

}  // namespace

QVariant TickedDateValue(const TickedDate& d)
{
    if (!d || !d->isValid())
        return QVariant();
    return QDateTime(*d, QTime(0, 0));
}

TickedDate ReadTickedDate(const db::Query& q, const QString& column)
{
    if (q.isNull(column))
        return std::nullopt;
    const QDate d = q.dateTime(column).date();
    return d.isValid() ? TickedDate(d) : std::nullopt;
}

QString VehicleText(const QString& make, const QString& number)
{
    return make + QStringLiteral(" [") + number + u']';
}

const QStringList& OwnershipNames()
{
    static const QStringList names = {QStringLiteral("Собственность"), QStringLiteral("Аренда"), QStringLiteral("Лизинг"),
                                      QStringLiteral("Совместная"), QStringLiteral("Безвозмездное")};
    return names;
}

bool ParseMeasure(const QString& text, std::optional<double>* value)
{
    const QString t = text.trimmed();
    *value = std::nullopt;
    if (t.isEmpty())
        return true;
    int separators = 0;
    int digits = 0;
    for (const QChar c : t) {
        if (c == u',' || c == u'.')
            ++separators;
        else if (c >= u'0' && c <= u'9')
            ++digits;
        else
            return false;
    }
    if (separators > 1 || digits == 0 || digits > 9)
        return false;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool ParseCount(const QString& text, std::optional<int>* value)
{
    const QString t = text.trimmed();
    *value = std::nullopt;
    if (t.isEmpty())
        return true;
    if (t.size() > 9)
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    *value = t.toInt();
    return true;
}

QString BadNumberText(const QString& caption)
{
    return QStringLiteral("Неверно указано значение поля <b>«%1»</b>.").arg(caption);
}

Refusal ReadMeasures(const QList<MeasureInput>& fields, QVariantMap* values)
{
    for (const MeasureInput& m : fields) {
        bool ok = false;
        QVariant value;
        if (m.count) {
            std::optional<int> n;
            ok = ParseCount(m.text, &n);
            if (n)
                value = *n;
        } else {
            std::optional<double> x;
            ok = ParseMeasure(m.text, &x);
            if (x)
                value = *x;
        }
        if (!ok)
            return {QStringLiteral("Ошибка заполнения"), BadNumberText(m.caption)};
        values->insert(m.column, value);
    }
    return {};
}

QString MeasureText(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    bool ok = false;
    const double v = stored.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? generalText(v) : QString();
}

QString VolumeText(const QString& length, const QString& width, const QString& height)
{
    std::optional<double> l, w, h;
    if (!ParseMeasure(length, &l) || !ParseMeasure(width, &w) || !ParseMeasure(height, &h) || !l || !w || !h)
        return {};
    return generalText(std::round(*l * *w * *h * 100.0) / 100.0);
}

}  // namespace kv
