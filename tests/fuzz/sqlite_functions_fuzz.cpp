// Fuzz target: the Jet functions and the sums of the file database.
//
// The input picks one function and its arguments (NULL, integers, reals, text,
// and values from a list of edges), runs it through SQLite with bound
// parameters on an in-memory connection with the functions registered, and
// checks what the result may be: a date function gives NULL, an error or a
// canonical date; CInt and CLng stay inside their types; Weekday is 1..7.
// The last choice feeds up to 64 values to sum() and total() and checks them
// against an exact kopeck sum.
#include "platform/db/DateText.h"
#include "platform/db/SqliteFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

// One entry for each accepted number of arguments: SQLite tells functions apart by name and
// argument count, so format with one and with two arguments are separate entries.
struct Call {
    const char* name;
    int args;
    bool date;  // the result is a date
};

const Call kCalls[] = {
    {"now", 0, true},        {"date", 0, true},        {"format", 1, false},    {"format", 2, false},
    {"datevalue", 1, true},  {"cdate", 1, true},       {"year", 1, false},      {"month", 1, false},
    {"day", 1, false},       {"hour", 1, false},       {"minute", 1, false},    {"second", 1, false},
    {"weekday", 1, false},   {"dateadd", 3, true},     {"datediff", 3, false},  {"dateserial", 3, true},
    {"nz", 1, false},        {"nz", 2, false},         {"val", 1, false},       {"cstr", 1, false},
    {"cint", 1, false},      {"clng", 1, false},       {"cdbl", 1, false},      {"int", 1, false},
    {"len", 1, false},       {"mid", 2, false},        {"mid", 3, false},       {"instr", 2, false},
    {"instr", 3, false},
};
constexpr int kCallCount = int(sizeof(kCalls) / sizeof(kCalls[0]));

const char* const kTexts[] = {
    "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s", "x", "",
    "2024-03-31 02:30:00", "2024-10-27 02:30", "0100-01-01", "9999-12-31 23:59:59", "05.03.2024  10:11:12",
    "29.02.24", "1899-12-30", "0001-01-01", "dd.mm.yyyy  hh:nn", "mm:ss", "dddd ddd ddddd dddddd",
    "w ww q y yy", "\"lit\" \\d", "0.00", "#,##0.00", "00", "&HFFFF", "&HFFFF&", "&O777", "&H123456789",
    "1e3", "1d308", "1e400", "-1e-400", " 1 2 3 ", "a😀b", "😀", "Заказ 123", "ЁЖ", "abc", "\xff\xfe",
    "9223372036854775807", "-9223372036854775808", "32767.5", "2147483648",
};
// Several values lie half a step past an integer type's limit: 32767.5, for one, must not come out
// of CInt as 32768.
const double kNumbers[] = {
    0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.01, 0.1, 0.2, 1e-9, 5.000000001, 8.9e13, 9e15, 1e300, -1e300,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), 9223372036854775807.0, -9223372036854775808.0, 32767.5,
    -32768.5, 2147483647.5, -2147483648.5, 4294967297.0, -657434.0, -657435.0, 2958465.99999, 2958466.0,
    45000.75, -1.25, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
};
const std::int64_t kIntegers[] = {
    0, 1, -1, 7, 100, 9999, 10000, 32767, 32768, -32768, -32769, 2147483647, 2147483648LL, -2147483648LL,
    4294967297LL, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
};

// Hands out the fuzzer's bytes from the front and gives zeros once they run out, so a short input
// still makes a complete call. The caller's buffer is read in place and not owned.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}
    bool empty() const { return m_n == 0; }
    uint8_t byte()
    {
        if (m_n == 0)
            return 0;
        --m_n;
        return *m_p++;
    }
    template <class T>
    T raw()
    {
        // Starting from zero keeps a value cut short by the end of the input defined: three bytes
        // left for a double fill three of its bytes, and the rest stay 0. memcpy also allows an
        // unaligned source.
        T v{};
        const size_t k = std::min(sizeof(T), m_n);
        std::memcpy(&v, m_p, k);
        m_p += k;
        m_n -= k;
        return v;
    }
    std::string text()
    {
        // min takes m_n by reference and so reads it after byte() has taken the length byte; the
        // length is thus held to what remains.
        const size_t k = std::min<size_t>(byte(), m_n);
        std::string s(reinterpret_cast<const char*>(m_p), k);
        m_p += k;
        m_n -= k;
        return s;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

sqlite3* connection()
{
    // Opened by the first call and kept for the life of the process, so the inputs share one
    // connection with the functions registered once.
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK)
            std::abort();
        QString error;
        if (!kv::db::registerSqliteFunctions(d, &error))
            std::abort();
        return d;
    }();
    return db;
}

