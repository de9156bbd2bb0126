/*
 * Pins down, by tables of input and expected output, how SQL text is scanned in two dialects:
 * named parameters turned into question marks, scripts cut into statements, and written columns
 * matched to their parameters. The parameter and comment tables run as parameterized suites, one
 * test per row, while the written-column tables are looped over inside a single test. A server
 * flag travels with the rows and selects the dialect, because backslashes, "#" and "--" are read
 * differently on the server and on the file database. Expected texts are compared exactly, so
 * blanks and line breaks count.
 */
#include "platform/db/SqlText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using kv::db::toPositional;

// One statement, its rewritten text and the parameter names in order of appearance. The flag comes
// last and defaults to the file database, so a row states it just when it needs the server's
// rules.
struct SqlCase {
    const char* in;
    const char* out;
    std::vector<const char*> names;
    bool server = false;
};

class NamedParameters : public ::testing::TestWithParam<SqlCase> {};

// Checks text and names together: a parameter wrongly found inside a literal would show both as a
// stray "?" and as an extra name.
TEST_P(NamedParameters, AreReplacedOutsideLiterals)
{
    const SqlCase& c = GetParam();
    const auto r = toPositional(QString::fromUtf8(c.in), c.server);
    EXPECT_EQ(r.sql, QString::fromUtf8(c.out));
    QStringList names;
    for (const char* n : c.names)
        names << QString::fromUtf8(n);
    // Order and duplicates matter, since a "?" has nothing but its position to link it to a name.
    // ":Поле" used twice must therefore yield two equal entries, not one.
    EXPECT_EQ(r.names, names);
}

// What must stay untouched is text in quotes, brackets, backticks and comments, and also colons
// that begin no parameter: "a::text", "b:c" and the time "10:00:00". On the server a backslash
// keeps the quote after it inside the literal, so 'a\':b' ends after the b and yields no name. A
// literal that never closes runs to the end of the text. The same "# :x" row appears for both
// dialects, giving the names {"p"} on the server and {"x", "p"} on the file database.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParameters,
    ::testing::Values(
        SqlCase{"update Настройки set Значение=:Значение where ID=:ID", "update Настройки set Значение=? where ID=?",
                {"Значение", "ID"}},
        SqlCase{"values (:Status_ID, :Поле, :Поле)", "values (?, ?, ?)", {"Status_ID", "Поле", "Поле"}},
        SqlCase{"select ':Нет' as A, \"x:y\" from T where B=:Да", "select ':Нет' as A, \"x:y\" from T where B=?",
                {"Да"}},
        SqlCase{"select 'it''s :no' from T where a=:yes", "select 'it''s :no' from T where a=?", {"yes"}},
        SqlCase{"select STR_TO_DATE('01.02.2024 10:00:00', '%d.%m.%Y %H:%i:%s')",
                "select STR_TO_DATE('01.02.2024 10:00:00', '%d.%m.%Y %H:%i:%s')", {}},
        SqlCase{"select 'a\\':b' from t where x=:p", "select 'a\\':b' from t where x=?", {"p"}, true},
        SqlCase{"select [a:b], `c:d` from t -- :comment\nwhere x=:p /* :c2 */",
                "select [a:b], `c:d` from t -- :comment\nwhere x=? /* :c2 */", {"p"}},
        SqlCase{"select a::text, b:c from t", "select a::text, b:c from t", {}},
        SqlCase{"select 1", "select 1", {}},
        // "#" starts a comment on the server only.
        SqlCase{"select a # :x\nfrom t where b=:p", "select a # :x\nfrom t where b=?", {"p"}, true},
        SqlCase{"select a # :x\nfrom t where b=:p", "select a # ?\nfrom t where b=?", {"x", "p"}},
        SqlCase{"select '#', `#`, \"#\" from t where b=:p", "select '#', `#`, \"#\" from t where b=?", {"p"}, true},
        // The server's "--" comment needs a blank or a control character after it.
        SqlCase{"select 1--:p, 2 -- :x\n, 3 --\t:y\n, :q --", "select 1--?, 2 -- :x\n, 3 --\t:y\n, ? --", {"p", "q"},
                true},
        SqlCase{"select 1--:p\n, :q", "select 1--:p\n, ?", {"q"}},
        SqlCase{"select \"a\\\":b\", 'c\\\\', :p", "select \"a\\\":b\", 'c\\\\', ?", {"p"}, true},
        SqlCase{"select /* :a */:p/**/, ':b'::text", "select /* :a */?/**/, ':b'::text", {"p"}},
        SqlCase{"select 'unterminated :p", "select 'unterminated :p", {}}));

