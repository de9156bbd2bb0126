#include "platform/db/DateText.h"
#include "platform/db/InsertRows.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "startup/ConnectionSettings.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using namespace kv;
using namespace kv::db;
using kv::test::DbTest;

namespace {

void createTable(Database& db, const char* schemaText)
{
    const SchemaDef s = SchemaDef::parse(QString::fromUtf8(schemaText));
    for (const TableDef& t : s.tables)
        db.exec(db.dialect().createTable(t));
}

QStringList column(Database& db, const QString& sql, const QString& field)
{
    Query q(db, sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.str(field);
    return out;
}

}  // namespace

class DatabaseDialects : public DbTest {};
KV_INSTANTIATE_DB_TEST(DatabaseDialects);

TEST_P(DatabaseDialects, TextComparesWithoutCaseIncludingCyrillic)
{
    createTable(db(), "table Люди\n  ID counter\n  Фамилия text(60)\n  Заметки memo\n");
    for (const char* name : {"яма", "Ель", "Иванов", "ёж"}) {
        Query q(db(), "insert into Люди (Фамилия, Заметки) values (:Фамилия, :Фамилия)");
        q.bind("Фамилия", QString::fromUtf8(name));
        q.exec();
    }
    Query eq(db(), "select Фамилия from Люди where Фамилия=:Ф");
    eq.bind("Ф", QStringLiteral("ИВАНОВ"));
    eq.open();
    ASSERT_EQ(eq.recordCount(), 1);
    EXPECT_EQ(eq.str("Фамилия"), "Иванов");

    EXPECT_EQ(column(db(), "select Фамилия from Люди where Заметки like '%иван%'", "Фамилия"),
              QStringList{"Иванов"});
    EXPECT_EQ(column(db(), "select Фамилия from Люди where Фамилия='ЕЖ'", "Фамилия"), QStringList{"ёж"});
    EXPECT_EQ(column(db(), "select Фамилия from Люди order by Фамилия", "Фамилия"),
              QStringList({"ёж", "Ель", "Иванов", "яма"}));
    EXPECT_EQ(column(db(), "select lower(Фамилия) as L from Люди where ID=3", "L"), QStringList{"иванов"});
    EXPECT_EQ(column(db(), "select upper(Заметки) as U from Люди where ID=3", "U"), QStringList{"ИВАНОВ"});
}

TEST_P(DatabaseDialects, MoneySumsAreKopeckExact)
{
    createTable(db(), "table Суммы\n  ID counter\n  А money\n  Б money\n");
    Transaction tx(db());
    for (int i = 0; i < 1000; ++i) {
        Query q(db(), "insert into Суммы (А, Б) values (:А, :Б)");
        q.bind("А", Money::fromKopecks(10));             // 0.10
        q.bind("Б", Money::fromKopecks(i % 2 ? 1 : 19));  // 0.01 / 0.19
        q.exec();
    }
    tx.commit();
    Query q(db(), "select sum(А) as СА, sum(Б) as СБ, sum(А)+sum(Б) as Всего from Суммы");
    q.open();
    EXPECT_EQ(q.money("СА").kopecks(), 10000);
    EXPECT_EQ(q.money("СБ").kopecks(), 10000);
    EXPECT_EQ(q.money("Всего").kopecks(), 20000);
    // The sums compare equal inside SQL too.
    Query eqq(db(), "select count(*) as N from Суммы having sum(А)=100 and sum(А)=sum(Б)");
    eqq.open();
    EXPECT_EQ(eqq.recordCount(), 1);
}

TEST_P(DatabaseDialects, BooleansDatesAndNamesRoundTrip)
{
    createTable(db(), "table Т\n  ID counter\n  Флаг flag\n  Когда datetime\n  Имя text(20)\n");
    const QDateTime when(QDate(2024, 1, 5), QTime(10, 30, 15));
    Query ins(db(), "insert into Т (Флаг, Когда, Имя) values (:Флаг, :Когда, :Имя)");
    ins.bind("Флаг", db().dialect().GetBool(true)).bind("Когда", when).bind("Имя", QStringLiteral("Ёлка"));
    ins.exec();
    EXPECT_EQ(ins.lastInsertId(), 1);
    ins.bind("Флаг", db().dialect().GetBool(false)).bind("Когда", QVariant()).bind("Имя", QStringLiteral("x"));
    ins.exec();

    Query q(db(), "select * from Т order by ID");
    q.open();
    EXPECT_TRUE(q.boolean("Флаг"));
    EXPECT_EQ(q.dateTime("Когда"), when);
    EXPECT_EQ(q.str("Имя"), "Ёлка");
    q.next();
    EXPECT_FALSE(q.boolean("Флаг"));
    EXPECT_FALSE(q.dateTime("Когда").isValid());
    EXPECT_TRUE(q.isNull("Когда"));

    // The date forms of the dialect read the text form of a date.
    Query byDate(db(), "select ID from Т where Когда >= " + db().dialect().textToDateTime(":С")
                           + " and " + db().dialect().dateOf("Когда") + " = "
                           + db().dialect().dateOf(db().dialect().textToDateTime(":Д")));
    byDate.bind("С", Dialect::dateTimeText(QDateTime(QDate(2024, 1, 5), QTime(0, 0))));
    byDate.bind("Д", QStringLiteral("05.01.2024 23:59:59"));
    byDate.open();
    EXPECT_EQ(byDate.recordCount(), 1);
}

// A cursor walks the rows without keeping them, and reads the values a
// Query reads: numbers, money, dates, Booleans, texts and nulls, with its
// parameters bound.
TEST_P(DatabaseDialects, CursorReadsAsQueryReads)
{
    createTable(db(), "table К\n  ID counter\n  Число integer\n  Сумма money\n  Доля double\n  Флаг flag\n"
                      "  Когда datetime\n  Имя text(20)\n");
    Query ins(db(), "insert into К (Число, Сумма, Доля, Флаг, Когда, Имя) values (:Ч, :С, :Д, :Ф, :К, :И)");
    const QDateTime when(QDate(2024, 3, 31), QTime(2, 30));
    ins.bind("Ч", 7).bind("С", Money::fromKopecks(123456)).bind("Д", 0.25).bind("Ф", true).bind("К", when)
        .bind("И", QStringLiteral("Ёлка O'Neil"))
        .exec();
    ins.bind("Ч", QVariant()).bind("С", QVariant()).bind("Д", QVariant()).bind("Ф", false).bind("К", QVariant())
        .bind("И", QVariant())
        .exec();
    ins.bind("Ч", 9).exec();

    const QString sql = "select ID, Число, Сумма, Доля, Флаг, Когда, Имя from К where ID<=:Последний and Имя "
                        "is not null or Число is null order by ID";
    Query q(db(), sql);
    q.bind("Последний", 1);
    q.open();
    Query again(db(), sql);
    again.bind("Последний", 1);
    Cursor c(again);
    EXPECT_EQ(c.column("имя"), 6);
    EXPECT_EQ(c.column("Нет"), -1);
    EXPECT_EQ(c.fieldNames(), q.fieldNames());
    int rows = 0;
    while (c.next()) {
        ASSERT_FALSE(q.eof());
        ++rows;
        for (int i = 0; i < int(q.fieldNames().size()); ++i) {
            const QVariant a = q.value(i), b = c.value(i);
            EXPECT_EQ(a.isNull(), b.isNull()) << i;
            EXPECT_EQ(a.toString(), b.toString()) << i;
        }
        EXPECT_EQ(Money::fromVariant(c.value(2)), q.money("Сумма"));
        EXPECT_EQ(db().dialect().GetBoolValue(c.value(4)), q.boolean("Флаг"));
        EXPECT_EQ(parseDateTime(c.value(5)), q.dateTime("Когда"));
        q.next();
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(q.eof());

    // A statement the database refuses fails at once, with its message.
    Query bad(db(), "select Нет from К");
    EXPECT_THROW(Cursor{bad}, DbError);
    Query unbound(db(), "select ID from К where ID=:ID");
    EXPECT_THROW(Cursor{unbound}, DbError);
}

// Texts come out of a cursor as they went in and as a Query reads them:
// empty (not null), Cyrillic, characters beyond the basic plane, control
// characters and a long text.
TEST_P(DatabaseDialects, CursorReadsTextsAsStored)
{
    createTable(db(), "table Тексты\n  ID counter\n  Текст memo\n");
    const QStringList texts = {
        QString(""),
        QStringLiteral("Ёжик в тумане"),
        QStringLiteral("a\U0001F69A b \u2014 \u00A0c"),
        QStringLiteral("строка\r\nвторая\tтаб; ; "),
        QString(3000, QChar(0x0416)) + QStringLiteral("end"),
    };
    Query ins(db(), "insert into Тексты (Текст) values (:Т)");
    for (const QString& t : texts)
        ins.bind("Т", t).exec();
    const QString sql = "select Текст from Тексты order by ID";
    Query q(db(), sql);
    q.open();
    Query again(db(), sql);
    Cursor c(again);
    for (const QString& t : texts) {
        ASSERT_TRUE(c.next());
        const QVariant v = c.value(0);
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toString(), t);
        EXPECT_EQ(v.toString(), q.value(0).toString());
        q.next();
    }
    EXPECT_FALSE(c.next());
}

TEST_P(DatabaseDialects, TransactionGuardRollsBackUnlessCommitted)
{
    createTable(db(), "table Т\n  ID counter\n  Имя text(20)\n");
    auto count = [&] {
        Query q(db(), "select count(*) as N from Т");
        q.open();
        return q.integer("N");
    };
    {
        Transaction tx(db());
        db().exec("insert into Т (Имя) values ('a')");
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(db());
        db().exec("insert into Т (Имя) values ('a')");
        {
            Transaction inner(db());
            db().exec("insert into Т (Имя) values ('b')");
        }
        tx.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(DatabaseDialects, FailedCommitIsLeftToTheGuard)
{
    createTable(db(), "table Т\n  ID counter\n  Имя text(20)\n");
    auto count = [&] {
        Query q(db(), "select count(*) as N from Т");
        q.open();
        return q.integer("N");
    };
    // A save point that fails to be released: the level stays open and its
    // guard rolls it back; the outer level is still there to end.
    {
        Transaction outer(db());
        db().exec("insert into Т (Имя) values ('a')");
        {
            Transaction inner(db());
            db().exec("insert into Т (Имя) values ('b')");
            db().exec("release savepoint kv_1");  // gone behind the guard's back
            EXPECT_THROW(inner.commit(), DbError);
            EXPECT_EQ(db().transactionDepth(), 2);
        }
        EXPECT_EQ(db().transactionDepth(), 1);
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(count(), 0);

    if (!server()) {
        // A COMMIT that the file database refuses (a deferred key check):
        // the transaction is still open, and the guard rolls it back.
        db().exec("pragma foreign_keys = on");
        db().exec("create table Родитель (ID integer primary key)");
        db().exec("create table Ребенок (ID integer primary key, "
                  "Родитель_ID integer references Родитель(ID) deferrable initially deferred)");
        {
            Transaction tx(db());
            db().exec("insert into Ребенок (Родитель_ID) values (5)");
            EXPECT_THROW(tx.commit(), DbError);
            EXPECT_EQ(db().transactionDepth(), 1);
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        Query q(db(), "select count(*) as N from Ребенок");
        q.open();
        EXPECT_EQ(q.integer("N"), 0);
    }
    // The connection goes on as usual.
    Transaction tx(db());
    db().exec("insert into Т (Имя) values ('c')");
    tx.commit();
    EXPECT_EQ(count(), 1);
}

TEST_P(DatabaseDialects, MoneyComparesInKopecks)
{
    createTable(db(), "table Деньги\n  ID counter\n  А money\n  Б money\n  В money\n  Г double\n");
    Query ins(db(), "insert into Деньги (А, Б, В, Г) values (:А, :Б, :В, :Г)");
    ins.bind("А", Money::fromKopecks(10)).bind("Б", Money::fromKopecks(20)).bind("В", Money::fromKopecks(30));
    ins.bind("Г", 0.1).exec();
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool holds;
    };
    const Case cases[] = {
        {"А + Б", "=", "В", true},
        {"А + Б", "<>", "В", false},
        {"А + Б", ">", "В", false},
        {"А + Б", ">=", "В", true},
        {"В - А - Б", "=", "0", true},
        {"В - А - Б", "<", "0", false},
        {"В - (А + Б)", ">", "0", false},
        {"Г + Б", "=", "В", true},  // a double mixed in, on the server too
        {"(select sum(А) + sum(Б) from Деньги)", "=", "(select sum(В) from Деньги)", true},
        {"А + Б", "<", "В + 0.01", true},
    };
    for (const Case& c : cases) {
        Query q(db(), QStringLiteral("select count(*) as N from Деньги where ")
                          + Dialect::compareMoney(c.left, c.op, c.right));
        q.open();
        EXPECT_EQ(q.integer("N"), c.holds ? 1 : 0) << c.left << ' ' << c.op << ' ' << c.right;
    }
}

TEST_P(DatabaseDialects, UpsertKeepsOneRowPerKey)
{
    createTable(db(), "table Пары\n  Ключ text(50) key\n  Значение memo\n  Число integer\n");
    const QString sql = db().dialect().upsert("Пары", {"Ключ"}, {"Значение", "Число"});
    for (const auto& [key, value, number] : {std::tuple{"а", "1", 1}, std::tuple{"б", "2", 2},
                                             std::tuple{"А", "3", 3}}) {
        Query q(db(), sql);
        q.bind("Ключ", QString::fromUtf8(key)).bind("Значение", QString::fromUtf8(value)).bind("Число", number);
        q.exec();
    }
    // Keys compare without case, as every text of the database: "А" is "а".
    Query q(db(), "select * from Пары order by Ключ");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.str("Ключ") + u':' + q.str("Значение") + u':' + q.str("Число");
    EXPECT_EQ(rows, QStringList({"а:3:3", "б:2:2"}));
}

// A read transaction reads one state: what another connection commits
// meanwhile is not in it (on the file database the writer waits for its end).
TEST_P(DatabaseDialects, AReadTransactionReadsOneState)
{
    createTable(db(), "table Т\n  ID counter\n  Имя text(20)\n");
    db().exec("insert into Т (Имя) values ('до')");
    auto other = tdb().openSecond();
    auto name = [&] {
        Query q(db(), "select Имя from Т");
        q.open();
        return q.str("Имя");
    };
    {
        ReadTransaction read(db());
        EXPECT_EQ(name(), "до");
        if (server()) {
            other->exec("update Т set Имя='после'");
        } else {
            // The file: the writer cannot commit while the read holds it.
            ConnectionParams p = tdb().params();
            p.busyTimeoutMs = 100;
            Database writer;
            writer.open(p);
            EXPECT_THROW(writer.exec("update Т set Имя='после'"), DbError);
        }
        EXPECT_EQ(name(), "до");
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    other->exec("update Т set Имя='после'");
    EXPECT_EQ(name(), "после");
    // Inside a transaction it is a level of that one.
    {
        Transaction tx(db());
        {
            ReadTransaction read(db());
            EXPECT_EQ(db().transactionDepth(), 2);
        }
        EXPECT_EQ(db().transactionDepth(), 1);
    }
}

// A read-committed transaction of the server sees what was committed after
// its first read; the default one keeps its first view.
TEST_P(DatabaseDialects, AReadCommittedTransactionSeesLaterCommits)
{
    createTable(db(), "table Т\n  ID counter\n  Имя text(20)\n");
    db().exec("insert into Т (Имя) values ('до')");
    if (!server())
        GTEST_SKIP() << "the file database's transaction holds the whole file";
    auto other = tdb().openSecond();
    auto name = [&] {
        Query q(db(), "select Имя from Т");
        q.open();
        return q.str("Имя");
    };
    for (const auto& [isolation, seen] : {std::pair{Isolation::Default, "до"}, std::pair{Isolation::ReadCommitted, "после"}}) {
        other->exec("update Т set Имя='до'");
        Transaction tx(db(), isolation);
        EXPECT_EQ(name(), "до");
        other->exec("update Т set Имя='после'");
        EXPECT_EQ(name(), QString::fromUtf8(seen));
        tx.commit();
    }
}

TEST_P(DatabaseDialects, NumbersOfDigitsAndKeysInsertedOnce)
{
    createTable(db(), "table Номера\n  ID counter\n  Ключ text(30) unique\n  Номер text(20)\n");
    const Dialect& d = db().dialect();
    for (const char* n : {"17", "0042", "12б", "", "1234567890123456789", "9"}) {
        Query q(db(), "insert into Номера (Ключ, Номер) values (:К, :Н)");
        q.bind("К", QString::fromUtf8(n).isEmpty() ? QStringLiteral("пусто") : QString::fromUtf8(n)).bind("Н", QString::fromUtf8(n)).exec();
    }
    Query q(db(), QStringLiteral("select max(%1) as M, count(*) as N from Номера where %2")
                      .arg(d.textToInteger("Номер"), d.digitsOnly("Номер", 18)));
    q.open();
    EXPECT_EQ(q.int64("M"), 42);
    EXPECT_EQ(q.integer("N"), 3);
    for (int i = 0; i < 2; ++i)
        Query(db(), d.insertIgnore("Номера", {"Ключ"})).bind("Ключ", "новый").exec();
    Query k(db(), "select count(*) as N from Номера where Ключ='новый'");
    k.open();
    EXPECT_EQ(k.integer("N"), 1);
}

// Many rows in one insert and their keys in the rows' order (both test
// databases tell them without an insert per row), also after keys given up
// by rows deleted; rows without keys; what the databases say decides the
// way.
TEST_P(DatabaseDialects, ManyRowsInsertTellsTheirKeys)
{
    createTable(db(), "table Ключи\n  ID counter\n  Имя text(20)\n  Номер integer\n");
    const InsertKeys how = HowInsertKeys(db());
    EXPECT_EQ(how.way, server() ? InsertKeys::InARun : InsertKeys::Returning);
    const QStringList columns = {"Имя", "Номер"};
    InsertRows(db(), "Ключи", columns, {{"старый", 1}, {"второй", 2}});
    Query(db(), "delete from Ключи").exec();
    const QStringList names = {"первый", "второй", "третий", "четвертый", "пятый"};
    for (const InsertKeys& keys : {how, InsertKeys{}}) {
        QList<QVariantList> rows;
        for (int i = 0; i < names.size(); ++i)
            rows << QVariantList{names[i], i};
        int statements = 0;
        db().setStatementHook([&](const QString&) { ++statements; });
        const QList<qlonglong> made = InsertRows(db(), "Ключи", columns, rows, &keys);
        db().setStatementHook({});
        EXPECT_EQ(statements, keys.way == InsertKeys::OneEach ? names.size() : 1);
        ASSERT_EQ(made.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            Query n(db(), "select Имя, Номер from Ключи where ID=:ID");
            n.bind("ID", made[i]).open();
            EXPECT_EQ(n.str("Имя"), names[i]);
            EXPECT_EQ(n.integer("Номер"), i);
        }
    }
    const std::tuple<bool, const char*, int, int, InsertKeys::Way, int> says[] = {
        {false, "3.40.1", -1, 1, InsertKeys::Returning, 1}, {false, "3.35.0", -1, 1, InsertKeys::Returning, 1},
        {false, "3.34.1", -1, 1, InsertKeys::OneEach, 1},   {false, "", -1, 1, InsertKeys::OneEach, 1},
        {true, "", 1, 1, InsertKeys::InARun, 1},            {true, "", 0, 2, InsertKeys::InARun, 2},
        {true, "", 2, 1, InsertKeys::OneEach, 1},           {true, "", -1, 1, InsertKeys::OneEach, 1}};
    for (const auto& [isServer, version, lockMode, step, way, wayStep] : says) {
        const InsertKeys k = HowInsertKeys(isServer, QString::fromUtf8(version), lockMode, step);
        EXPECT_EQ(k.way, way) << version << ' ' << lockMode;
        EXPECT_EQ(k.step, wayStep) << version << ' ' << lockMode;
    }
}

// A computed column ("integer computed EXPRESSION") is made as a column of
// the row that nothing writes, read like any other and indexed; a table read
// along an index takes that index.
TEST_P(DatabaseDialects, ComputedColumnsAndTablesReadAlongAnIndex)
{
    createTable(db(), "table Счёт\n  ID counter\n  А integer\n  Б integer\n");
    ColumnDef c;
    QString error;
    ASSERT_TRUE(ColumnDef::parseType("integer server bigint computed А * 10 + coalesce(Б, 0)", &c, &error)) << error.toStdString();
    EXPECT_EQ(c.kind, ColumnKind::Integer);
    EXPECT_EQ(c.serverType, "bigint");
    EXPECT_EQ(c.computed, "А * 10 + coalesce(Б, 0)");
    EXPECT_FALSE(ColumnDef::parseType("integer computed ", &c, &error));
    c.name = "В";
    ASSERT_TRUE(ColumnDef::parseType("integer server bigint computed А * 10 + coalesce(Б, 0)", &c, &error));
    db().exec(db().dialect().addColumn("Счёт", c));
    db().exec(db().dialect().createIndex("Счёт", "В+А"));
    for (const auto& [a, b] : {std::pair{1, 2}, {3, 0}, {2, 7}})
        Query(db(), "insert into Счёт (А, Б) values (:А, :Б)").bind("А", a).bind("Б", b).exec();
    Query(db(), "insert into Счёт (А) values (4)").exec();
    EXPECT_EQ(column(db(), "select В from Счёт order by ID", "В"), QStringList({"12", "30", "27", "40"}));
    Query(db(), "update Счёт set Б=5 where А=4").exec();
    const QString along = "select А from " + db().dialect().tableAlong("Счёт", "В+А") + " where В>=:Н order by В";
    Query q(db(), along);
    q.bind("Н", 20).open();
    QStringList read;
    for (; !q.eof(); q.next())
        read << q.str("А");
    EXPECT_EQ(read, QStringList({"2", "3", "4"}));
    Query plan(db(), (db().isServer() ? "explain " : "explain query plan ") + along);
    plan.bind("Н", 20).open();
    EXPECT_EQ(plan.str(db().isServer() ? "key" : "detail").contains(db().dialect().indexName("Счёт", "В+А")), true);
}

// A select whose lists of keys the server estimates from its statistics
// reads the same rows, with values bound too; the setting holds for that
// statement alone.
TEST_P(DatabaseDialects, KeysEstimatedByStatisticsReadTheSameRows)
{
    createTable(db(), "table Счёт\n  ID counter\n  А integer\n");
    db().exec(db().dialect().createIndex("Счёт", "А"));
    for (const int a : {5, 6, 7, 7})
        Query(db(), "insert into Счёт (А) values (:А)").bind("А", a).exec();
    Query q(db(), db().dialect().keysEstimatedByStatistics("select А from Счёт where А in (5, :Б) order by ID"));
    q.bind("Б", 7).open();
    QStringList read;
    for (; !q.eof(); q.next())
        read << q.str("А");
    EXPECT_EQ(read, QStringList({"5", "7", "7"}));
    if (db().isServer()) {
        Query inside(db(), db().dialect().keysEstimatedByStatistics("select @@eq_range_index_dive_limit as L"));
        inside.open();
        EXPECT_EQ(inside.integer("L"), 1);
        Query after(db(), "select @@eq_range_index_dive_limit as L");
        after.open();
        EXPECT_NE(after.integer("L"), 1);
    }
}

TEST_P(DatabaseDialects, ErrorsCarryTheDatabaseMessage)
{
    try {
        Query q(db(), "select Нет from Константы");
        q.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_EQ(e.sql(), "select Нет from Константы");
        // The names the message quotes arrive as they are written.
        EXPECT_TRUE(e.message().contains("Нет")) << e.message().toStdString();
    }
    Query missing(db(), "select * from Константы where Ключ=:Ключ");
    EXPECT_THROW(missing.open(), DbError);
}

// The dialect's own comments hide what looks like a parameter: "#" on the
// server (where "1--:C" is one minus minus C), "--" on SQLite.
TEST_P(DatabaseDialects, ParametersInCommentsAreLeftAlone)
{
    Query q(db(), db().isServer() ? "select :A as X # :B\n, 1--:C as Y" : "select :A as X -- :B\n, 1 - -:C as Y");
    q.bind("A", 5).bind("C", 2).open();
    EXPECT_EQ(q.integer("X"), 5);
    EXPECT_EQ(q.integer("Y"), 3);
}

// A connection holds the file alone only while no other one has it open;
// while it does, no other one opens it.
// Fields are found by name in any case, whatever statement the query ran
// last: the same name may be another column of the next result.
TEST_P(DatabaseDialects, FieldsAreFoundByNameInEveryResult)
{
    Query q(db(), "select 1 as Первое, 2 as Второе");
    q.open();
    const QString first = QStringLiteral("Первое");
    EXPECT_EQ(q.integer(first), 1);
    EXPECT_EQ(q.integer(QStringLiteral("ВТОРОЕ")), 2);
    EXPECT_EQ(q.integer(QStringLiteral("второе")), 2);
    q.sql("select 3 as Второе, 4 as Первое").open();
    EXPECT_EQ(q.integer(first), 4);
    EXPECT_EQ(q.integer(QStringLiteral("ВТОРОЕ")), 3);
    // Names built for each read, many more than a result has.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(q.integer(QStringLiteral("перв") + QString::fromUtf8(i % 2 ? "ое" : "ОЕ")), 4) << i;
    q.sql("select 5 as Третье").open();
    EXPECT_THROW(q.integer(first), DbError);
    EXPECT_EQ(q.integer(QStringLiteral("третье")), 5);
}

// Dates as the file database keeps them and as users type them.
TEST(DateText, StoredAndTypedFormsAreRead)
{
    const struct {
        const char* text;
        QDateTime want;  // invalid: nothing fits
    } cases[] = {
        {"2024-02-29 13:05:09", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))},
        {"2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2024-02-29T13:05:09", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))},
        {" 2024-02-29 13:05:09 ", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))},
        {"2024-2-9 7:05", QDateTime(QDate(2024, 2, 9), QTime(7, 5))},
        {"2024-02-29 13:05:09.250", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))},
        {"29.02.2024 13:05", QDateTime(QDate(2024, 2, 29), QTime(13, 5))},
        {"01.03.24", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"2023-02-29 00:00:00", QDateTime()},
        {"2024-13-01 00:00:00", QDateTime()},
        {"2024-01-01 24:00:00", QDateTime()},
        {"2024-01-01 12:60:00", QDateTime()},
        {"2024-01-0a 00:00:00", QDateTime()},
        {"2024/01/01 00:00:00", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime got = parseDateTimeText(QString::fromUtf8(c.text));
        EXPECT_EQ(got.isValid(), c.want.isValid()) << c.text;
        if (c.want.isValid()) {
            EXPECT_EQ(got, c.want) << c.text;
        }
    }
}

