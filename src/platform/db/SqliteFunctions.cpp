#include "platform/db/SqliteFunctions.h"

#include "platform/db/DateText.h"
#include "platform/db/SqliteValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace kv::db {

namespace {

using namespace sqlitevalue;

// A date argument: canonical text, the other text forms, or a number of days
// since 30.12.1899 (a Jet date value).
QDateTime dateArg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        const qint64 secs = qint64(std::llround(d * 86400.0));
        return base.addSecs(secs);
    }
    case SQLITE_TEXT:
        return parseDateTimeText(textArg(v));
    default:
        return {};
    }
}

void resultDateTime(sqlite3_context* ctx, const QDateTime& dt)
{
    if (!dt.isValid())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, canonicalDateTime(dt));
}

// Sums. Integers add exactly; amounts with at most two decimals (money) add
// exactly in kopecks, so a money sum is the double nearest the kopeck sum;
// any other real switches to compensated (Neumaier) summation.
struct SumState {
    sqlite3_int64 count;
    sqlite3_int64 isum;     // integer inputs
    sqlite3_int64 kopecks;  // two-decimal real inputs, in hundredths
    bool reals;             // some input was a real
    bool approx;            // some real had more than two decimals
    bool overflow;
    double sum;             // Neumaier sum once approx
    double comp;
};

void addApprox(SumState* s, double x)
{
    const double t = s->sum + x;
    if (std::fabs(s->sum) >= std::fabs(x))
        s->comp += (s->sum - t) + x;
    else
        s->comp += (x - t) + s->sum;
    s->sum = t;
}

// The hundredths of x when x has at most two decimals.
bool asKopecks(double x, sqlite3_int64* out)
{
    const double h = x * 100.0;
    if (!std::isfinite(h) || std::fabs(h) > 9.0e15)
        return false;
    const double r = std::nearbyint(h);
    if (std::fabs(h - r) > 1e-6 * std::max(1.0, std::fabs(h)) || std::fabs(h - r) > 1e-3)
        return false;
    *out = sqlite3_int64(r);
    return true;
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
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        if (s->approx)
            addApprox(s, double(v));
        else if (__builtin_add_overflow(s->isum, v, &s->isum))
            s->overflow = true;
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    s->reals = true;
    sqlite3_int64 k = 0;
    if (!s->approx && asKopecks(x, &k) && !__builtin_add_overflow(s->kopecks, k, &s->kopecks))
        return;
    if (!s->approx) {
        s->approx = true;
        s->sum = double(s->isum) + double(s->kopecks) / 100.0;
        s->comp = 0;
    }
    addApprox(s, x);
}

double realResult(const SumState* s)
{
    if (s->approx)
        return s->sum + s->comp;
    // isum*100 + kopecks, divided once: the double nearest the exact sum.
    return (double(s->isum) * 100.0 + double(s->kopecks)) / 100.0;
}

void sumFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s->reals)
        sqlite3_result_double(ctx, realResult(s));
    else if (s->overflow)
        sqlite3_result_error(ctx, "integer overflow", -1);
    else
        sqlite3_result_int64(ctx, s->isum);
}

void totalFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0)
        sqlite3_result_double(ctx, 0.0);
    else
        sqlite3_result_double(ctx, s->reals ? realResult(s) : double(s->isum));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultDateTime(ctx, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDateTime(ctx, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString fmt = argc > 1 && !isNull(argv[1]) ? textArg(argv[1]) : QString();
    resultText(ctx, jetFormat(textArg(argv[0]), fmt));
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = dateArg(argv[0]);
    resultDateTime(ctx, dt.isValid() ? QDateTime(dt.date(), QTime(0, 0)) : dt);
}

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultDateTime(ctx, dateArg(argv[0]));
}

template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = dateArg(argv[0]);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    int v = 0;
    switch (Part) {
    case 0: v = dt.date().year(); break;
    case 1: v = dt.date().month(); break;
    case 2: v = dt.date().day(); break;
    case 3: v = dt.time().hour(); break;
    case 4: v = dt.time().minute(); break;
    case 5: v = dt.time().second(); break;
    case 6: v = dt.date().dayOfWeek() % 7 + 1; break;  // Sunday 1 .. Saturday 7
    }
    sqlite3_result_int(ctx, v);
}

// Interval codes of DateAdd/DateDiff: yyyy, q, m, y, d, w, ww, h, n, s.
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString iv = textArg(argv[0]).toLower();
    const int n = sqlite3_value_int(argv[1]);
    QDateTime dt = dateArg(argv[2]);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (iv == u"yyyy") dt = dt.addYears(n);
    else if (iv == u"q") dt = dt.addMonths(3 * n);
    else if (iv == u"m") dt = dt.addMonths(n);
    else if (iv == u"d" || iv == u"y" || iv == u"w") dt = dt.addDays(n);
    else if (iv == u"ww") dt = dt.addDays(7 * qint64(n));
    else if (iv == u"h") dt = dt.addSecs(3600 * qint64(n));
    else if (iv == u"n") dt = dt.addSecs(60 * qint64(n));
    else if (iv == u"s") dt = dt.addSecs(n);
    else {
        sqlite3_result_error(ctx, "DateAdd: unknown interval", -1);
        return;
    }
    resultDateTime(ctx, dt);
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString iv = textArg(argv[0]).toLower();
    const QDateTime a = dateArg(argv[1]);
    const QDateTime b = dateArg(argv[2]);
    if (!a.isValid() || !b.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 v = 0;
    if (iv == u"yyyy") v = b.date().year() - a.date().year();
    else if (iv == u"q") v = (b.date().year() * 4 + (b.date().month() - 1) / 3) - (a.date().year() * 4 + (a.date().month() - 1) / 3);
    else if (iv == u"m") v = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
    else if (iv == u"d" || iv == u"y") v = a.date().daysTo(b.date());
    else if (iv == u"w" || iv == u"ww") v = a.date().daysTo(b.date()) / 7;
    else if (iv == u"h") v = QDateTime(a.date(), QTime(a.time().hour(), 0)).secsTo(QDateTime(b.date(), QTime(b.time().hour(), 0))) / 3600;
    else if (iv == u"n") v = QDateTime(a.date(), QTime(a.time().hour(), a.time().minute())).secsTo(QDateTime(b.date(), QTime(b.time().hour(), b.time().minute()))) / 60;
    else if (iv == u"s") v = a.secsTo(b);
    else {
        sqlite3_result_error(ctx, "DateDiff: unknown interval", -1);
        return;
    }
    sqlite3_result_int64(ctx, v);
}

