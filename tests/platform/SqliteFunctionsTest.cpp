/*
 * Checks the text comparison, case conversion, LIKE, number, date and text functions that the file
 * database gets through SQLite. Some are called directly in C++, others through SQL on a fresh
 * in-memory connection, which also exercises their registration. FileSql turns a value, a null or
 * an error into one string, so expectAll can compare results and failures in the same table of
 * expressions. The date tests are repeated under several time zones by a fixture that changes the
 * TZ variable of the whole process and puts it back afterwards.
 */
#include "platform/db/SqliteFunctions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string_view>

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace kv::db;

namespace {

// The comparisons promise a sign, not a size, so both sides are reduced to -1, 0 or 1 before they
// are compared: 7 gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// One text value from a statement on a connection of the file database's functions.
QString sqliteText(const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    QString error;
    // Registering the collation alone has to bring upper, lower, ucase, lcase and LIKE with it, as
    // the callers of this helper use them without any further registration.
    EXPECT_TRUE(registerSqliteCollation(db, &error)) << error.toStdString();
    sqlite3_stmt* st = nullptr;
    QString out;
    // A statement that fails to prepare is never stepped, and both failures end in the same branch
    // with SQLite's message. The result is read with its byte length while the statement is still
    // alive, as the text belongs to the statement.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is open. Finalizing the null left by a failed prepare does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(CaseInsensitiveText, ComparesLikeTheServer)
{
    EXPECT_EQ(compareCaseInsensitive("Иванов", "ИВАНОВ"), 0);
    EXPECT_EQ(compareCaseInsensitive("ёж", "ЕЖ"), 0);
    EXPECT_EQ(compareCaseInsensitive("abc  ", "ABC"), 0);
    // й is a letter of its own, unlike ё, which weighs the same as е.
    EXPECT_NE(compareCaseInsensitive("й", "и"), 0);
    EXPECT_EQ(compareCaseInsensitive("Émile", "emile"), 0);
    // Equal weights for ё and Е let the second letter decide, and ж comes before л. By code point
    // ё would sort after the whole basic alphabet.
    EXPECT_LT(compareCaseInsensitive("ёж", "Ель"), 0);
    EXPECT_LT(compareCaseInsensitive("Ель", "яма"), 0);
}

// Each pair both ways, through the UTF-16 comparison, the collation on UTF-8
// and (for plain ASCII) its ASCII path. Answers taken from the server.
TEST(CaseInsensitiveText, AnswersAsTheServerDoes)
{
    struct Case {
        std::string_view a, b;
        // Sign of a compared with b; the swapped comparison must give its negative.
        int expected;
    };
    // "\xEF\xBF\xBD" is U+FFFD and "\xEF\xBF\xBF" is U+FFFF in UTF-8. The shorter text is compared
    // as if padded with spaces: "a" against "a\t" sets a space against a tab, the tab weighs less,
    // and so "a\t" sorts below "a" although it is longer. ß weighs as a single s, which is why it
    // is less than "ss".
    const Case cases[] = {
        // Cyrillic letters with marks weigh as their base letter.
        {"Ѐлка", "елка", 0}, {"ѐ", "Е", 0}, {"Ѝ", "и", 0}, {"ѝ", "И", 0}, {"Ў", "у", 0},
        {"ў", "У", 0}, {"Ї", "і", 0}, {"ї", "І", 0}, {"Ѓ", "г", 0}, {"Ќ", "к", 0},
        {"ӑ", "А", 0}, {"Ӧ", "о", 0}, {"Ѐ", "А", 1}, {"Ў", "Т", 1}, {"Ѝ", "Й", -1},
        {"Ґ", "ґ", 0}, {"Ґ", "Г", 1}, {"й", "и", 1},
        // Latin and Greek letters with marks, ß and ſ as S.
        {"ḁ", "A", 0}, {"ά", "Α", 0}, {"ς", "Σ", 0}, {"ß", "s", 0}, {"ß", "ss", -1}, {"ſ", "S", 0},
        {"ǅ", "ǆ", 0}, {"Ⅳ", "ⅳ", 0}, {"ａ", "Ａ", 0}, {"ﬁ", "fi", 1}, {"ẞ", "ß", 1},
        // Beyond the Basic Multilingual Plane: all the same, as U+FFFD.
        {"😀", "😁", 0}, {"😀", "\xEF\xBF\xBD", 0}, {"😀", "\xEF\xBF\xBF", -1}, {"a😀", "A😁 ", 0},
        // Trailing spaces do not count; what weighs less than a space sorts below the pad.
        {"a ", "a", 0}, {"a\t", "a", -1}, {"a\x01", "a", -1}, {"a \t", "a", -1}, {"a\t ", "a  ", -1},
        {"a\n", "a ", -1}, {"a\x7f", "a", 1}, {"ab", "a\t", 1}, {"a", "a\xC2\xA0", -1}, {"", " ", 0},
        {"", "\t", 1}, {"Ёж\t", "ЕЖ", -1}, {"ёж ", "ЕЖ", 0},
    };
    for (const Case& c : cases) {
        // The size is passed along because a string view carries no promise of a terminating zero.
        const QString qa = QString::fromUtf8(c.a.data(), qsizetype(c.a.size()));
        const QString qb = QString::fromUtf8(c.b.data(), qsizetype(c.b.size()));
        SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
        EXPECT_EQ(sign(compareCaseInsensitive(qa, qb)), c.expected);
        // A collation that is not antisymmetric would give SQLite an inconsistent order for
        // sorting and indexes, so each pair is also tried the other way round.
        EXPECT_EQ(sign(compareCaseInsensitive(qb, qa)), -c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveUtf8(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveUtf8(c.b, c.a)), -c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveDecoded(c.a, c.b)), c.expected);
        // An empty optional means that the fast path declines the pair, which is right for
        // non-ASCII text. When it does answer, it must agree with the full comparison.
        if (const auto fast = compareCaseInsensitiveAscii(c.a, c.b)) {
            EXPECT_EQ(sign(*fast), c.expected);
        }
    }
    // The ASCII path answers for plain ASCII, and only for it.
    EXPECT_EQ(compareCaseInsensitiveAscii("a\t", "A"), -1);
    EXPECT_EQ(compareCaseInsensitiveAscii("A", "a  "), 0);
    // The first letters match and one side has already ended, yet the path must decline, since the
    // rest of the other side is not ASCII.
    EXPECT_EQ(compareCaseInsensitiveAscii("a", "aé"), std::nullopt);
}

// Mappings that would lengthen the text are not applied: ß does not become SS, ﬁ does not become
// FI, and İ becomes a bare i without a combining dot. Characters beyond the Basic Multilingual
// Plane are left as they are, even 𐐀, which has a lower-case form in Unicode.
TEST(CaseInsensitiveText, UpperAndLowerKeepOneCharacterForOne)
{
    EXPECT_EQ(sqliteText("select upper('ß')"), "ß");
    EXPECT_EQ(sqliteText("select upper('ﬁ')"), "ﬁ");
    EXPECT_EQ(sqliteText("select lower('İ')"), "i");
    EXPECT_EQ(sqliteText("select upper('ı')"), "I");
    EXPECT_EQ(sqliteText("select upper('Straße ѐлка ά')"), "STRAßE ЀЛКА Ά");
    EXPECT_EQ(sqliteText("select lower('ǄẞЀ')"), "ǆẞѐ");
    EXPECT_EQ(sqliteText("select ucase('ǆ😀a')"), "Ǆ😀A");
    EXPECT_EQ(sqliteText("select lcase('𐐀')"), "𐐀");
}

// LIKE shares the letter weights of the comparison but not its padding, so "a" does not match "a "
// although the two compare as equal. The underscore takes one whole character, an emoji included.
// An escape character makes the next one literal, and at the very end of the pattern it stands for
// itself, as "a!" shows.
TEST(CaseInsensitiveText, Like)
{
    EXPECT_TRUE(likeCaseInsensitive("%иван%", "Петр ИВАНОВ"));
    EXPECT_TRUE(likeCaseInsensitive("И_ан%", "иван"));
    EXPECT_FALSE(likeCaseInsensitive("%иван", "Иванов"));
    EXPECT_TRUE(likeCaseInsensitive("100!%", "100%", u'!'));
    EXPECT_FALSE(likeCaseInsensitive("100!%", "1000", u'!'));
    EXPECT_TRUE(likeCaseInsensitive("%", ""));
    EXPECT_TRUE(likeCaseInsensitive("%ёлк%", "ЕЛКА"));
    EXPECT_TRUE(likeCaseInsensitive("е%", "ѐлка"));
    EXPECT_TRUE(likeCaseInsensitive("_", "😀"));
    EXPECT_TRUE(likeCaseInsensitive("a_b", "a😀b"));
    EXPECT_TRUE(likeCaseInsensitive("😁", "😀"));
    EXPECT_FALSE(likeCaseInsensitive("a", "a "));
    EXPECT_TRUE(likeCaseInsensitive("a!B", "ab", u'!'));
    EXPECT_TRUE(likeCaseInsensitive("a!", "a!", u'!'));
    EXPECT_EQ(sqliteText("select 'ѐлка' like 'Е_КА'"), "1");
    // The underscore takes the emoji and "!%" demands a real percent sign, so the same pattern
    // fails on 'a😀b' in the next line.
    EXPECT_EQ(sqliteText("select 'a😀%' like 'A_!%' escape '!'"), "1");
    EXPECT_EQ(sqliteText("select 'a😀b' like 'A_!%' escape '!'"), "0");
}

// The same "mm" is the month after "dd." and the minutes after "hh:". The decimal mark is a comma,
// thousands are set apart, and zeros in the pattern pad the number: 7 under "00" gives "07".
TEST(JetFormat, DatesAndNumbers)
{
    EXPECT_EQ(jetFormat("2024-03-05 09:07:00", "dd.mm.yyyy  hh:nn"), "05.03.2024  09:07");
    EXPECT_EQ(jetFormat("2024-03-05 09:07:03", "dd.mm.yyyy hh:mm:ss"), "05.03.2024 09:07:03");
    EXPECT_EQ(jetFormat("2024-03-05 00:00:00", "yyyy"), "2024");
    EXPECT_EQ(jetFormat("2024-03-05 00:00:00", "d.m.yy"), "5.3.24");
    EXPECT_EQ(jetFormat("1234.5", "0.00"), "1234,50");
    EXPECT_EQ(jetFormat("1234567.5", "#,##0.00"), "1 234 567,50");
    EXPECT_EQ(jetFormat("7", "00"), "07");
}

namespace {

// One in-memory connection with the functions of the file database.
class FileSql {
public:
    FileSql()
    {
        // The database lives in memory and belongs to this object alone, so tests cannot see each
        // other's state.
        sqlite3_open(":memory:", &m_db);
        QString error;
        if (!registerSqliteFunctions(m_db, &error))
            ADD_FAILURE() << error.toStdString();
    }
    ~FileSql() { sqlite3_close(m_db); }
    // A copy would hold the same handle, and both destructors would close it.
    FileSql(const FileSql&) = delete;
    FileSql& operator=(const FileSql&) = delete;

