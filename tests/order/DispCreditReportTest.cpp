/*
 * Checks what DispCreditReport says is owed to dispatchers and how it lays that out in a workbook.
 * The fixture stores one client, two dispatchers and a second firm under a fixed clock; the tests
 * add orders with payments and compare the debts with sums worked out by hand. The first test runs
 * the same orders through several sets of options, so its orders are chosen to fall on both sides
 * of each limit. The second follows one debt from the list of dispatchers through Build into the
 * cells of the saved workbook.
 */
#include "order/DispCreditReport.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// Two dispatchers' orders of March 2023; today is 20.03.2023 10:00.
class DispCreditReportTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 0))));
        client = row(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Клиент', :Да)"));
        petrov = row(QStringLiteral("insert into Диспетчеры (ФИО) values ('Петров П.')"));
        // The doubled apostrophe is SQL for a single one, and the percent sign and underscore are
        // wildcards in LIKE; the name must come back from the report unchanged.
        anna = row(QStringLiteral("insert into Диспетчеры (ФИО) values ('Анна O''Hara %_')"));
        second = row(QStringLiteral("insert into Фирмы (Firm, Active) values ('ООО «Второй»', :Да)"));
    }
    int row(const QString& sql, const QVariantMap& values = {})
    {
        Query q(db(), sql);
        if (sql.contains(QStringLiteral(":Да")))
            q.bind(QStringLiteral("Да"), db().dialect().GetBool(true));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    static QVariant money(qint64 kopecks) { return QVariant::fromValue(Money::fromKopecks(kopecks)); }
    static QDateTime at(int m, int d, int h = 9) { return QDateTime(QDate(2023, m, d), QTime(h, 0)); }
    struct OrderFixture {
        int dispatcher = 0;
        qint64 pay = 0;
        QDateTime start;
        QDateTime end;       // invalid: four hours after the start
        bool paid = false;
        QDateTime paidOn;
        int firm = 1;        // the performer-side firm
        bool trash = false;
    };
    int order(const OrderFixture& s)
    {
        // Фирма_ID is fixed at 1, so only ФирмаИсп_ID can tell the firms apart here. A trashed
        // order is stored with its client ID negated, for example client 5 as -5.
        const int id = row(QStringLiteral("insert into Заказы (Клиент_ID, Диспетчер_ID, Фирма_ID, ФирмаИсп_ID, НачалоЗаказа, "
                                          "ОкончаниеЗаказа, Счет_ID, ИспСчет_ID) values (:К, :Д, 1, :Ф, :Н, :О, 0, 0)"),
                           {{QStringLiteral("К"), s.trash ? -client : client},
                            {QStringLiteral("Д"), s.dispatcher},
                            {QStringLiteral("Ф"), s.firm},
                            {QStringLiteral("Н"), s.start},
                            {QStringLiteral("О"), s.end.isValid() ? s.end : s.start.addSecs(4 * 3600)}});
        row(QStringLiteral("insert into Оплата (Заказ_ID, СуммаДиспетчеру, ОплатаДиспетчеру, ОплДспДата) values (:ID, :С, :О, :ОД)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("С"), money(s.pay)},
             {QStringLiteral("О"), db().dialect().GetBool(s.paid)},
             {QStringLiteral("ОД"), s.paidOn.isValid() ? QVariant(s.paidOn) : QVariant()}});
        return id;
    }
    void part(int order, qint64 kopecks, const QDateTime& when)
    {
        row(QStringLiteral("insert into ДспЧастОпл (Заказ_ID, ДспЧастОплСум, ДспЧастОплДата) values (:ID, :С, :Д)"),
            {{QStringLiteral("ID"), order}, {QStringLiteral("С"), money(kopecks)}, {QStringLiteral("Д"), when}});
    }
    // The end lies before the day of the fixed clock, so a test can tell the period's end from
    // today: the reference must be 15.03, not 20.03.
    DispCreditOptions march() const
    {
        DispCreditOptions o;
        o.allPeriod = false;
        o.firmId = 1;
        o.begin = QDate(2023, 3, 1);
        o.end = QDate(2023, 3, 15);
        return o;
    }

    int client = 0, petrov = 0, anna = 0, second = 0;
};

