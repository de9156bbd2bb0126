#include "platform/db/SqliteFunctions.h"

#include "platform/db/DateText.h"
#include "platform/db/SqliteValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::db {

namespace {

using namespace sqlitevalue;

// Dates and times as the file database holds them: wall-clock values with no
// time zone. They are computed on as plain numbers, seconds counted from the
// start of the Julian day count, and never pass through the machine's zone.
constexpr qint64 kDaySecs = 86400;
// Jet's date range, 1 January 100 to 31 December 9999.
constexpr qint64 kFirstDay = 1757585;  // QDate(100, 1, 1).toJulianDay()
constexpr qint64 kLastDay = 5373484;   // QDate(9999, 12, 31).toJulianDay()
// 30.12.1899, day 0 of a Jet date number.
constexpr qint64 kJetDayZero = 2415019;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool inJetRange(qint64 secs)
{
    return secs >= kFirstDay * kDaySecs && secs < (kLastDay + 1) * kDaySecs;
}

qint64 stampOf(const QDate& date, const QTime& time)
{
    return date.toJulianDay() * kDaySecs + time.msecsSinceStartOfDay() / 1000;
}

QDate dateOf(qint64 secs)
{
    return QDate::fromJulianDay(floorDiv(secs, kDaySecs));
}

QTime timeOf(qint64 secs)
{
    return QTime::fromMSecsSinceStartOfDay(int(secs - floorDiv(secs, kDaySecs) * kDaySecs) * 1000);
}

void resultStamp(sqlite3_context* ctx, qint64 secs)
{
    resultText(ctx, canonicalDateTime(dateOf(secs), timeOf(secs)));
}

// x rounded half to even, as VBA converts to Integer and Long, when it lies
// in [lo, hi].
bool roundedInRange(double x, double lo, double hi, qint64* out)
{
    if (!std::isfinite(x))
        return false;
    const double r = std::nearbyint(x);
    if (r < lo || r > hi)
        return false;
    *out = qint64(r);
    return true;
}

constexpr double kIntMin = -32768, kIntMax = 32767;
constexpr double kLongMin = -2147483648.0, kLongMax = 2147483647.0;

// A whole-number argument of Jet type Integer or Long (the bounds); sets the
// error "Overflow" and returns false when the value does not fit.
bool wholeArg(sqlite3_context* ctx, sqlite3_value* v, double lo, double hi, qint64* out)
{
    if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (double(i) >= lo && double(i) <= hi) {
            *out = i;
            return true;
        }
    } else if (roundedInRange(sqlite3_value_double(v), lo, hi, out)) {
        return true;
    }
    sqlite3_result_error(ctx, "Overflow", -1);
    return false;
}

enum class Arg { Ok, Null, Error };

// A date argument: canonical text, the other text forms, or a Jet date
// number (days since 30.12.1899, the fraction the time of day; below zero the
// whole part counts back and the fraction still goes forward from it). NULL
// and text that is no date give Null (the result is then NULL); a number
// outside Jet's dates sets the error "Overflow".
Arg dateArg(sqlite3_context* ctx, sqlite3_value* v, qint64* out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (std::isfinite(d) && d > double(kFirstDay - kJetDayZero - 1) && d < double(kLastDay - kJetDayZero + 1)) {
            const double whole = std::trunc(d);
            const qint64 secs = (kJetDayZero + qint64(whole)) * kDaySecs
                                + qint64(std::llround(std::fabs(d - whole) * double(kDaySecs)));
            if (inJetRange(secs)) {
                *out = secs;
                return Arg::Ok;
            }
        }
        sqlite3_result_error(ctx, "Overflow", -1);
        return Arg::Error;
    }
    case SQLITE_TEXT: {
        QDate date;
        QTime time;
        if (!parseDateTimeFields(textArg(v), &date, &time))
            return Arg::Null;
        *out = stampOf(date, time);
        return Arg::Ok;
    }
    default:
        return Arg::Null;
    }
}