TEST(SqliteFile, HeldAloneOnlyWithoutOtherConnections)
{
    test::TestDatabase t(Backend::SQLite);
    Database& db = t.db();
    QString why;
    {
        auto other = t.openSecond();
        EXPECT_FALSE(db.holdFileAlone(&why));
        EXPECT_EQ(why, "Файл базы данных открыт на другом рабочем месте.");
        EXPECT_FALSE(other->holdFileAlone(&why));
    }
    ASSERT_TRUE(db.holdFileAlone(&why)) << why.toStdString();
    ConnectionParams p = t.params();
    p.busyTimeoutMs = 100;
    Database late;
    EXPECT_THROW(late.open(p), DbError);
    EXPECT_FALSE(late.isOpen());
    db.releaseFileAlone();
    late.open(p);
    EXPECT_TRUE(late.isOpen());
    EXPECT_FALSE(db.holdFileAlone(&why));
    late.close();
    EXPECT_TRUE(db.holdFileAlone(&why));
    db.releaseFileAlone();
    // A server database is never a file.
    Database none;
    EXPECT_FALSE(none.holdFileAlone(&why));
}

// A workstation that reaches the file through a link (to the file, or to its
// folder) holds the same lock as one that opens it where it lies: no
// compaction while either has it open, and one that comes while the file is
// held alone waits, is told so, and is refused in Russian.
TEST(SqliteFile, TheLockFollowsTheFileThroughLinks)
{
    test::TestDatabase t(Backend::SQLite);
    Database& db = t.db();
    kv::test::TempDir elsewhere;
    const QString fileLink = elsewhere.file("ссылка.KV");
    const QString folderLink = elsewhere.file("папка");
    ASSERT_TRUE(QFile::link(t.params().filePath, fileLink));
    ASSERT_TRUE(QFile::link(t.dir().path(), folderLink));
    EXPECT_EQ(RealFilePath(fileLink), RealFilePath(t.params().filePath));
    for (const QString& path : {fileLink, QString(folderLink + "/" + QFileInfo(t.params().filePath).fileName())}) {
        SCOPED_TRACE(path.toStdString());
        ConnectionParams p = t.params();
        p.filePath = path;
        QString why;
        {
            Database linked;
            linked.open(p);
            EXPECT_FALSE(db.holdFileAlone(&why));
            EXPECT_EQ(why, "Файл базы данных открыт на другом рабочем месте.");
        }
        ASSERT_TRUE(db.holdFileAlone(&why)) << why.toStdString();
        p.busyTimeoutMs = 100;
        int told = 0;
        p.onWait = [&told] { ++told; };
        Database late;
        try {
            late.open(p);
            ADD_FAILURE() << "opened while held alone";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("сжатие")) << e.message().toStdString();
        }
        EXPECT_EQ(told, 1);
        db.releaseFileAlone();
    }
    EXPECT_FALSE(QFileInfo::exists(fileLink + "-lock"));
}

