/*
 * Seeds a database, builds the expense and profitability workbook and reads it back cell by cell.
 * The tests start from one request for March 2023 of firm 1, adjust it where needed and hand it to
 * the builder; totals are then compared with separate SQL sums over the same tables. Amounts enter
 * as whole kopecks and are read from the sheet in roubles, so 500000 in the scene is 5000 in a
 * cell. Where a test uses the scene, it must run first, because the helpers and the expected
 * values rely on the row IDs it keeps in members.
 */
#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "reports/Profitability.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Orders of March 2023, firm 1; active order-expense kinds "Грузчики" and
// "Упаковка" (an inactive one and a kind of another type count nowhere):
//   o1 "101" ГАЗель А111АА, Иванов: 5 000, profit 1 200; Грузчики 1 000/600,
//      Упаковка 0/0, the inactive kind 500/100
//   o3 "103" another vehicle of the number А111АА, Иванов: 2 000, profit 300;
//      the other type's kind 700/0
//   o2 (no number) Volvo В222ВВ, Грузы: 3 000, profit 500; Упаковка 0/250
//   o4 "104" В222ВВ with no driver row, Иванов: 1 000, profit 100
// Not listed: a deleted order, an order of April, an order of firm 2.
// Office expenses of firm 1: March 1 000 + 500, February 800, April 300;
// firm 2 in March 999.
class ProfitabilityReportTest : public test::DocumentsTest {
protected:
    // The client has to exist before the first order() call, which reads its ID from the member;
    // vehicles, performers and kinds likewise come before the orders and expenses that point at
    // them.
    void scene()
    {
        fillFirm();
        client = addClient(QStringLiteral("Альфа"));
        ivanov = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Иванов")}, {QStringLiteral("Активно"), yes()}});
        gruzy = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Грузы")}, {QStringLiteral("Активно"), yes()}});
        const int gazel = vehicle(QStringLiteral("ГАЗель"), QStringLiteral("А111АА"));
        // A second vehicle row with the same number as the first. Orders o1 and o3 must still
        // share one subtotal, which shows that the report groups by the number and not by the
        // vehicle's ID.
        const int gazel2 = vehicle(QStringLiteral("Газон"), QStringLiteral("А111АА"));
        const int volvo = vehicle(QStringLiteral("Volvo"), QStringLiteral("В222ВВ"));
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Петров П.")}, {QStringLiteral("Активно"), yes()}});
        loaders = kind(QStringLiteral("Грузчики"), 1, true);
        packing = kind(QStringLiteral("Упаковка"), 1, true);
        // This kind is inactive and the next one has type 2, so neither gets a column. Their
        // amounts must stay out of the earnings too: o1 is expected to earn 400, not 800 with the
        // 500 - 100 of this kind.
        const int parking = kind(QStringLiteral("Стоянка"), 1, false);
        const int rent = kind(QStringLiteral("Аренда"), 2, true);

        o1 = order("101", 14, gazel, driver, ivanov, 500000, 120000);
        expense(o1, loaders, 100000, 60000);
        expense(o1, packing, 0, 0);
        expense(o1, parking, 50000, 10000);
        o3 = order("103", 15, gazel2, driver, ivanov, 200000, 30000);
        expense(o3, rent, 70000, 0);
        // The empty number makes the report fall back on the order's ID in the first column.
        o2 = order("", 16, volvo, driver, gruzy, 300000, 50000);
        // The client pays nothing and the performer gets 250, so the earning is negative: 0 - 250
        // = -250.
        expense(o2, packing, 0, 25000);
        // Driver ID 0 matches no driver row. The order must still be listed, with an empty driver
        // cell; a plain inner join to the drivers would drop it.
        o4 = order("104", 17, volvo, 0, ivanov, 100000, 10000);

        const int deleted = order("105", 18, gazel, driver, ivanov, 777700, 77700);
        // A negated client ID is what marks an order as deleted here; sumOf() leaves such rows out
        // with Клиент_ID>0.
        update(QStringLiteral("Заказы"), deleted, {{QStringLiteral("Клиент_ID"), -client}});
        const int april = order("106", 18, gazel, driver, ivanov, 666600, 66600);
        // order() dates everything in March 2023, so the order meant for April is moved there
        // afterwards. The same goes for the firm of the next one.
        update(QStringLiteral("Заказы"), april, {{QStringLiteral("НачалоЗаказа"), at(2023, 4, 2, 9)}});
        const int other = order("107", 18, gazel, driver, ivanov, 555500, 55500);
        update(QStringLiteral("Заказы"), other, {{QStringLiteral("Фирма_ID"), 2}});

        // Two rows of the same firm and month, which the report has to add up to 1500. The rows
        // around them test the month limits and the firm filter.
        officeExpense(2023, 3, 1, 100000);
        officeExpense(2023, 3, 1, 50000);
        officeExpense(2023, 2, 1, 80000);
        officeExpense(2023, 4, 1, 30000);
        officeExpense(2023, 3, 2, 99900);
    }
    int vehicle(const QString& make, const QString& number)
    {
        return insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), make}, {QStringLiteral("Номер"), number}, {QStringLiteral("Исполнитель_ID"), 0}});
    }
    int kind(const QString& name, int type, bool active)
    {
        return insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), name}, {QStringLiteral("Тип"), type}, {QStringLiteral("Активно"), active ? yes() : no()}});
    }
    // Adds a March 2023 order starting at 9:00 through the fixture, then overwrites the fields the
    // plan is not given here: number, vehicle, driver and performer. Sum and profit are in
    // kopecks.
    int order(const char* number, int day, int vehicleId, int driverId, int workerId, std::int64_t sum, std::int64_t profit)
    {
        OrderPlan p;
        p.client = client;
        p.begin = QDateTime(QDate(2023, 3, day), QTime(9, 0));
        p.kopecks = sum;
        const int id = addOrder(p);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("OrderNum"), QString::fromUtf8(number)}, {QStringLiteral("Автомобиль_ID"), vehicleId},
                                              {QStringLiteral("Водитель_ID"), driverId}, {QStringLiteral("Исполнитель_ID"), workerId}});
        // The profit sits in the payment table. This is an update, so it relies on addOrder()
        // having created the payment row; without one it would change nothing and the profit would
        // be missing from the report.
        db::Query q(db(), QStringLiteral("update Оплата set СуммаПрибыли=:P where Заказ_ID=:Z"));
        q.bind(QStringLiteral("P"), money(profit)).bind(QStringLiteral("Z"), id).exec();
        return id;
    }
    // Both amounts are in kopecks: what the client is charged, then what the performer is paid.
    // The first minus the second is the earning the report shows for the kind.
    void expense(int orderId, int kindId, std::int64_t client, std::int64_t worker)
    {
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), orderId}, {QStringLiteral("Расход_ID"), kindId},
                                             {QStringLiteral("Расходные"), money(client)}, {QStringLiteral("Исп_Расходные"), money(worker)}});
    }
    // A month is stored as its first day, which is why a period that begins later in the month
    // must be widened to reach the row.
    void officeExpense(int year, int month, int firm, std::int64_t sum)
    {
        insert(QStringLiteral("Расходные_М"), {{QStringLiteral("МесГод"), at(year, month, 1)}, {QStringLiteral("Фир_ID"), firm},
                                               {QStringLiteral("Расходные"), money(sum)}, {QStringLiteral("Расход_ID"), 0}});
    }
    // With the route shown there are nine fixed columns before the expense kinds; tests that
    // switch it off expect everything after the client two columns further left.
    report::ProfitabilityRequest request() const
    {
        report::ProfitabilityRequest r;
        r.firmId = 1;
        r.begin = QDate(2023, 3, 1);
        r.end = QDate(2023, 3, 31);
        r.showRoute = true;
        return r;
    }
    // The oracle: plain statements over the rows, not the report's.
    double sumOf(const QString& what, const QString& from, const QString& where = {})
    {
        // The upper bound is exclusive and lies on 1 April, so an order at any hour of 31 March
        // counts. The caller's table list must include Заказы, and an extra condition must begin
        // with "and", since it is appended as it stands.
        db::Query q(db(), QStringLiteral("select sum(%1) as S from %2 where Заказы.Клиент_ID>0 and Фирма_ID=1 "
                                         "and НачалоЗаказа>=:B and НачалоЗаказа<:E %3")
                              .arg(what, from, where));
        q.bind(QStringLiteral("B"), at(2023, 3, 1)).bind(QStringLiteral("E"), at(2023, 4, 1)).open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    // Charged minus paid for one kind over the orders that sumOf() admits. For the loaders that is
    // 1000 - 600 = 400, from o1 alone.
    double kindEarnings(int kindId)
    {
        return sumOf(QStringLiteral("Расходные.Расходные-Исп_Расходные"), QStringLiteral("Заказы, Расходные"),
                     QStringLiteral("and Расходные.Заказ_ID=Заказы.ID and Расход_ID=%1").arg(kindId));
    }
    // Both months are included whole: the end is the first day of the month after the last one.
    // For March to April 2023 the range runs from 1 March up to, but not including, 1 May.
    double officeOracle(int firm, int y1, int m1, int y2, int m2)
    {
        db::Query q(db(), QStringLiteral("select sum(Расходные) as S from Расходные_М where Фир_ID=:F and МесГод>=:B and МесГод<:E"));
        q.bind(QStringLiteral("F"), firm).bind(QStringLiteral("B"), at(y1, m1, 1)).bind(QStringLiteral("E"), QDateTime(QDate(y2, m2, 1).addMonths(1), QTime(0, 0))).open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    // Row IDs filled by scene(); they stay 0 in a test that does not call it.
    int client = 0, ivanov = 0, gruzy = 0, loaders = 0, packing = 0;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0;
};
KV_INSTANTIATE_DB_TEST(ProfitabilityReportTest);

TEST_P(ProfitabilityReportTest, GroupsByVehicleCellByCell)
{
    scene();
    office::Workbook wb = report::BuildProfitabilityReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расходы и рентабельность");
    EXPECT_EQ(s.text({1, 1}), "Расходы и рентабельность\nс 01.03.2023 по 31.03.2023");
    // Stops the test when there is no merged area, because the next line dereferences the
    // optional.
    ASSERT_TRUE(s.mergedArea({1, 1}).has_value());
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 13);
    // Nine fixed captions with the route, the two active kinds of type 1, then earnings and profit
    // make 13 columns.
    const QStringList captions = {"№\nзаказа", "Дата\nзаказа", "Клиент",   "Загрузка", "Разгрузка",
                                  "Сумма",     "Исполнитель",  "Транспорт", "Водитель", "Грузчики",
                                  "Упаковка",  "Заработок\nна расходах", "Прибыль\nпо заказу"};
    for (int col = 1; col <= 13; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // An empty column 14 proves that the inactive kind and the kind of type 2 added no column.
    EXPECT_EQ(s.text({2, 14}), "");
    EXPECT_TRUE(s.fill({2, 10}).has_value());

    // An empty order marks a subtotal row. Row 5 closes the first vehicle number with 5000 + 2000
    // = 7000 and a profit of 1200 + 300 = 1500; row 9 closes the second with 3000 + 1000 = 4000
    // and 500 + 100 = 600. The order without a number is listed under its ID, so it is not
    // mistaken for a subtotal.
    const struct {
        int row;
        QString order, transport, worker, driver;
        double sum, loaders, packing, earned, profit;
    } rows[] = {
        {3, "101", "ГАЗель А111АА", "Иванов", "Петров П.", 5000, 400, 0, 400, 1200},
        {4, "103", "Газон А111АА", "Иванов", "Петров П.", 2000, 0, 0, 0, 300},
        {5, "", "", "", "", 7000, 400, 0, 400, 1500},
        {7, QString::number(o2), "Volvo В222ВВ", "Грузы", "Петров П.", 3000, 0, -250, -250, 500},
        {8, "104", "Volvo В222ВВ", "Иванов", "", 1000, 0, 0, 0, 100},
        {9, "", "", "", "", 4000, 0, -250, -250, 600},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        if (r.order.isEmpty()) {
            EXPECT_EQ(s.text({r.row, 1}), "");
            EXPECT_TRUE(s.font({r.row, 6}).bold.value_or(false));
        } else {
            EXPECT_EQ(s.text({r.row, 1}), r.order);
            EXPECT_EQ(s.text({r.row, 3}), "Альфа");
            EXPECT_EQ(s.text({r.row, 4}), "Москва, Тверская 1");
            EXPECT_EQ(s.text({r.row, 5}), "Химки, Ленина 2");
            EXPECT_TRUE(s.text({r.row, 2}).endsWith(".03.2023"));
        }
        EXPECT_EQ(s.text({r.row, 7}), r.worker);
        EXPECT_EQ(s.text({r.row, 8}), r.transport);
        EXPECT_EQ(s.text({r.row, 9}), r.driver);
        // num() gives -99999 for a cell that holds no number, so an expected 0 passes only when a
        // numeric zero was really written.
        EXPECT_DOUBLE_EQ(num(s, {r.row, 6}), r.sum);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 10}), r.loaders);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 11}), r.packing);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 12}), r.earned);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 13}), r.profit);
    }
    // An order with no ID text shows its ID as a number.
    EXPECT_TRUE(std::holds_alternative<double>(s.value({7, 1})));
    // One blank row separates the two groups and two blank rows precede the grand total in row 12.
    for (int row : {6, 10, 11})
        EXPECT_EQ(s.text({row, 6}), "") << row;

    // The totals against plain statements over the rows.
    const QString orders = QStringLiteral("Заказы, Оплата");
    const QString joined = QStringLiteral("and Оплата.Заказ_ID=Заказы.ID");
    EXPECT_EQ(s.text({12, 1}), "Итого:");
    EXPECT_DOUBLE_EQ(num(s, {12, 6}), sumOf(QStringLiteral("СуммаКлиенту"), orders, joined));
    EXPECT_DOUBLE_EQ(num(s, {12, 10}), kindEarnings(loaders));
    EXPECT_DOUBLE_EQ(num(s, {12, 11}), kindEarnings(packing));
    // Across the kinds this comes to 400 - 250 = 150.
    EXPECT_DOUBLE_EQ(num(s, {12, 12}), kindEarnings(loaders) + kindEarnings(packing));
    const double profit = sumOf(QStringLiteral("СуммаПрибыли"), orders, joined);
    EXPECT_DOUBLE_EQ(num(s, {12, 13}), profit);
    EXPECT_EQ(s.text({13, 1}), "Хозрасходы:");
    const double office = officeOracle(1, 2023, 3, 2023, 3);
    // Pins the oracle itself to 1000 + 500, so that a wrong statement in it cannot agree with an
    // equally wrong report.
    EXPECT_DOUBLE_EQ(office, 1500.0);
    EXPECT_DOUBLE_EQ(num(s, {13, 13}), office);
    EXPECT_EQ(s.text({14, 1}), "Остаток:");
    // The profit of the four orders is 2100, which leaves 2100 - 1500 = 600.
    EXPECT_DOUBLE_EQ(num(s, {14, 13}), profit - office);
    EXPECT_TRUE(s.font({14, 1}).bold.value_or(false));
    EXPECT_EQ(s.text({15, 1}), "");
    EXPECT_TRUE(s.pageSetup().landscape);

    // The money columns share the kind columns' width.
    EXPECT_DOUBLE_EQ(s.columnWidth(6), s.columnWidth(10));
    EXPECT_DOUBLE_EQ(s.columnWidth(13), s.columnWidth(11));

    // The full command builds the workbook again, logs it and opens it. A single opened document
    // afterwards also shows that the builder alone opened nothing.
    report::ProfitabilityReport(ctx, request());
    EXPECT_EQ(logActions().last(), "Отчет по расходам и рентабельности");
    EXPECT_EQ(opener->opened.size(), 1);
}