// Reads a date argument; false when the function is done (NULL or an error).
bool readDate(sqlite3_context* ctx, sqlite3_value* v, qint64* out)
{
    const Arg a = dateArg(ctx, v, out);
    if (a == Arg::Null)
        sqlite3_result_null(ctx);
    return a == Arg::Ok;
}

// Sums. Integers and amounts with at most two decimals (money: a real that
// is the double nearest a kopeck value) add exactly, in kopecks, in 128 bits,
// so they never wrap; the money sum is the double nearest the exact kopeck
// sum. Any other real adds with compensated (Neumaier) summation, the exact
// part joining it at the end. Only integers: an integer, or the error
// "integer overflow" of SQLite's sum() when the exact sum does not fit in 64
// bits (whatever the order of the rows). Any real: a real.
struct SumState {
    sqlite3_int64 count;
    // The exact part in kopecks, a 128-bit value in two halves (the
    // aggregate context is only 8-byte aligned).
    sqlite3_uint64 exactLo;
    sqlite3_int64 exactHi;
    bool reals;   // some input was a real
    bool approx;  // some real was not a kopeck amount
    double sum;   // Neumaier sum of those
    double comp;
};

__int128 exactOf(const SumState* s)
{
    return static_cast<__int128>((static_cast<unsigned __int128>(static_cast<sqlite3_uint64>(s->exactHi)) << 64)
                                 | s->exactLo);
}

void addExact(SumState* s, __int128 k)
{
    const __int128 e = exactOf(s) + k;  // |e| < 2^64 * 2^70: no row count reaches 2^127
    s->exactLo = static_cast<sqlite3_uint64>(e);
    s->exactHi = static_cast<sqlite3_int64>(e >> 64);
}

void addApprox(SumState* s, double x)
{
    const double t = s->sum + x;
    if (!std::isfinite(t)) {
        // Past the doubles (or +Inf with -Inf): the result is that, as SQLite's.
        s->sum = t;
        return;
    }
    if (std::fabs(s->sum) >= std::fabs(x))
        s->comp += (s->sum - t) + x;
    else
        s->comp += (x - t) + s->sum;
    s->sum = t;
}

// The kopecks of x when x is the double nearest a whole number of kopecks.
bool asKopecks(double x, sqlite3_int64* out)
{
    const double h = x * 100.0;
    if (!(std::fabs(h) <= 9007199254740992.0))  // 2^53; also NaN
        return false;
    const sqlite3_int64 r = sqlite3_int64(std::nearbyint(h));
    for (const sqlite3_int64 k : {r, r - 1, r + 1}) {
        if (double(k) / 100.0 == x) {
            *out = k;
            return true;
        }
    }
    return false;
}

// The double nearest k/100 (exactly so while |k| <= 2^53; within an ulp above).
double fromKopecks(__int128 k)
{
    constexpr __int128 limit = __int128(1) << 53;
    if (k >= -limit && k <= limit)
        return double(k) / 100.0;
    return double(k / 100) + double(k % 100) / 100.0;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s)
        return;
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    ++s->count;
    if (type == SQLITE_INTEGER) {
        addExact(s, __int128(sqlite3_value_int64(argv[0])) * 100);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    s->reals = true;
    sqlite3_int64 k = 0;
    if (asKopecks(x, &k)) {
        addExact(s, k);
        return;
    }
    s->approx = true;
    addApprox(s, x);
}

double realResult(const SumState* s)
{
    const double exact = fromKopecks(exactOf(s));
    if (!s->approx)
        return exact;
    SumState t = *s;
    addApprox(&t, exact);
    return std::isfinite(t.sum) ? t.sum + t.comp : t.sum;
}

void sumFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s->reals) {
        sqlite3_result_double(ctx, realResult(s));
        return;
    }
    const __int128 n = exactOf(s) / 100;
    if (n < std::numeric_limits<sqlite3_int64>::min() || n > std::numeric_limits<sqlite3_int64>::max())
        sqlite3_result_error(ctx, "integer overflow", -1);
    else
        sqlite3_result_int64(ctx, sqlite3_int64(n));
}

void totalFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_double(ctx, !s || s->count == 0 ? 0.0 : realResult(s));
}