// A statement that waits longer than its time for another connection's hold
// on the file is refused with a message in the users' words, not SQLite's.
TEST(SqliteFile, AFileHeldTooLongIsToldInRussian)
{
    test::TestDatabase t(Backend::SQLite);
    auto holder = t.openSecond();
    holder->beginTransaction();
    Query(*holder, "update Константы set Значение=Значение where Ключ='Ver_DB'").exec();
    ConnectionParams p = t.params();
    p.busyTimeoutMs = 50;
    Database waiting;
    waiting.open(p);
    for (const char* sql : {"update Константы set Значение='x' where Ключ='НетТакого'", "begin immediate"}) {
        try {
            Query(waiting, sql).exec();
            ADD_FAILURE() << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), busyFileText()) << sql;
        }
    }
    try {
        waiting.beginTransaction();
        ADD_FAILURE() << "began";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), busyFileText());
    }
    holder->rollback();
}

TEST(SqliteFile, MissingFileIsNotCreated)
{
    kv::test::TempDir dir;
    Database db;
    ConnectionParams p;
    p.filePath = dir.file("DataBASE.KV");
    EXPECT_THROW(db.open(p), DbError);
    EXPECT_FALSE(QFile::exists(p.filePath));
}

TEST(SqliteFile, FileThatIsNotADatabaseFailsAndStaysUnchanged)
{
    kv::test::TempDir dir;
    const QByteArray junk("This is not a database file at all, just some text.\n");
    dir.write("DataBASE.KV", junk);
    Database db;
    ConnectionParams p;
    p.filePath = dir.file("DataBASE.KV");
    EXPECT_THROW(db.open(p), DbError);
    EXPECT_EQ(dir.read("DataBASE.KV"), junk);
}

