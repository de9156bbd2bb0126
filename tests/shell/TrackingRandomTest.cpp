// Random tracks and answers of the tracking service checked against an
// independent reading of the thinning, the map texts and the kilometres.
// KV_RANDOM_SEED and KV_RANDOM_STEPS override the defaults.
#include "shell/Tracking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kv;

namespace {

// An unset variable or one that is not a number leaves ok false and gives the fallback.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// The thinning as the list is edited in place; false when it would not end.
bool thinLiterally(QList<QPointF>& pts, int limit)
{
    // Lowered before use, so the first pass already works with 0.999 * 0.99 = 0.98901.
    double tol = 0.999;
    int passes = 0;
    while (pts.size() > limit) {
        if (++passes > 3000)
            return false;
        tol *= 0.99;
        // Starts at the second point, and the inner loop stops short of the last one, so both ends
        // of the track stay.
        qsizetype i = 1;
        int removed = 0;
        const qsizetype before = pts.size();
        while (pts.size() > limit && i < pts.size() - 1) {
            // a and b lead from the point to its two neighbours, and p is the product of their
            // lengths. It serves as the divisor for the cosine below and as a measure of how close
            // the three points lie.
            const double ax = pts[i - 1].x() - pts[i].x(), ay = pts[i - 1].y() - pts[i].y();
            const double bx = pts[i + 1].x() - pts[i].x(), by = pts[i + 1].y() - pts[i].y();
            const double p = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
            bool remove;
            // Covers a point equal to a neighbour, where the division would fail, but also short
            // steps: two steps of 0.001 give p = 0.000001, so the point goes even at a sharp turn.
            if (p <= 0.00001)
                remove = true;
            else {
                const double c = (ax * bx + ay * by) / p;
                // On a straight run the cosine is -1, on a right angle 0, so a point goes when its
                // absolute value exceeds tol. After five removals in a row the next point stays,
                // unless the p rule above takes it, which keeps long straight runs from vanishing
                // in one pass.
                remove = !(tol >= std::abs(c) || removed > 4);
            }
            if (remove) {
                // The index stays where it is: the next point moves into this place and is
                // measured against the last point kept.
                pts.removeAt(i);
                ++removed;
            } else {
                ++i;
                removed = 0;
            }
        }
        // With tol this small, reached after about 1375 passes, a pass that removes nothing will
        // hardly be followed by one that does. The caller then skips the comparison.
        if (pts.size() == before && tol < 1e-6)
            return false;
    }
    return true;
}

// Returns exactly n points, none for n = 0. A turn only changes the direction and adds no point,
// so the loop counts points and not draws.
QList<QPointF> randomTrack(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> kind(0, 5);
    QList<QPointF> p;
    double x = 37 + u(rng), y = 55 + u(rng);
    double dx = 0.001, dy = 0;
    while (p.size() < n) {
        switch (kind(rng)) {
        case 0:  // standing still
            // The bound is drawn anew at each check, so short stays are likelier than long ones. k
            // = 0 passes whatever is drawn, which gives at least one point.
            for (int k = 0; k < 1 + int(rng() % 8) && p.size() < n; ++k)
                p << QPointF(x, y);
            break;
        case 1:  // a straight run
            for (int k = 0; k < 1 + int(rng() % 20) && p.size() < n; ++k) {
                x += dx;
                y += dy;
                p << QPointF(x, y);
            }
            break;
        case 2:  // a turn
            dx = u(rng) * 0.01;
            dy = u(rng) * 0.01;
            break;
        case 3:  // a jitter
            x += u(rng) * 0.0005;
            y += u(rng) * 0.0005;
            p << QPointF(x, y);
            break;
        case 4:  // a big jump
            x = std::clamp(x + u(rng), -179.0, 179.0);
            y = std::clamp(y + u(rng), -89.0, 89.0);
            p << QPointF(x, y);
            break;
        default:  // a tiny step
            // Moves by at most 0.000001, far below the five decimals of the map text and small
            // enough for the p rule of the thinning.
            x += dx * 1e-4;
            y += dy * 1e-4;
            p << QPointF(x, y);
        }
    }
    return p;
}

QString fixed(double v, int d)
{
    QString s = QString::number(v, 'f', d);
    return s;
}

}  // namespace