    // "select <expr>": the value as SQLite writes it as text, "NULL", or
    // "error: <message>".
    std::string eval(const std::string& expr) const
    {
        sqlite3_stmt* st = nullptr;
        const std::string sql = "select " + expr;
        // Gets a prefix of its own, so a syntax error or an unknown function cannot pass for an
        // error raised while the expression runs. There is no statement to finalize on this path.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "prepare: " + std::string(sqlite3_errmsg(m_db));
        std::string out;
        // One step is enough: the expressions yield a single row, and an error raised by a
        // function appears here, not in the prepare.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            out = sqlite3_column_type(st, 0) == SQLITE_NULL
                      ? "NULL"
                      : std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            out = "error: " + std::string(sqlite3_errmsg(m_db));
        // Comes last because both the column text and the error message have to be copied into the
        // string first.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// Both pointers are borrowed. Texts built at run time have to live until expectAll returns.
struct SqlCase {
    const char* expr;
    const char* expected;
};

// Keeps going after a mismatch, so one run reports all the wrong rows, each with its expression.
void expectAll(const FileSql& sql, std::initializer_list<SqlCase> cases)
{
    for (const SqlCase& c : cases)
        EXPECT_EQ(sql.eval(c.expr), c.expected) << c.expr;
}

// Runs a test under the time zone of its parameter and restores the zone.
class UnderTimeZone : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The value is copied into a string before TZ is changed, since setenv may invalidate the
        // pointer from getenv.
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        if (old)
            m_oldZone = old;
        setenv("TZ", GetParam(), 1);
        // The C library takes over the changed variable at this call; localtime_r, for one, need
        // not look at TZ by itself.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ is restored by unsetting it: an empty value would mean UTC, not the
        // machine's own zone.
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

}  // namespace

// Stored date-times are wall-clock values: converting and computing on them
// gives the same answer whatever the machine's zone, summer-time changes and
// the zones' early local mean times included.
TEST_P(UnderTimeZone, DatesComputeAsWallClockValues)
{
    FileSql sql;
    // Numbers are days from 1899-12-30 with the time as a fraction. For a negative number the
    // fraction still runs forward within the day: -1.25 is the day before, 1899-12-29, plus a
    // quarter of a day, 06:00. 02:30 on 2024-03-31 is skipped by the clocks in Berlin, and on
    // 2024-03-10 in New York, but has to survive unchanged. From 01:00 to 04:00 on 2024-03-31 is 3
    // hours here, though just 2 pass in Berlin.
    expectAll(sql, {
        {"cdate(45000)", "2023-03-15 00:00:00"},
        {"cdate(45000.75)", "2023-03-15 18:00:00"},
        {"cdate(0)", "1899-12-30 00:00:00"},
        {"cdate(1.5)", "1899-12-31 12:00:00"},
        {"cdate(-1.25)", "1899-12-29 06:00:00"},
        {"datevalue(45000.75)", "2023-03-15 00:00:00"},
        {"year(45000) * 10000 + month(45000) * 100 + day(45000)", "20230315"},
        {"hour(0.5)", "12"},
        {"cdate('2024-03-31 02:30:00')", "2024-03-31 02:30:00"},
        {"cdate('2024-03-10 02:30')", "2024-03-10 02:30:00"},
        {"cdate('06.10.2024 02:15')", "2024-10-06 02:15:00"},
        {"hour('2024-03-31 02:30:00') * 100 + minute('2024-03-31 02:30:00')", "230"},
        {"datediff('h', '2024-03-31 01:00', '2024-03-31 04:00')", "3"},
        {"datediff('h', '2024-10-27 01:00', '2024-10-27 04:00')", "3"},
        {"datediff('h', '2024-03-10 01:00', '2024-03-10 04:00')", "3"},
        {"datediff('n', '2024-03-31 01:59', '2024-03-31 03:00')", "61"},
        {"datediff('s', '2024-03-31 01:59:59', '2024-03-31 03:00:00')", "3601"},
        {"datediff('d', '2024-03-30 23:00', '2024-03-31 01:00')", "1"},
        {"dateadd('h', 1, '2024-03-31 01:30')", "2024-03-31 02:30:00"},
        {"dateadd('n', 90, '2024-03-10 01:30')", "2024-03-10 03:00:00"},
        {"dateadd('s', 3600, '2024-10-27 02:30:00')", "2024-10-27 03:30:00"},
        {"dateadd('d', 1, '2024-03-30 02:30:00')", "2024-03-31 02:30:00"},
        {"dateadd('m', 1, '2024-02-29 02:30:00')", "2024-03-29 02:30:00"},
        {"dateserial(2024, 3, 31)", "2024-03-31 00:00:00"},
        {"format('2024-03-31 02:30:00', 'dd.mm.yyyy hh:nn')", "31.03.2024 02:30"},
    });
}

// The list mixes zones with and without summer time, both hemispheres, and offsets that are no
// whole hours, such as Kathmandu's 5:45.
INSTANTIATE_TEST_SUITE_P(Zones, UnderTimeZone,
                         testing::Values("UTC", "Europe/Moscow", "Europe/Berlin", "America/New_York",
                                         "Asia/Kolkata", "Australia/Adelaide", "Asia/Kathmandu"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             // GoogleTest accepts just letters, digits and underscores in a test
                             // name, so "Europe/Berlin" becomes "Europe_Berlin". The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// CInt and CLng round half to even and refuse what their types cannot hold;
// Int is a floor that stays a real beyond 64 bits.
TEST(JetFunctions, IntegerConversionsOverflowAsJetDoes)
{
    FileSql sql;
    // The range is checked after rounding. -32768.5 rounds to the even -32768 and fits, while
    // 32767.5 rounds to 32768 and overflows. 4294967297 is 2^32 + 1, which a careless narrowing to
    // 32 bits would turn into 1. The largest 64-bit integer must come back from Int digit for
    // digit, so it cannot pass through a double on the way.
    expectAll(sql, {
        {"cint(2.5)", "2"},
        {"cint(3.5)", "4"},
        {"cint(-2.5)", "-2"},
        {"cint(32767.4)", "32767"},
        {"cint(-32768.5)", "-32768"},
        {"cint(32767.5)", "error: Overflow"},
        {"cint(-32769)", "error: Overflow"},
        {"cint(1e300)", "error: Overflow"},
        {"cint(9223372036854775807)", "error: Overflow"},
        {"cint(1e999)", "error: Overflow"},
        {"cint(null)", "NULL"},
        {"clng(2147483647)", "2147483647"},
        {"clng(-2147483648.5)", "-2147483648"},
        {"clng(2147483647.5)", "error: Overflow"},
        {"clng(4294967297)", "error: Overflow"},
        {"clng(-1e19)", "error: Overflow"},
        {"clng('12.5')", "12"},
        {"int(-2.5)", "-3"},
        {"int(2.9)", "2"},
        {"typeof(int(2.9))", "integer"},
        {"int(9223372036854775807)", "9223372036854775807"},
        {"int(-9223372036854775808)", "-9223372036854775808"},
        {"int(-9.223372036854775808e18)", "-9223372036854775808"},
        {"int(9.3e18) = 9.3e18 and typeof(int(9.3e18)) = 'real'", "1"},
        {"int(-1e300) = -1e300", "1"},
        {"int(1e999)", "Inf"},
        {"int(null)", "NULL"},
    });
}

// sum() of integers is an integer or the error SQLite's own sum() gives;
// any real makes a real; two-decimal amounts add exactly in kopecks and
// every other real adds as a real.
TEST(JetFunctions, SumsAtTheEdges)
{
    FileSql sql;
    // Supplies 1100 rows to add a constant over. The text starts at "from" because eval puts
    // "select " before the whole expression.
    const std::string rows1100 =
        " from (with recursive r(i) as (select 1 union all select i + 1 from r where i < 1100) select i from r)";
    // Wraps a list of rows as a table; SQLite names the first column of a VALUES list column1.
    auto values = [](const char* list) { return std::string(" from (values ") + list + ")"; };
    // The temporary strings behind c_str() live until the end of this full expression, so they
    // outlast the call; storing the cases in a variable first would leave dangling pointers.
    // 8.9e13 is 8.9e15 kopecks, and 1100 of them make 9.79e18, more than a signed 64-bit integer
    // holds, so the sum has to leave kopecks without wrapping negative. Adding 0.1 and 0.2 as
    // doubles would miss 0.3, and 1e-20 between 1e20 and -1e20 would vanish in a plain running
    // sum.
    expectAll(sql, {
        {"typeof(sum(column1)) || ' ' || sum(column1) from (values (1), (2))", "integer 3"},
        {("sum(8.9e13) = 9.79e16" + rows1100).c_str(), "1"},
        {("sum(8.9e13) > 0" + rows1100).c_str(), "1"},
        {("sum(-8.9e13) = -9.79e16" + rows1100).c_str(), "1"},
        {("sum(9223372036854775807) = 1100 * 9223372036854775807.0" + rows1100).c_str(), "error: integer overflow"},
        {("total(9223372036854775807) = 1100 * 9223372036854775807.0" + rows1100).c_str(), "1"},
        {("sum(0.01) = 11" + rows1100).c_str(), "1"},
        {("sum(column1)" + values("(9223372036854775807), (1)")).c_str(), "error: integer overflow"},
        {("sum(column1)" + values("(-9223372036854775808), (-1)")).c_str(), "error: integer overflow"},
        // The order of the rows is not defined: only the sum itself overflows.
        {("sum(column1)" + values("(9223372036854775807), (1), (-1)")).c_str(), "9223372036854775807"},
        {("sum(column1) = 9223372036854775808.5" + values("(9223372036854775807), (1), (0.5)")).c_str(), "1"},
        {("sum(column1) > 0" + values("(9223372036854775807), (9223372036854775807), (0.5)")).c_str(), "1"},
        {("sum(column1) = 5.000000002" + values("(5.000000001), (0.000000001)")).c_str(), "1"},
        {("sum(column1) = 1e-9" + values("(0.000000001)")).c_str(), "1"},
        {("sum(column1) = 2e-9" + values("(0.000000001), (0.000000001), (0)")).c_str(), "1"},
        {("sum(column1) = 0.3" + values("(0.1), (0.2)")).c_str(), "1"},
        {("sum(column1) = 1.3" + values("(1), (0.1), (0.2)")).c_str(), "1"},
        {("sum(column1) = 1e-20" + values("(1e20), (1e-20), (-1e20)")).c_str(), "1"},
        {("sum(column1)" + values("(1e308), (1e308)")).c_str(), "Inf"},
        {("sum(column1)" + values("(null)")).c_str(), "NULL"},
        {("total(column1)" + values("(null)")).c_str(), "0.0"},
        {("typeof(total(column1))" + values("(1), (2)")).c_str(), "real"},
    });
}

// Val reads what VBA's Val reads: blanks anywhere, an exponent, &H and &O.
TEST(JetFunctions, ValReadsTheLeadingNumber)
{
    FileSql sql;
    // Reading stops at the first character that cannot continue the number, and an exponent
    // without digits is ignored: '1e+x' is 1. Hexadecimal digits that fit 16 bits are taken as a
    // signed 16-bit value, so &HFFFF is -1, while a trailing "&" asks for the wider type and gives
    // 65535. &H10000 needs more than 16 bits and is 65536; &HFFFFFFFF fills 32 bits and is -1
    // again. In '&o19' the 9 is no octal digit, which leaves 1.
    expectAll(sql, {
        {"val('12.5 т')", "12.5"},
        {"val(' 1 2 3x')", "123"},
        {"val('-.5')", "-0.5"},
        {"val('- 5')", "-5"},
        {"val('+5')", "5"},
        {"val('--5')", "0"},
        {"val('1.2.3')", "1.2"},
        {"val('1,5')", "1"},
        {"val('')", "0"},
        {"val('abc')", "0"},
        {"val('1e3')", "1000"},
        {"val('1.5E-1')", "0.15"},
        {"val('2d2')", "200"},
        {"val('1e')", "1"},
        {"val('1e+x')", "1"},
        {"val('&H10')", "16"},
        {"val('&h1f')", "31"},
        {"val('&O17')", "15"},
        {"val('&o19')", "1"},
        {"val('&HFFFF')", "-1"},
        {"val('&HFFFF&')", "65535"},
        {"val('&H10000')", "65536"},
        {"val('&HFFFFFFFF')", "-1"},
        {"val('&H')", "0"},
        {"val('&Hxyz')", "0"},
        {"val('&H123456789')", "error: Overflow"},
        {"val('1e400')", "error: Overflow"},
        {"val(1e20)", "1.0e+20"},
    });
}

// DateAdd, DateDiff and DateSerial over the intervals statements use; a date
// outside 100..9999 or a count that is no Long is an error.
TEST(JetFunctions, DateArithmetic)
{
    FileSql sql;
    // Month steps keep the day or fall back to the month's last one: a quarter before 2024-05-31
    // is 2024-02-29. DateDiff counts crossed boundaries, so 01:59 to 02:00 is one hour; "ww"
    // counts Sundays reached, but "w" counts full spans of seven days, 13 days back giving -1.
    // Two-digit years up to 29 fall in the 2000s and 30 in the 1900s. DateSerial judges the
    // finished date, not its parts: day 0 of January 10000 is 9999-12-31 and still valid. Text
    // that is no date gives a null, not an error.
    expectAll(sql, {
        {"dateadd('yyyy', 1, '2024-02-29')", "2025-02-28 00:00:00"},
        {"dateadd('q', -1, '2024-05-31 10:00')", "2024-02-29 10:00:00"},
        {"dateadd('m', 1, '2024-01-31')", "2024-02-29 00:00:00"},
        {"dateadd('m', -25, '2024-01-31')", "2021-12-31 00:00:00"},
        {"dateadd('y', 1, '2024-12-31')", "2025-01-01 00:00:00"},
        {"dateadd('w', 1, '2024-01-06')", "2024-01-07 00:00:00"},
        {"dateadd('ww', -2, '2024-01-06')", "2023-12-23 00:00:00"},
        {"dateadd('D', 30, '2024-02-01 08:00:00')", "2024-03-02 08:00:00"},
        {"dateadd('s', -1, '2024-01-01')", "2023-12-31 23:59:59"},
        {"dateadd('d', 1, null)", "NULL"},
        {"dateadd('d', null, '2024-01-01')", "NULL"},
        {"dateadd('d', 1, 'not a date')", "NULL"},
        {"dateadd('x', 1, '2024-01-01')", "error: DateAdd: unknown interval"},
        {"dateadd('d', 4294967297, '2024-01-01')", "error: Overflow"},
        {"dateadd('yyyy', 2147483647, '2024-01-01')", "error: DateAdd: date out of range"},
        {"dateadd('m', -2147483648, '2024-01-01')", "error: DateAdd: date out of range"},
        {"dateadd('s', 2147483647, '9999-01-01')", "error: DateAdd: date out of range"},
        {"dateadd('d', 1, '9999-12-31')", "error: DateAdd: date out of range"},
        {"dateadd('d', -1, '0100-01-01')", "error: DateAdd: date out of range"},
        {"dateadd('d', -1, '0100-01-02')", "0100-01-01 00:00:00"},
        {"datediff('ww', '2024-01-06', '2024-01-07')", "1"},
        {"datediff('ww', '2024-01-07', '2024-01-13')", "0"},
        {"datediff('ww', '2024-01-07', '2024-01-14')", "1"},
        {"datediff('ww', '2024-01-14', '2024-01-06')", "-2"},
        {"datediff('w', '2024-01-06', '2024-01-07')", "0"},
        {"datediff('w', '2024-01-01', '2024-01-15')", "2"},
        {"datediff('w', '2024-01-15', '2024-01-02')", "-1"},
        {"datediff('yyyy', '2023-12-31', '2024-01-01')", "1"},
        {"datediff('q', '2024-03-31', '2024-04-01')", "1"},
        {"datediff('m', '2024-01-31', '2024-02-01')", "1"},
        {"datediff('d', '2024-02-01', '2024-03-02')", "30"},
        {"datediff('h', '2024-01-01 01:59', '2024-01-01 02:00')", "1"},
        {"datediff('h', '2024-01-01 02:00', '2024-01-01 01:59')", "-1"},
        {"datediff('n', '2024-01-01 01:59:59', '2024-01-01 02:00:00')", "1"},
        {"datediff('s', '0100-01-01', '9999-12-31 23:59:59')", "312413759999"},
        {"datediff('d', null, '2024-01-01')", "NULL"},
        {"datediff('x', '2024-01-01', '2024-01-01')", "error: DateDiff: unknown interval"},
        {"dateserial(2024, 14, 1)", "2025-02-01 00:00:00"},
        {"dateserial(2024, 3, 0)", "2024-02-29 00:00:00"},
        {"dateserial(2024, 0, 1)", "2023-12-01 00:00:00"},
        {"dateserial(24, 1, 1)", "2024-01-01 00:00:00"},
        {"dateserial(29, 12, 31)", "2029-12-31 00:00:00"},
        {"dateserial(30, 1, 1)", "1930-01-01 00:00:00"},
        {"dateserial(10000, 1, 0)", "9999-12-31 00:00:00"},
        {"dateserial(10000, 1, 1)", "error: DateSerial: date out of range"},
        {"dateserial(-5, 1, 1)", "error: DateSerial: date out of range"},
        {"dateserial(2024, 1, 4294967297)", "error: Overflow"},
        {"dateserial(2024, 1, 32768)", "error: Overflow"},
        {"dateserial(2024, null, 1)", "NULL"},
        {"cdate(1e10)", "error: Overflow"},
        {"year(-1e10)", "error: Overflow"},
        {"cdate(2958465.5)", "9999-12-31 12:00:00"},
        {"cdate(-657434)", "0100-01-01 00:00:00"},
        {"weekday('2024-01-07') || weekday('2024-01-13')", "17"},
    });
}

// Format reads "m" as minutes after an hour or before seconds and writes the
// weekday's name for "ddd" and "dddd", in Russian as the program is.
TEST(JetFunctions, FormatOfDates)
{
    FileSql sql;
    // "y" is the day of the year, 31 + 29 + 5 = 65 for 5 March 2024. "w" counts from Sunday as 1,
    // so Tuesday is 3. A backslash or double quotes make pattern letters literal, and the quoted
    // "ч" between "h" and "mm" does not stop "mm" from meaning minutes. The longer runs of "d" are
    // whole formats of their own: five give the short date, six the long one.
    expectAll(sql, {
        {"format('2024-03-05 09:07:03', 'mm:ss')", "07:03"},
        {"format('2024-03-05 09:07:03', 'm:s')", "7:3"},
        {"format('2024-03-05 09:07:03', 'hh:mm')", "09:07"},
        {"format('2024-03-05 09:07:03', 'h \"ч\" mm')", "9 ч 07"},
        {"format('2024-03-05 09:07:03', '\\d d, q, y, w, ww')", "d 5, 1, 65, 3, 10"},
        {"format('2024-03-05 09:07:03', 'mm')", "03"},
        {"format('2024-03-05 09:07:03', 'dd.mm.yyyy hh:mm:ss')", "05.03.2024 09:07:03"},
        {"format('2024-03-05 09:07:03', 'dd.mm.yyyy  hh:nn')", "05.03.2024  09:07"},
        {"format('2024-03-05 09:07:03', 'ss')", "03"},
        {"format('2024-03-05 09:07:03', 'dddd')", "вторник"},
        {"format('2024-03-05 09:07:03', 'ddd, d')", "вт, 5"},
        {"format('2024-03-05 09:07:03', 'ddddd')", "05.03.2024"},
        {"format('2024-03-05 09:07:03', 'dddddd')", "5 марта 2024 г."},
        {"format(45000.5, 'dd.mm.yyyy hh:nn')", "15.03.2023 12:00"},
        {"format(1234.5, '0.00')", "1234,50"},
        {"format(null, 'dd')", "NULL"},
    });
}

// Len, Mid and InStr count characters as SQLite's length() does: a character
// is a Unicode code point, so a character outside the BMP is never split.
TEST(JetFunctions, TextFunctionsCountCodePoints)
{
    FileSql sql;
    // Positions start at 1, so in 'a😀bb' the letters b stand at 3 and 4; counting UTF-16 units
    // would give 4 and 5. InStr returns a position in the whole text even when it starts later,
    // and a start past the end finds nothing. Mid is as lenient past the end, giving an empty
    // text, but a start of 0 or a negative length is an error. InStr ignores case, as 'Б' found in
    // 'абв' shows.
    expectAll(sql, {
        {"len('a😀b')", "3"},
        {"len('a😀b') = length('a😀b')", "1"},
        {"len('')", "0"},
        {"len(null)", "NULL"},
        {"mid('a😀b', 2, 1)", "😀"},
        {"mid('a😀b', 3)", "b"},
        {"mid('a😀b', 1, 2)", "a😀"},
        {"mid('Заказ 123', 7)", "123"},
        {"mid('abc', 5)", ""},
        {"mid('abc', 2, 100)", "bc"},
        {"mid('abc', 2, 0)", ""},
        {"mid(null, 1)", "NULL"},
        {"mid('abc', 0)", "error: Mid: invalid argument"},
        {"mid('abc', 1, -1)", "error: Mid: invalid argument"},
        {"mid('abc', 4294967297, 1)", "error: Overflow"},
        {"instr('a😀b', 'b')", "3"},
        {"instr(3, 'a😀bb', 'b')", "3"},
        {"instr(4, 'a😀bb', 'b')", "4"},
        {"instr(5, 'a😀bb', 'b')", "0"},
        {"instr('абв', 'Б')", "2"},
        {"instr('abc', '')", "1"},
        {"instr('', 'a')", "0"},
        {"instr('abc', null)", "NULL"},
        {"instr(0, 'abc', 'b')", "error: InStr: invalid argument"},
        {"instr(4294967297, 'abc', 'b')", "error: Overflow"},
    });
}