// Dropping the two route columns moves the sum from column 6 to 4 and the last column from 13 to
// 11.
TEST_P(ProfitabilityReportTest, WithoutRouteOnePerformerAndWholeMonths)
{
    scene();
    report::ProfitabilityRequest r = request();
    r.showRoute = false;
    r.workerId = gruzy;
    // These dates also take in o4 and the order of 2 April, but both belong to the other
    // performer, so o2 is the only order left.
    r.begin = QDate(2023, 3, 16);
    r.end = QDate(2023, 4, 10);
    office::Workbook wb = report::BuildProfitabilityReport(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 4}), "Сумма");
    EXPECT_EQ(s.text({2, 7}), "Водитель");
    EXPECT_EQ(s.text({2, 11}), "Прибыль\nпо заказу");
    EXPECT_EQ(s.text({2, 12}), "");
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 11);
    EXPECT_EQ(s.text({3, 1}), QString::number(o2));
    EXPECT_EQ(s.text({3, 5}), "Грузы");
    EXPECT_DOUBLE_EQ(num(s, {3, 4}), 3000.0);
    EXPECT_DOUBLE_EQ(num(s, {4, 4}), 3000.0);
    // Order in row 3, its subtotal in row 4, two blank rows, then the total.
    EXPECT_EQ(s.text({7, 1}), "Итого:");
    // The office expenses of March and April whole.
    const double office = officeOracle(1, 2023, 3, 2023, 4);
    // Neither the performer nor the exact days narrow the office expenses: 1000 + 500 of March and
    // 300 of April, although the period stops on 10 April.
    EXPECT_DOUBLE_EQ(office, 1800.0);
    EXPECT_DOUBLE_EQ(num(s, {8, 11}), office);
    EXPECT_DOUBLE_EQ(num(s, {9, 11}), 500.0 - office);
}

