// Text comparison on both databases: a set of strings compared, matched with
// like, put in lower and upper case and sorted, on SQLite and on the server.
// Both must give the answers recorded from the server in
// CollationExpected.inc, so a run without a server still checks SQLite.
//
// After changing the strings or the patterns, record the server's answers
// (one command):
//   KALVARO_RECORD_COLLATION=$PWD/tests/platform/CollationExpected.inc
//     scripts/with-mariadb build/tests/platform_database_test --gtest_filter='*Collation*MariaDB*'
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <string_view>

using namespace kv;
using namespace kv::db;
using namespace std::literals;
using kv::test::DbTest;

namespace {

// Row i+1 of the table holds kStrings[i].
const std::string_view kStrings[] = {
    // Cyrillic
    "А"sv, "а"sv, "Б"sv, "б"sv, "В"sv, "Г"sv, "г"sv, "Д"sv, "Е"sv, "е"sv, "Ё"sv, "ё"sv, "Ж"sv, "З"sv, "И"sv,
    "и"sv, "Й"sv, "й"sv, "К"sv, "О"sv, "У"sv, "у"sv, "Ц"sv, "Щ"sv, "Ъ"sv, "ъ"sv, "Ы"sv, "Ь"sv, "Э"sv, "Ю"sv,
    "Я"sv, "я"sv, "Иванов"sv, "ИВАНОВ"sv, "иванов"sv, "Иванова"sv, "Ёлка"sv, "ёлка"sv, "Елка"sv, "ЕЛКА"sv,
    "ёж"sv, "Ель"sv, "яма"sv, "щука"sv,
    // Cyrillic letters with marks, and other Cyrillic letters
    "Ѐ"sv, "ѐ"sv, "Ѝ"sv, "ѝ"sv, "Ў"sv, "ў"sv, "Ї"sv, "ї"sv, "І"sv, "і"sv, "Ѓ"sv, "ѓ"sv, "Ќ"sv, "ќ"sv,
    "Ґ"sv, "ґ"sv, "Є"sv, "є"sv, "Ѕ"sv, "Ј"sv, "Љ"sv, "Џ"sv, "Ѣ"sv, "Ѳ"sv, "Ѷ"sv, "Ӂ"sv, "Ӑ"sv, "ӓ"sv,
    "Ӗ"sv, "Ә"sv, "Ӧ"sv, "Ө"sv, "Ӯ"sv, "ӱ"sv, "Қ"sv, "Ү"sv, "Ұ"sv, "Һ"sv, "Ѐлка"sv, "ѐлка"sv, "Ўзбек"sv,
    "узбек"sv, "Їжак"sv, "іжак"sv, "Ѝван"sv, "е\u0308"sv, "и\u0306"sv, "а\u0301"sv,
    // Latin with marks, ß, ligatures, Greek
    "A"sv, "a"sv, "B"sv, "E"sv, "e"sv, "I"sv, "i"sv, "Z"sv, "z"sv, "É"sv, "é"sv, "è"sv, "Ê"sv, "ë"sv,
    "À"sv, "Å"sv, "å"sv, "Æ"sv, "æ"sv, "Ç"sv, "ç"sv, "Ñ"sv, "Ø"sv, "ø"sv, "Ö"sv, "ü"sv, "ÿ"sv, "Ÿ"sv,
    "ı"sv, "İ"sv, "Ł"sv, "ł"sv, "Š"sv, "ž"sv, "Ð"sv, "ð"sv, "Þ"sv, "Đ"sv, "ǅ"sv, "ǆ"sv, "ḁ"sv, "Émile"sv,
    "emile"sv, "EMILE"sv, "Müller"sv, "MULLER"sv, "Mueller"sv, "ß"sv, "ẞ"sv, "ſ"sv, "s"sv, "S"sv,
    "ss"sv, "SS"sv, "Straße"sv, "STRASSE"sv, "strase"sv, "ﬁ"sv, "ﬂ"sv, "ﬀ"sv, "fi"sv, "FI"sv, "ﬁle"sv,
    "file"sv, "Œ"sv, "œ"sv, "oe"sv, "Ĳ"sv, "ĳ"sv, "ij"sv, "Α"sv, "α"sv, "ά"sv, "Σ"sv, "ς"sv, "Ω"sv, "ώ"sv,
    // Digits and punctuation
    "0"sv, "1"sv, "2"sv, "9"sv, "10"sv, "01"sv, "1.5"sv, "²"sv, "½"sv, "①"sv, "０"sv, "Ⅳ"sv, "ⅳ"sv,
    "IV"sv, "!"sv, "\""sv, "#"sv, "%"sv, "&"sv, "'"sv, "("sv, "*"sv, "+"sv, ","sv, "-"sv, "."sv, "/"sv,
    ":"sv, ";"sv, "<"sv, "="sv, "?"sv, "@"sv, "["sv, "\\"sv, "]"sv, "^"sv, "_"sv, "`"sv, "{"sv, "|"sv,
    "~"sv, "«"sv, "»"sv, "—"sv, "…"sv, "№"sv, "€"sv, "₽"sv, "100%"sv, "a_b"sv, "a!b"sv,
    // Control characters, tabs and spaces
    ""sv, " "sv, "  "sv, "\t"sv, "\n"sv, "\r"sv, "\x01"sv, "\x1f"sv, "\x7f"sv, "\xC2\x80"sv, "a "sv,
    "a  "sv, " a"sv, "a\t"sv, "a\n"sv, "a\x01"sv, "a\x7f"sv, "\ta"sv, "a\tb"sv, "a b"sv, "a \t"sv,
    "a\t "sv, "a\0"sv, "a\u00A0"sv, "\u00A0"sv, "\u3000"sv, "Ёж\t"sv, "ёж "sv,
    // Mixed case
    "AbC"sv, "aBc"sv, "ABC"sv, "abc"sv, "abc "sv, "Abc\t"sv, "aBc\x01"sv, "ИвАнОв"sv,
    // Beyond the Basic Multilingual Plane, and other scripts
    "😀"sv, "😁"sv, "a😀"sv, "😀a"sv, "A😁"sv, "\uFFFD"sv, "\uFFFF"sv, "\uE000"sv, "𐐀"sv, "𐐨"sv, "𝐀"sv,
    "中"sv, "中文"sv, "ｱ"sv, "Ａ"sv, "ａ"sv, "Ⓐ"sv, "ⓐ"sv, "Ա"sv, "ա"sv, "א"sv,
};

// Patterns matched against every string, with '!' as the escape character.
const std::string_view kPatterns[] = {
    ""sv,     "_"sv,      "__"sv,      " "sv,        "a"sv,    "A "sv,       "a%"sv,        "%a"sv,
    "a_"sv,   "_a"sv,     "%a%"sv,     "а%"sv,       "е%"sv,   "%е%"sv,      "Ё%"sv,        "ѐ%"sv,
    "и_"sv,   "%ж"sv,     "Ї%"sv,      "і%"sv,       "у%"sv,   "ss"sv,       "s"sv,         "ß"sv,
    "S_"sv,   "stra_e"sv, "STRA%E"sv,  "fi"sv,       "ﬁ%"sv,   "e%"sv,       "%!%%"sv,      "%!_%"sv,
    "!!"sv,   "!%"sv,     "a!"sv,      "a!_%"sv,     "a!!b"sv, "% "sv,       "%\t"sv,       "a\t%"sv,
    "%\x01"sv, "_😀"sv,   "😀%"sv,     "%😁%"sv,     "\\"sv,   "%1%"sv,      "1_"sv,        "IV"sv,
    "%_%_%"sv, "_%_"sv,   "\u00A0"sv,  "%\u00A0"sv,
};

QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A string as the answers show it: in quotes, with what cannot be seen
// (controls, spaces other than the space, marks) as \u{XXXX}.
QString shown(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const char32_t c : s.toUcs4()) {
        const QChar::Category cat = QChar::category(c);
        const bool hidden = c < 0x20 || (c >= 0x7F && c < 0xA0)
            || ((cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
                && c != U' ')
            || cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing
            || cat == QChar::Other_Format || cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned;
        if (c == U'"' || c == U'\\')
            out += QLatin1Char('\\') + QString::fromUcs4(&c, 1);
        else if (hidden)
            out += QStringLiteral("\\u{%1}").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out + QLatin1Char('"');
}

QString escapedForLike(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out;
}

struct Answers {
    QString text;               // what is compared with the recorded answers
    QList<int> order;           // IDs as "order by" gives them
    QSet<std::pair<int, int>> less;  // pairs (a, b) with a < b by the database
    QList<int> memoOrder;       // the same order on a memo column
};

QList<int> ids(Database& db, const QString& sql)
{
    Query q(db, sql);
    q.open();
    QList<int> out;
    for (; !q.eof(); q.next())
        out << q.integer("ID");
    return out;
}

QSet<std::pair<int, int>> pairs(Database& db, const QString& condition)
{
    Query q(db, "select a.ID as A, b.ID as B from Строки a, Строки b where " + condition);
    q.open();
    QSet<std::pair<int, int>> out;
    for (; !q.eof(); q.next())
        out.insert({q.integer("A"), q.integer("B")});
    return out;
}

QString idList(const QList<int>& list)
{
    QStringList parts;
    for (const int id : list)
        parts << QString::number(id);
    return parts.join(u' ');
}

Answers askDatabase(Database& db)
{
    const SchemaDef schema = SchemaDef::parse(
        QStringLiteral("table Строки\n  ID counter\n  Т text(40)\n  М memo\n  Шаблон text(80)\n"));
    db.exec(db.dialect().createTable(schema.tables.at(0)));
    QStringList texts;
    Transaction tx(db);
    for (const std::string_view s : kStrings) {
        const QString t = fromView(s);
        Query q(db, "insert into Строки (Т, М, Шаблон) values (:Т, :Т, :Шаблон)");
        q.bind("Т", t).bind("Шаблон", escapedForLike(t));
        q.exec();
        texts << t;
    }
    tx.commit();
    auto text = [&](int id) { return shown(texts.at(id - 1)); };
    Answers a;
    QStringList lines;

    // The order of the whole set, equal strings on one line.
    a.order = ids(db, "select ID from Строки order by Т, ID");
    a.memoOrder = ids(db, "select ID from Строки order by М, ID");
    const QSet<std::pair<int, int>> equal = pairs(db, "a.Т = b.Т and a.ID < b.ID");
    a.less = pairs(db, "a.Т < b.Т");
    QHash<int, int> group;  // ID -> its line
    QString line;
    for (int i = 0; i < a.order.size(); ++i) {
        const int id = a.order[i];
        if (i > 0 && equal.contains({std::min(a.order[i - 1], id), std::max(a.order[i - 1], id)})) {
            line += QStringLiteral(" = %1 %2").arg(id).arg(text(id));
        } else {
            if (!line.isEmpty())
                lines << line;
            line = QStringLiteral("order %1 %2").arg(id).arg(text(id));
        }
        group[id] = lines.size();
    }
    lines << line;
    // Equal strings that the order did not put side by side (none when the
    // comparison is consistent).
    for (const auto& [x, y] : equal)
        if (group[x] != group[y])
            lines << QStringLiteral("apart %1 = %2").arg(x).arg(y);

    // lower and upper, where they change the string. (Against the string as
    // read back: SQLite hands U+FFFE and U+FFFF to the driver as U+FFFD.)
    Query cases(db, "select ID, Т, lower(Т) as L, upper(Т) as U from Строки order by ID");
    cases.open();
    for (; !cases.eof(); cases.next()) {
        const int id = cases.integer("ID");
        if (cases.str("L") != cases.str("Т"))
            lines << QStringLiteral("lower %1 %2 %3").arg(id).arg(text(id), shown(cases.str("L")));
        if (cases.str("U") != cases.str("Т"))
            lines << QStringLiteral("upper %1 %2 %3").arg(id).arg(text(id), shown(cases.str("U")));
    }

    // like: the rows each pattern matches.
    for (const std::string_view p : kPatterns) {
        Query q(db, "select ID from Строки where Т like :Шаблон escape '!' order by ID");
        q.bind("Шаблон", fromView(p));
        q.open();
        QList<int> matched;
        for (; !q.eof(); q.next())
            matched << q.integer("ID");
        lines << QStringLiteral("like %1: %2").arg(shown(fromView(p)), idList(matched));
    }
    // Each string escaped as a pattern: the rows it matches, where that is
    // more or other than its own row.
    const QSet<std::pair<int, int>> self = pairs(db, "a.Т like b.Шаблон escape '!'");
    for (int b = 1; b <= texts.size(); ++b) {
        QList<int> matched;
        for (int x = 1; x <= texts.size(); ++x)
            if (self.contains({x, b}))
                matched << x;
        if (matched != QList<int>{b})
            lines << QStringLiteral("like-itself %1 %2: %3").arg(b).arg(text(b), idList(matched));
    }
    a.text = lines.join(u'\n') + u'\n';
    return a;
}

const char kExpected[] =
#include "CollationExpected.inc"
    ;

}  // namespace

class Collation : public DbTest {};
KV_INSTANTIATE_DB_TEST(Collation);

TEST_P(Collation, AnswersAsRecordedFromTheServer)
{
    const Answers a = askDatabase(db());
    ASSERT_EQ(a.order.size(), qsizetype(std::size(kStrings)));

    const QString record = qEnvironmentVariable("KALVARO_RECORD_COLLATION");
    if (server() && !record.isEmpty()) {
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Query version(db(), "select version() as V");
        version.open();
        f.write(QStringLiteral("// The server's answers for CollationTest.cpp (MariaDB %1);\n"
                               "// recorded by the test itself: see there.\n"
                               "R\"KV(\n%2)KV\"\n")
                    .arg(version.str("V"), a.text)
                    .toUtf8());
        GTEST_SKIP() << "recorded into " << record.toStdString();
    }
    EXPECT_EQ(a.text.toStdString(), std::string(kExpected + 1));  // the recorded text starts after a newline

    // The comparison agrees with the order: a before b exactly when a < b.
    QHash<int, int> rank;
    for (int i = 0; i < a.order.size(); ++i) {
        const int id = a.order[i];
        const bool tied = i > 0 && !a.less.contains({a.order[i - 1], id});
        rank[id] = tied ? rank[a.order[i - 1]] : i;
    }
    QStringList wrong;
    for (const int x : a.order)
        for (const int y : a.order)
            if (a.less.contains({x, y}) != (rank[x] < rank[y]))
                wrong << QStringLiteral("%1 < %2").arg(x).arg(y);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 20).join(u", ").toStdString();
    // A long text column sorts the same.
    EXPECT_EQ(a.memoOrder, a.order);
}
