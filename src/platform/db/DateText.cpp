#include "platform/db/DateText.h"

#include <QRegularExpression>

namespace kv::db {

QString canonicalDateTime(const QDateTime& dt)
{
    return dt.toString(QString::fromLatin1(kCanonicalDateTime));
}

QString canonicalDateTime(const QDate& date, const QTime& time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString canonicalDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime parseDateTime(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    default:
        return parseDateTimeText(value.toString());
    }
}

QDateTime parseDateTimeText(const QString& text)
{
    QDate date;
    QTime time;
    if (!parseDateTimeFields(text, &date, &time))
        return {};
    return QDateTime(date, time);
}

bool parseDateTimeFields(const QString& text, QDate* date, QTime* time)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$)"));
    static const QRegularExpression ru(
        QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (auto m = iso.match(t); m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        s = m.captured(6).toInt();
    } else if (auto m2 = ru.match(t); m2.hasMatch()) {
        d = m2.captured(1).toInt();
        mo = m2.captured(2).toInt();
        y = m2.captured(3).toInt();
        if (m2.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        h = m2.captured(4).toInt();
        mi = m2.captured(5).toInt();
        s = m2.captured(6).toInt();
    } else {
        return false;
    }
    const QDate dt(y, mo, d);
    const QTime tm(h, mi, s);
    if (!dt.isValid() || !tm.isValid())
        return false;
    *date = dt;
    *time = tm;
    return true;
}

}  // namespace kv::db
