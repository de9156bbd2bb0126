// The GPS tracking service's requests and answers (its remote API: a POST
// of "svc", "params" and "sid" to /wialon/ajax.html, JSON answers), the
// thinning of a track for the map link and the map addresses.
#pragma once

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kv::tracking {

// The "params" of each request, as JSON text. A unit id must be a number:
// nullopt otherwise.
QString LoginParams(const QString& token);
std::optional<QString> PositionParams(const QString& unitId);
std::optional<QString> TrackParams(const QString& unitId, qint64 from, qint64 to);
std::optional<QString> MileageParams(const QString& unitId, qint64 from, qint64 to);

// What an answer says. error: the service's error code (0 = none); -1 when
// the answer is no JSON object at all.
struct LoginAnswer {
    int error = 0;
    QString sid;       // "" when there is none
    QString userName;  // the account's name ("user.nm"); "" when none
};
struct PositionAnswer {
    int error = 0;
    std::optional<QPointF> position;  // x longitude, y latitude; none when unreadable
};
struct TrackAnswer {
    int error = 0;
    bool hasMessages = false;  // the answer carries "messages"
    QList<QPointF> points;     // the messages whose position can be read
};
struct MileageAnswer {
    int error = 0;
    std::optional<QString> mileage;  // metres, as the service writes them; none when unreadable
};

LoginAnswer ParseLogin(const QByteArray& json);

// The "params" of the list of the account's tracked units.
QString UnitsParams();
// The tracked units of an answer: their ids (whole numbers, as text) and
// names, at most kMaxUnits; none when the answer's error is 1.
struct TrackedUnit {
    QString id;
    QString name;
};
struct UnitsAnswer {
    int error = 0;
    QList<TrackedUnit> units;
};
inline constexpr int kMaxUnits = 20000;
UnitsAnswer ParseUnits(const QByteArray& json);
PositionAnswer ParsePosition(const QByteArray& json);
TrackAnswer ParseTrack(const QByteArray& json);
MileageAnswer ParseMileage(const QByteArray& json);

// The service's code of an invalid (expired) session.
inline constexpr int kInvalidSession = 1;

// Thins a track of more than `limit` points to at most `limit`: passes with
// a tolerance that shrinks by 1 % each pass drop a point that lies very
// close to its neighbours or on a near-straight line (or a sharp reversal),
// never more than five in a row; the first and the last point stay. When
// the passes stop removing anything (a track of right-angle turns), every
// other point is dropped until the track fits.
void ThinTrack(QList<QPointF>& points, int limit = 400);

// Seconds since 1970 of the day's start (00:00:00) or end (23:59:59), the
// date taken as it is, plus the time shift in hours.
qint64 DayStartSeconds(const QDate& day, int gmtHours);
qint64 DayEndSeconds(const QDate& day, int gmtHours);

// Fixed-point text with a full stop: no padding, "-" for negative values.
QString GetFixedStr(double v, int decimals);

// The query of the map pages ("?ll=...&rl=...&z=...").
QString PositionMapQuery(const QPointF& p);
QString TrackMapQuery(const QList<QPointF>& points);

// The mileage text (metres) in kilometres with one decimal (a half to the
// even neighbour), the locale's decimal separator, no trailing zeros:
// "12345.6" gives "12,3", "15000" gives "15".
QString GetKilometres(const QString& mileage);

}  // namespace kv::tracking