// Now and Date are the local wall clock: the time the user's clock shows.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultStamp(ctx, stampOf(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultStamp(ctx, stampOf(QDate::currentDate(), QTime(0, 0)));
}

// Format letters that make a date format rather than a number format.
bool isDateFormat(const QString& f)
{
    for (QChar c : f) {
        switch (c.toLower().unicode()) {
        case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q':
            return true;
        default:
            break;
        }
    }
    return false;
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString fmt = argc > 1 && !isNull(argv[1]) ? textArg(argv[1]) : QString();
    const int type = sqlite3_value_type(argv[0]);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && isDateFormat(fmt)) {
        // A number under a date format is a Jet date number.
        qint64 secs = 0;
        if (dateArg(ctx, argv[0], &secs) == Arg::Ok)
            resultText(ctx, jetFormat(canonicalDateTime(dateOf(secs), timeOf(secs)), fmt));
        return;
    }
    resultText(ctx, jetFormat(textArg(argv[0]), fmt));
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 secs = 0;
    if (readDate(ctx, argv[0], &secs))
        resultStamp(ctx, floorDiv(secs, kDaySecs) * kDaySecs);
}

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 secs = 0;
    if (readDate(ctx, argv[0], &secs))
        resultStamp(ctx, secs);
}

template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 secs = 0;
    if (!readDate(ctx, argv[0], &secs))
        return;
    const QDate d = dateOf(secs);
    const QTime t = timeOf(secs);
    int v = 0;
    switch (Part) {
    case 0: v = d.year(); break;
    case 1: v = d.month(); break;
    case 2: v = d.day(); break;
    case 3: v = t.hour(); break;
    case 4: v = t.minute(); break;
    case 5: v = t.second(); break;
    case 6: v = d.dayOfWeek() % 7 + 1; break;  // Sunday 1 .. Saturday 7
    }
    sqlite3_result_int(ctx, v);
}

// Interval codes of DateAdd/DateDiff: yyyy, q, m, y, d, w, ww, h, n, s.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Unknown };

Interval intervalOf(sqlite3_value* v)
{
    const QString iv = textArg(v).toLower();
    if (iv == u"yyyy") return Interval::Year;
    if (iv == u"q") return Interval::Quarter;
    if (iv == u"m") return Interval::Month;
    if (iv == u"y") return Interval::DayOfYear;
    if (iv == u"d") return Interval::Day;
    if (iv == u"w") return Interval::Weekday;
    if (iv == u"ww") return Interval::Week;
    if (iv == u"h") return Interval::Hour;
    if (iv == u"n") return Interval::Minute;
    if (iv == u"s") return Interval::Second;
    return Interval::Unknown;
}

// secs moved by a number of months; the day is cut to the month's length.
// False when the result leaves Jet's dates.
bool addMonths(qint64 secs, qint64 months, qint64* out)
{
    const QDate d = dateOf(secs);
    const qint64 index = qint64(d.year()) * 12 + (d.month() - 1) + months;
    const qint64 year = floorDiv(index, 12);
    if (year < 100 || year > 9999)
        return false;
    const int month = int(index - year * 12) + 1;
    const QDate first(int(year), month, 1);
    const QDate moved(int(year), month, std::min(d.day(), first.daysInMonth()));
    *out = moved.toJulianDay() * kDaySecs + (secs - floorDiv(secs, kDaySecs) * kDaySecs);
    return true;
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Interval iv = intervalOf(argv[0]);
    if (iv == Interval::Unknown) {
        sqlite3_result_error(ctx, "DateAdd: unknown interval", -1);
        return;
    }
    qint64 n = 0;  // a Long: the products below stay far inside 64 bits
    qint64 secs = 0;
    if (!wholeArg(ctx, argv[1], kLongMin, kLongMax, &n) || !readDate(ctx, argv[2], &secs))
        return;
    bool ok = true;
    switch (iv) {
    case Interval::Year: ok = addMonths(secs, 12 * n, &secs); break;
    case Interval::Quarter: ok = addMonths(secs, 3 * n, &secs); break;
    case Interval::Month: ok = addMonths(secs, n, &secs); break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: secs += n * kDaySecs; break;
    case Interval::Week: secs += 7 * n * kDaySecs; break;
    case Interval::Hour: secs += 3600 * n; break;
    case Interval::Minute: secs += 60 * n; break;
    case Interval::Second: secs += n; break;
    case Interval::Unknown: break;
    }
    if (!ok || !inJetRange(secs)) {
        sqlite3_result_error(ctx, "DateAdd: date out of range", -1);
        return;
    }
    resultStamp(ctx, secs);
}