TEST_P(DispCreditReportTest, TheDebtFollowsThePeriodPaymentsFirmAndScope)
{
    // Petrov:
    // a) 1000 unpaid, started 02.03, part payments 150 on 05.03 and 50 on 20.03;
    const int a = order({.dispatcher = petrov, .pay = 100000, .start = at(3, 2)});
    part(a, 15000, at(3, 5));
    // Falls after 15.03, so the period case takes off only the 150, while the whole-time ones take
    // off 200.
    part(a, 5000, at(3, 20));
    // b) 300 paid on 15.03 at 18:00 (the end day: paid within the period);
    order({.dispatcher = petrov, .pay = 30000, .start = at(3, 3), .paid = true, .paidOn = at(3, 15, 18)});
    // c) 400 paid on 16.03 (after the end: still owed at the end);
    order({.dispatcher = petrov, .pay = 40000, .start = at(3, 15, 23), .paid = true, .paidOn = at(3, 16, 0)});
    // d) 700 started 16.03 (after the period), unpaid, ends in the future;
    order({.dispatcher = petrov, .pay = 70000, .start = at(3, 16), .end = at(3, 25)});
    // e) 900 of the other performer-side firm; f) 800 in the trash.
    order({.dispatcher = petrov, .pay = 90000, .start = at(3, 4), .firm = second});
    // Would add 800 to the all-firms case if the trash counted; 1000 - 200 + 700 + 900 = 2400 is
    // expected there.
    order({.dispatcher = petrov, .pay = 80000, .start = at(3, 4), .trash = true});
    // Anna: 200 unpaid with 250 paid in part: -50.
    const int g = order({.dispatcher = anna, .pay = 20000, .start = at(3, 6)});
    // An overpaid order is not cut off at zero: it gives a negative debt.
    part(g, 25000, at(3, 7));

    DispCreditReport report(ctx);
    DispCreditOptions all;
    all.firmId = 1;
    struct Case {
        const char* what;
        DispCreditOptions o;
        qint64 petrov, anna;
    };
    // This copy and the next each change one option of the whole-time set, so a failing case
    // points at a single rule.
    DispCreditOptions allFirms = all;
    allFirms.allFirms = true;
    DispCreditOptions finished = all;
    finished.finalOrder = true;
    DispCreditOptions period = march();
    DispCreditOptions oneDay = march();
    // Order c starts at 23:00 on the 15th, so this case holds only if the end day counts up to its
    // last hour and not just from midnight.
    oneDay.begin = oneDay.end = QDate(2023, 3, 15);
    // Finished only takes the 700 of d off 1500. The period gives 1000 - 150 + 400 = 1250: b was
    // paid at 18:00 on the last day and is settled, while c was paid at the midnight that follows
    // it and is still owed.
    const Case cases[] = {
        // unpaid a, d; every part payment of a: 1000 - 200 + 700
        {"all time", all, 150000, -5000},
        {"all firms", allFirms, 240000, -5000},
        // d ends on the 25th
        {"finished only", finished, 80000, -5000},
        // a, c in the period; only the part payment of the 5th
        {"period", period, 125000, -5000},
        // c alone started on the 15th
        {"one day", oneDay, 40000, 0},
    };
    // The checks are not fatal, so one wrong case does not hide the others; the label tells which
    // one failed.
    for (const Case& c : cases) {
        EXPECT_EQ(report.Debt(petrov, c.o), Money::fromKopecks(c.petrov)) << c.what;
        EXPECT_EQ(report.Debt(anna, c.o), Money::fromKopecks(c.anna)) << c.what;
    }

    // Orders out of the user's scope never count.
    ctx.session().UserGroup = QStringLiteral("and Заказы.ID<>%1").arg(a);
    // The scope is a piece of SQL condition that leaves order a out. Its part payments must go
    // with it: the result is the 700 of d, not 700 - 200 = 500.
    EXPECT_EQ(report.Debt(petrov, all), Money::fromKopecks(70000));
}

