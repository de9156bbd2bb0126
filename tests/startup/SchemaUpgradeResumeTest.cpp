// The schema upgrade cut short and resumed, the steps that fetch files, the
// counter of each database and two workstations starting at once.
#include "SchemaUpgradeFixture.h"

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
        std::vector<int> later = {};  // later steps that add columns to the tables dropped
    } cases[] = {
        {160,
         {{"Авто", "DOPOG"}, {"Авто", "DOPOGDate"}, {"Прицепы", "DOPOG"}, {"Прицепы", "DOPOGDate"},
          {"Прицепы", "SanInfo"}, {"Водители", "DOPOG"}, {"Водители", "DOPOGDate"}},
         {}, {}, true},
        {85, {{"ИспПлатежи", "Sub_ID"}}, {}, {}, true},
        {143,
         {{"Фильтр", "ActCreateFilter"}, {"Фильтр", "ActCreateDateFrom"}, {"Фильтр", "ActCreateDateTo"},
          {"Фильтр", "ActOrigFilter"}, {"Фильтр", "ActOrigDateFrom"}, {"Фильтр", "ActOrigDateTo"}},
         {"КлтЧастПлат", "ИспЧастПлат"}, {}, true, {220}},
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
        QList<int> run{c.step};
        for (int n : c.later)
            run << n;
        QList<UpgradeStep> steps;
        for (const UpgradeStep& s : UpgradeSteps())
            if (run.contains(s.number))
                steps << s;
        o.steps = &steps;
        const SchemaUpgradeResult r = RunSchemaUpgrade(db(), o);
        EXPECT_EQ(schemaOf(db()), whole);
        EXPECT_EQ(r.stepsChanged, run);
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
