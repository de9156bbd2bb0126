/*
 * Builds the JSON parameters for requests to a vehicle tracking service, parses its answers, and
 * turns positions and mileage into map queries and display text. The functions share no state and
 * send nothing themselves: the caller passes in ids, times and raw answers and gets texts or plain
 * structures back. An answer that is no JSON object gives error -1 in each parser, otherwise
 * errorOf supplies the code. Points from ParseTrack can go through ThinTrack to TrackMapQuery, and
 * the text from ParseMileage is in the form GetKilometres reads.
 */
#include "shell/Tracking.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace kv::tracking {

namespace {

// Accepts blanks around the number, so " 42 " gives 42; an empty text, "42a" or a negative number
// gives no value, and the request builders then return nothing instead of a request for a wrong
// unit.
std::optional<qint64> unitNumber(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

// QJsonObject keeps its members sorted by key, so the text does not follow the order in which a
// caller lists them: PositionParams("42") gives {"flags":16777215,"id":42}.
QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> object(const QByteArray& json)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(json, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    return d.object();
}

// Returns 0 for no error, the service's own code when it is a whole number from 1 to 1000000, and
// -1 for anything else present. So 4 gives 4, while "4" as a string, 2.5 and -3 give -1. The upper
// bound also keeps the conversion to int in range.
int errorOf(const QJsonObject& o)
{
    const QJsonValue v = o.value(QStringLiteral("error"));
    if (v.isUndefined() || v.isNull())
        return 0;
    // An error that is no whole number is an error all the same.
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    if (d == 0)
        return 0;
    return d >= 1 && d <= 1e6 && d == std::floor(d) ? int(d) : -1;
}

std::optional<QPointF> positionOf(const QJsonValue& pos)
{
    if (!pos.isObject())
        return std::nullopt;
    const QJsonValue x = pos.toObject().value(QStringLiteral("x"));
    const QJsonValue y = pos.toObject().value(QStringLiteral("y"));
    if (!x.isDouble() || !y.isDouble())
        return std::nullopt;
    const double vx = x.toDouble(), vy = y.toDouble();
    // x is the longitude and y the latitude, hence the limits of 180 and 90. A point outside them
    // is dropped whole, not clamped.
    if (!std::isfinite(vx) || !std::isfinite(vy) || std::abs(vx) > 180 || std::abs(vy) > 90)
        return std::nullopt;
    return QPointF(vx, vy);
}

}  // namespace

QString LoginParams(const QString& token)
{
    return compact({{QStringLiteral("token"), token}});
}

std::optional<QString> PositionParams(const QString& unitId)
{
    const auto id = unitNumber(unitId);
    if (!id)
        return std::nullopt;
    return compact({{QStringLiteral("id"), double(*id)}, {QStringLiteral("flags"), 16777215}});
}

std::optional<QString> TrackParams(const QString& unitId, qint64 from, qint64 to)
{
    const auto id = unitNumber(unitId);
    if (!id)
        return std::nullopt;
    return compact({{QStringLiteral("itemId"), double(*id)},
                    {QStringLiteral("timeFrom"), double(from)},
                    {QStringLiteral("timeTo"), double(to)},
                    {QStringLiteral("flags"), 1},
                    {QStringLiteral("loadCount"), 100000},
                    {QStringLiteral("flagsMask"), 65281}});
}

std::optional<QString> MileageParams(const QString& unitId, qint64 from, qint64 to)
{
    const auto id = unitNumber(unitId);
    if (!id)
        return std::nullopt;
    return compact({{QStringLiteral("layerName"), QStringLiteral("messages")},
                    {QStringLiteral("itemId"), double(*id)},
                    {QStringLiteral("timeFrom"), double(from)},
                    {QStringLiteral("timeTo"), double(to)},
                    {QStringLiteral("tripDetector"), 0},
                    {QStringLiteral("trackColor"), QStringLiteral("cc713cff")},
                    {QStringLiteral("trackWidth"), 5},
                    {QStringLiteral("arrows"), 1},
                    {QStringLiteral("points"), 0},
                    {QStringLiteral("pointColor"), 0},
                    {QStringLiteral("annotations"), 0}});
}

// With error 0 the session id can still be unset, when "eid" is missing or no string, so a caller
// has to look at sid as well as error.
LoginAnswer ParseLogin(const QByteArray& json)
{
    LoginAnswer a;
    const auto o = object(json);
    if (!o) {
        a.error = -1;
        return a;
    }
    a.error = errorOf(*o);
    const QJsonValue eid = o->value(QStringLiteral("eid"));
    if (a.error == 0 && eid.isString())
        a.sid = eid.toString();
    // toObject() gives an empty object when "user" is missing or of another type, so the chain
    // needs no checks in between and ends in an undefined value.
    const QJsonValue nm = o->value(QStringLiteral("user")).toObject().value(QStringLiteral("nm"));
    if (a.error == 0 && nm.isString())
        a.userName = nm.toString();
    return a;
}

PositionAnswer ParsePosition(const QByteArray& json)
{
    PositionAnswer a;
    const auto o = object(json);
    if (!o) {
        a.error = -1;
        return a;
    }
    a.error = errorOf(*o);
    // Error 0 without a position is a normal outcome: the unit is known but has no usable "pos".
    if (a.error == 0)
        a.position = positionOf(o->value(QStringLiteral("item")).toObject().value(QStringLiteral("pos")));
    return a;
}

TrackAnswer ParseTrack(const QByteArray& json)
{
    TrackAnswer a;
    const auto o = object(json);
    if (!o) {
        a.error = -1;
        return a;
    }
    a.error = errorOf(*o);
    const QJsonValue messages = o->value(QStringLiteral("messages"));
    if (a.error != 0 || !messages.isArray())
        return a;
    // Set before the points are read, so an empty list of messages, or one in which no message has
    // a position, differs from an answer without a list: hasMessages is true and points is empty.
    a.hasMessages = true;
    for (const QJsonValue& m : messages.toArray()) {
        if (const auto p = positionOf(m.toObject().value(QStringLiteral("pos"))))
            a.points << *p;
    }
    return a;
}

MileageAnswer ParseMileage(const QByteArray& json)
{
    MileageAnswer a;
    const auto o = object(json);
    if (!o) {
        a.error = -1;
        return a;
    }
    a.error = errorOf(*o);
    const QJsonArray units = o->value(QStringLiteral("units")).toArray();
    if (a.error != 0 || units.isEmpty())
        return a;
    // Only the first unit of the answer counts. Its mileage may come as a string or a number; a
    // number is written without an exponent, 1234 as "1234" and 1234.5 as "1234.500".
    const QJsonValue m = units.first().toObject().value(QStringLiteral("mileage"));
    QString text;
    if (m.isString())
        text = m.toString();
    else if (m.isDouble())
        text = QString::number(m.toDouble(), 'f', std::floor(m.toDouble()) == m.toDouble() ? 0 : 3);
    // Only a whole number of metres before the point is a mileage: anything
    // else would read as 0 km.
    bool ok = false;
    // The same cut at the point as in GetKilometres, so a text accepted here is also readable
    // there. The full text is stored, not just the part tested.
    text.section(u'.', 0, 0).trimmed().toLongLong(&ok);
    if (ok)
        a.mileage = text;
    return a;
}

// Shortens the track in place to at most `limit` points, dropping those where the line bends
// least. Each pass lowers the tolerance, so gentler bends go first and sharper ones only if the
// track is still too long. The first and last points are always kept.
void ThinTrack(QList<QPointF>& points, int limit)
{
    // Both ends survive each pass, so a limit below 2 could never be reached and the loop would
    // not end.
    if (limit < 2)
        limit = 2;
    double tolerance = 0.999;
    while (points.size() > limit) {
        tolerance *= 0.99;
        // One pass: the list after it is built anew; a removal keeps the
        // last kept point as the left neighbour of the next one.
        QList<QPointF> out;
        out.reserve(points.size());
        out << points.first();
        qsizetype count = points.size();
        int removed = 0;
        qsizetype i = 1;
        // `count` is the length the list would have if the pass stopped here, so the pass ends as
        // soon as the limit is met; the loop after it copies the rest, including the last point.
        for (; i < points.size() - 1 && count > limit; ++i) {
            const QPointF& prev = out.last();
            const QPointF& cur = points[i];
            const QPointF& next = points[i + 1];
            const QPointF a = prev - cur;
            const QPointF b = next - cur;
            const double p = std::hypot(a.x(), a.y()) * std::hypot(b.x(), b.y());
            bool keep;
            // Very short legs mean a point that almost coincides with a neighbour: two legs of
            // 0.003 degrees give 0.000009, and the point goes. The test also keeps a zero length
            // out of the division below.
            if (p <= 0.00001) {
                keep = false;
            } else {
                const double c = (a.x() * b.x() + a.y() * b.y()) / p;
                // c is the cosine of the angle at the point: near -1 on a straight line, near 1 on
                // a turn back, 0 at a right angle. The point goes while |c| exceeds the tolerance,
                // 0.98901 in the first pass. After five removals in a row the next point is kept
                // anyway, so long straight stretches keep some points.
                keep = tolerance >= std::abs(c) || removed > 4;
            }
            if (keep) {
                out << cur;
                removed = 0;
            } else {
                --count;
                ++removed;
            }
        }
        for (; i < points.size(); ++i)
            out << points[i];
        const bool progress = out.size() < points.size();
        points = std::move(out);
        // Right-angled bends have c near 0 and survive any tolerance, so without this step such a
        // track could loop forever. Of seven points, 0, 2, 4 and 6 stay; point 1 always goes, so
        // the list shrinks each time, though it may fall below the limit.
        if (!progress && tolerance < 1e-6) {
            // Nothing goes any more: every other inner point goes.
            QList<QPointF> half;
            for (qsizetype k = 0; k < points.size(); ++k) {
                if (k == 0 || k == points.size() - 1 || k % 2 == 0)
                    half << points[k];
            }
            points = std::move(half);
        }
    }
}

// The day is laid out in UTC, so the computer's own time zone and daylight saving have no effect;
// only gmtHours shifts the result.
qint64 DayStartSeconds(const QDate& day, int gmtHours)
{
    return QDateTime(day, QTime(0, 0, 0), Qt::UTC).toSecsSinceEpoch() + qint64(gmtHours) * 3600;
}

// The last second of the day, 86399 after DayStartSeconds for the same arguments, so the two
// bounds of one day do not touch the next.
qint64 DayEndSeconds(const QDate& day, int gmtHours)
{
    return QDateTime(day, QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch() + qint64(gmtHours) * 3600;
}

QString GetFixedStr(double v, int decimals)
{
    // QString::number writes a point whatever the user's locale, which the map queries need;
    // GetKilometres, meant for display, takes the locale's sign instead.
    return QString::number(v, 'f', decimals);
}

QString PositionMapQuery(const QPointF& p)
{
    // Longitude comes first. The texts are joined with + because arg() would take the %2 in the
    // encoded comma for a place marker.
    const QString xy = GetFixedStr(p.x(), 7) + QStringLiteral("%2C") + GetFixedStr(p.y(), 7);
    return QStringLiteral("?ll=") + xy + QStringLiteral("&rl=") + xy + QStringLiteral("&z=15");
}

// The route starts with the first point in full and goes on with differences from the point
// before: (37.5, 55.7) and (37.6, 55.8) give 37.50000%2C55.70000~0.10000%2C0.10000. The map is
// centred on the mean of the points, here 37.55 and 55.75. No points give an empty text.
QString TrackMapQuery(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return {};
    double sx = 0, sy = 0;
    QString route = GetFixedStr(points.first().x(), 5) + QStringLiteral("%2C") + GetFixedStr(points.first().y(), 5);
    for (qsizetype i = 0; i < points.size(); ++i) {
        sx += points[i].x();
        sy += points[i].y();
        if (i > 0) {
            const QPointF d = points[i] - points[i - 1];
            route += u'~' + GetFixedStr(d.x(), 5) + QStringLiteral("%2C") + GetFixedStr(d.y(), 5);
        }
    }
    const double n = double(points.size());
    return QStringLiteral("?ll=") + GetFixedStr(sx / n, 5) + QStringLiteral("%2C") + GetFixedStr(sy / n, 5)
           + QStringLiteral("&rl=") + route + QStringLiteral("&z=8");
}

// Metres as text to kilometres with at most one decimal: "12350" gives 123 tenths and a rest of
// 50, and as 123 is odd it rounds up to 12.4; "12450" has an even 124 and stays at 12.4. "12000"
// gives "12" without a decimal, and an unreadable text gives "0".
QString GetKilometres(const QString& mileage)
{
    const QString metresText = mileage.section(u'.', 0, 0).trimmed();
    bool ok = false;
    qint64 metres = metresText.toLongLong(&ok);
    if (!ok)
        metres = 0;
    const bool negative = metres < 0;
    qint64 m = negative ? -metres : metres;
    // Tenths of a kilometre, a half to the even neighbour.
    qint64 tenths = m / 100;
    const qint64 rest = m % 100;
    if (rest > 50 || (rest == 50 && tenths % 2 == 1))
        ++tenths;
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += QLocale().decimalPoint() + QString::number(tenths % 10);
    // The sign is dropped when the value rounds to zero, so "-40" gives "0" and not "-0".
    return negative && tenths != 0 ? u'-' + text : text;
}

// Written out as text because compact() would sort the members by key and lose this order.
QString UnitsParams()
{
    // The members in the order the service documents them; the first holds
    // the search criteria, under the service's own short name for them.
    const QString criteria = QStringLiteral("sp") + QStringLiteral("ec");
    return QStringLiteral("{\"") + criteria +
           QStringLiteral("\":{\"itemsType\":\"avl_unit\",\"propName\":\"rel_user_creator_name\","
                          "\"propValueMask\":\"\",\"sortType\":\"sys_name\",\"propType\":\"rel_user_creator_name\","
                          "\"or_logic\":0},\"force\":1,\"flags\":16777215,\"from\":0,\"to\":0}");
}

UnitsAnswer ParseUnits(const QByteArray& json)
{
    UnitsAnswer a;
    const auto o = object(json);
    if (!o) {
        a.error = -1;
        return a;
    }
    a.error = errorOf(*o);
    if (a.error == 1)
        return a;
    for (const QJsonValue& v : o->value(QStringLiteral("items")).toArray()) {
        // The cap counts the units taken, not the items seen, so items skipped for a bad id do not
        // use it up.
        if (a.units.size() >= kMaxUnits)
            break;
        const QJsonObject item = v.toObject();
        const QJsonValue id = item.value(QStringLiteral("id"));
        QString text;
        // Below 1e15 a double holds whole numbers exactly, so the digits written are those
        // received. String ids go through unitNumber and come out in the same plain form, " 0042 "
        // as "42", which the request builders accept.
        if (id.isDouble() && id.toDouble() >= 0 && id.toDouble() < 1e15 && id.toDouble() == std::floor(id.toDouble()))
            text = QString::number(qint64(id.toDouble()));
        else if (id.isString() && unitNumber(id.toString()))
            text = QString::number(*unitNumber(id.toString()));
        if (text.isEmpty())
            continue;  // a unit without a usable id cannot be bound
        a.units.append({text, item.value(QStringLiteral("nm")).toString()});
    }
    return a;
}

}  // namespace kv::tracking
