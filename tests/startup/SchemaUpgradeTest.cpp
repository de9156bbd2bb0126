#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "startup/DesktopStartup.h"
#include "startup/NewDatabase.h"
#include "startup/SchemaUpgrade.h"
#include "startup/StartupFailure.h"
#include "support/FakeHttpServer.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;
using kv::test::FakeHttpServer;
using kv::test::TempDir;
using kv::test::TestDatabase;

namespace {

// A program folder and a data folder for one workstation.
struct Workstation {
    TempDir prog;
    TempDir data;

    SchemaUpgradeOptions options(const QString& host = {}) const
    {
        SchemaUpgradeOptions o;
        o.programDir = prog.path();
        o.workDir = data.path();
        o.settings.serviceHost = host;
        return o;
    }
    // The counter its data folder kept before the databases kept their own.
    void setFolderCounter(bool server, int n) const
    {
        IniFile(data.file("properties.ini")).writeInteger("Common", UpgradeCounterKey(server), n);
    }
};

void setCounter(db::Database& db, int n)
{
    WriteUpgradeCounter(db, n);
}

int counter(db::Database& db)
{
    return ReadUpgradeCounter(db);
}

// The counter (and the note beside it) taken out: a database as a data
// folder without a counter found it before.
void forgetCounter(db::Database& db)
{
    for (const bool server : {false, true})
        for (const QString& key : {UpgradeCounterKey(server), QString(UpgradeCounterKey(server) + "Begun")}) {
            Query q(db, "delete from Константы where Ключ=:K");
            q.bind("K", key).exec();
        }
}

// The shipped steps whose numbers are listed.
QList<UpgradeStep> onlySteps(std::initializer_list<int> numbers)
{
    QList<UpgradeStep> out;
    for (const UpgradeStep& s : UpgradeSteps())
        if (std::find(numbers.begin(), numbers.end(), s.number) != numbers.end())
            out << s;
    return out;
}

QList<UpgradeStep> stepsUpTo(int last)
{
    return UpgradeSteps().mid(0, last);
}

// Everything a step could change: tables, columns, indexes and rows.
QString snapshot(db::Database& db)
{
    QStringList out;
    QStringList tables;
    if (db.isServer()) {
        Query c(db, "select table_name as T, column_name as C, column_type as Y, column_default as D "
                    "from information_schema.columns where table_schema=database() order by table_name, ordinal_position");
        c.open();
        for (; !c.eof(); c.next())
            out << c.str("T") + "." + c.str("C") + " " + c.str("Y") + " " + c.str("D");
        Query i(db, "select table_name as T, index_name as I, column_name as C from information_schema.statistics "
                    "where table_schema=database() order by table_name, index_name, seq_in_index");
        i.open();
        for (; !i.eof(); i.next())
            out << "index " + i.str("T") + " " + i.str("I") + " " + i.str("C");
        Query t(db, "select table_name as T from information_schema.tables where table_schema=database() "
                    "order by table_name");
        t.open();
        for (; !t.eof(); t.next())
            tables << t.str("T");
    } else {
        Query m(db, "select type, name, sql from sqlite_master where name<>'sqlite_sequence' order by type, name");
        m.open();
        for (; !m.eof(); m.next()) {
            out << m.str("type") + " " + m.str("name") + " " + m.str("sql");
            if (m.str("type") == "table")
                tables << m.str("name");
        }
    }
    for (const QString& t : tables) {
        Query r(db, QStringLiteral("select * from %1 order by 1").arg(db.dialect().quoteName(t)));
        r.open();
        for (; !r.eof(); r.next()) {
            QStringList cells;
            for (int c = 0; c < r.fieldNames().size(); ++c)
                cells << r.value(c).toString();
            // The counter moves as the steps are confirmed.
            if (t == "Константы" && cells.value(0).contains("DatabaseStructure"))
                continue;
            out << t + ": " + cells.join('|');
        }
    }
    return out.join('\n');
}

// The tables with their columns and types, and the indexes with their
// columns, in name order (a column made again goes to the table's end).
QStringList schemaOf(db::Database& db)
{
    QStringList out;
    QString columns, indexes;
    if (db.isServer()) {
        columns = "select table_name as T, column_name as C, column_type as Y from information_schema.columns "
                  "where table_schema=database()";
        indexes = "select table_name as T, index_name as I, column_name as C, non_unique as U "
                  "from information_schema.statistics where table_schema=database()";
    } else {
        columns = "select m.name as T, p.name as C, p.type as Y from sqlite_master m, pragma_table_xinfo(m.name) p "
                  "where m.type='table'";
        indexes = "select m.tbl_name as T, m.name as I, i.name as C, 1 - l.\"unique\" as U from sqlite_master m, "
                  "pragma_index_info(m.name) i, pragma_index_list(m.tbl_name) l where m.type='index' and l.name=m.name";
    }
    Query c(db, columns);
    c.open();
    for (; !c.eof(); c.next())
        out << c.str("T") + "." + c.str("C") + " " + c.str("Y");
    Query i(db, indexes);
    i.open();
    for (; !i.eof(); i.next())
        out << "index " + i.str("T") + " " + i.str("I") + " (" + i.str("C") + ")" + (i.integer("U") ? "" : " unique");
    out.sort();
    return out;
}

bool hasColumn(db::Database& db, const QString& table, const QString& column)
{
    try {
        Query(db, QStringLiteral("select %1 from %2 where ID=1").arg(column, table)).open();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

int count(db::Database& db, const QString& sql)
{
    Query q(db, sql);
    q.open();
    return q.integer(q.fieldNames().first());
}

// With its index: SQLite drops no column that an index holds.
void dropColumn(db::Database& db, const QString& table, const QString& column)
{
    if (!db.isServer())
        db.exec(QStringLiteral("drop index if exists %1").arg(db.dialect().indexName(table, column)));
    db.exec(db.dialect().dropColumn(table, column));
}

void dropIndex(db::Database& db, const QString& table, const QString& column, bool unique = false)
{
    const QString name = unique ? QStringLiteral("ID") : db.dialect().indexName(table, column);
    if (db.isServer())
        db.exec(QStringLiteral("drop index `%1` on `%2`").arg(name, table));
    else
        db.exec(QStringLiteral("drop index %1").arg(name));
}

}  // namespace

class NewDatabaseUpgrade : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        m_tdb = std::make_unique<TestDatabase>(GetParam(), TestDatabase::Content::Empty);
        AdminAccount admin;
        admin.password = QStringLiteral("Пароль-1");
        CreateBaseDatabase(db(), admin);
    }
    db::Database& db() { return m_tdb->db(); }
    TestDatabase& tdb() { return *m_tdb; }
    bool server() const { return GetParam() == db::Backend::MariaDB; }

private:
    std::unique_ptr<TestDatabase> m_tdb;
};
KV_INSTANTIATE_DB_TEST(NewDatabaseUpgrade);

// A current database whose counter is not known yet: every step runs.
class SchemaUpgradeRun : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        forgetCounter(db());
    }
};
KV_INSTANTIATE_DB_TEST(SchemaUpgradeRun);

// ---- The step table ----------------------------------------------------------

TEST(UpgradeStepTable, HoldsEveryStepInOrder)
{
    const QList<UpgradeStep>& steps = UpgradeSteps();
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(LastUpgradeStep(), steps.back().number);
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].number, i + 1);
    EXPECT_EQ(steps[0].kind, StepKind::Probe);
    EXPECT_EQ(steps[0].probeTable, "Заказы");
    EXPECT_EQ(steps[0].probeColumn, "УПД_ID");
    EXPECT_EQ(steps[123].kind, StepKind::Index);
    EXPECT_EQ(steps[87].kind, StepKind::ProbeAlways);
    EXPECT_EQ(steps[87].always.size(), 1);
    EXPECT_EQ(steps[107].first.size(), 1);  // step 108 fetches before its probe
    const UpgradeOp& polisy = steps[153].main.first();
    EXPECT_EQ(polisy.type, UpgradeOp::Create);
    EXPECT_EQ(polisy.tableDef.columns.size(), 41);
}

