// The lengths of the text columns as the program knows them from the schema
// it creates, and the same refusal of text the database would not keep, on
// both kinds of database.
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "startup/CurrentSchema.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

int clientCount(db::Database& db)
{
    Query q(db, QStringLiteral("select count(*) as N from Клиенты"));
    q.open();
    return q.integer(QStringLiteral("N"));
}

QString clientName(db::Database& db, int id)
{
    Query q(db, QStringLiteral("select Организация from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("Организация"));
}

int insertClient(db::Database& db, const QString& name)
{
    Query q(db, QStringLiteral("insert into Клиенты (Организация, ПолноеНаим) values (:Организация, :Полное)"));
    q.bind(QStringLiteral("Организация"), name).bind(QStringLiteral("Полное"), QStringLiteral("ООО"));
    q.exec();
    return int(q.lastInsertId());
}

}  // namespace

TEST(CurrentSchema, KnowsTheLengthsTheStepsGiveTheColumns)
{
    // From the base schema, from a step that created its table, and from a
    // step that changed the column's length.
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Клиенты"), QStringLiteral("Организация")), 200);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("клиенты"), QStringLiteral("ОРГАНИЗАЦИЯ")), 200);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Услуги"), QStringLiteral("ЕдИзмУсл")), 10);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Водители"), QStringLiteral("ИНН")), 14);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Клиенты"), QStringLiteral("EMAIL")), 255);
    // No length: a memo, a number, a column a routine made a number, an unknown name.
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Клиенты"), QStringLiteral("Контакты")), 0);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Клиенты"), QStringLiteral("ID")), 0);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Авто"), QStringLiteral("ГП")), 0);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Нет"), QStringLiteral("Организация")), 0);
    EXPECT_EQ(db::TextLength(QStringLiteral("Ёж😀")), 3);
}

// The one cut of a text to a column: characters as the databases count
// them, a pair of surrogates never halved.
TEST(CurrentSchema, TextIsCutToWholeCharacters)
{
    const QString smile = QStringLiteral("😀");
    const struct {
        QString text;
        qsizetype n;
        QString cut;
    } cases[] = {
        {QStringLiteral("abc"), 2, QStringLiteral("ab")},
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
        {QStringLiteral("ab") + smile + QStringLiteral("c"), 3, QStringLiteral("ab") + smile},
        {QStringLiteral("ab") + smile + QStringLiteral("c"), 2, QStringLiteral("ab")},
        {smile + smile + smile, 2, smile + smile},
        // A lone surrogate counts one, as the length does.
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), 2, QStringLiteral("a") + QChar(0xD83D)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::LeftText(c.text, c.n), c.cut) << c.text.toStdString() << " " << c.n;
        EXPECT_LE(db::TextLength(db::LeftText(c.text, c.n)), qMax<qsizetype>(c.n, 0));
    }
    QString wide;
    for (int i = 0; i < 300; ++i)
        wide += smile;
    EXPECT_EQ(db::LeftText(wide, 255).size(), 510);
    EXPECT_TRUE(QStringView(db::LeftText(QString(254, QChar(u'x')) + wide, 255)).isValidUtf16());
}

// Control characters out of a text: a one-line text gets blanks for tabs and
// line breaks, a text of several lines keeps them; NUL and the other codes
// XML and the databases refuse are dropped, NUL alone too.
TEST(CurrentSchema, ControlCharactersAreDropped)
{
    const struct {
        QString text;
        bool multiLine;
        QString clean;
    } cases[] = {
        {QStringLiteral("abc"), false, QStringLiteral("abc")},
        {QStringLiteral("a\tb\nc"), false, QStringLiteral("a b c")},
        {QStringLiteral("a\tb\nc"), true, QStringLiteral("a\tb\nc")},
        {QString(2, QChar(0)), false, QString()},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true, QStringLiteral("ab")},
        {QStringLiteral("a") + QChar(0x1B) + QChar(0x7F) + QChar(0x85) + QChar(0xFFFF) + QStringLiteral("b"), false,
         QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::WithoutControlCharacters(c.text, c.multiLine), c.clean) << c.text.toStdString();
        EXPECT_EQ(db::HasControlCharacters(c.text, c.multiLine), c.text != c.clean) << c.text.toStdString();
    }
}

class TextRules : public test::DbTest {};
KV_INSTANTIATE_DB_TEST(TextRules);

// Every text column the program knows is in the database the program makes;
// on the server, whose columns keep their declared lengths, with the same
// length, and the server has no text column of a length the program does not
// know.
TEST_P(TextRules, TheLengthsAreThoseOfTheDatabaseTheProgramMakes)
{
    const QList<db::TableDef> tables = CurrentTables();
    QHash<QString, int> known;  // "table.column" in lower case
    for (const db::TableDef& t : tables) {
        for (const db::ColumnDef& c : t.columns) {
            if (c.kind == db::ColumnKind::Text)
                known.insert((t.name + u'.' + c.name).toLower(), c.length);
        }
    }
    ASSERT_GT(known.size(), 100);
    QHash<QString, int> found;
    if (server()) {
        Query q(db(), QStringLiteral("select table_name as T, column_name as C, character_maximum_length as L "
                                     "from information_schema.columns where table_schema=database() "
                                     "and data_type='varchar'"));
        for (q.open(); !q.eof(); q.next())
            found.insert((q.str(QStringLiteral("T")) + u'.' + q.str(QStringLiteral("C"))).toLower(),
                         q.integer(QStringLiteral("L")));
        EXPECT_EQ(found, known);
    } else {
        for (const db::TableDef& t : tables) {
            QSqlQuery q(db().qt());
            // (table_xinfo: the computed columns too.)
            ASSERT_TRUE(q.exec(QStringLiteral("pragma table_xinfo(\"%1\")").arg(t.name)));
            QStringList columns;
            while (q.next())
                columns << q.value(1).toString().toLower();
            for (const db::ColumnDef& c : t.columns)
                EXPECT_TRUE(columns.contains(c.name.toLower())) << t.name.toStdString() << "." << c.name.toStdString();
        }
    }
}