TEST(SqliteFile, PagesAreMappedOnlyFromDisksOfThisMachine)
{
    for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay"})
        EXPECT_TRUE(kv::db::MapsFilePages(local)) << local;
    for (const char* shared : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p", "ceph", "", "fuseblk"})
        EXPECT_FALSE(kv::db::MapsFilePages(shared)) << shared;

    // A file opened where this machine's disk holds it is read through the
    // map, and it reads and writes as ever.
    kv::test::TempDir dir;
    const QByteArray type = QStorageInfo(dir.path()).fileSystemType();
    if (!kv::db::MapsFilePages(type))
        GTEST_SKIP() << "the temporary folder lies on " << type.constData();
    Database db;
    ConnectionParams p;
    p.filePath = dir.file("DataBASE.KV");
    p.createIfMissing = true;
    db.open(p);
    Query size(db, "pragma mmap_size");
    size.open();
    EXPECT_GT(size.value(0).toLongLong(), 0);
    db.exec("create table T (ID integer primary key, Name text)");
    db.exec("insert into T (Name) values ('Иванов')");
    Query q(db, "select Name from T");
    q.open();
    EXPECT_EQ(q.str("Name"), "Иванов");
}

TEST(SqliteFile, AFileReachedThroughALinkIsJudgedWhereItLies)
{
    // The link lies on this machine's disk, the file in a folder whose file
    // system is not mapped (the device folder stands in for a share here).
    kv::test::TempDir dir;
    if (!kv::db::MapsFilePages(QStorageInfo(dir.path()).fileSystemType()))
        GTEST_SKIP() << "the temporary folder is not mapped";
    QTemporaryDir elsewhere(QStringLiteral("/dev/kv-test-XXXXXX"));
    if (!elsewhere.isValid() || kv::db::MapsFilePages(QStorageInfo(elsewhere.path()).fileSystemType()))
        GTEST_SKIP() << "no writable folder of a file system that is not mapped";
    const QString real = elsewhere.filePath(QStringLiteral("DataBASE.KV"));
    const QString link = dir.file(QStringLiteral("DataBASE.KV"));
    ASSERT_TRUE(QFile::link(real, link));
    Database db;
    ConnectionParams p;
    p.filePath = link;
    p.createIfMissing = true;
    db.open(p);
    Query size(db, "pragma mmap_size");
    size.open();
    EXPECT_EQ(size.value(0).toLongLong(), 0);
    db.exec("create table T (ID integer primary key, Name text)");
    db.exec("insert into T (Name) values ('Иванов')");
    Query q(db, "select Name from T");
    q.open();
    EXPECT_EQ(q.str("Name"), "Иванов");
    db.close();
    EXPECT_TRUE(QFileInfo(real).size() > 0);
}

TEST(SqliteFile, FileSideFunctions)
{
    kv::test::TestDatabase t(Backend::SQLite);
    auto one = [&](const QString& expr) {
        Query q(t.db(), "select " + expr + " as V");
        q.open();
        return q.str("V");
    };
    EXPECT_EQ(one("Format('2024-03-05 09:07:00', \"dd.mm.yyyy  hh:nn\")"), "05.03.2024  09:07");
    EXPECT_EQ(one("DateValue('05.03.2024 10:11:12')"), "2024-03-05 00:00:00");
    EXPECT_EQ(one("CDate('05.03.2024 10:11:12')"), "2024-03-05 10:11:12");
    EXPECT_EQ(one("Year('2024-03-05 10:11:12') * 100 + Month('2024-03-05')"), "202403");
    EXPECT_EQ(one("DateAdd('d', 30, '2024-02-01 08:00:00')"), "2024-03-02 08:00:00");
    EXPECT_EQ(one("DateDiff('d', '2024-02-01', '2024-03-02')"), "30");
    EXPECT_EQ(one("Nz(null, 5)"), "5");
    EXPECT_EQ(one("Mid('Заказ 123', 7)"), "123");
    EXPECT_EQ(one("InStr('абв', 'Б')"), "2");
    EXPECT_EQ(one("Val('12.5 т')"), "12.5");
    EXPECT_EQ(QDateTime::fromString(one("Now()"), "yyyy-MM-dd HH:mm:ss").date(), QDate::currentDate());
}

TEST(SqliteFile, LatinAndMixedTextCompareAlike)
{
    kv::test::TestDatabase t(Backend::SQLite);
    createTable(t.db(), "table Коды\n  ID counter\n  Код text(20)\n");
    for (const char* v : {"b2", "ABC ", "abd", "Ж1", "a_", "abc"})
        Query(t.db(), "insert into Коды (Код) values (:К)").bind("К", v).exec();
    EXPECT_EQ(column(t.db(), "select Код from Коды where Код='abc' order by ID", "Код"), QStringList({"ABC ", "abc"}));
    EXPECT_EQ(column(t.db(), "select Код from Коды order by Код, ID", "Код"),
              QStringList({"ABC ", "abc", "abd", "a_", "b2", "Ж1"}));
}

// Lists of any size in "in (…)": short ones bound value by value, long ones
// (beyond what one statement may bind on either database) through a
// temporary table; in selects, changes, a walked cursor, several in one
// statement, texts as well as numbers, and an empty one matching nothing.
TEST_P(DatabaseDialects, ListsOfAnySizeAreBound)
{
    createTable(db(), "table Строки\n  ID integer\n  Имя text(20)\n  Отметка integer\n");
    const int rows = 70000;
    {
        Transaction t(db());
        for (int from = 1; from <= rows; from += 500) {
            QString text = "insert into Строки (ID, Имя, Отметка) values ";
            Query q(db());
            for (int i = from; i < from + 500; ++i) {
                text += (i > from ? ",(" : "(") + QString(":I%1, :N%1, 0)").arg(i - from);
                q.bind(QString("I%1").arg(i - from), i).bind(QString("N%1").arg(i - from), QString("имя %1").arg(i));
            }
            q.sql(text).exec();
        }
        t.commit();
    }
    QList<int> even;
    for (int i = 2; i <= rows; i += 2)
        even << i;
    ASSERT_GT(even.size(), 34000);
    QList<qlonglong> all;
    for (int i = 1; i <= 67000; ++i)
        all << i;

    Query count(db());
    count.sql("select count(*) as N, sum(ID) as S from Строки where ID in (" + count.bindList("Ид", all) + ")").open();
    EXPECT_EQ(count.integer("N"), 67000);
    EXPECT_EQ(count.int64("S"), 67000LL * 67001 / 2);

    Query mark(db());
    mark.sql("update Строки set Отметка=:М where ID in (" + mark.bindList("Ид", even) + ") and ID in ("
             + mark.bindList("Все", all) + ")");
    EXPECT_EQ(mark.bind("М", 1).exec(), 33500);
    Query marked(db(), "select count(*) as N from Строки where Отметка=1");
    marked.open();
    EXPECT_EQ(marked.integer("N"), 33500);

    // The same list again at once, walked by a cursor; the short list of
    // texts next to it is bound value by value.
    Query walked(db());
    walked.sql("select ID from Строки where ID in (" + walked.bindList("Ид", all) + ") or Имя in ("
               + walked.bindList("Имя", QStringList{"имя 69999", "имя 70000"}) + ") order by ID");
    Cursor c(walked);
    int n = 0, last = 0;
    while (c.next()) {
        ++n;
        last = c.value(0).toInt();
    }
    EXPECT_EQ(n, 67002);
    EXPECT_EQ(last, 70000);

    QStringList names;
    for (int i = 1; i <= 40000; ++i)
        names << QString("имя %1").arg(i * 2);
    Query byName(db());
    byName.sql("select count(*) as N from Строки where Имя in (" + byName.bindList("Имя", names) + ")").open();
    EXPECT_EQ(byName.integer("N"), 35000);

    Query none(db());
    none.sql("select count(*) as N from Строки where ID in (" + none.bindList("Ид", QList<int>{}) + ")").open();
    EXPECT_EQ(none.integer("N"), 0);

    // Inside a transaction that is rolled back, the list's table does not
    // end it, and the next statement finds its table again.
    {
        Transaction t(db());
        Query q(db());
        q.sql("delete from Строки where ID in (" + q.bindList("Ид", all) + ")");
        EXPECT_EQ(q.exec(), 67000);
    }
    Query left(db(), "select count(*) as N from Строки");
    left.open();
    EXPECT_EQ(left.integer("N"), rows);
}

// What the driver says, told in Russian: what failed and what to do, the
// driver's own text on the line below.
TEST(DriverErrors, AreToldInRussianWithTheirTechnicalText)
{
    const struct {
        const char* technical;
        const char* starts;
    } cases[] = {
        {"attempt to write a readonly database", "Изменения не сохранены: база данных открыта только для чтения"},
        {"database is locked", "База данных занята"},
        {"Can't connect to server on '127.0.0.1' (115)", "Нет связи с сервером базы данных"},
        {"Can't connect to MySQL server on 'db' (111)", "Нет связи с сервером базы данных"},
        {"Lost connection to server during query", "Связь с сервером базы данных прервалась"},
        {"MySQL server has gone away", "Связь с сервером базы данных прервалась"},
        {"Access denied for user 'kv'@'localhost' (using password: YES)", "Сервер базы данных отказал в доступе"},
        {"Unknown database 'kalvaro'", "На сервере нет базы данных с таким именем"},
        {"Duplicate entry 'x' for key 'PRIMARY'", "Изменения не сохранены: такая запись уже есть"},
        {"UNIQUE constraint failed: Номера.Ключ", "Изменения не сохранены: такая запись уже есть"},
        {"database disk image is malformed", "Файл базы данных поврежден"},
        {"database or disk is full", "Изменения не сохранены: на диске базы данных нет свободного места"},
        {"Data too long for column 'Фамилия' at row 1", "Изменения не сохранены: значение длиннее"},
    };
    for (const auto& c : cases) {
        const DbError e = DriverError(QString::fromUtf8(c.technical), "update X set Y=1");
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.starts))) << e.message().toStdString();
        // The technical text on the line below, whole.
        EXPECT_TRUE(e.message().endsWith(u'\n' + QString::fromUtf8(c.technical))) << e.message().toStdString();
        EXPECT_EQ(e.technical(), QString::fromUtf8(c.technical));
        EXPECT_EQ(e.sql(), "update X set Y=1");
        // No doubled marks where the texts meet.
        EXPECT_FALSE(e.message().contains("..") || e.message().contains("::")) << e.message().toStdString();
    }
    // A message of no known kind: a general word, the text below.
    const DbError other = DriverError("near \"selec\": syntax error");
    EXPECT_TRUE(other.message().startsWith("Ошибка базы данных.")) << other.message().toStdString();
    EXPECT_TRUE(other.message().endsWith("\nnear \"selec\": syntax error"));
    // The program's own messages stay as they are.
    EXPECT_EQ(DbError("Нет открытой транзакции").message(), "Нет открытой транзакции");
}

