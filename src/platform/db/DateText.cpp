/*
 * Formats dates as the canonical text and reads dates back from database values and typed text.
 * Every reading ends in parseDateTimeFields, which first tries a fixed-position reader for the
 * stored forms and turns to two regular expressions when that fails. parseDateTime sorts out the
 * variant's type and parseDateTimeText makes a local QDateTime of the fields. Output fields are
 * written after all checks have passed, so a failed read leaves the caller's variables as they
 * were.
 */
#include "platform/db/DateText.h"

#include <QRegularExpression>

namespace kv::db {

QString canonicalDateTime(const QDateTime& dt)
{
    return dt.toString(QString::fromLatin1(kCanonicalDateTime));
}

// Each part is formatted on its own and no QDateTime is built, so a wall-clock time that the local
// zone skips keeps its fields.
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
    // A null column gives an invalid QDateTime, the same result as text that fits no form.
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

namespace {

// The digits at text[from, from + count) as a number; -1 when one is no
// ASCII digit.
int digitsAt(const QString& text, qsizetype from, int count)
{
    // Zero or more for digits, so -1 cannot be mistaken for a number: "07" gives 0, then 0 * 10 +
    // 7 = 7.
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The canonical form the file database keeps ("yyyy-MM-dd HH:mm:ss") and a
// date alone, read without a pattern: every stored date of a long report
// comes this way. False when the text is not exactly one of them.
bool parseCanonical(const QString& text, QDate* date, QTime* time)
{
    // The length must be checked first, because the fixed positions below are read without a
    // bounds check. 19 is the date with a time, 10 the date alone, whose time stays 00:00:00.
    const qsizetype size = text.size();
    if (size != 19 && size != 10)
        return false;
    if (text[4] != u'-' || text[7] != u'-')
        return false;
    const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    int h = 0, mi = 0, s = 0;
    if (size == 19) {
        if (text[10] != u' ' && text[10] != u'T')
            return false;
        if (text[13] != u':' || text[16] != u':')
            return false;
        h = digitsAt(text, 11, 2);
        mi = digitsAt(text, 14, 2);
        s = digitsAt(text, 17, 2);
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0)
        return false;
    const QDate dt(y, mo, d);
    const QTime tm(h, mi, s);
    // Digits in the right places may still name no real day or time: "2023-02-30" gets this far
    // and is refused here.
    if (!dt.isValid() || !tm.isValid())
        return false;
    *date = dt;
    *time = tm;
    return true;
}

}  // namespace

bool parseDateTimeFields(const QString& text, QDate* date, QTime* time)
{
    // Tried on the untrimmed text; blanks around a date only send it to the slower patterns below.
    if (parseCanonical(text, date, time))
        return true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Static, so each pattern is built once and used again by later calls. This one also takes a
    // one-digit month, day or hour, and leaves a fraction of a second uncaptured.
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$)"));
    static const QRegularExpression ru(
        QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A group that took no part in the match is captured as an empty string, and toInt() makes it
    // 0. A date without a time therefore becomes midnight.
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
        // Only a year written with two digits gets a century: "24" gives 2024, "29" gives 2029 and
        // "30" gives 1930.
        if (m2.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        h = m2.captured(4).toInt();
        mi = m2.captured(5).toInt();
        s = m2.captured(6).toInt();
    } else {
        return false;
    }
    // The patterns check the shape only; QDate and QTime refuse values such as 31.02.2024 or
    // 25:00.
    const QDate dt(y, mo, d);
    const QTime tm(h, mi, s);
    if (!dt.isValid() || !tm.isValid())
        return false;
    *date = dt;
    *time = tm;
    return true;
}

}  // namespace kv::db