TEST_P(TextRules, ATextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    const int before = clientCount(db());
    const QString full = QString(200, QChar(u'Ж'));
    // As many characters as the column holds, whatever their size.
    const int id = insertClient(db(), full);
    EXPECT_EQ(clientName(db(), id), full);
    QString wide;
    for (int i = 0; i < 200; ++i)
        wide += QStringLiteral("😀");
    EXPECT_EQ(clientName(db(), insertClient(db(), wide)), wide);

    const QString tooLong = QString(329, QChar(u'Ж'));
    try {
        insertClient(db(), tooLong);
        FAIL() << "stored";
    } catch (const db::TextTooLong& e) {
        EXPECT_EQ(e.table(), "Клиенты");
        EXPECT_EQ(e.column(), "Организация");
        EXPECT_EQ(e.limit(), 200);
        EXPECT_TRUE(e.message().contains("Организация")) << e.message().toStdString();
        EXPECT_TRUE(e.html().contains("200")) << e.html().toStdString();
    }
    EXPECT_EQ(clientCount(db()), before + 2);

    // An update, and an upsert of the dialect.
    Query up(db(), QStringLiteral("update Клиенты set Организация=:Имя where ID=:ID"));
    up.bind(QStringLiteral("Имя"), QString(201, QChar(u'a'))).bind(QStringLiteral("ID"), id);
    EXPECT_THROW(up.exec(), db::TextTooLong);
    EXPECT_EQ(clientName(db(), id), full);
    Query upsert(db(), db().dialect().upsert(QStringLiteral("Константы"), {QStringLiteral("Ключ")},
                                             {QStringLiteral("Значение")}));
    upsert.bind(QStringLiteral("Ключ"), QString(256, QChar(u'k'))).bind(QStringLiteral("Значение"), QStringLiteral("1"));
    EXPECT_THROW(upsert.exec(), db::TextTooLong);
    // A memo takes any length.
    upsert.bind(QStringLiteral("Ключ"), QStringLiteral("Длинное")).bind(QStringLiteral("Значение"), QString(5000, QChar(u'z')));
    EXPECT_NO_THROW(upsert.exec());
}

// The same length check for a value written by an insert from a select and,
// on the file database, for a value joined to an empty literal.
TEST_P(TextRules, ATooLongTextIsRefusedInAnInsertFromASelectAndInAJoinedValue)
{
    const int before = clientCount(db());
    const QString tooLong = QString(201, QChar(u'Ж'));
    Query select(db(), QStringLiteral("insert into Клиенты (Организация, ПолноеНаим) select :T, 'ООО'"));
    select.bind(QStringLiteral("T"), tooLong);
    EXPECT_THROW(select.exec(), db::TextTooLong);
    EXPECT_EQ(clientCount(db()), before);
    select.bind(QStringLiteral("T"), QString(200, QChar(u'Ж')));
    EXPECT_NO_THROW(select.exec());
    EXPECT_EQ(clientCount(db()), before + 1);
    if (server())
        return;  // "||" is no joining there, and the server keeps to its columns itself

    const int id = insertClient(db(), QStringLiteral("Короткое"));
    Query joined(db(), QStringLiteral("update Клиенты set Организация = :T || '' where ID=:ID"));
    joined.bind(QStringLiteral("T"), tooLong).bind(QStringLiteral("ID"), id);
    EXPECT_THROW(joined.exec(), db::TextTooLong);
    Query prefixed(db(), QStringLiteral("update Клиенты set Организация = ('№ ' || :T) where ID=:ID"));
    prefixed.bind(QStringLiteral("T"), QString(199, QChar(u'Ж'))).bind(QStringLiteral("ID"), id);
    EXPECT_THROW(prefixed.exec(), db::TextTooLong);
    EXPECT_EQ(clientName(db(), id), "Короткое");
    prefixed.bind(QStringLiteral("T"), QString(198, QChar(u'Ж')));
    EXPECT_NO_THROW(prefixed.exec());
    EXPECT_EQ(clientName(db(), id), QStringLiteral("№ ") + QString(198, QChar(u'Ж')));
}

TEST_P(TextRules, IllFormedTextIsRefusedAndNothingIsWritten)
{
    const int before = clientCount(db());
    const QString lone = QStringLiteral("ООО ") + QChar(0xD83D) + QStringLiteral(" Ромашка");
    const QString reversed = QStringLiteral("a") + QChar(0xDE00) + QChar(0xD83D);
    for (const QString& text : {lone, reversed}) {
        EXPECT_THROW(insertClient(db(), text), db::IllFormedText);
        try {
            insertClient(db(), text);
        } catch (const db::IllFormedText& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_FALSE(e.html().isEmpty());
        }
    }
    EXPECT_EQ(clientCount(db()), before);
    // In a memo too, and as a value a select compares with.
    Query memo(db(), QStringLiteral("update Клиенты set Контакты=:К"));
    memo.bind(QStringLiteral("К"), lone);
    EXPECT_THROW(memo.exec(), db::IllFormedText);
    Query search(db(), QStringLiteral("select ID from Клиенты where Организация=:Имя"));
    search.bind(QStringLiteral("Имя"), lone);
    EXPECT_THROW(search.open(), db::IllFormedText);
    EXPECT_THROW(db::Cursor c(search), db::IllFormedText);
}
