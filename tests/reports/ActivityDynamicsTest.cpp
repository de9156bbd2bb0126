// "Динамика активности клиентов / исполнителей" read back cell by cell; the
// figures against the test's own statement over the orders. Period I is
// March 2023, period II February 2023; today is 20 March 2023.
//   Альфа (group "Оптовые", manager Сидоров, notes of three lines):
//     a1 01.03 00:00 firm 1 1 000,00 / 300,00, performer Петров
//     a2 31.03 23:59 firm 1   500,00 / 100,00, Петров
//     a3 10.02       firm 1   600,00 / 200,00, Грузы
//     a4 15.03       firm 2   700,00 /  50,00, Петров
//     a5 15.03       firm 1   999,00, in the trash, Петров
//     a6 01.04 00:00 firm 1   100,00, Грузы (its latest order)
//     a7 10.03       firm 1   no money row, Петров
//   Бета: no order.   Гамма: g1 28.02 23:00 firm 1 400,00 / 40,00, Грузы.
#include "../documents/DocumentsFixture.h"
#include "ReportCells.h"

#include "platform/office/Spreadsheet.h"
#include "reports/ActivityDynamics.h"
#include "shell/AppContext.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

namespace {

// Fills the database with clients, performers and orders placed on the edges of two periods, has
// the report written to a workbook and reads the file back. The tests adjust what request returns,
// pass it to build, find a counterparty's line with row and compare it through checkFigures with
// totals that expected computes by its own SQL. Rows 1 to 3 of the sheet hold the title and
// headings, so data begins at row 4. The ids kept in the fields are valid only after SetUp, which
// runs anew before each test.
class ActivityDynamicsReport : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        // An active second firm gives a4 a place outside firm 1, and the last test switches it
        // off.
        update("Фирмы", 2, {{"Firm", "ООО «Второй»"}, {"FirmFullName", "ООО «Второй»"}, {"Active", yes()}});
        const int group = insert("Группы", {{"Наименование", "Оптовые"}});
        manager = insert("Пользователи", {{"ФИО", "Сидоров С.С."}, {"Active", yes()}});
        alpha = addClient("Альфа");
        // The phone begins with zeros, which a numeric cell would lose, and the notes have several
        // lines, of which the cell is to show just the first.
        update("Клиенты", alpha, {{"Группа_ID", group}, {"Manager_ID", manager}, {"КлтТел", "0012345"}, {"EMAIL", "a@example.test"},
                                  {"Контакты", "Звонить утром\nСклад на Лесной\nДиректор Иван"}});
        beta = addClient("Бета");
        gamma = addClient("Гамма");
        update("Клиенты", gamma, {{"Контакты", "Одна строка"}});
        // "Вега" sorts between "Бета" and "Гамма", so if it slipped into the report it would push
        // "Гамма" from row 6 to row 7.
        const int inactive = addClient("Вега");
        update("Клиенты", inactive, {{"Активно", no()}});
        const int category = insert("Категории", {{"Наименование", "Межгород"}});
        petrov = insert("Исполнители", {{"Исполнитель", "Петров ИП"}, {"Активно", yes()}, {"Категория_ID", category},
                                        {"ИспТел", "+7 900 1"}, {"ИспEMAIL", "p@example.test"}, {"Примечание", "Без НДС\nТолько город"}});
        // Category 0 matches no category; the report must still list this performer, with an empty
        // category cell.
        gruzy = insert("Исполнители", {{"Исполнитель", "Грузы ООО"}, {"Активно", yes()}, {"Категория_ID", 0}});