TEST(UpgradeStepTable, MalformedTextNamesItsLine)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"step 1 probe Т.C\n  add Т.C integer\nstep 3 always\n", "строка 3"},
        {"step 1 wobble\n", "строка 1"},
        {"step 1 always\n  add Т integer\n", "строка 2"},
        {"step 1 always\n  code nothingLikeThis\n", "строка 2"},
        {"step 1 always\n  add Т.C quux\n", "строка 2"},
        {"  sql select 1\n", "строка 1"},
    };
    for (const auto& c : cases) {
        try {
            ParseUpgradeSteps(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.line))) << e.message().toStdString();
        }
    }
}

// ---- A new database ------------------------------------------------------------

// The steps at the end are probes (207, 208, 210, 212, 213 and the later
// ones) and index steps (209, 211 and 214), which confirm themselves as a
// probe does: a new database
// gets their changes in its first start, and the next start confirms them.
constexpr int kFirstTrailingProbe = 207;

QList<int> trailingProbes()
{
    QList<int> steps;
    for (int n = kFirstTrailingProbe; n <= LastUpgradeStep(); ++n)
        steps << n;
    return steps;
}

TEST_P(NewDatabaseUpgrade, RunsEveryStepThenASecondStartOnlyConfirms)
{
    Workstation ws;
    const SchemaUpgradeResult first = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(first.counterRead, 0);
    // The last steps made their change in this start; their probes confirm
    // it next time.
    const int last = LastUpgradeStep();
    EXPECT_EQ(first.counter, kFirstTrailingProbe - 1);
    EXPECT_EQ(counter(db()), kFirstTrailingProbe - 1);
    EXPECT_TRUE(first.stepsChanged.contains(last));
    EXPECT_TRUE(first.stepsChanged.contains(1));
    EXPECT_TRUE(first.fetched.isEmpty());

    // What the steps made.
    for (const auto& [t, c] : {std::pair{"Клиенты", "FaceType"}, {"Протокол", "Описание"}, {"Заказы", "OrderNum"},
                               {"SendTask", "Done"}, {"Полисы", "ClaimAddInfo"}, {"Фирмы", "Requisites"}})
        EXPECT_TRUE(hasColumn(db(), t, c)) << t << "." << c;
    EXPECT_FALSE(hasColumn(db(), "Протокол", "Логин"));
    EXPECT_FALSE(hasColumn(db(), "Фирмы", "GOGP"));
    EXPECT_EQ(count(db(), "select count(*) from Валюты"), 3);
    EXPECT_EQ(count(db(), "select count(*) from Состояния"), 4);
    EXPECT_EQ(count(db(), "select count(*) from Формулы where ID like 'Profit%'"), 16);
    EXPECT_EQ(count(db(), "select count(*) from SMS where ServicePass='PD_PRESET'"), 3);
    EXPECT_EQ(count(db(), "select count(*) from SMS where FromName='_DEBT_'"), 1);
    EXPECT_EQ(count(db(), "select ID from SMS where ServiceLogin='PAY_COND'"), 2);  // after the gateway row
    EXPECT_EQ(count(db(), "select count(*) from ИспКонтакты where ID=1 and Исп_ID=-1"), 1);
    // Granted (a new database's administrator holds every right already, so
    // the profile has a second row of it: the step inserts it unconditionally).
    EXPECT_EQ(count(db(), "select count(*) from Полномочия where Status_ID=1 and Поле='ACCESS_EDITOR_STATE' "
                          "and Изменение=0"), 0);
    EXPECT_EQ(count(db(), "select count(*) from ИнфоПозиции where ИнфоКод like '%РЕКВИЗИТЫ$'"), 2);
    Query firm(db(), "select Requisites, SinglePayment from Фирмы where ID=1");
    firm.open();
    EXPECT_EQ(firm.str("Requisites"), "11001111");
    EXPECT_EQ(firm.str("SinglePayment"), "Оплата по счету № $СЧЕТ$ за транспортные услуги");
    EXPECT_TRUE(QFileInfo::exists(ws.prog.file("Договоры.ini")));
    EXPECT_TRUE(QFileInfo::exists(ws.prog.file("Бланки/Подпись.txt")));

    const QString made = snapshot(db());
    const SchemaUpgradeResult second = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(second.counterRead, kFirstTrailingProbe - 1);
    EXPECT_EQ(second.counterWrites, trailingProbes());
    EXPECT_TRUE(second.stepsChanged.isEmpty());
    EXPECT_EQ(counter(db()), last);
    EXPECT_EQ(snapshot(db()), made);

    const SchemaUpgradeResult third = RunSchemaUpgrade(db(), ws.options());
    EXPECT_TRUE(third.counterWrites.isEmpty());
    EXPECT_TRUE(third.stepsChanged.isEmpty());
}

TEST_P(NewDatabaseUpgrade, AFailingStatementStopsTheStartAndTheNextResumes)
{
    // Step 77 creates Отделы, where a view of that name stands.
    db().exec("create view Отделы as select 1 as ID");
    Workstation ws;
    std::vector<int> ran;
    SchemaUpgradeOptions o = ws.options();
    o.beforeStep = [&](int n) { ran.push_back(n); };
    try {
        RunSchemaUpgrade(db(), o);
        FAIL() << "the upgrade went through";
    } catch (const SchemaUpgradeError& e) {
        EXPECT_EQ(e.step(), 77);
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(ran.back(), 77);
    EXPECT_EQ(counter(db()), 72);  // steps 73 to 76 made their change and wrote nothing
    EXPECT_FALSE(hasColumn(db(), "MISSION", "ID"));

    // The main window's stage names the step (the same failure again).
    DesktopEnvironment env;
    env.ProgramDir = ws.prog.path();
    env.WorkDir = ws.data.path();
    try {
        UpgradeDatabaseSchema(env, db());
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.title, "Ошибка");
        EXPECT_TRUE(f.text.contains("шаг 77")) << f.text.toStdString();
    }
}

TEST_P(NewDatabaseUpgrade, ResumesAfterTheFailedStep)
{
    // The next start goes on after the last counter written: the steps that
    // made their change before the failure are confirmed, step 77 is made.
    db().exec("create view Отделы as select 1 as ID");
    Workstation ws;
    EXPECT_THROW(RunSchemaUpgrade(db(), ws.options()), SchemaUpgradeError);
    db().exec("drop view Отделы");
    SchemaUpgradeOptions o = ws.options();
    std::vector<int> ran;
    o.beforeStep = [&](int n) { ran.push_back(n); };
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.counterRead, 72);
    EXPECT_EQ(ran.front(), 73);
    EXPECT_TRUE(r.counterWrites.contains(73));
    EXPECT_FALSE(r.counterWrites.contains(77));
    EXPECT_TRUE(r.stepsChanged.contains(77));
    EXPECT_FALSE(r.stepsChanged.contains(73));
    EXPECT_TRUE(hasColumn(db(), "MISSION", "ID"));
    EXPECT_EQ(r.counter, kFirstTrailingProbe - 1);
}

TEST_P(NewDatabaseUpgrade, OwnFirmRequisitesComeFromTheTwoFlags)
{
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> before = stepsUpTo(74);
    o.steps = &before;
    RunSchemaUpgrade(db(), o);
    db().exec("insert into Фирмы (Firm) values ('Вторая')");
    Query u(db(), "update Фирмы set GOGP=:A, GZPL=:B where ID=1");
    u.bind("A", db().dialect().GetBool(true)).bind("B", db().dialect().GetBool(false)).exec();
    const QList<UpgradeStep> step75 = onlySteps({75});
    o.steps = &step75;
    RunSchemaUpgrade(db(), o);
    Query q(db(), "select ID, Requisites from Фирмы order by ID");
    q.open();
    EXPECT_EQ(q.str("Requisites"), "11101111");
    q.next();
    EXPECT_EQ(q.str("Requisites"), "11001111");
    EXPECT_FALSE(hasColumn(db(), "Фирмы", "GOGP"));
    EXPECT_FALSE(hasColumn(db(), "Фирмы", "GZPL"));
}