// DateDiff counts the boundaries of the interval crossed from a to b (a
// Sunday starts a week for "ww"); "w" counts whole weeks.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Interval iv = intervalOf(argv[0]);
    if (iv == Interval::Unknown) {
        sqlite3_result_error(ctx, "DateDiff: unknown interval", -1);
        return;
    }
    qint64 a = 0, b = 0;
    if (!readDate(ctx, argv[1], &a) || !readDate(ctx, argv[2], &b))
        return;
    const QDate da = dateOf(a), db = dateOf(b);
    const qint64 ja = floorDiv(a, kDaySecs), jb = floorDiv(b, kDaySecs);
    auto months = [](const QDate& d) { return qint64(d.year()) * 12 + d.month() - 1; };
    qint64 v = 0;
    switch (iv) {
    case Interval::Year: v = db.year() - da.year(); break;
    case Interval::Quarter: v = floorDiv(months(db), 3) - floorDiv(months(da), 3); break;
    case Interval::Month: v = months(db) - months(da); break;
    case Interval::DayOfYear:
    case Interval::Day: v = jb - ja; break;
    case Interval::Weekday: v = (jb - ja) / 7; break;
    // Julian day 0 is a Monday, so day + 1 steps into a new week on Sundays.
    case Interval::Week: v = floorDiv(jb + 1, 7) - floorDiv(ja + 1, 7); break;
    case Interval::Hour: v = floorDiv(b, 3600) - floorDiv(a, 3600); break;
    case Interval::Minute: v = floorDiv(b, 60) - floorDiv(a, 60); break;
    case Interval::Second: v = b - a; break;
    case Interval::Unknown: break;
    }
    sqlite3_result_int64(ctx, v);
}

// DateSerial(year, month, day): Integer arguments; months and days out of
// their range roll over, and years 0..29 are 2000..2029, 30..99 1930..1999.
void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 y = 0, m = 0, d = 0;
    if (!wholeArg(ctx, argv[0], kIntMin, kIntMax, &y) || !wholeArg(ctx, argv[1], kIntMin, kIntMax, &m)
        || !wholeArg(ctx, argv[2], kIntMin, kIntMax, &d))
        return;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    const qint64 index = y * 12 + (m - 1);
    const qint64 year = floorDiv(index, 12);
    // The days move the date by less than 90 years.
    if (year >= 1 && year <= 10100) {
        const qint64 day = QDate(int(year), int(index - year * 12) + 1, 1).toJulianDay() + d - 1;
        if (day >= kFirstDay && day <= kLastDay) {
            resultStamp(ctx, day * kDaySecs);
            return;
        }
    }
    sqlite3_result_error(ctx, "DateSerial: date out of range", -1);
}

void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