        // Amounts are in kopecks: 100000 is 1 000,00. This order and the next sit on the first and
        // last minute of March, so a wrong comparison at either end loses one.
        order(alpha, petrov, at(2023, 3, 1, 0), 1, 100000, 30000);
        order(alpha, petrov, at(2023, 3, 31, 23, 59), 1, 50000, 10000);
        order(alpha, gruzy, at(2023, 2, 10, 12), 1, 60000, 20000);
        order(alpha, petrov, at(2023, 3, 15, 12), 2, 70000, 5000);
        const int trashed = order(alpha, petrov, at(2023, 3, 15, 12), 1, 99900, 0);
        // An order is in the trash when its client id is negative. The performer id stays as it
        // was, so a performer report has to look at the client's sign too.
        update("Заказы", trashed, {{"Клиент_ID", -alpha}});
        // One minute after a2 and already outside period I; it also lies after the fixture's
        // today.
        order(alpha, gruzy, at(2023, 4, 1, 0), 1, 10000, 0);
        const int bare = order(alpha, petrov, at(2023, 3, 10, 12), 1, 0, 0);
        // The order stays and only its money row goes, so it must add 1 to the count and nothing
        // to the sums.
        db::Query(db(), QStringLiteral("delete from Оплата where Заказ_ID=%1").arg(bare)).exec();
        order(gamma, gruzy, at(2023, 2, 28, 23), 1, 40000, 4000);
    }

    // Stores an order in three steps: addOrder writes the client, firm, start and amount, then
    // separate updates set the performer and the profit. The profit update relies on the money row
    // that addOrder has made. Both amounts are in kopecks.
    int order(int client, int performer, const QVariant& start, int firm, std::int64_t kopecks, std::int64_t profit)
    {
        OrderPlan p;
        p.client = client;
        p.firm = firm;
        p.begin = start.toDateTime();
        p.kopecks = kopecks;
        const int id = addOrder(p);
        update("Заказы", id, {{"Исполнитель_ID", performer}});
        db::Query q(db(), "update Оплата set СуммаПрибыли=:P where Заказ_ID=:ID");
        q.bind("P", money(profit)).bind("ID", id).exec();
        return id;
    }

    // Asks for firm 1, March against February 2023, both end days included. Mode 1 reports clients
    // and mode 2 performers. No ids are set, which means everyone in the user's scope.
    report::DynamicsRequest request(int mode)
    {
        report::DynamicsRequest r;
        r.mode = mode;
        r.firmId = 1;
        r.aFrom = QDate(2023, 3, 1);
        r.aTo = QDate(2023, 3, 31);
        r.bFrom = QDate(2023, 2, 1);
        r.bTo = QDate(2023, 2, 28);
        return r;
    }

    office::Workbook build(const report::DynamicsRequest& r)
    {
        const QString file = report::MakeDynamics(ctx, r);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        // After a failure the open below is still tried.
        EXPECT_FALSE(file.isEmpty());
        return office::Workbook::open(file);
    }

    // The test's own figures: the counterparty's orders out of the trash
    // starting on a day of the period, with their money rows if any.
    report::DynamicsFigures expected(const QString& side, int id, const QDate& from, const QDate& to, int firm)
    {
        db::Query q(db());
        q.add("select count(Заказы.ID) as N, sum(Оплата.СуммаКлиенту) as S, sum(Оплата.СуммаПрибыли) as P");
        // A left join, so an order without a money row is still counted.
        q.add("from Заказы left join Оплата on Оплата.Заказ_ID=Заказы.ID");
        // The side is a column name and cannot be a bound value, so it goes into the text. The
        // test on the client's sign drops trashed orders for performers as well as for clients.
        q.add(QStringLiteral("where Заказы.%1=:ID and Заказы.Клиент_ID>0").arg(side));
        // The upper bound is midnight after the last day, and excluded: for 31.03 it is 01.04
        // 00:00, which keeps a2 at 23:59 and leaves out a6.
        q.add("and Заказы.НачалоЗаказа>=:F and Заказы.НачалоЗаказа<:T");
        // Firm 0 means all firms.
        if (firm > 0)
            q.add("and Заказы.Фирма_ID=:Firm").bind("Firm", firm);
        q.bind("ID", id).bind("F", QDateTime(from, QTime(0, 0))).bind("T", QDateTime(to.addDays(1), QTime(0, 0))).open();
        return {q.int64("N"), q.money("S"), q.money("P")};
    }

    // Returns the sheet row whose first cell is the name, looking at rows 4 to 19, or 0 when it is
    // not there. Zero is no valid row, so callers check the result before reading cells by it.
    int row(office::Sheet& s, const QString& name)
    {
        for (int y = 4; y < 20; ++y)
            if (s.text({y, 1}) == name)
                return y;
        return 0;
    }

    // Compares one line in groups of three columns, each being count, sum and profit: 7 to 9
    // period I, 10 to 12 period II, 13 to 15 the difference, 16 to 18 the change in percent.
    void checkFigures(office::Sheet& s, int y, const report::DynamicsFigures& a, const report::DynamicsFigures& b)
    {
        EXPECT_DOUBLE_EQ(num(s, {y, 7}), double(a.count));
        EXPECT_DOUBLE_EQ(num(s, {y, 8}), a.sum.toDouble());
        EXPECT_DOUBLE_EQ(num(s, {y, 9}), a.profit.toDouble());
        EXPECT_DOUBLE_EQ(num(s, {y, 10}), double(b.count));
        EXPECT_DOUBLE_EQ(num(s, {y, 11}), b.sum.toDouble());
        EXPECT_DOUBLE_EQ(num(s, {y, 12}), b.profit.toDouble());
        EXPECT_DOUBLE_EQ(num(s, {y, 13}), double(a.count - b.count));
        EXPECT_DOUBLE_EQ(num(s, {y, 14}), (a.sum - b.sum).toDouble());
        EXPECT_DOUBLE_EQ(num(s, {y, 15}), (a.profit - b.profit).toDouble());
        const auto percent = [](double x, double base) { return base == 0 ? 0.0 : x * 100.0 / base - 100.0; };
        EXPECT_DOUBLE_EQ(num(s, {y, 16}), percent(double(a.count), double(b.count)));
        EXPECT_DOUBLE_EQ(num(s, {y, 17}), percent(a.sum.toDouble(), b.sum.toDouble()));
        EXPECT_DOUBLE_EQ(num(s, {y, 18}), percent(a.profit.toDouble(), b.profit.toDouble()));
        // The money columns are also checked as displayed: two decimals, a comma and no thousands
        // separator, so 1500 must read "1500,00".
        for (const int c : {8, 9, 11, 12, 14, 15})
            EXPECT_EQ(s.text({y, c}), QString::number(num(s, {y, c}), 'f', 2).replace(u'.', u',')) << c;
    }

    int manager = 0, alpha = 0, beta = 0, gamma = 0, petrov = 0, gruzy = 0;
};
KV_INSTANTIATE_DB_TEST(ActivityDynamicsReport);