TEST_P(NewDatabaseUpgrade, PerformerContactPlaceholderAndOrders)
{
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> before = stepsUpTo(33);
    o.steps = &before;
    RunSchemaUpgrade(db(), o);
    db().exec("insert into Заказы (Клиент_ID) values (1)");
    db().exec("insert into Заказы (Клиент_ID) values (2)");
    const QList<UpgradeStep> step34 = onlySteps({34});
    o.steps = &step34;
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_EQ(count(db(), "select count(*) from ИспКонтакты"), 1);
    EXPECT_EQ(count(db(), "select count(*) from Заказы where ИспКонтакт_ID=1"), 2);
    Query c(db(), "select ID, Исп_ID, ФИО, Активно from ИспКонтакты");
    c.open();
    EXPECT_EQ(c.integer("ID"), 1);
    EXPECT_EQ(c.integer("Исп_ID"), -1);
    EXPECT_FALSE(c.boolean("Активно"));
}

// ---- A current database ------------------------------------------------------------

TEST_P(SchemaUpgradeRun, ANewCounterOnACurrentDatabaseChangesNothing)
{
    Workstation ws;
    const QString before = snapshot(db());
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(r.counter, LastUpgradeStep());
    EXPECT_TRUE(snapshot(db()) == before);
    // Probes, checks and index lists confirm themselves.
    for (int n : {1, 2, 11, 14, 48, 124, 128, 206, 207})
        EXPECT_TRUE(r.counterWrites.contains(n)) << n;
    // Without a web service nothing is fetched and the downloads stay open.
    for (int n : {60, 65, 102, 148, 149, 152})
        EXPECT_FALSE(r.counterWrites.contains(n)) << n;
    EXPECT_TRUE(r.counterWrites.contains(59));  // its newer blank belongs to step 64
    EXPECT_TRUE(r.fetched.isEmpty());
}

TEST_P(SchemaUpgradeRun, AMissingChangeIsMadeAndConfirmedAtTheNextStart)
{
    Workstation ws;
    // The last steps' changes are missing: they are made, the counter stays.
    for (const char* c : {"FaceType", "Passport", "Birthdate"})
        dropColumn(db(), "Клиенты", c);
    db().exec(QStringLiteral("drop table НомераЗаказов"));
    db().exec(QStringLiteral("drop table СкрытыеЗначения"));
    for (const char* c :
         {"Done+Счет_ID", "Done+ИспСчет_ID", "Done+НачалоЗаказа", "Done+Клиент_ID+Фирма_ID+Creator_ID",
          "Done+УПД_ID"})
        dropIndex(db(), "Заказы", c);
    dropIndex(db(), "Инфо", "Заказ_ID+Позиция_ID");
    dropColumn(db(), "Файлы", "ИмяФайла");
    dropColumn(db(), "Заказы", "Версия");
    dropColumn(db(), "Платежи", "NDSRule");
    dropIndex(db(), "Документы", "Тип+Контрагент_ID+Файл");
    dropColumn(db(), "Документы", "ИмяФайла");
    dropColumn(db(), "Предзаказы", "Версия");
    for (const char* c : {"ГодНомера+НомерЧисло", "ГодНомера+Фирма_ID+НомерЧисло"})
        dropIndex(db(), "Заказы", c);
    dropColumn(db(), "Заказы", "НомерЧисло");
    dropColumn(db(), "ЧастОпл", "Счет_ID");
    dropColumn(db(), "ВодЧастОпл", "ИспСчет_ID");
    dropColumn(db(), "SendTask", "Claim");
    db().exec("delete from Константы where Ключ='ПроцентыДиспетчеровТекстом'");
    setCounter(db(), 206);
    SchemaUpgradeResult r = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(r.stepsChanged, trailingProbes());
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_EQ(counter(db()), 206);
    EXPECT_TRUE(hasColumn(db(), "Клиенты", "FaceType"));
    EXPECT_TRUE(hasColumn(db(), "НомераЗаказов", "Ключ"));
    EXPECT_TRUE(hasColumn(db(), "Заказы", "Версия"));
    EXPECT_TRUE(hasColumn(db(), "Файлы", "ИмяФайла"));
    EXPECT_TRUE(hasColumn(db(), "Платежи", "NDSRule"));
    EXPECT_TRUE(hasColumn(db(), "СкрытыеЗначения", "Значение"));
    EXPECT_TRUE(hasColumn(db(), "Предзаказы", "Версия"));
    EXPECT_TRUE(hasColumn(db(), "Документы", "ИмяФайла"));
    EXPECT_TRUE(hasColumn(db(), "Заказы", "НомерЧисло"));
    EXPECT_TRUE(hasColumn(db(), "ЧастОпл", "Счет_ID"));
    EXPECT_TRUE(hasColumn(db(), "ВодЧастОпл", "ИспСчет_ID"));
    EXPECT_TRUE(hasColumn(db(), "SendTask", "Claim"));
    r = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(r.counterWrites, trailingProbes());
    EXPECT_TRUE(r.stepsChanged.isEmpty());

    // In the middle: a later step of the same start moves the counter past it.
    dropColumn(db(), "Протокол", "Описание");
    setCounter(db(), 183);
    r = RunSchemaUpgrade(db(), ws.options());
    EXPECT_TRUE(r.stepsChanged.contains(184));
    EXPECT_FALSE(r.counterWrites.contains(184));
    EXPECT_TRUE(r.counterWrites.contains(185));
    EXPECT_EQ(r.counter, LastUpgradeStep());
    EXPECT_TRUE(hasColumn(db(), "Протокол", "Описание"));
}

TEST_P(SchemaUpgradeRun, AnIndexStepWritesItsCounterAtTheNextStart)
{
    dropIndex(db(), "ТС", "Наименование");
    dropIndex(db(), "ТС", "Активно");
    if (server())
        dropIndex(db(), "ФиксТарифы", "ID", true);
    dropIndex(db(), "ФиксТарифы", "ФиксТариф");
    dropIndex(db(), "ФиксТарифы", "Активно");
    if (server())
        dropIndex(db(), "Фирмы", "ID", true);
    dropIndex(db(), "Фирмы", "Firm");
    dropIndex(db(), "Фирмы", "Active");
    const QString before = snapshot(db());

    Workstation ws;
    setCounter(db(), 127);
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> upTo128 = stepsUpTo(128);
    o.steps = &upTo128;
    SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.stepsChanged, QList<int>{128});
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_NE(snapshot(db()), before);
    r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.counterWrites, QList<int>{128});
}

TEST_P(SchemaUpgradeRun, SendModeRunsNoStep)
{
    // The main window's creation stops before the upgrade in the send run.
    TempDir prog;
    if (server()) {
        const db::ConnectionParams& p = tdb().params();
        prog.write("config.ini", QStringLiteral("[Common]\nConnection=internet\nHostName=%1:%2\nUserName=%3\n"
                                                "Password=%4\nDatabase=%5\n")
                                     .arg(p.host)
                                     .arg(p.port)
                                     .arg(p.user, p.password, p.database)
                                     .toUtf8());
    } else {
        prog.write("config.ini", ("[Common]\nConnection=standard\nDataBasePath=" + tdb().dir().path() + "\n").toUtf8());
    }
    DesktopEnvironment env;
    env.Mode = RunMode::SendMode;
    env.ProgramDir = prog.path();
    db::Database db2;
    Session session;
    SettingsStore settings(db2, session);
    RunDesktopCreate(env, db2, settings, &UpgradeDatabaseSchema);
    EXPECT_FALSE(QFileInfo::exists(env.WorkDir + "properties.ini"));
    EXPECT_FALSE(QFileInfo::exists(env.WorkDir + "upgrade.lock"));

    env = DesktopEnvironment();
    env.ProgramDir = prog.path();
    db::Database db3;
    SettingsStore settings3(db3, session);
    RunDesktopCreate(env, db3, settings3, &UpgradeDatabaseSchema);
    EXPECT_EQ(counter(db3), LastUpgradeStep());
}