TEST(ScriptText, SplitsAtSemicolonsOutsideLiterals)
{
    // The four traps in one script: a semicolon in a single-quoted literal, one in a double-quoted
    // literal, one in each style of comment, and a doubled ";;" whose empty middle must not become
    // a statement. Three statements remain, trimmed and without their semicolons.
    const QString script = "update A set B='x;y' where C=1;\n-- a comment; with a semicolon\n"
                           "insert into D (E) values (\"q;\");;\n/* ; */ delete from F";
    EXPECT_EQ(kv::db::splitStatements(script, false),
              QStringList({"update A set B='x;y' where C=1", "insert into D (E) values (\"q;\")", "delete from F"}));
    // With the server flag the backslash escapes the quote, so the literal is a';b and its
    // semicolon does not split. Without that rule the cut would fall inside the literal.
    EXPECT_EQ(kv::db::splitStatements("select 'a\\';b'; select 2", true),
              QStringList({"select 'a\\';b'", "select 2"}));
    // Pieces holding nothing but blanks are dropped, so a script of them gives an empty list, not
    // a list of empty strings.
    EXPECT_TRUE(kv::db::splitStatements("  ;  ", false).isEmpty());
}

// A script, its dialect and the statements expected from it. Here the flag has no default, as the
// same text often appears once for each dialect.
struct ScriptCase {
    const char* in;
    bool server;
    std::vector<const char*> out;
};