TEST_P(ActivityDynamicsReport, ClientsOfOneFirm)
{
    office::Workbook wb = build(request(1));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Динамика активности");
    const QString firm = "Общество с ограниченной ответственностью «Вектор»";
    EXPECT_EQ(s.text({1, 1}), firm + "\nДинамика активности клиентов");
    const QList<office::Run> runs = s.runs({1, 1});
    // Stops the test here if the title is not split into runs, since runs[0] is read next.
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0].text, firm);
    EXPECT_EQ(runs[0].font.bold.value_or(false), true);
    // The client title spans 20 columns; the performer sheet has no manager column and spans 19.
    EXPECT_EQ(s.mergedArea({1, 1}), std::optional<office::Area>(office::Area{{1, 1}, {1, 20}}));
    EXPECT_EQ(s.text({2, 7}), "с 01.03.2023 по 31.03.2023");
    EXPECT_EQ(s.text({2, 10}), "с 01.02.2023 по 28.02.2023");
    EXPECT_EQ(s.text({2, 13}), "Динамика");
    EXPECT_EQ(s.text({2, 16}), "Динамика, %");
    EXPECT_EQ(s.mergedArea({2, 16}), std::optional<office::Area>(office::Area{{2, 16}, {2, 18}}));
    EXPECT_EQ(s.text({3, 1}), "Клиент");
    EXPECT_EQ(s.text({3, 6}), "Срок\nдавности,\nдн.");
    EXPECT_EQ(s.text({3, 19}), "Менеджер");
    EXPECT_EQ(s.text({3, 20}), "Заметки");
    EXPECT_TRUE(s.fill({3, 20}).has_value());
    EXPECT_TRUE(s.fill({2, 7}).has_value());
    EXPECT_FALSE(s.fill({2, 1}).has_value());

    // Name order, the inactive one left out.
    const int a = row(s, "Альфа"), b = row(s, "Бета"), g = row(s, "Гамма");
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(g, 6);
    // Together with rows 4 to 6 this proves that "Вега" is absent.
    EXPECT_EQ(s.text({7, 1}), "");

    EXPECT_EQ(s.text({a, 2}), "Оптовые");
    EXPECT_EQ(s.text({a, 3}), "0012345");
    // "@" is the text format, which keeps the leading zeros.
    EXPECT_EQ(s.numberFormat({a, 3}), "@");
    EXPECT_EQ(s.text({a, 4}), "a@example.test");
    // The latest order lies after today: 0 days.
    EXPECT_EQ(s.text({a, 5}), "01.04.2023");
    // From 20 March to 1 April the plain difference would be -12; it is held at 0.
    EXPECT_DOUBLE_EQ(num(s, {a, 6}), 0);
    EXPECT_EQ(s.text({a, 19}), "Сидоров С.С.");
    EXPECT_EQ(s.text({a, 20}), "Звонить утром");
    // The full note goes into the cell's comment when it has more than one line. The single line
    // of "Гамма" below gets none.
    EXPECT_EQ(s.comment({a, 20}), "Звонить утром\nСклад на Лесной\nДиректор Иван");
    // By hand: March a1, a2, a7 (no money); February a3.
    const report::DynamicsFigures alphaA = expected("Клиент_ID", alpha, QDate(2023, 3, 1), QDate(2023, 3, 31), 1);
    const report::DynamicsFigures alphaB = expected("Клиент_ID", alpha, QDate(2023, 2, 1), QDate(2023, 2, 28), 1);
    // These two figures are fixed by hand so that a mistake in the test's own SQL cannot hide
    // behind an equal one in the report: 1 000,00 + 500,00 and nothing for a7.
    EXPECT_EQ(alphaA.count, 3);
    EXPECT_EQ(alphaA.sum, Money::fromKopecks(150000));
    checkFigures(s, a, alphaA, alphaB);
    // Three orders against one give 200 %, 1500 against 600 give 150 %, and a profit of 400
    // against 200 gives 100 %.
    EXPECT_DOUBLE_EQ(num(s, {a, 16}), 200);
    EXPECT_DOUBLE_EQ(num(s, {a, 17}), 150);
    EXPECT_DOUBLE_EQ(num(s, {a, 18}), 100);

    // No order at all: a dash, no days, zeros.
    EXPECT_EQ(s.text({b, 5}), "—");
    EXPECT_EQ(s.text({b, 6}), "");
    // Empty figures are all zeros, so the percent columns must be 0 too, by the rule for a zero
    // base.
    checkFigures(s, b, {}, {});
    EXPECT_EQ(s.text({b, 2}), "");
    EXPECT_EQ(s.text({b, 19}), "");

    // Only in period II: -100 %.
    EXPECT_EQ(s.text({g, 5}), "28.02.2023");
    // Whole calendar days from 28 February to 20 March; the hour 23:00 does not reduce them to 19.
    EXPECT_DOUBLE_EQ(num(s, {g, 6}), 20);
    checkFigures(s, g, {}, expected("Клиент_ID", gamma, QDate(2023, 2, 1), QDate(2023, 2, 28), 1));
    EXPECT_DOUBLE_EQ(num(s, {g, 16}), -100);
    EXPECT_EQ(s.text({g, 20}), "Одна строка");
    EXPECT_EQ(s.comment({g, 20}), "");

    EXPECT_FALSE(s.hasFormula({a, 16}));
    EXPECT_EQ(logActions().last(), "Отчет по динамике активности клиентов");
}