TEST_P(SchemaUpgradeRun, RightsCopiesAndDuplicates)
{
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    auto run = [&](const QList<UpgradeStep>& steps) {
        setCounter(db(), steps.first().number - 1);
        o.steps = &steps;
        return RunSchemaUpgrade(db(), o);
    };
    // Step 48: the new key exists already: confirmed, nothing copied.
    const QList<UpgradeStep> step48 = onlySteps({48});
    const int before = count(db(), "select count(*) from Полномочия");
    EXPECT_EQ(run(step48).counterWrites, QList<int>{48});
    EXPECT_EQ(count(db(), "select count(*) from Полномочия"), before);
    // Without the new key and its source nothing is inserted and nothing written.
    db().exec("delete from Полномочия where Поле='ACCESS_PAID_EDIT' or Поле='ACCESS_INVOICE_EDIT'");
    EXPECT_TRUE(run(step48).counterWrites.isEmpty());
    EXPECT_EQ(count(db(), "select count(*) from Полномочия where Поле='ACCESS_PAID_EDIT'"), 0);
    // With the source: copied with its value of Изменение.
    db().exec("insert into Статусы (Название) values ('Диспетчер')");
    Query ins(db(), "insert into Полномочия (Status_ID, Поле, Изменение) values (:S, 'ACCESS_INVOICE_EDIT', :I)");
    ins.bind("S", 2).bind("I", db().dialect().GetBool(false)).exec();
    EXPECT_TRUE(run(step48).counterWrites.isEmpty());
    Query copied(db(), "select Status_ID, Изменение from Полномочия where Поле='ACCESS_PAID_EDIT'");
    copied.open();
    ASSERT_EQ(copied.recordCount(), 1);
    EXPECT_EQ(copied.integer("Status_ID"), 2);
    EXPECT_FALSE(copied.boolean("Изменение"));

    // Step 56: of three rows of a key only the last survives; single rows stay.
    for (int i = 0; i < 2; ++i)
        db().exec("insert into Полномочия (Status_ID, Поле, Изменение) values (2, 'ACCESS_PAID_EDIT', 1)");
    Query last(db(), "select max(ID) as M from Полномочия");
    last.open();
    const int lastId = last.integer("M");
    const int fieldState = count(db(), "select count(*) from Полномочия where Поле='FIELD_STATE'");
    const QList<UpgradeStep> step56 = onlySteps({56});
    run(step56);
    Query kept(db(), "select ID from Полномочия where Поле='ACCESS_PAID_EDIT' and Status_ID=2");
    kept.open();
    ASSERT_EQ(kept.recordCount(), 1);
    EXPECT_EQ(kept.integer("ID"), lastId);
    EXPECT_EQ(count(db(), "select count(*) from Полномочия where Поле='FIELD_STATE'"), fieldState);
}

TEST_P(SchemaUpgradeRun, CapacityAndPalletsBecomeNumbers)
{
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('А', 12.5, 0)");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('Б', 0, 33)");
    if (!server())  // SQLite keeps a text that does not read as a number
        db().exec("insert into Авто (Марка, ГП, КЕ) values ('В', 'пять', 'шесть')");
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> steps = onlySteps({78, 165});
    o.steps = &steps;
    RunSchemaUpgrade(db(), o);
    Query q(db(), "select Марка, ГП, КЕ from Авто where ID>1 order by ID");
    q.open();
    EXPECT_DOUBLE_EQ(q.number("ГП"), 12.5);
    EXPECT_TRUE(q.isNull("КЕ"));
    q.next();
    EXPECT_TRUE(q.isNull("ГП"));
    EXPECT_EQ(q.integer("КЕ"), 33);
    if (!server()) {
        q.next();
        EXPECT_TRUE(q.isNull("ГП"));
        EXPECT_TRUE(q.isNull("КЕ"));
    }
}

// An older database keeps capacity and pallet places as free texts, some of
// them empty or words: the steps go through on the server too, a text that
// reads as a number becomes it (pallets rounded) and any other becomes null.
TEST_P(SchemaUpgradeRun, CapacityAndPalletsAsFreeTextsBecomeNumbers)
{
    if (server()) {
        db().exec("alter table Авто change column ГП ГП varchar(30)");
        db().exec("alter table Авто change column КЕ КЕ varchar(30)");
        db().exec("alter table Прицепы change column ГП ГП varchar(30)");
        db().exec("alter table Прицепы change column КЕ КЕ varchar(30)");
    }
    db().exec("delete from Авто");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('А', '', '')");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('Б', 'пять', 'шесть')");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('В', '20', '33')");
    if (server())  // the server reads a decimal comma; the file database the workstation's separator
        db().exec("insert into Авто (Марка, ГП, КЕ) values ('Г', '12,5', '12.5')");
    db().exec("insert into Прицепы (ПрицепМарка, ГП, КЕ) values ('П', '', '4')");
    db().exec("insert into Прицепы (ПрицепМарка, ГП, КЕ) values ('Р', '7', '99999999999')");
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> steps = onlySteps({78, 165});
    o.steps = &steps;
    ASSERT_NO_THROW(RunSchemaUpgrade(db(), o));
    Query q(db(), "select Марка, ГП, КЕ from Авто order by Марка");
    q.open();
    EXPECT_TRUE(q.isNull("ГП"));
    EXPECT_TRUE(q.isNull("КЕ"));
    q.next();
    EXPECT_TRUE(q.isNull("ГП"));
    EXPECT_TRUE(q.isNull("КЕ"));
    q.next();
    EXPECT_DOUBLE_EQ(q.number("ГП"), 20);
    EXPECT_EQ(q.integer("КЕ"), 33);
    if (server()) {
        q.next();
        EXPECT_DOUBLE_EQ(q.number("ГП"), 12.5);
        EXPECT_EQ(q.integer("КЕ"), 13);
    }
    Query t(db(), "select ГП, КЕ from Прицепы where ПрицепМарка='П'");
    t.open();
    EXPECT_TRUE(t.isNull("ГП"));
    EXPECT_EQ(t.integer("КЕ"), 4);
    Query big(db(), "select ГП, КЕ from Прицепы where ПрицепМарка='Р'");
    big.open();
    EXPECT_DOUBLE_EQ(big.number("ГП"), 7);
    EXPECT_TRUE(big.isNull("КЕ"));
}

// A capacity written with a decimal comma is the same number on both
// databases, whatever the workstation's own separator: the file database
// does not lose it where the server keeps it.
TEST_P(SchemaUpgradeRun, CapacityWithADecimalCommaIsKeptOnBothDatabases)
{
    if (server()) {
        db().exec("alter table Авто change column ГП ГП varchar(30)");
        db().exec("alter table Авто change column КЕ КЕ varchar(30)");
    }
    db().exec("delete from Авто");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('А', '12,5', '3,0')");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('Б', ' 1,25 ', '7')");
    db().exec("insert into Авто (Марка, ГП, КЕ) values ('В', '1,500', '1 500')");
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> steps = onlySteps({78, 165});
    o.steps = &steps;
    ASSERT_NO_THROW(RunSchemaUpgrade(db(), o));
    Query q(db(), "select ГП, КЕ from Авто order by Марка");
    q.open();
    EXPECT_DOUBLE_EQ(q.number("ГП"), 12.5);
    EXPECT_EQ(q.integer("КЕ"), 3);
    q.next();
    EXPECT_DOUBLE_EQ(q.number("ГП"), 1.25);
    EXPECT_EQ(q.integer("КЕ"), 7);
    q.next();
    EXPECT_DOUBLE_EQ(q.number("ГП"), 1.5);
    EXPECT_TRUE(q.isNull("КЕ"));
}