// The leading number of a text as VBA's Val reads it: blanks, tabs and line
// feeds are skipped anywhere; a decimal number with an exponent (E or D), or
// &H hexadecimal / &O octal, which are Integer up to 16 bits and Long up to
// 32 (so &HFFFF is -1; a trailing & makes a Long). 0 when there is none;
// false when the number does not fit (Overflow).
bool leadingNumber(const QString& s, double* out)
{
    QByteArray t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        t += c.unicode() < 128 ? char(c.unicode()) : '\x7f';  // anything else ends the number
    }
    *out = 0;
    qsizetype i = 0;
    auto isDigit = [&](qsizetype k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H' || t[1] == 'o' || t[1] == 'O')) {
        const int base = t[1] == 'h' || t[1] == 'H' ? 16 : 8;
        quint64 v = 0;
        for (i = 2; i < t.size(); ++i) {
            const char c = t[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || digit >= base)
                break;
            v = v * quint64(base) + quint64(digit);
            if (v > 0xFFFFFFFFu)
                return false;
        }
        const bool asLong = i < t.size() && t[i] == '&';
        if (v <= 0xFFFF && !asLong)
            *out = double(qint16(quint16(v)));
        else
            *out = double(qint32(quint32(v)));
        return true;
    }
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    const qsizetype digitsFrom = i;
    while (isDigit(i))
        ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (isDigit(i))
            ++i;
    }
    if (i == digitsFrom || (i == digitsFrom + 1 && t[digitsFrom] == '.'))
        return true;
    const qsizetype mantissaEnd = i;
    qsizetype end = i;
    qint64 exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        qsizetype k = i + 1;
        const bool minus = k < t.size() && t[k] == '-';
        if (k < t.size() && (t[k] == '-' || t[k] == '+'))
            ++k;
        if (isDigit(k)) {
            for (; isDigit(k); ++k)
                exponent = std::min<qint64>(exponent * 10 + (t[k] - '0'), 1000000);
            exponent = minus ? -exponent : exponent;
            t[i] = 'e';
            end = k;
        }
    }
    bool ok = false;
    const double d = t.left(end).toDouble(&ok);
    if (ok && std::isfinite(d)) {
        *out = d;
        return true;
    }
    // Out of the doubles: the power of ten of the first significant digit
    // tells overflow (an error) from underflow (0).
    qint64 power = 0;
    bool seen = false;
    for (qsizetype k = digitsFrom, dot = -1; k < mantissaEnd; ++k) {
        if (t[k] == '.') {
            dot = k;
        } else if (t[k] != '0' && t[k] != '-' && t[k] != '+') {
            qsizetype intDigits = 0;  // significant digits before the point
            for (qsizetype j = k; j < mantissaEnd && t[j] != '.'; ++j)
                ++intDigits;
            power = dot < 0 ? intDigits - 1 : -(k - dot);
            seen = true;
            break;
        }
    }
    return !seen || power + exponent < 0;
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double d = 0;
    if (!isNull(argv[0]) && !leadingNumber(textArg(argv[0]), &d)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    if (d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]));
}

// CInt and CLng: banker's rounding; "Overflow" outside Integer and Long.
template <int Bits>
void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 v = 0;
    if (Bits == 16 ? wholeArg(ctx, argv[0], kIntMin, kIntMax, &v) : wholeArg(ctx, argv[0], kLongMin, kLongMax, &v))
        sqlite3_result_int64(ctx, v);
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

// Int: the floor; an integer when it fits in 64 bits, else the real floor.
void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double f = std::floor(sqlite3_value_double(argv[0]));
    if (f >= -9223372036854775808.0 && f < 9223372036854775808.0)
        sqlite3_result_int64(ctx, sqlite3_int64(f));
    else
        sqlite3_result_double(ctx, f);
}

// Len, Mid and InStr count characters as SQLite's length() and substr() do:
// one character is one Unicode code point (a character outside the BMP is
// one, never half of a surrogate pair).
bool pairAt(QStringView s, qsizetype i)
{
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
}

qint64 codePointCount(QStringView s)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < s.size(); i += pairAt(s, i) ? 2 : 1)
        ++n;
    return n;
}

// The UTF-16 index after the first n code points (the size when fewer).
qsizetype unitsOf(QStringView s, qint64 n)
{
    qsizetype i = 0;
    for (; n > 0 && i < s.size(); --n)
        i += pairAt(s, i) ? 2 : 1;
    return i;
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, codePointCount(textArg(argv[0])));
}

// Mid(text, start[, length]): start from 1 and a length not below 0, else
// an error, as Jet gives.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 start = 0;
    qint64 len = qint64(kLongMax);
    if (!wholeArg(ctx, argv[1], kLongMin, kLongMax, &start)
        || (argc > 2 && !wholeArg(ctx, argv[2], kLongMin, kLongMax, &len)))
        return;
    if (start < 1 || len < 0) {
        sqlite3_result_error(ctx, "Mid: invalid argument", -1);
        return;
    }
    const QString s = textArg(argv[0]);
    const QStringView rest = QStringView(s).mid(unitsOf(s, start - 1));
    resultText(ctx, rest.left(unitsOf(rest, len)).toString());
}