// A write refused by a database open for reading only reaches the user in
// Russian (SQLite's own words below).
TEST(SqliteFile, AWriteToAReadOnlyDatabaseIsToldInRussian)
{
    kv::test::TestDatabase t(Backend::SQLite);
    t.db().exec("pragma query_only = 1");
    try {
        Query(t.db(), "update Константы set Значение='1' where Ключ='Нет такого'").exec();
        FAIL() << "written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("Изменения не сохранены: база данных открыта только для чтения"))
            << e.message().toStdString();
        EXPECT_TRUE(e.technical().contains("readonly")) << e.technical().toStdString();
    }
    t.db().exec("pragma query_only = 0");
}

// A server that cannot be reached is told in Russian.
TEST(ServerConnection, AServerThatIsNotThereIsToldInRussian)
{
    Database db;
    ConnectionParams p;
    p.backend = Backend::MariaDB;
    p.host = "127.0.0.1";
    p.port = 9;  // nothing listens here
    p.user = "kv";
    p.database = "kalvaro";
    p.connectTimeoutSeconds = 2;
    try {
        db.open(p);
        FAIL() << "connected";
    } catch (const DbError& e) {
        if (e.technical().contains("Driver not loaded"))
            GTEST_SKIP() << "no MariaDB driver";
        EXPECT_TRUE(e.message().startsWith("Нет связи с сервером базы данных")) << e.message().toStdString();
    }
}

// A test program leaves nothing in the temporary folder: the current
// schema it copies for every test goes when it ends (a run of the suite
// starts the programs hundreds of times, side by side with other builds).
TEST(TestDatabaseTemplate, GoesWhenTheProgramEnds)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT", "KV_TEST_SEPARATE"})
        env.remove(QString::fromLatin1(name));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=Db/DatabaseDialects.MoneySumsAreKopeckExact/SQLite")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}