// Binds one argument chosen by the input; numbersOnly leaves text out.
void bindArg(sqlite3_stmt* st, int i, Input& in, bool numbersOnly)
{
    switch (in.byte() % (numbersOnly ? 5 : 7)) {
    case 0: sqlite3_bind_null(st, i); break;
    case 1: sqlite3_bind_int64(st, i, int8_t(in.byte())); break;
    case 2: sqlite3_bind_int64(st, i, kIntegers[in.byte() % std::size(kIntegers)]); break;
    case 3: sqlite3_bind_double(st, i, kNumbers[in.byte() % std::size(kNumbers)]); break;
    case 4:
        // An odd byte takes eight raw bytes as a double, which may be a NaN or an infinity; an
        // even one makes hundredths, 12345 becoming 123.45.
        if (in.byte() & 1)
            sqlite3_bind_double(st, i, in.raw<double>());
        else
            sqlite3_bind_double(st, i, double(in.raw<int32_t>()) / 100.0);
        break;
    case 5: sqlite3_bind_text(st, i, kTexts[in.byte() % std::size(kTexts)], -1, SQLITE_STATIC); break;
    default: {
        const std::string s = in.text();
        // The string ends with this block, before the statement is stepped, so SQLite must take
        // its own copy.
        sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void checkDate(const unsigned char* text, int bytes)
{
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(text), bytes);
    QDate d;
    QTime t;
    // The text must read as a date and, written again from its fields, come out the same; a date
    // in another spelling fails.
    if (!kv::db::parseDateTimeFields(s, &d, &t) || kv::db::canonicalDateTime(d, t) != s)
        std::abort();
}

void runCall(Input& in)
{
    const Call& c = kCalls[in.byte() % kCallCount];
    std::string sql = std::string("select ") + c.name + "(";
    for (int i = 0; i < c.args; ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    // The SQL has only a name and markers from kCalls, so a failure here means that SQLite does
    // not know the function with that many arguments.
    if (sqlite3_prepare_v2(connection(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        std::abort();
    for (int i = 1; i <= c.args; ++i)
        bindArg(st, i, in, false);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        // The type is asked for before the value, since reading a column as another type may
        // convert it and leave its type undefined.
        const int type = sqlite3_column_type(st, 0);
        const std::string name = c.name;
        if (c.date && type != SQLITE_NULL) {
            if (type != SQLITE_TEXT)
                std::abort();
            const unsigned char* text = sqlite3_column_text(st, 0);
            checkDate(text, sqlite3_column_bytes(st, 0));
        }
        if (type != SQLITE_NULL && (name == "cint" || name == "clng" || name == "weekday" || name == "len")) {
            const std::int64_t v = sqlite3_column_int64(st, 0);
            if (type != SQLITE_INTEGER || (name == "cint" && (v < -32768 || v > 32767))
                || (name == "clng" && (v < INT32_MIN || v > INT32_MAX)) || (name == "weekday" && (v < 1 || v > 7))
                || (name == "len" && v < 0))
                std::abort();
        }
    } else if (rc != SQLITE_ERROR) {
        std::abort();
    }
    sqlite3_finalize(st);
}

// The kopecks of x when x is the double nearest a whole number of them.
bool kopecksOf(double x, __int128* k)
{
    const double h = x * 100.0;
    // Beyond 2^53 a double no longer holds every whole number. The negated test also turns a NaN
    // away.
    if (!(std::fabs(h) <= 9007199254740992.0))
        return false;
    // The product is rounded, so the nearest whole number and its neighbours are tried by dividing
    // back: 0.29 * 100 gives 28.999999999999996, rounded to 29, and 29 / 100 is 0.29 again.
    for (double c : {std::nearbyint(h), std::nearbyint(h) - 1, std::nearbyint(h) + 1}) {
        if (c / 100.0 == x) {
            *k = __int128(c);
            return true;
        }
    }
    return false;
}

struct SumValue {
    int type;  // SQLITE_NULL, SQLITE_INTEGER or SQLITE_FLOAT
    std::int64_t i;
    double d;
};

SumValue sumValue(Input& in)
{
    switch (in.byte() % 6) {
    case 0: return {SQLITE_NULL, 0, 0};
    case 1: return {SQLITE_INTEGER, int8_t(in.byte()), 0};
    case 2: return {SQLITE_INTEGER, kIntegers[in.byte() % std::size(kIntegers)], 0};
    case 3: return {SQLITE_FLOAT, 0, kNumbers[in.byte() % std::size(kNumbers)]};
    case 4: return {SQLITE_FLOAT, 0, in.raw<double>()};
    // The remainder stays below 10^17 hundredths in size, which goes past the 2^53 that kopecksOf
    // takes, so both exact and approximate sums arise.
    default: return {SQLITE_FLOAT, 0, double(in.raw<int64_t>() % 100000000000000000LL) / 100.0};
    }
}

void runSums(Input& in)
{
    // At least one row, as VALUES needs one, and at most the 64 that the array holds.
    const int n = 1 + in.byte() % 64;
    SumValue values[64];
    // column1 is the name SQLite gives the first column of VALUES.
    std::string sql = "select sum(column1), total(column1) from (values ";
    for (int i = 0; i < n; ++i) {
        values[i] = sumValue(in);
        sql += i ? ", (?)" : "(?)";
    }
    sql += ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(connection(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        std::abort();

    // The reference: integers and kopeck amounts added exactly.
    __int128 exact = 0;
    bool reals = false, approx = false;
    for (int i = 0; i < n; ++i) {
        const SumValue& v = values[i];
        if (v.type == SQLITE_INTEGER) {
            sqlite3_bind_int64(st, i + 1, v.i);
            // 64 values near 2^63 times 100 stay far inside 128 bits, so the reference cannot
            // overflow where SQLite's 64-bit sum does.
            exact += __int128(v.i) * 100;
        } else if (v.type == SQLITE_FLOAT && !std::isnan(v.d)) {
            sqlite3_bind_double(st, i + 1, v.d);
            reals = true;
            __int128 k = 0;
            if (kopecksOf(v.d, &k))
                exact += k;
            else
                approx = true;
        } else {
            sqlite3_bind_null(st, i + 1);  // SQLite keeps a NaN as NULL
        }
    }
    const int rc = sqlite3_step(st);
    const bool fits = exact / 100 >= std::numeric_limits<std::int64_t>::min()
                      && exact / 100 <= std::numeric_limits<std::int64_t>::max();
    constexpr __int128 limit = __int128(1) << 53;
    if (rc == SQLITE_ERROR) {
        // Only integers, and their sum leaves 64 bits.
        if (reals || fits)
            std::abort();
    } else if (rc == SQLITE_ROW) {
        const int sumType = sqlite3_column_type(st, 0);
        const double total = sqlite3_column_double(st, 1);
        if (!reals && sumType == SQLITE_INTEGER) {
            if (!fits || sqlite3_column_int64(st, 0) != std::int64_t(exact / 100)
                || total != double(sqlite3_column_int64(st, 0)))
                std::abort();
        } else if (reals && !approx) {
            if (sumType != SQLITE_FLOAT || sqlite3_column_double(st, 0) != total)
                std::abort();
            // Within 2^53 kopecks the sum must be the double nearest the exact amount: 0.1 and 0.2
            // give 30 kopecks, so 0.3 is required and 0.30000000000000004 aborts.
            if (exact >= -limit && exact <= limit && total != double(exact) / 100.0)
                std::abort();
        } else if (reals) {
            // With a real that is no whole number of kopecks only agreement of sum() and total()
            // is checked. Opposite infinities add to a NaN, which SQLite returns as NULL, so NULL
            // passes.
            const double sum = sqlite3_column_double(st, 0);
            if (sumType != SQLITE_NULL && (sumType != SQLITE_FLOAT || (sum != total && !std::isnan(sum))))
                std::abort();
        } else if (sumType != SQLITE_NULL || total != 0.0) {
            std::abort();  // nothing but NULL
        }
    } else {
        std::abort();
    }
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // An empty input also reads as 0 and so comes here, to a sum of one NULL: sum() must give NULL
    // and total() 0.
    if (in.byte() % 8 == 0)
        runSums(in);
    else
        runCall(in);
    return 0;
}