// InStr([start, ]text, sought): the position of sought from start, without
// regard to case; 0 when it is not there or the text is empty; start when
// sought is empty and start is inside the text or just after it.
void fnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int a = argc == 3 ? 1 : 0;
    if ((a && isNull(argv[0])) || isNull(argv[a]) || isNull(argv[a + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 start = 1;
    if (a && !wholeArg(ctx, argv[0], kLongMin, kLongMax, &start))
        return;
    if (start < 1) {
        sqlite3_result_error(ctx, "InStr: invalid argument", -1);
        return;
    }
    const QString text = textArg(argv[a]);
    if (text.isEmpty() || start > codePointCount(text) + 1) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at = text.indexOf(textArg(argv[a + 1]), unitsOf(text, start - 1), Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : codePointCount(QStringView(text).left(at)) + 1);
}

struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Fn kFunctions[] = {
    {"now", 0, fnNow, false},
    {"date", 0, fnDate, false},
    {"format", 1, fnFormat, true},
    {"format", 2, fnFormat, true},
    {"datevalue", 1, fnDateValue, true},
    {"cdate", 1, fnCDate, true},
    {"year", 1, fnDatePart<0>, true},
    {"month", 1, fnDatePart<1>, true},
    {"day", 1, fnDatePart<2>, true},
    {"hour", 1, fnDatePart<3>, true},
    {"minute", 1, fnDatePart<4>, true},
    {"second", 1, fnDatePart<5>, true},
    {"weekday", 1, fnDatePart<6>, true},
    {"dateadd", 3, fnDateAdd, true},
    {"datediff", 3, fnDateDiff, true},
    {"dateserial", 3, fnDateSerial, true},
    {"nz", 1, fnNz, true},
    {"nz", 2, fnNz, true},
    {"val", 1, fnVal, true},
    {"cstr", 1, fnCStr, true},
    {"cint", 1, fnCInt<16>, true},
    {"clng", 1, fnCInt<32>, true},
    {"cdbl", 1, fnCDbl, true},
    {"int", 1, fnInt, true},
    {"len", 1, fnLen, true},
    {"mid", 2, fnMid, true},
    {"mid", 3, fnMid, true},
    {"instr", 2, fnInStr, true},
    {"instr", 3, fnInStr, true},
};

}  // namespace

namespace {

// One piece of a date format: a run of one format letter, or literal text.
struct FormatToken {
    QChar letter;  // lower case; null for literal text
    qsizetype run = 0;
    QString text;
};

QList<FormatToken> dateFormatTokens(const QString& f)
{
    QList<FormatToken> out;
    auto literal = [&](const QString& t) {
        if (out.isEmpty() || !out.last().letter.isNull())
            out.append({QChar(), 0, QString()});
        out.last().text += t;
    };
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i].toLower();
        if (c == u'"') {  // "literal text"
            const qsizetype close = f.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? f.size() : close;
            literal(f.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {  // \x: x itself
            if (i + 1 < f.size())
                literal(f.mid(i + 1, 1));
            i += 2;
            continue;
        }
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c)
            ++run;
        switch (c.unicode()) {
        case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q':
            out.append({c, run, QString()});
            break;
        default:
            literal(f.mid(i, run));
            break;
        }
        i += run;
    }
    return out;
}

// The letter of the nearest format token before (step -1) or after (+1) k.
QChar neighbourLetter(const QList<FormatToken>& tokens, qsizetype k, int step)
{
    for (qsizetype j = k + step; j >= 0 && j < tokens.size(); j += step)
        if (!tokens[j].letter.isNull())
            return tokens[j].letter;
    return {};
}

}  // namespace