TEST(TrackingRandom, ThinningFollowsTheRule)
{
    const int seed = envInt("KV_RANDOM_SEED", 20251218);
    const int steps = envInt("KV_RANDOM_STEPS", 150);
    std::mt19937 rng(seed);
    int compared = 0;
    for (int step = 0; step < steps; ++step) {
        const int n = int(rng() % 2500);
        // One track in four gets a small limit from 2 to 51, which needs many passes; the others
        // get 400. The limit never falls below 2, as both end points are kept.
        const int limit = rng() % 4 == 0 ? 2 + int(rng() % 50) : 400;
        const QList<QPointF> track = randomTrack(rng, n);
        QList<QPointF> mine = track;
        const bool ends = thinLiterally(mine, limit);
        QList<QPointF> theirs = track;
        tracking::ThinTrack(theirs, limit);
        // For a track longer than the limit the bound is the limit itself. A shorter track adds
        // its own size, so there the check is loose and the exact comparison below does the work.
        ASSERT_LE(theirs.size(), qMax<qsizetype>(limit, 0) + (track.size() <= limit ? track.size() : 0))
            << "seed " << seed << " step " << step;
        if (!track.isEmpty()) {
            EXPECT_EQ(theirs.first(), track.first());
            EXPECT_EQ(theirs.last(), track.last());
        }
        if (ends) {
            ++compared;
            ASSERT_EQ(theirs, mine) << "seed " << seed << " step " << step << " n " << n << " limit " << limit;
        }
        // The map text: differences of the points as read, the centre the mean.
        if (!theirs.isEmpty()) {
            // The first point stands in full and the later ones as differences, each rounded on
            // its own. Points (37, 55) and (37.001, 55) give rl =
            // "37.00000%2C55.00000~0.00100%2C0.00000" and the centre "37.00050%2C55.00000".
            double sx = 0, sy = 0;
            QString rl = fixed(theirs[0].x(), 5) + "%2C" + fixed(theirs[0].y(), 5);
            for (qsizetype i = 0; i < theirs.size(); ++i) {
                sx += theirs[i].x();
                sy += theirs[i].y();
                if (i)
                    rl += "~" + fixed(theirs[i].x() - theirs[i - 1].x(), 5) + "%2C"
                          + fixed(theirs[i].y() - theirs[i - 1].y(), 5);
            }
            const QString q = "?ll=" + fixed(sx / theirs.size(), 5) + "%2C" + fixed(sy / theirs.size(), 5) + "&rl=" + rl
                              + "&z=8";
            EXPECT_EQ(tracking::TrackMapQuery(theirs), q);
        }
    }
    // Guards against a test that skips nearly everything: of 150 tracks at least 76 must have been
    // compared point by point. With KV_RANDOM_STEPS=0 this check fails, as 0 is not greater than
    // 0.
    EXPECT_GT(compared, steps / 2);
}

TEST(TrackingRandom, KilometresInWholeMetres)
{
    const int seed = envInt("KV_RANDOM_SEED", 20251218);
    const int steps = envInt("KV_RANDOM_STEPS", 150) * 20;
    std::mt19937_64 rng(seed);
    const QLocale before;
    // The expected texts have a decimal comma, so the default locale is set here and put back
    // after the loop.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (int step = 0; step < steps; ++step) {
        // Goes up to almost 4000000000, beyond a 32-bit int, so a narrower type on the way would
        // show.
        const qint64 metres = qint64(rng() % 4000000000ULL);
        QString text = QString::number(metres);
        if (rng() % 2)
            text += "." + QString::number(rng() % 1000);
        // Tenths of a kilometre, a half to the even neighbour.
        qint64 t = metres / 100;
        // The decimals added to the text do not count, only whole metres do. 1250 gives t = 12 and
        // r = 50, and the even 12 stays: "1,2". 1350 gives 13, which is odd and rises to 14:
        // "1,4".
        const qint64 r = metres % 100;
        if (r > 50 || (r == 50 && t % 2))
            ++t;
        // A zero tenth is left off and thousands are not grouped: 2000 metres read "2" and 1234500
        // read "1234,5".
        const QString want = t % 10 ? QString::number(t / 10) + "," + QString::number(t % 10) : QString::number(t / 10);
        ASSERT_EQ(tracking::GetKilometres(text), want) << text.toStdString();
        // A number in the answer reads the same as its text.
        QJsonObject unit{{"mileage", double(metres)}};
        const auto a = tracking::ParseMileage(QJsonDocument(QJsonObject{{"units", QJsonArray{unit}}}).toJson());
        ASSERT_TRUE(a.mileage);
        ASSERT_EQ(tracking::GetKilometres(*a.mileage), want);
    }
    QLocale::setDefault(before);
}