// The dispatchers' percent texts: on the file database their columns read
// texts that look like numbers as numbers until the step makes them text
// columns; the values stay as the program read them, and a text of one
// filled line keeps its empty lines afterwards. The server's are texts.
TEST_P(SchemaUpgradeRun, DispatcherPercentsBecomeTextColumns)
{
    const auto store = [this](const QString& name, const QString& sum) {
        Query q(db(), "insert into Диспетчеры (ФИО, SumPercent, WorkerPercent) values (:N, :S, :W)");
        q.bind("N", name).bind("S", sum).bind("W", QStringLiteral("2,5\r\n\r\n3"));
        q.exec();
    };
    const auto stored = [this](const QString& name, const char* column) {
        Query q(db(), QStringLiteral("select %1 from Диспетчеры where ФИО=:N").arg(QString::fromUtf8(column)));
        q.bind("N", name).open();
        return q.isNull(QString::fromUtf8(column)) ? QStringLiteral("null") : q.str(QString::fromUtf8(column));
    };
    // The columns as steps 108 and 109 leave them in a file database.
    db().exec("delete from Константы where Ключ='ПроцентыДиспетчеровТекстом'");
    if (!server()) {
        for (const char* column : {"SumPercent", "WorkerPercent", "ProfitPercent"}) {
            dropColumn(db(), "Диспетчеры", column);
            db().exec(QStringLiteral("alter table Диспетчеры add column %1 double").arg(QString::fromUtf8(column)));
        }
    }
    const QString firstOnly = QStringLiteral("10\r\n\r\n\r\n\r\n");
    store(QStringLiteral("до"), firstOnly);
    db().exec("insert into Диспетчеры (ФИО, SumPercent) values ('дробь', 2.5)");
    if (!server())  // the fault the step mends: the empty lines are gone
        EXPECT_EQ(stored(QStringLiteral("до"), "SumPercent"), QStringLiteral("10"));
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> step219 = onlySteps({219});
    o.steps = &step219;
    RunSchemaUpgrade(db(), o);
    // What the file database had made a number reads as the program read it.
    EXPECT_EQ(stored(QStringLiteral("до"), "SumPercent"), server() ? firstOnly : QStringLiteral("10"));
    EXPECT_EQ(stored(QStringLiteral("до"), "WorkerPercent"), QStringLiteral("2,5\r\n\r\n3"));
    EXPECT_EQ(stored(QStringLiteral("до"), "ProfitPercent"), QStringLiteral("null"));
    EXPECT_EQ(stored(QStringLiteral("дробь"), "SumPercent"), QStringLiteral("2.5"));
    store(QStringLiteral("после"), firstOnly);
    EXPECT_EQ(stored(QStringLiteral("после"), "SumPercent"), firstOnly);
    // Run again: nothing left to do.
    forgetCounter(db());
    RunSchemaUpgrade(db(), o);
    EXPECT_EQ(stored(QStringLiteral("после"), "SumPercent"), firstOnly);
}

// Orders of an older version: their version is 0, and the rows of
// information that two saves stored for one position become one, the row
// the order showed with a value.
TEST_P(SchemaUpgradeRun, OrdersGetAVersionAndOneRowPerInformationPosition)
{
    dropIndex(db(), "Инфо", "Заказ_ID+Позиция_ID");
    dropIndex(db(), "Заказы", "НачалоЗаказа+Фирма_ID+OrderNum");
    dropColumn(db(), "Файлы", "ИмяФайла");
    dropColumn(db(), "Заказы", "Версия");
    db().exec("insert into Заказы (Клиент_ID) values (1)");
    for (const char* row : {"(1, 1, 'первый')", "(1, 1, 'второй')", "(1, 2, '')", "(1, 2, 'позже')", "(1, 2, 'ещё')",
                            "(2, 1, 'один')", "(2, 2, '')"})
        db().exec(QStringLiteral("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values %1").arg(QString::fromUtf8(row)));
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    setCounter(db(), 209);
    const QList<UpgradeStep> step210 = onlySteps({210});
    o.steps = &step210;
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.stepsChanged, QList<int>{210});
    EXPECT_EQ(count(db(), "select count(*) from Заказы where Версия=0"), count(db(), "select count(*) from Заказы"));
    Query q(db(), "select ID, Заказ_ID, Позиция_ID, ПозИнфо from Инфо order by ID");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << QStringLiteral("%1/%2 %3").arg(q.integer("Заказ_ID")).arg(q.integer("Позиция_ID")).arg(q.str("ПозИнфо"));
    EXPECT_EQ(rows, QStringList({"1/1 первый", "1/2 позже", "2/1 один", "2/2 "}));
    EXPECT_THROW(db().exec("insert into Инфо (Заказ_ID, Позиция_ID, ПозИнфо) values (1, 1, 'снова')"), db::DbError);
    // A second start confirms it and changes nothing.
    const SchemaUpgradeResult again = RunSchemaUpgrade(db(), o);
    EXPECT_TRUE(again.stepsChanged.isEmpty());
}

// ---- A start cut short -----------------------------------------------------------

TEST_P(SchemaUpgradeRun, AStepCutShortIsCompletedAtTheNextStart)
{
    // What a start killed in the middle of a step leaves: the step's first
    // changes are there, the others are not.
    struct Index {
        const char* table;
        const char* column;
        bool unique = false;  // the server's unique ID index
    };
    const struct {
        int step;
        std::vector<std::pair<const char*, const char*>> columns;
        std::vector<const char*> tables;
        std::vector<Index> indexes;
        bool confirmed;  // the probe (the first index) was there: the counter is written
    } cases[] = {
        {160,
         {{"Авто", "DOPOG"}, {"Авто", "DOPOGDate"}, {"Прицепы", "DOPOG"}, {"Прицепы", "DOPOGDate"},
          {"Прицепы", "SanInfo"}, {"Водители", "DOPOG"}, {"Водители", "DOPOGDate"}},
         {}, {}, true},
        {85, {{"ИспПлатежи", "Sub_ID"}}, {}, {}, true},
        {143,
         {{"Фильтр", "ActCreateFilter"}, {"Фильтр", "ActCreateDateFrom"}, {"Фильтр", "ActCreateDateTo"},
          {"Фильтр", "ActOrigFilter"}, {"Фильтр", "ActOrigDateFrom"}, {"Фильтр", "ActOrigDateTo"}},
         {"КлтЧастПлат", "ИспЧастПлат"}, {}, true},
        {138, {}, {"Грузчики"}, {}, true},
        // The probe is the step's second column: the first is not made twice.
        {130, {{"Исполнители", "ВремяЗвонка"}, {"Взаимоотношения", "Исполнитель_ID"}}, {}, {}, false},
        {128, {}, {},
         {{"ТС", "Активно"}, {"ФиксТарифы", "ID", true}, {"ФиксТарифы", "ФиксТариф"}, {"ФиксТарифы", "Активно"},
          {"Фирмы", "ID", true}, {"Фирмы", "Firm"}, {"Фирмы", "Active"}},
         true},
        {124, {}, {}, {{"Заказы", "Создано"}, {"Заказы", "Состояние_ID"}, {"Оплата", "ИспСрокДата"}}, true},
        // Indexes over two columns: the first one missing, then only the second.
        {209, {}, {}, {{"Заказы", "Done+Счет_ID"}, {"Заказы", "Done+ИспСчет_ID"}}, false},
        {209, {}, {}, {{"Заказы", "Done+ИспСчет_ID"}}, true},
        // Killed before the file name and the unique index of step 210.
        {210, {{"Файлы", "ИмяФайла"}}, {}, {{"Заказы", "НачалоЗаказа+Фирма_ID+OrderNum"}, {"Инфо", "Заказ_ID+Позиция_ID"}}, true},
        {210, {}, {}, {{"Инфо", "Заказ_ID+Позиция_ID"}}, true},
        // And over four.
        {211, {}, {}, {{"Заказы", "Done+Создано"}, {"Заказы", "Done+Клиент_ID+Фирма_ID+Creator_ID"}}, true},
        {211, {}, {}, {{"Заказы", "Done+НачалоЗаказа"}, {"Заказы", "Done+ОкончаниеЗаказа"}}, false},
        {214, {}, {}, {{"Заказы", "Done+УПД_ID"}}, false},
    };
    const QStringList whole = schemaOf(db());
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        for (const auto& [t, col] : c.columns)
            dropColumn(db(), t, col);
        for (const char* t : c.tables)
            db().exec(QStringLiteral("drop table %1").arg(QString::fromUtf8(t)));
        for (const Index& i : c.indexes)
            if (server() || !i.unique)
                dropIndex(db(), i.table, i.column, i.unique);
        ASSERT_NE(schemaOf(db()), whole);
        setCounter(db(), c.step - 1);
        const QList<UpgradeStep> steps = onlySteps({c.step});
        o.steps = &steps;
        const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
        EXPECT_EQ(schemaOf(db()), whole);
        EXPECT_EQ(r.stepsChanged, QList<int>{c.step});
        EXPECT_EQ(r.counterWrites, c.confirmed ? QList<int>{c.step} : QList<int>{});
    }
}