void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int y = sqlite3_value_int(argv[0]);
    const int m = sqlite3_value_int(argv[1]);
    const int d = sqlite3_value_int(argv[2]);
    // Out-of-range months and days roll over, as DateSerial does.
    const QDate first = QDate(y, 1, 1).addMonths(m - 1);
    resultDateTime(ctx, QDateTime(first.addDays(d - 1), QTime(0, 0)));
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

// The leading number of a text; 0 when there is none.
double leadingNumber(const QString& s)
{
    QString t;
    for (QChar c : s) {
        if (c == u' ' || c == u'\t')
            continue;
        t += c;
    }
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool dot = false;
    while (i < t.size() && (t[i].isDigit() || (t[i] == u'.' && !dot))) {
        dot = dot || t[i] == u'.';
        ++i;
    }
    return t.left(i).toDouble();
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const double d = isNull(argv[0]) ? 0.0 : leadingNumber(textArg(argv[0]));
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

void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Banker's rounding, as CInt/CLng do.
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_int64(ctx, sqlite3_int64(std::nearbyint(d)));
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sqlite3_int64(std::floor(sqlite3_value_double(argv[0]))));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, int(textArg(argv[0]).size()));
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textArg(argv[0]);
    const int start = std::max(1, sqlite3_value_int(argv[1]));
    const qsizetype len = argc > 2 ? sqlite3_value_int(argv[2]) : s.size();
    resultText(ctx, s.mid(start - 1, std::max<qsizetype>(0, len)));
}

void fnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    int start = 1;
    int a = 0;
    if (argc == 3) {
        start = std::max(1, sqlite3_value_int(argv[0]));
        a = 1;
    }
    if (isNull(argv[a]) || isNull(argv[a + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString hay = textArg(argv[a]);
    const QString needle = textArg(argv[a + 1]);
    const qsizetype at = hay.indexOf(needle, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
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
    {"cint", 1, fnCInt, true},
    {"clng", 1, fnCInt, true},
    {"cdbl", 1, fnCDbl, true},
    {"int", 1, fnInt, true},
    {"len", 1, fnLen, true},
    {"mid", 2, fnMid, true},
    {"mid", 3, fnMid, true},
    {"instr", 2, fnInStr, true},
    {"instr", 3, fnInStr, true},
};

}  // namespace

QString jetFormat(const QString& value, const QString& format)
{
    const QDateTime dt = parseDateTimeText(value);
    const QString f = format;
    if (dt.isValid() && (f.isEmpty() || f.contains(u'd', Qt::CaseInsensitive) || f.contains(u'y', Qt::CaseInsensitive)
                         || f.contains(u'h', Qt::CaseInsensitive) || f.contains(u'n', Qt::CaseInsensitive)
                         || f.contains(u'm', Qt::CaseInsensitive))) {
        if (f.isEmpty())
            return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                             : dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
        QString out;
        bool afterHour = false;
        qsizetype i = 0;
        const QLocale ru(QLocale::Russian);
        while (i < f.size()) {
            const QChar c = f[i].toLower();
            qsizetype run = 1;
            while (i + run < f.size() && f[i + run].toLower() == c)
                ++run;
            auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
            if (c == u'y') {
                out += run >= 3 ? QString::number(dt.date().year()) : two(dt.date().year() % 100);
                afterHour = false;
            } else if (c == u'd') {
                out += run >= 2 ? two(dt.date().day()) : QString::number(dt.date().day());
                afterHour = false;
            } else if (c == u'm') {
                if (afterHour && run <= 2)
                    out += run == 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
                else if (run >= 4)
                    out += ru.standaloneMonthName(dt.date().month(), QLocale::LongFormat);
                else if (run == 3)
                    out += ru.standaloneMonthName(dt.date().month(), QLocale::ShortFormat);
                else
                    out += run == 2 ? two(dt.date().month()) : QString::number(dt.date().month());
                afterHour = false;
            } else if (c == u'h') {
                out += run >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
                afterHour = true;
            } else if (c == u'n') {
                out += run >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
                afterHour = false;
            } else if (c == u's') {
                out += run >= 2 ? two(dt.time().second()) : QString::number(dt.time().second());
                afterHour = false;
            } else {
                out += f.mid(i, run);
            }
            i += run;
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
    while (whole.size() < minDigits)
        whole.prepend(u'0');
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