TEST_P(ActivityDynamicsReport, TickedClientsAllFirmsAndTheUsersScope)
{
    report::DynamicsRequest r = request(1);
    r.allFirms = true;
    r.ids = {alpha, gamma};
    // A period whose start lies after its end counts nothing.
    r.bFrom = QDate(2023, 2, 28);
    // With the bounds reversed, "Альфа" must show zeros for period II although a3 falls in
    // February.
    r.bTo = QDate(2023, 2, 1);
    office::Workbook wb = build(r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.runs({1, 1}).value(0).text, "По всем фирмам");
    EXPECT_EQ(s.text({4, 1}), "Альфа");
    EXPECT_EQ(s.text({5, 1}), "Гамма");
    EXPECT_EQ(s.text({6, 1}), "");
    // The order of firm 2 counts now.
    checkFigures(s, 4, expected("Клиент_ID", alpha, QDate(2023, 3, 1), QDate(2023, 3, 31), 0), {});
    // a1, a2 and a7 of firm 1, plus a4 of firm 2.
    EXPECT_DOUBLE_EQ(num(s, {4, 7}), 4);

    // Nothing ticked: the clients the user may see, not every client.
    ctx.session().UserCond = QStringLiteral("and (Клиенты.ID in (%1))").arg(beta);
    // The scope condition is SQL text naming the client table. With no ids in the request it alone
    // picks the rows, so only "Бета" is left.
    office::Workbook scoped = build(request(1));
    EXPECT_EQ(scoped.sheet(1).text({4, 1}), "Бета");
    EXPECT_EQ(scoped.sheet(1).text({5, 1}), "");
}