// The computed columns of the order numbers and their indexes: a start cut
// short before the indexes or between the columns leaves the step to be
// completed at the next one.
TEST_P(SchemaUpgradeRun, TheStepOfTheNumbersIndexCutShortIsCompleted)
{
    const QList<UpgradeStep>& all = UpgradeSteps();
    const auto step = std::find_if(all.begin(), all.end(), [](const UpgradeStep& s) {
        return s.probeTable == u"Заказы" && s.probeColumn == u"НомерЧисло";
    });
    ASSERT_NE(step, all.end());
    const QList<UpgradeStep> steps{*step};
    const QStringList whole = schemaOf(db());
    ASSERT_TRUE(whole.join(u'\n').contains(QStringLiteral("Заказы.ГодНомера")));
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    o.steps = &steps;
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both);
        dropIndex(db(), "Заказы", "ГодНомера+Фирма_ID+НомерЧисло");
        if (both) {
            dropIndex(db(), "Заказы", "ГодНомера+НомерЧисло");
            dropColumn(db(), "Заказы", "НомерЧисло");
        }
        ASSERT_NE(schemaOf(db()), whole);
        setCounter(db(), step->number - 1);
        const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
        EXPECT_EQ(schemaOf(db()), whole);
        EXPECT_EQ(r.stepsChanged, QList<int>{step->number});
        // Confirmed when the probe (the value's column) was there.
        EXPECT_EQ(r.counterWrites, both ? QList<int>{} : QList<int>{step->number});
    }
}

TEST_P(SchemaUpgradeRun, AStepCutShortAddsItsRowsOnce)
{
    // The step's rows are made when it is completed, never twice.
    const struct {
        int step;
        const char* table;
        std::vector<const char*> columns;  // dropped: the step was cut short before them
        const char* undo;                  // the rows the step had not made yet
        std::vector<std::pair<const char*, int>> counts;
    } cases[] = {
        {8, "Оплата", {"Валюта_ID", "ВалютаКлт", "ВалютаИсп"}, "delete from Валюты where Валюта<>'р'",
         {{"select count(*) from Валюты", 3}, {"select count(distinct Валюта) from Валюты", 3}}},
        {18, "Исполнители", {"Категория_ID"}, nullptr, {{"select count(*) from Категории", 1}}},
        {34, "Заказы", {"ИспКонтакт_ID"}, nullptr, {{"select count(*) from ИспКонтакты where Исп_ID=-1", 1}}},
        {54, "Заказы", {"Состояние_ID"}, "delete from Состояния where ID>2",
         {{"select count(*) from Состояния", 4},
          {"select count(distinct Состояние) from Состояния", 4},
          {"select count(*) from Полномочия where Status_ID=1 and Поле='ACCESS_EDITOR_STATE'", 1}}},
    };
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        for (const char* column : c.columns)
            dropColumn(db(), c.table, column);
        if (c.undo)
            db().exec(c.undo);
        setCounter(db(), c.step - 1);
        const QList<UpgradeStep> steps = onlySteps({c.step});
        o.steps = &steps;
        RunSchemaUpgrade(db(), o);
        for (const char* column : c.columns)
            EXPECT_TRUE(hasColumn(db(), c.table, column)) << column;
        for (const auto& [sql, n] : c.counts)
            EXPECT_EQ(count(db(), sql), n) << sql;
    }
}

TEST_P(SchemaUpgradeRun, AStepStoppedAfterItsLastColumnRunsItsStatementsAtTheNextStart)
{
    // Step 76 adds Прицепы.Auto_ID, then sets it where it is null.
    const QString unset = "select count(*) from Прицепы where Auto_ID is null";
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> step76 = onlySteps({76});

    // A new workstation on a current database changes no rows of it.
    db().exec("update Прицепы set Auto_ID=null");
    ASSERT_GT(count(db(), unset), 0);
    setCounter(db(), 75);
    o.steps = &step76;
    EXPECT_EQ(RunSchemaUpgrade(db(), o).counterWrites, QList<int>{76});
    EXPECT_GT(count(db(), unset), 0);

    // A start that stopped after the column (here: a statement that fails in
    // the place of the update) is followed by one that sets it.
    dropColumn(db(), "Прицепы", "Auto_ID");
    QList<UpgradeStep> stopped = step76;
    stopped[0].main.last().text = "update НетТакойТаблицы set Auto_ID=-1";
    setCounter(db(), 75);
    o.steps = &stopped;
    EXPECT_THROW(RunSchemaUpgrade(db(), o), SchemaUpgradeError);
    EXPECT_TRUE(hasColumn(db(), "Прицепы", "Auto_ID"));
    o.steps = &step76;
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(count(db(), unset), 0);
    EXPECT_EQ(r.stepsChanged, QList<int>{76});
    EXPECT_EQ(r.counterWrites, QList<int>{76});
    // Done with: the start after that one changes nothing.
    db().exec("update Прицепы set Auto_ID=null");
    setCounter(db(), 75);
    EXPECT_TRUE(RunSchemaUpgrade(db(), o).stepsChanged.isEmpty());
    EXPECT_GT(count(db(), unset), 0);
}

TEST_P(SchemaUpgradeRun, TheRestAfterAGuardIsWrittenWhole)
{
    // The second statement after the guard fails: the copy before it is
    // undone, so that the next start does not find the guard's key and skip.
    const QList<UpgradeStep> steps = ParseUpgradeSteps("step 1 always\n"
                                                       "  guard ACCESS_TEST_GUARD\n"
                                                       "  copy ACCESS_ORDER_NEW to ACCESS_TEST_GUARD\n"
                                                       "  sql update НетТакойТаблицы set X=1\n");
    ASSERT_GT(count(db(), "select count(*) from Полномочия where Поле='ACCESS_ORDER_NEW'"), 0);
    Workstation ws;
    SchemaUpgradeOptions o = ws.options();
    o.steps = &steps;
    EXPECT_THROW(RunSchemaUpgrade(db(), o), SchemaUpgradeError);
    EXPECT_EQ(count(db(), "select count(*) from Полномочия where Поле='ACCESS_TEST_GUARD'"), 0);
}