TEST_P(DispCreditReportTest, TheReportTakesTheTickedDispatchersAndTheWorkbookLaysItOut)
{
    order({.dispatcher = petrov, .pay = 100000, .start = at(3, 2)});
    DispCreditReport report(ctx);
    const QList<DispParty> all = report.Dispatchers();
    ASSERT_EQ(all.size(), 2);
    // Anna was inserted after Petrov, so her coming first shows that the list is sorted.
    EXPECT_EQ(all[0].name, QStringLiteral("Анна O'Hara %_"));  // by name
    EXPECT_EQ(all[1].id, petrov);

    DispCreditOptions o;
    o.firmId = 1;
    DispCreditData r = report.Build(all, o);  // Anna owes nothing: left out
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].name, QStringLiteral("Петров П."));
    EXPECT_EQ(r.total, Money::fromKopecks(100000));
    EXPECT_EQ(r.periodText, QStringLiteral("за весь период"));
    EXPECT_EQ(r.reference, QDate(2023, 3, 20));
    o.showZero = true;
    // The same options with showZero on keep Anna's row, though her debt is 0.
    EXPECT_EQ(report.Build(all, o).rows.size(), 2);
    const DispCreditOptions p = march();
    r = report.Build(all, p);
    EXPECT_EQ(r.periodText, QStringLiteral("за период с 01.03.2023 по 15.03.2023"));
    EXPECT_EQ(r.reference, QDate(2023, 3, 15));

    // Read back through the document layer.
    r = report.Build(all, DispCreditOptions{.firmId = 1});
    // The report was built again with fresh options because o now has showZero on, and an extra
    // row for Anna would shift the cells checked below.
    office::Workbook book = office::Workbook::fromData(report.Workbook(r).toData());
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Кредит по диспетчерам"));
    EXPECT_EQ(s.text({1, 1}), QStringLiteral("Кредиторская задолженность по диспетчерам\nза весь период\nпо состоянию на 20.03.2023"));
    const QList<office::Run> runs = s.runs({1, 1});
    // At least two, not exactly two: how the rest of the title is split into runs is left open.
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("Кредиторская задолженность по диспетчерам"));
    EXPECT_TRUE(runs[0].font.bold.value_or(false));
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 2);
    EXPECT_DOUBLE_EQ(s.rowHeight(1), 45);
    EXPECT_EQ(s.text({2, 1}), QStringLiteral("Диспетчер"));
    EXPECT_EQ(s.text({2, 2}), QStringLiteral("Задолженность"));
    EXPECT_EQ(s.font({2, 1}).name, QStringLiteral("Tahoma"));
    EXPECT_TRUE(s.font({2, 2}).bold);
    EXPECT_EQ(s.fill({2, 1}), office::Color::fromBgr(15921906));
    EXPECT_EQ(s.text({3, 1}), QStringLiteral("Петров П."));
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({3, 2})), 1000.0);
    EXPECT_EQ(s.numberFormat({3, 2}), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({5, 2})), 1000.0);
    EXPECT_TRUE(s.font({5, 2}).bold);
    EXPECT_DOUBLE_EQ(s.columnWidth(1), 70);
    EXPECT_DOUBLE_EQ(s.columnWidth(2), 18);
    // Compared with a filled optional, so an orientation that is not set at all fails too.
    EXPECT_EQ(s.pageSetup().landscape, std::optional<bool>(false));
    // A missing margin falls back to 0, which is far from 40 and so fails.
    EXPECT_NEAR(s.pageSetup().top.value_or(0), 40, 0.01);

    // No row at all: the heading, then the total 0 in B4.
    office::Workbook none = office::Workbook::fromData(report.Workbook(report.Build({}, DispCreditOptions{.firmId = 1})).toData());
    EXPECT_EQ(none.sheet(1).text({3, 1}), QString());
    EXPECT_DOUBLE_EQ(std::get<double>(none.sheet(1).value({4, 2})), 0.0);
}

KV_INSTANTIATE_DB_TEST(DispCreditReportTest);
