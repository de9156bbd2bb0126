#include "SchemaUpgradeFixture.h"

KV_INSTANTIATE_DB_TEST(NewDatabaseUpgrade);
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
        // The start's message box tells the program ends; a switch of the
        // database from the settings, which goes on with the old one, shows
        // the text alone.
        EXPECT_FALSE(f.text.contains("закрыта")) << f.text.toStdString();
        EXPECT_TRUE(f.message().startsWith(f.text + "\n\n")) << f.message().toStdString();
        EXPECT_TRUE(f.message().endsWith("Программа будет закрыта. При следующем запуске обновление продолжится с этого шага."))
            << f.message().toStdString();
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
    dropColumn(db(), "КлтЧастПлат", "PaymentOrder");
    dropColumn(db(), "ИспЧастПлат", "PaymentOrder");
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
    EXPECT_TRUE(hasColumn(db(), "КлтЧастПлат", "PaymentOrder"));
    EXPECT_TRUE(hasColumn(db(), "ИспЧастПлат", "PaymentOrder"));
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
    if (!server()) {  // the fault the step mends: the empty lines are gone
        EXPECT_EQ(stored(QStringLiteral("до"), "SumPercent"), QStringLiteral("10"));
    }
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