TEST_P(SchemaUpgradeRun, AFailingSchemaStatementStopsTheUpgrade)
{
    // A unique index over rows that repeat a value: the database's message,
    // not "the index is there".
    db().exec("insert into Клиенты (Организация, EMAIL) values ('Первый', 'one@example.com')");
    db().exec("insert into Клиенты (Организация, EMAIL) values ('Второй', 'one@example.com')");
    const char* texts[] = {
        "step 1 index\n  unique Клиенты(EMAIL)\n",
        "step 1 probe Клиенты.EMAIL\n  unique Клиенты(EMAIL)\n",
    };
    const QString before = snapshot(db());
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QList<UpgradeStep> steps = ParseUpgradeSteps(QString::fromUtf8(text));
        Workstation ws;
        SchemaUpgradeOptions o = ws.options();
        o.steps = &steps;
        try {
            RunSchemaUpgrade(db(), o);
            ADD_FAILURE() << "the upgrade went through";
        } catch (const SchemaUpgradeError& e) {
            EXPECT_EQ(e.step(), 1);
            EXPECT_TRUE(e.message().contains(server() ? "Duplicate entry" : "UNIQUE constraint failed"))
                << e.message().toStdString();
        }
        EXPECT_EQ(counter(db()), 0);
        EXPECT_EQ(snapshot(db()), before);
    }
}

TEST_P(SchemaUpgradeRun, ALockedOrLostDatabaseStopsAnIndexStep)
{
    for (const char* c : {"Наименование", "Активно"})
        dropIndex(db(), "ТС", c);
    // Another connection holds the file's write lock; the server's connection is cut.
    auto other = tdb().openSecond();
    Workstation ws;
    setCounter(db(), 127);
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> step128 = onlySteps({128});
    o.steps = &step128;
    // Once the counter is read, as the step begins.
    o.beforeStep = [&](int) {
        if (server()) {
            Query id(db(), "select connection_id() as N");
            id.open();
            other->exec(QStringLiteral("kill %1").arg(id.integer("N")));
        } else {
            db().exec("pragma busy_timeout = 50");
            other->exec("begin immediate");
        }
    };
    try {
        RunSchemaUpgrade(db(), o);
        ADD_FAILURE() << "the upgrade went through";
    } catch (const SchemaUpgradeError& e) {
        EXPECT_EQ(e.step(), 128);
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Read through a connection of its own (the server's was cut).
    EXPECT_EQ(counter(*tdb().openSecond()), 127);
    if (!server())
        other->exec("rollback");
}

// ---- Files ------------------------------------------------------------------------

TEST_P(SchemaUpgradeRun, FileStepsFetchFromTheWebService)
{
    FakeHttpServer web;
    web.serve("/update/blank/TN2021.xls", "TN 2021");
    web.serve("/update/blank/SF2021_07.xls", "SF 2021");
    web.serve("/update/blank/SF2021_07_P.xls", "SF 2021 print");
    web.serve("/update/blank/Debt.doc", "debt letter");
    web.serve("/update/blank/WayList6S.xls", "way list 6S");
    Workstation ws;
    QDir(ws.prog.path()).mkpath("Бланки");
    SchemaUpgradeOptions o = ws.options(web.url());
    // Each run below starts with the counter just before its step.
    auto only = [&](const QList<UpgradeStep>& steps) {
        setCounter(db(), steps.first().number - 1);
        o.steps = &steps;
    };

    // A missing blank is fetched and made read-only; the counter waits for a
    // start that finds it.
    const QList<UpgradeStep> step147 = onlySteps({147});
    only(step147);
    SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.fetched, QStringList{"Бланки/ТН.xls"});
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_EQ(ws.prog.read("Бланки/ТН.xls"), QByteArray("TN 2021"));
    EXPECT_FALSE(QFile::permissions(ws.prog.file("Бланки/ТН.xls")) & QFile::WriteOwner);
    setCounter(db(), 146);
    EXPECT_EQ(RunSchemaUpgrade(db(), o).counterWrites, QList<int>{147});

    // Fetch and replace: a read-only copy is replaced and stays read-only.
    QFile::setPermissions(ws.prog.file("Бланки/ТН.xls"), QFile::ReadOwner);
    web.serve("/update/blank/TN2021.xls", "TN 2021 corrected");
    const QList<UpgradeStep> step148 = onlySteps({148});
    only(step148);
    EXPECT_EQ(RunSchemaUpgrade(db(), o).counterWrites, QList<int>{148});
    EXPECT_EQ(ws.prog.read("Бланки/ТН.xls"), QByteArray("TN 2021 corrected"));
    EXPECT_FALSE(QFile::permissions(ws.prog.file("Бланки/ТН.xls")) & QFile::WriteOwner);

    // A failed fetch leaves the file as it was and writes no counter.
    ws.prog.write("Бланки/УПД.xls", "old UPD");
    const QList<UpgradeStep> step65 = onlySteps({65});
    only(step65);
    r = RunSchemaUpgrade(db(), o);
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_EQ(ws.prog.read("Бланки/УПД.xls"), QByteArray("old UPD"));

    // Only the missing files; not read-only; the counter in any case.
    ws.prog.write("Бланки/Сч-ф.xls", "mine");
    const QList<UpgradeStep> step166 = onlySteps({166});
    only(step166);
    r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.fetched, QStringList{"Бланки/Сч-ф_печать.xls"});
    EXPECT_EQ(ws.prog.read("Бланки/Сч-ф.xls"), QByteArray("mine"));
    EXPECT_TRUE(QFile::permissions(ws.prog.file("Бланки/Сч-ф_печать.xls")) & QFile::WriteOwner);
    EXPECT_EQ(r.counterWrites, QList<int>{166});

    // A plain fetch does not overwrite a read-only copy; the step goes on.
    ws.prog.write("Бланки/ПутевойЛист_6С.xls", "kept");
    QFile::setPermissions(ws.prog.file("Бланки/ПутевойЛист_6С.xls"), QFile::ReadOwner);
    const QList<UpgradeStep> step79 = onlySteps({79});
    only(step79);
    EXPECT_EQ(RunSchemaUpgrade(db(), o).counterWrites, QList<int>{79});
    EXPECT_EQ(ws.prog.read("Бланки/ПутевойЛист_6С.xls"), QByteArray("kept"));

    // The debt letter blank is fetched; its template row exists already.
    const QList<UpgradeStep> step136 = onlySteps({136});
    only(step136);
    RunSchemaUpgrade(db(), o);
    EXPECT_EQ(ws.prog.read("Бланки/Долг.doc"), QByteArray("debt letter"));
    EXPECT_EQ(count(db(), "select count(*) from SMS where FromName='_DEBT_'"), 1);

    // Programs of the other platform are never asked for.
    const QList<UpgradeStep> foreign = onlySteps({92, 152, 153});
    only(foreign);
    r = RunSchemaUpgrade(db(), o);
    EXPECT_EQ(r.counterWrites, QList<int>{153});
    for (const QString& path : web.requests())
        EXPECT_FALSE(path.endsWith(".exe") || path.endsWith(".dll")) << path.toStdString();
}

TEST_P(SchemaUpgradeRun, WithoutAWebServiceNothingIsFetched)
{
    FakeHttpServer web;
    web.serve("/update/blank/TN2021.xls", "TN 2021");
    Workstation ws;
    QDir(ws.prog.path()).mkpath("Бланки");
    ws.prog.write("Бланки/ТН.xls", "old");
    SchemaUpgradeOptions o = ws.options();  // no host
    const QList<UpgradeStep> steps = onlySteps({147, 148, 149, 158});
    o.steps = &steps;
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
    EXPECT_TRUE(r.fetched.isEmpty());
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_EQ(ws.prog.read("Бланки/ТН.xls"), QByteArray("old"));
    EXPECT_EQ(r.counterWrites, (QList<int>{147, 158}));
}