TEST(TrackingRandom, AnswersOfAnyShape)
{
    const int seed = envInt("KV_RANDOM_SEED", 20251218);
    const int steps = envInt("KV_RANDOM_STEPS", 150) * 10;
    std::mt19937 rng(seed);
    const QList<QJsonValue> odd = {QJsonValue(), QJsonValue(true), QJsonValue("55.1"), QJsonValue(QJsonArray{1, 2}),
                                   QJsonValue(QJsonObject{}), QJsonValue(1e308), QJsonValue(-200), QJsonValue(0),
                                   QJsonValue(37.5), QJsonValue(-55.25), QJsonValue(QJsonValue::Undefined)};
    for (int step = 0; step < steps; ++step) {
        const QJsonValue x = odd[rng() % odd.size()], y = odd[rng() % odd.size()];
        const QJsonValue err = odd[rng() % odd.size()];
        QJsonObject pos;
        // Undefined stands for a key that is absent, while null is written out as null, so both
        // shapes reach the parser.
        if (!x.isUndefined())
            pos["x"] = x;
        if (!y.isUndefined())
            pos["y"] = y;
        QJsonObject answer{{"item", QJsonObject{{"pos", pos}}}};
        if (!err.isUndefined())
            answer["error"] = err;
        const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        const tracking::PositionAnswer a = tracking::ParsePosition(body);
        // The text "55.1" is no number here, and -200 and 1e308 lie outside the ranges; 37.5 with
        // -55.25 is readable.
        const bool readable = x.isDouble() && y.isDouble() && std::abs(x.toDouble()) <= 180 && std::abs(y.toDouble()) <= 90;
        const bool noError = err.isUndefined() || err.isNull() || (err.isDouble() && err.toDouble() == 0);
        // The two branches check both directions: a position comes only from a readable answer
        // without an error, and such an answer must not be turned down.
        if (a.error == 0 && a.position) {
            EXPECT_TRUE(readable && noError) << body.constData();
            EXPECT_EQ(*a.position, QPointF(x.toDouble(), y.toDouble()));
        } else {
            EXPECT_FALSE(readable && noError) << body.constData();
        }
        // Cut short: never a position.
        const QByteArray cut = body.left(qsizetype(rng() % qMax<qsizetype>(1, body.size())));
        const tracking::PositionAnswer c = tracking::ParsePosition(cut);
        EXPECT_FALSE(c.error == 0 && c.position) << cut.constData();
        // Mileage of any shape: a figure only from a readable number of metres.
        QJsonObject m{{"units", QJsonArray{QJsonObject{{"mileage", odd[rng() % odd.size()]}}}}};
        const tracking::MileageAnswer ma = tracking::ParseMileage(QJsonDocument(m).toJson());
        // Turning the mileage down is allowed for any shape. If one is given, the part before the
        // point must read as a whole number, such as 37 in "37.5".
        if (ma.error == 0 && ma.mileage) {
            bool ok = false;
            ma.mileage->section(u'.', 0, 0).trimmed().toLongLong(&ok);
            EXPECT_TRUE(ok) << "mileage shown from " << QJsonDocument(m).toJson().constData();
        }
    }
}