TEST_P(ProfitabilityReportTest, NoOrderAndNoKind)
{
    // scene() is not called, so no expense kind exists and the two result columns follow the nine
    // fixed ones directly, as columns 10 and 11.
    fillFirm();
    officeExpense(2023, 2, 1, 80000);
    report::ProfitabilityRequest r = request();
    // Equal dates turn the title from a range into a single day.
    r.begin = r.end = QDate(2023, 2, 28);
    office::Workbook wb = report::BuildProfitabilityReport(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({1, 1}), "Расходы и рентабельность\nза 28.02.2023");
    EXPECT_EQ(s.text({2, 10}), "Заработок\nна расходах");
    EXPECT_EQ(s.text({2, 11}), "Прибыль\nпо заказу");
    // Even without an order the subtotal row is written, in bold and with numeric zeros, so the
    // total still lands two blank rows below it.
    EXPECT_DOUBLE_EQ(num(s, {3, 6}), 0.0);
    EXPECT_DOUBLE_EQ(num(s, {3, 11}), 0.0);
    EXPECT_TRUE(s.font({3, 6}).bold.value_or(false));
    EXPECT_EQ(s.text({4, 1}), "");
    EXPECT_EQ(s.text({5, 1}), "");
    EXPECT_EQ(s.text({6, 1}), "Итого:");
    EXPECT_DOUBLE_EQ(num(s, {6, 11}), 0.0);
    EXPECT_EQ(s.text({7, 1}), "Хозрасходы:");
    // The row is stored under 1 February, yet the one-day period of the 28th picks it up because
    // whole months are counted.
    EXPECT_DOUBLE_EQ(num(s, {7, 11}), 800.0);
    EXPECT_EQ(s.text({8, 1}), "Остаток:");
    EXPECT_DOUBLE_EQ(num(s, {8, 11}), -800.0);
}

// A kind whose ID lies beyond the old fixed tables still has its column.
TEST_P(ProfitabilityReportTest, KindOfAnyId)
{
    scene();
    insert(QStringLiteral("Расходы"), {{QStringLiteral("ID"), 7001}, {QStringLiteral("Расход"), QStringLiteral("Ящики")}, {QStringLiteral("Тип"), 1},
                                       {QStringLiteral("Активно"), yes()}});
    expense(o1, 7001, 30000, 10000);
    office::Workbook wb = report::BuildProfitabilityReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({2, 12}), "Ящики");
    EXPECT_DOUBLE_EQ(num(s, {3, 12}), 200.0);
    // The third kind pushes the earnings to column 13. For o1 they are now 400 + 0 + 200 = 600.
    EXPECT_DOUBLE_EQ(num(s, {3, 13}), 600.0);
    EXPECT_DOUBLE_EQ(num(s, {12, 12}), kindEarnings(7001));
}