TEST_P(SchemaUpgradeRun, FileStoreSettingsSurviveANewWorkstation)
{
    Workstation ws;
    const QByteArray config = "[Common]\nConnection=internet\n[FTP]\nHostName=files.local\nUserName=kv\nPassword=secret\n";
    ws.prog.write("config.ini", config);
    SchemaUpgradeOptions o = ws.options();
    const QList<UpgradeStep> step66 = onlySteps({66});
    o.steps = &step66;
    // A workstation that never ran the upgrade keeps its settings.
    EXPECT_EQ(RunSchemaUpgrade(db(), o).counterWrites, QList<int>{66});
    EXPECT_EQ(ws.prog.read("config.ini"), config);
    // One upgrading from an older step has them emptied (server only).
    setCounter(db(), 65);
    RunSchemaUpgrade(db(), o);
    const IniFile ini(ws.prog.file("config.ini"));
    EXPECT_EQ(ini.readString("FTP", "HostName"), server() ? "" : "files.local");
    EXPECT_EQ(ini.readString("FTP", "Password"), server() ? "" : "secret");
    EXPECT_EQ(ini.readString("Common", "Connection"), "internet");
}

// ---- The counter of each database ---------------------------------------------------

// A workstation that upgraded one database and then opens a second, new one
// (with the data folder's counter of an older version at the last step as
// well): the second database's steps all run, its own counter says so, and
// the first one's counter is its own.
TEST_P(SchemaUpgradeRun, EachDatabaseIsUpgradedOnItsOwn)
{
    Workstation ws;
    RunSchemaUpgrade(db(), ws.options());
    RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(counter(db()), LastUpgradeStep());
    ws.setFolderCounter(server(), LastUpgradeStep());

    TestDatabase second(GetParam(), TestDatabase::Content::Empty);
    AdminAccount admin;
    admin.password = QStringLiteral("Пароль-1");
    CreateBaseDatabase(second.db(), admin);
    ASSERT_FALSE(hasColumn(second.db(), "Заказы", "OrderNum"));
    const SchemaUpgradeResult r = RunSchemaUpgrade(second.db(), ws.options());
    EXPECT_EQ(r.counterRead, 0);
    EXPECT_TRUE(r.stepsChanged.contains(1));
    EXPECT_TRUE(r.stepsChanged.contains(LastUpgradeStep()));
    for (const auto& [t, c] : {std::pair{"Заказы", "OrderNum"}, {"Заказы", "Версия"}, {"Клиенты", "FaceType"}})
        EXPECT_TRUE(hasColumn(second.db(), t, c)) << t << "." << c;
    EXPECT_EQ(counter(second.db()), r.counter);
    EXPECT_LT(r.counter, LastUpgradeStep());  // the last probes confirm themselves at its next start
    EXPECT_EQ(counter(db()), LastUpgradeStep());
    // The start the program makes skips nothing either.
    RunSchemaUpgrade(second.db(), ws.options());
    EXPECT_EQ(counter(second.db()), LastUpgradeStep());
}

// A database upgraded before its counter moved into it: the data folder's
// counter is its own (the catalogue shows the last probe step's change), so
// it is taken over and no step runs again.
TEST_P(SchemaUpgradeRun, TheDataFoldersCounterOfThisDatabaseIsTakenOver)
{
    Workstation ws;
    ws.setFolderCounter(server(), LastUpgradeStep());
    const QString before = snapshot(db());
    const SchemaUpgradeResult r = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(r.counterRead, LastUpgradeStep());
    EXPECT_TRUE(r.counterWrites.isEmpty());
    EXPECT_TRUE(r.stepsChanged.isEmpty());
    EXPECT_EQ(counter(db()), LastUpgradeStep());
    EXPECT_EQ(snapshot(db()), before);

    // One that the catalogue does not bear out (the last probe's column is
    // missing) is another database's: every step runs.
    forgetCounter(db());
    dropColumn(db(), "Клиенты", "FaceType");
    ws.setFolderCounter(server(), 207);
    const SchemaUpgradeResult again = RunSchemaUpgrade(db(), ws.options());
    EXPECT_EQ(again.counterRead, 0);
    EXPECT_TRUE(again.stepsChanged.contains(207));
    EXPECT_TRUE(hasColumn(db(), "Клиенты", "FaceType"));
}

// ---- Two workstations ---------------------------------------------------------------

// A start that finds another workstation upgrading the database says what it
// waits for, and stops saying it when it gives up.
TEST_P(SchemaUpgradeRun, AStartThatWaitsForAnotherUpgradeSaysSo)
{
    Workstation ws;
    QStringList told;
    SchemaUpgradeOptions o = ws.options();
    o.onLocked = [&] {
        auto db2 = tdb().openSecond();
        SchemaUpgradeOptions o2 = ws.options();
        o2.lockTimeoutSeconds = 1;
        o2.status = [&told](const QString& text) { told << text; };
        EXPECT_THROW(RunSchemaUpgrade(*db2, o2), SchemaUpgradeError);
    };
    RunSchemaUpgrade(db(), o);
    EXPECT_EQ(told, QStringList({"Структура базы данных обновляется на другом рабочем месте. Ожидание…", ""}));
}

TEST_P(SchemaUpgradeRun, ASecondUpgradeWaitsForTheFirst)
{
    Workstation ws;
    Workstation other;
    bool refused = false;
    SchemaUpgradeOptions o = ws.options();
    o.onLocked = [&] {
        // While this upgrade holds the lock, another one gives up at once.
        auto db2 = tdb().openSecond();
        SchemaUpgradeOptions o2 = (server() ? other : ws).options();
        o2.lockTimeoutSeconds = 0;
        bool ran = false;
        o2.beforeStep = [&](int) { ran = true; };
        try {
            RunSchemaUpgrade(*db2, o2);
        } catch (const SchemaUpgradeError& e) {
            refused = e.step() == 0 && e.message().contains("другом рабочем месте");
        }
        EXPECT_FALSE(ran);
    };
    RunSchemaUpgrade(db(), o);
    EXPECT_TRUE(refused);
    // Once it is over, the other one goes through.
    auto db2 = tdb().openSecond();
    EXPECT_NO_THROW(RunSchemaUpgrade(*db2, (server() ? other : ws).options()));
}

TEST_P(SchemaUpgradeRun, TwoUpgradesAtOnceRunOneAfterTheOther)
{
    // A file database shares its data folder, and with it the counter; each
    // server workstation keeps its own.
    Workstation a, b;
    const Workstation& bFolders = server() ? b : a;
    QMutex mutex;
    QList<QPair<char, int>> events;
    int bChanged = -1;
    auto runIn = [&](char who, const Workstation& w, int* changed) {
        return QThread::create([&, who, changed, options = w.options()]() mutable {
            options.beforeStep = [&](int n) {
                QMutexLocker l(&mutex);
                events << qMakePair(who, n);
            };
            auto db2 = tdb().openSecond();
            const SchemaUpgradeResult r = RunSchemaUpgrade(*db2, options);
            if (changed)
                *changed = int(r.stepsChanged.size());
        });
    };
    QThread* ta = runIn('a', a, nullptr);
    QThread* tb = runIn('b', bFolders, &bChanged);
    ta->start();
    tb->start();
    ta->wait();
    tb->wait();
    delete ta;
    delete tb;
    // The steps of one upgrade never interleave with the other's.
    int switches = 0;
    for (int i = 1; i < events.size(); ++i)
        if (events[i].first != events[i - 1].first)
            ++switches;
    EXPECT_LE(switches, 1);
    EXPECT_GE(bChanged, 0);
}
