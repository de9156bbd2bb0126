#include "platform/db/SqliteFunctions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string_view>

using namespace kv::db;

namespace {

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
    EXPECT_TRUE(registerSqliteCollation(db, &error)) << error.toStdString();
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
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
    EXPECT_NE(compareCaseInsensitive("й", "и"), 0);
    EXPECT_EQ(compareCaseInsensitive("Émile", "emile"), 0);
    EXPECT_LT(compareCaseInsensitive("ёж", "Ель"), 0);
    EXPECT_LT(compareCaseInsensitive("Ель", "яма"), 0);
}

// Each pair both ways, through the UTF-16 comparison, the collation on UTF-8
// and (for plain ASCII) its ASCII path. Answers taken from the server.
TEST(CaseInsensitiveText, AnswersAsTheServerDoes)
{
    struct Case {
        std::string_view a, b;
        int expected;
    };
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
        const QString qa = QString::fromUtf8(c.a.data(), qsizetype(c.a.size()));
        const QString qb = QString::fromUtf8(c.b.data(), qsizetype(c.b.size()));
        SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
        EXPECT_EQ(sign(compareCaseInsensitive(qa, qb)), c.expected);
        EXPECT_EQ(sign(compareCaseInsensitive(qb, qa)), -c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveUtf8(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveUtf8(c.b, c.a)), -c.expected);
        EXPECT_EQ(sign(compareCaseInsensitiveDecoded(c.a, c.b)), c.expected);
        if (const auto fast = compareCaseInsensitiveAscii(c.a, c.b)) {
            EXPECT_EQ(sign(*fast), c.expected);
        }
    }
    // The ASCII path answers for plain ASCII, and only for it.
    EXPECT_EQ(compareCaseInsensitiveAscii("a\t", "A"), -1);
    EXPECT_EQ(compareCaseInsensitiveAscii("A", "a  "), 0);
    EXPECT_EQ(compareCaseInsensitiveAscii("a", "aé"), std::nullopt);
}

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
    EXPECT_EQ(sqliteText("select 'a😀%' like 'A_!%' escape '!'"), "1");
    EXPECT_EQ(sqliteText("select 'a😀b' like 'A_!%' escape '!'"), "0");
}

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