QString jetFormat(const QString& value, const QString& format)
{
    QDate date;
    QTime time;
    const QString f = format;
    if (parseDateTimeFields(value, &date, &time) && (f.isEmpty() || isDateFormat(f))) {
        if (f.isEmpty())
            return time == QTime(0, 0) ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                       : date.toString(QStringLiteral("dd.MM.yyyy")) + u' '
                                             + time.toString(QStringLiteral("H:mm:ss"));
        const QLocale ru(QLocale::Russian);
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
        auto number = [&](int v, qsizetype run) { return run >= 2 ? two(v) : QString::number(v); };
        const QList<FormatToken> tokens = dateFormatTokens(f);
        QString out;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const FormatToken& t = tokens[k];
            switch (t.letter.unicode()) {
            case 0:
                out += t.text;
                break;
            case 'y':
                out += t.run == 1   ? QString::number(date.dayOfYear())
                       : t.run == 2 ? two(date.year() % 100)
                                    : QString::number(date.year());
                break;
            case 'd':
                if (t.run <= 2)
                    out += number(date.day(), t.run);
                else if (t.run == 3)
                    out += ru.dayName(date.dayOfWeek(), QLocale::ShortFormat);
                else if (t.run == 4)
                    out += ru.dayName(date.dayOfWeek(), QLocale::LongFormat);
                else if (t.run == 5)
                    out += date.toString(QStringLiteral("dd.MM.yyyy"));
                else
                    out += ru.toString(date, QStringLiteral("d MMMM yyyy 'г.'"));
                break;
            case 'm':
                // m and mm are minutes right after an hour or right before seconds.
                if (t.run <= 2 && (neighbourLetter(tokens, k, -1) == u'h' || neighbourLetter(tokens, k, 1) == u's'))
                    out += number(time.minute(), t.run);
                else if (t.run <= 2)
                    out += number(date.month(), t.run);
                else if (t.run == 3)
                    out += ru.standaloneMonthName(date.month(), QLocale::ShortFormat);
                else
                    out += ru.standaloneMonthName(date.month(), QLocale::LongFormat);
                break;
            case 'h':
                out += number(time.hour(), t.run);
                break;
            case 'n':
                out += number(time.minute(), t.run);
                break;
            case 's':
                out += number(time.second(), t.run);
                break;
            case 'w':
                if (t.run == 1) {
                    out += QString::number(date.dayOfWeek() % 7 + 1);  // Sunday 1
                } else {
                    // Weeks start on Sunday; the week of 1 January is the first.
                    const qint64 jan1 = QDate(date.year(), 1, 1).toJulianDay();
                    out += QString::number(floorDiv(date.toJulianDay() + 1, 7) - floorDiv(jan1 + 1, 7) + 1);
                }
                break;
            case 'q':
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            }
        }
        return out;
    }
    // Numbers: "0", "0.00", "#,##0.00", "00".
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || f.isEmpty())
        return value;
    const qsizetype dot = f.indexOf(u'.');
    const QString intPart = dot < 0 ? f : f.left(dot);
    const int decimals = dot < 0 ? 0 : int(f.size() - dot - 1);
    const int minDigits = int(intPart.count(u'0'));
    QString s = QString::number(std::fabs(d), 'f', decimals);
    QString whole = decimals > 0 ? s.left(s.indexOf(u'.')) : s;
    const QString frac = decimals > 0 ? s.mid(s.indexOf(u'.') + 1) : QString();
    if (whole.size() < minDigits)
        whole.prepend(QString(minDigits - whole.size(), u'0'));
    if (intPart.contains(u',')) {
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, u' ');
    }
    QString out = whole;
    if (decimals > 0)
        out += u',' + frac;
    if (d < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

bool registerSqliteFunctions(sqlite3* db, QString* error)
{
    auto fail = [&](const char* what) {
        *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    };
    if (!registerSqliteCollation(db, error))
        return false;
    for (const Fn& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return fail(f.name);
    }
    if (sqlite3_create_function_v2(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   sumStep, sumFinal, nullptr) != SQLITE_OK)
        return fail("sum");
    if (sqlite3_create_function_v2(db, "total", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   sumStep, totalFinal, nullptr) != SQLITE_OK)
        return fail("total");
    return true;
}

}  // namespace kv::db