class ScriptComments : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptComments, AreLeftOutAsBlanksInTheirDialect)
{
    const ScriptCase& c = GetParam();
    QStringList out;
    for (const char* s : c.out)
        out << QString::fromUtf8(s);
    EXPECT_EQ(kv::db::splitStatements(QString::fromUtf8(c.in), c.server), out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptComments,
    ::testing::Values(ScriptCase{"select a/**/from t; select 1", false, {"select a from t", "select 1"}},
                      ScriptCase{"select a/* ; */from t; select 1", true, {"select a from t", "select 1"}},
                      ScriptCase{"select 1 # a; b\n; select 2", true, {"select 1", "select 2"}},
                      ScriptCase{"select 1 # a; b\n; select 2", false, {"select 1 # a", "b", "select 2"}},
                      ScriptCase{"select 1--1; select 2", true, {"select 1--1", "select 2"}},
                      ScriptCase{"select 1--1; select 2", false, {"select 1"}},
                      ScriptCase{"select a-- c;\nfrom t", false, {"select a \nfrom t"}},
                      // A blank would make a comment of the server's "--" before it.
                      ScriptCase{"select 1--/* c */2; select 1----\n2", true, {"select 1--/* c */2", "select 1----\n2"}},
                      ScriptCase{"select 1-/* c */-2", true, {"select 1- -2"}}));

// The columns a change writes straight from its parameters, as the checks of
// stored text see them.
TEST(WrittenColumns, PairEachParameterWithTheColumnItIsWrittenTo)
{
    using P = QList<QPair<QString, QString>>;
    struct Case {
        const char* sql;
        const char* table;
        // Parameter first, column second, in the order of the text. Several value rows repeat the
        // columns: (:A1, :B1), (:A2, :B2) pairs A1 and A2 both with A.
        P pairs;
        bool server = false;
    } cases[] = {
        {"insert into Клиенты (Организация, Активно) values (:Имя, :Активно)", "Клиенты",
         P{{"Имя", "Организация"}, {"Активно", "Активно"}}},
        {"INSERT INTO `Константы` (`Ключ`, `Значение`) values (:Ключ, :Значение) on duplicate key update "
         "`Значение`=values(`Значение`)",
         "Константы", P{{"Ключ", "Ключ"}, {"Значение", "Значение"}}, true},
        {"insert into \"Константы\" (\"Ключ\", \"Значение\") values (:Ключ, :Значение) on conflict (\"Ключ\") do "
         "update set \"Значение\"=excluded.\"Значение\"",
         "Константы", P{{"Ключ", "Ключ"}, {"Значение", "Значение"}}},
        // An expression, a literal or a parameter inside a call writes no column here.
        {"insert into T (A, B, C, D) values (:A, upper(:B), 'x', (:D))", "T", P{{"A", "A"}}},
        {"insert into T (A, B) values (:A1, :B1), (:A2, :B2)", "T",
         P{{"A1", "A"}, {"B1", "B"}, {"A2", "A"}, {"B2", "B"}}},
        {"replace into T (A) values (:A)", "T", P{{"A", "A"}}},
        {"insert into T select * from U where A=:A", "", P{}},
        {"insert into T (A) select :A", "T", P{{"A", "A"}}},
        {"insert into T (A, B, C) select distinct :A, upper(:B), (select 1 from U where X=:X) from V where Y=:Y", "T",
         P{{"A", "A"}}},
        {"update ТС set Наименование=:Наименование, ВремяПодачи = :В,\n Минимал=coalesce(:М, 0) where ID=:ID", "ТС",
         P{{"Наименование", "Наименование"}, {"В", "ВремяПодачи"}}},
        {"update Клиенты set КлтОстаток=coalesce(КлтОстаток, 0)+:Разница where ID=:ID", "Клиенты", P{}},
        {"update T set T.A=:A, `B`=:B order by ID limit 1", "T", P{{"A", "A"}, {"B", "B"}}, true},
        {"update T set A=(select max(X) from U where Y=:Y), B=:B", "T", P{{"B", "B"}}},
        {"update T set A=':B' -- , C=:C\n where ID=:ID", "T", P{}},
        {"select * from T where A=:A", "", P{}},
        {"delete from T where A=:A", "", P{}},
        {"insert into", "", P{}},
        // A quoted name with nothing in it names no table or column.
        {"insert into `` (A) values (:A)", "", P{}, true},
        {"insert into \"\" (A) values (:A)", "", P{}},
        {"update T set ``=:A, B=:B", "T", P{{"B", "B"}}, true},
        {"update T set", "T", P{}},
    };
    for (const Case& c : cases) {
        // The scan must see where each value ends: a comma inside coalesce(:М, 0) or a subquery
        // separates no assignments, and a where condition writes nothing. In the row with max(X)
        // the pair for B is still found after the skipped subquery.
        const kv::db::WrittenColumns w = kv::db::writtenColumns(QString::fromUtf8(c.sql), c.server);
        // The table can be known while no pair is, as in "update T set". It stays empty for reads,
        // deletes, an insert without a column list and an empty quoted name. The statement is
        // streamed into the message because the loop itself does not tell which row failed.
        EXPECT_EQ(w.table, QString::fromUtf8(c.table)) << c.sql;
        EXPECT_EQ(w.parameters, c.pairs) << c.sql;
    }
}

// On the file database a value joined of parameters and literals is written
// too, with the characters its literals add; on the server "||" joins
// nothing.
TEST(WrittenColumns, AValueJoinedOfParametersAndLiteralsIsWrittenToo)
{
    using J = QList<kv::db::WrittenText>;
    struct Case {
        const char* sql;
        // Column, the joined parameters in order with repeats kept, and the number of characters
        // the literals add. '№ ' and '-' add 2 + 1 = 3. The literal 'it''s 😀' adds 6: the doubled
        // quote counts once and the emoji counts as one character. A plain ":B" is absent here,
        // since it joins nothing.
        J joined;
        bool server = false;
    } cases[] = {
        {"update T set A = :A || '', B=:B where ID=:ID", J{{"A", {"A"}, 0}}},
        {"update T set A = ('№ ' || :N || '-' || :N) where ID=:ID", J{{"A", {"N", "N"}, 3}}},
        {"update T set A = 'it''s 😀' || :A", J{{"A", {"A"}, 6}}},
        {"insert into T (A, B) select :A || 'x', :B where not exists (select * from T where A=:A)",
         J{{"A", {"A"}, 1}}},
        {"insert into T (A, B) values ((:A), :B || :C)", J{{"A", {"A"}, 0}, {"B", {"B", "C"}, 0}}},
        // Anything else in the value writes nothing here.
        {"update T set A = A || :A, B = :B || upper(:C), C = (:C) || (:D)", J{}},
        {"update T set A = :A || '' where ID=:ID", J{}, true},
    };
    // Joining with an empty literal still counts as a join, with 0 added characters; one foreign
    // operand, such as a column or a call, drops the whole value.
    for (const Case& c : cases)
        EXPECT_EQ(kv::db::writtenColumns(QString::fromUtf8(c.sql), c.server).joined, c.joined) << c.sql;
}