TEST_P(ActivityDynamicsReport, PerformersOutOfTheTrash)
{
    office::Workbook wb = build(request(2));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), "Общество с ограниченной ответственностью «Вектор»\nДинамика активности исполнителей");
    EXPECT_EQ(s.mergedArea({1, 1}), std::optional<office::Area>(office::Area{{1, 1}, {1, 19}}));
    EXPECT_EQ(s.text({3, 1}), "Исполнитель");
    EXPECT_EQ(s.text({3, 19}), "Заметки");
    EXPECT_EQ(s.text({3, 20}), "");
    EXPECT_TRUE(s.fill({3, 19}).has_value());
    EXPECT_FALSE(s.fill({3, 20}).has_value());
    const int p = row(s, "Петров ИП"), g = row(s, "Грузы ООО");
    // A missing name would give row 0, and the cell checks below would then address no real row.
    ASSERT_GT(p, 0);
    ASSERT_GT(g, 0);
    EXPECT_LT(g, p);
    EXPECT_EQ(s.text({p, 2}), "Межгород");
    EXPECT_EQ(s.text({g, 2}), "");
    EXPECT_EQ(s.text({p, 3}), "+7 900 1");
    EXPECT_EQ(s.text({p, 19}), "Без НДС");
    EXPECT_EQ(s.comment({p, 19}), "Без НДС\nТолько город");
    // The order in the trash counts for nobody: Петров has a1, a2, a7 in
    // March (a4 is of firm 2); its last order is a2, not the trashed one.
    const report::DynamicsFigures petrovA = expected("Исполнитель_ID", petrov, QDate(2023, 3, 1), QDate(2023, 3, 31), 1);
    EXPECT_EQ(petrovA.count, 3);
    // "Петров" has no orders in February, so his percentages are 0 and not infinite.
    checkFigures(s, p, petrovA, {});
    EXPECT_EQ(s.text({p, 5}), "31.03.2023");
    // a3 and g1 fall in February: two orders, 1 000,00 with a profit of 240,00. None are in March,
    // so the change is -100 %.
    checkFigures(s, g, {}, expected("Исполнитель_ID", gruzy, QDate(2023, 2, 1), QDate(2023, 2, 28), 1));
    EXPECT_EQ(logActions().last(), "Отчет по динамике активности исполнителей");
}

TEST_P(ActivityDynamicsReport, AFirmThatIsNoMoreIsTold)
{
    report::DynamicsRequest r = request(1);
    r.firmId = 2;
    // The request already names firm 2 when the firm becomes inactive, as when a list was loaded
    // earlier. The report must throw and open no file.
    update("Фирмы", 2, {{"Active", no()}});
    EXPECT_THROW(report::MakeDynamics(ctx, r), DocumentError);
    EXPECT_TRUE(opener->opened.isEmpty());
}

}  // namespace
