/*
 * Builds a performer's detailed report from a hand-made set of orders and compares the sheet cell
 * by cell with totals worked out by hand. Each test first calls scene(), which fills the database
 * and leaves the record ids in the fixture's fields; request() then turns those ids into the
 * report's parameters, and the workbook is read back without going through a file. That order
 * matters, because request() copies the performer's id, which is 0 until scene() has run. The
 * sheets share one layout: title in row 1, captions in row 2, data from row 3, then an empty row
 * and the totals.
 */
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "ReportCells.h"
#include "reports/WorkerReports.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::test::num;

// A performer's orders of 14–15 March on the performer side of firm 1:
//  A 14.03 09:00 — driver Кузнецов with own rates (550 an hour, 0 a km),
//    forwarded, 2 h, 42.5 km, performer expenses 300 (the client's 500 are
//    not its), 8 000;
//  B 14.03 12:00 — a type with the performer's own price (600 / 15), the
//    client pays the performer in cash: 900 of its 600, so -300;
//  C 15.03 10:05 — a type without its price, by tariff (650 / 18), driver
//    Петров with no own rates, 1 h, 2 500;
//  D 15.03 18:00 — intercity, no vehicle or driver, 700 km, 27:30, 10 000;
// and two engagements on another performer's order: Петров with a vehicle
// (700), Кузнецов without one (400). Another Кузнецов with rates of 999
// is the first of that name. Left out: an order of firm 2, one of the next
// day, one in the trash, one of another performer.
class WorkerDetailReportTest : public test::DocumentsTest {
protected:
    // The inserted amounts, times and rates are tied to literals in all the tests below, so
    // changing one here means recalculating the expected rows and totals. Sums are given in
    // kopecks: money(70000) is read back from a cell as 700.
    void scene()
    {
        fillFirm();
        client = addClient();
        // The short name carries quotes, LIKE wildcards and an SQL comment mark, and has to come
        // through unchanged: the action log is expected to repeat it literally. The title and the
        // signature block use the full name instead, and the signature line takes the name in
        // brackets from ИспПодпись.
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП 'Кавычки' %_ --")},
                                                        {QStringLiteral("ИспПолнНаим"), QStringLiteral("Индивидуальный предприниматель Кавычкин")},
                                                        {QStringLiteral("ИспВЛице"), QStringLiteral("Кавычкина Ивана Ивановича")},
                                                        {QStringLiteral("ИспПодпись"), QStringLiteral("Кавычкин И.И.")},
                                                        {QStringLiteral("Активно"), yes()}});
        other = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ООО Другой")}, {QStringLiteral("Активно"), yes()}});
        // The type's own rates, 700 and 20, must not show up in the report: the performer's price
        // of 600 and 15 for this type goes before them. The 65 minutes come out as "1:05" in
        // column 8.
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                                       {QStringLiteral("ВремяПодачи"), 65},
                                                       {QStringLiteral("СтавкаИсполнителя"), money(70000)},
                                                       {QStringLiteral("ПробегИсполнителя"), money(2000)}});
        const int type2 = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фура")},
                                                        {QStringLiteral("ВремяПодачи"), 90},
                                                        {QStringLiteral("СтавкаИсполнителя"), money(90000)},
                                                        {QStringLiteral("ПробегИсполнителя"), money(3000)}});
        // Tied to the second type, whose own rates are 900 and 30. Order C expects 650 and 18,
        // which shows that the tariff wins over the type when the performer has no price for it.
        const int tariff = insert(QStringLiteral("Тарифы"), {{QStringLiteral("ТипТС_ID"), type2},
                                                             {QStringLiteral("СтавкаИсполнителя"), money(65000)},
                                                             {QStringLiteral("ПробегИсполнителя"), money(1800)}});
        insert(QStringLiteral("ИспПрайс"), {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ТипТС_ID"), type},
                                            {QStringLiteral("Аренда"), money(60000)}, {QStringLiteral("Пробег"), money(1500)}});
        car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        // This id is deliberately not kept. A lookup by name instead of id would find this record
        // first and put 999 into order A's rate columns.
        insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов")}, {QStringLiteral("ЧасТариф"), money(99900)},
                                            {QStringLiteral("КмТариф"), money(99900)}, {QStringLiteral("Активно"), yes()}});
        // The zero per kilometre is a real rate here: row 3 expects 550 and 0, not 550 with the 15
        // of the performer's price filled in.
        kuznetsov = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов")}, {QStringLiteral("ЧасТариф"), money(55000)},
                                                        {QStringLiteral("КмТариф"), money(0)}, {QStringLiteral("Активно"), yes()}});
        petrov = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Петров")}, {QStringLiteral("Активно"), yes()}});

        // One plan is changed step by step and reused, so a field keeps its value until it is set
        // again. Order C, for example, still has the 60 minutes and 10 km set for B. The start of
        // order A is not set here and comes from the plan's default.
        OrderPlan s;
        s.client = client;
        s.vehicleType = type;
        s.minutes = 120;
        s.freight = true;
        s.km = 42.5;
        const int a = order(s, worker, 1, 800000, kuznetsov, car);
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Расход_ID"), 0},
                                             {QStringLiteral("Расходные"), money(50000)}, {QStringLiteral("Исп_Расходные"), money(30000)}});
        s.begin = QDateTime(QDate(2023, 3, 14), QTime(12, 0));
        s.freight = false;
        s.minutes = 60;
        s.km = 10;
        const int b = order(s, worker, 1, 60000, petrov, car);
        // Has to follow order(), which sets NalToWorker to no for each order it adds. The
        // performer is due 600 and already holds 900 of the client's money, so the row shows 600 −
        // 900 = −300.
        db::Query(db(), QStringLiteral("update Оплата set NalToWorker=:Y, Сумма=:S where Заказ_ID=:ID"))
            .bind(QStringLiteral("Y"), yes())
            .bind(QStringLiteral("S"), money(90000))
            .bind(QStringLiteral("ID"), b)
            .exec();
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 5));
        s.vehicleType = type2;
        s.tariff = tariff;
        order(s, worker, 1, 250000, petrov, car);
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(18, 0));
        s.intercity = true;
        s.km = 700;
        // 1650 minutes are 27 h 30 min; the report must print "27:30" and not wrap round after 24
        // hours.
        s.minutes = 1650;
        order(s, worker, 1, 1000000, 0, 0);
        // Left out.
        s.intercity = false;
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(11, 0));
        // This order and the next two start inside the period, so the firm, the performer or the
        // trash mark alone keeps each of them out. The 1 234 of this one returns in the test of
        // the firm choices.
        order(s, worker, 2, 123400, petrov, car);
        order(s, other, 1, 555500, petrov, car);
        const int trashed = order(s, worker, 1, 777700, petrov, car);
        // A negated client id is what puts the order in the trash here; its performer, firm and
        // date would otherwise let it into the report.
        update(QStringLiteral("Заказы"), trashed, {{QStringLiteral("Клиент_ID"), -client}});
        // Midnight is the first moment after the period. The last day counts in full, so an upper
        // bound that included the start of the next day would wrongly add 8 888.
        s.begin = QDateTime(QDate(2023, 3, 16), QTime(0, 0));
        order(s, worker, 1, 888800, petrov, car);

        // Starts before order C on the same day, yet its engagements are expected in rows 7 and 8,
        // after all the performer's own orders. The order itself belongs to the other performer,
        // so its 6 000 counts nowhere; only the engagement sums do.
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(8, 0));
        const int engaged = order(s, other, 1, 600000, petrov, car);
        insert(QStringLiteral("Привлечены"), {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Заказ_ID"), engaged},
                                              {QStringLiteral("Авто_ID"), car}, {QStringLiteral("Водитель_ID"), petrov},
                                              {QStringLiteral("ИспСум"), money(70000)}});
        // The order has a vehicle and Петров as its driver, while this engagement has no vehicle
        // and names Кузнецов. Row 8 expects an empty make and Кузнецов, so both must be taken from
        // the engagement and not from the order.
        insert(QStringLiteral("Привлечены"), {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Заказ_ID"), engaged},
                                              {QStringLiteral("Авто_ID"), 0}, {QStringLiteral("Водитель_ID"), kuznetsov},
                                              {QStringLiteral("ИспСум"), money(40000)}});
    }
    // Adds an order through the fixture, then sets its performer side. The plan is taken by value,
    // so the caller's copy stays as it was. The payment is changed by an update, which relies on
    // addOrder() having already created the row in Оплата; without that row the sum would silently
    // be missing.
    int order(OrderPlan s, int performer, int firm, std::int64_t kopecks, int driver, int vehicle)
    {
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("ФирмаИсп_ID"), firm},
                                              {QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("Автомобиль_ID"), vehicle}});
        db::Query q(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, NalToWorker=:N where Заказ_ID=:ID"));
        q.bind(QStringLiteral("S"), money(kopecks)).bind(QStringLiteral("N"), no()).bind(QStringLiteral("ID"), id).exec();
        return id;
    }
    // Asks for 14–15 March, both days included. A driver of 0 means every driver and a firm of -1
    // every firm.
    report::WorkerReportRequest request(int firm = 1, int driver = 0, bool details = true) const
    {
        report::WorkerReportRequest r;
        r.firmId = firm;
        r.workerId = worker;
        r.driverId = driver;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 15);
        r.useDetails = details;
        return r;
    }
    int client = 0, worker = 0, other = 0, car = 0, kuznetsov = 0, petrov = 0;
};
KV_INSTANTIATE_DB_TEST(WorkerDetailReportTest);

// With the breakdown: rows → cells, the rates by their precedence, the
// engagements, the totals by hand and both signatures.
TEST_P(WorkerDetailReportTest, WithTheBreakdown)
{
    scene();
    office::Workbook wb = report::BuildWorkerDetailReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Детализация оказания услуг");
    EXPECT_EQ(s.text({1, 1}), "Индивидуальный предприниматель Кавычкин\nДетализация оказания услуг по исполнителю\nс 14.03.2023 по 15.03.2023");
    // An assertion rather than an expectation, because the next line dereferences the result and
    // must not run when there is no merged area.
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 14);
    EXPECT_EQ(s.text({2, 1}), "Дата");
    EXPECT_EQ(s.text({2, 14}), "Итого");

    struct Row {
        int row;
        const char* day;
        const char* make;
        const char* driver;
        double hour, km;  // -1: a dash
        double distance;
        const char* supply;
        const char* forwarding;
        double expenses;
        const char* from;
        const char* to;
        const char* hours;
        double sum;
    };
    // Column 13 is the ordered time plus forwarding: order A has 120 minutes and 1:00 of
    // forwarding, which gives 3:00. It is not the difference of the two times before it, which are
    // four hours apart in each of these rows.
    const Row rows[] = {
        {3, "14.03.2023", "ГАЗель", "Кузнецов", 550, 0, 42.5, "1:05", "1:00", 300, "9:00", "13:00", "3:00", 8000},
        {4, "14.03.2023", "ГАЗель", "Петров", 600, 15, 10, "1:05", "0:00", 0, "12:00", "16:00", "1:00", -300},
        {5, "15.03.2023", "ГАЗель", "Петров", 650, 18, 10, "1:30", "0:00", 0, "10:05", "14:05", "1:00", 2500},
        {6, "15.03.2023", "", "", -1, -1, 700, "—", "0:00", 0, "18:00", "22:00", "27:30", 10000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text({r.row, 1}), r.day);
        EXPECT_EQ(s.text({r.row, 2}), r.make);
        EXPECT_EQ(s.text({r.row, 4}), r.driver);
        if (r.hour < 0) {
            EXPECT_EQ(s.text({r.row, 5}), "—");
            EXPECT_EQ(s.text({r.row, 6}), "—");
        } else {
            EXPECT_EQ(num(s, {r.row, 5}), r.hour);
            EXPECT_EQ(num(s, {r.row, 6}), r.km);
        }
        EXPECT_EQ(num(s, {r.row, 7}), r.distance);
        EXPECT_EQ(s.text({r.row, 8}), r.supply);
        EXPECT_EQ(s.text({r.row, 9}), r.forwarding);
        EXPECT_EQ(num(s, {r.row, 10}), r.expenses);
        EXPECT_EQ(s.text({r.row, 11}), r.from);
        EXPECT_EQ(s.text({r.row, 12}), r.to);
        EXPECT_EQ(s.text({r.row, 13}), r.hours);
        EXPECT_EQ(num(s, {r.row, 14}), r.sum);
    }
    EXPECT_EQ(s.text({3, 3}), "А123ВС77");
    // The engagements: the engaged vehicle and driver, a dash over E:M.
    EXPECT_EQ(s.text({7, 1}), "15.03.2023");
    EXPECT_EQ(s.text({7, 2}), "ГАЗель");
    EXPECT_EQ(s.text({7, 4}), "Петров");
    ASSERT_TRUE(s.mergedArea({7, 5}));
    EXPECT_EQ(s.mergedArea({7, 5})->last.col, 13);
    EXPECT_EQ(s.text({7, 5}), "—");
    EXPECT_EQ(num(s, {7, 14}), 700.0);
    EXPECT_EQ(s.text({8, 2}), "");
    EXPECT_EQ(s.text({8, 4}), "Кузнецов");
    EXPECT_EQ(num(s, {8, 14}), 400.0);
    // Totals below an empty row: 8 000 − 300 + 2 500 + 10 000 + 700 + 400;
    // hours 3:00 + 1:00 + 1:00 + 27:30.
    EXPECT_EQ(s.text({9, 1}), "");
    // Four own orders and two engagements; each engagement counts as one, even though both belong
    // to the same order.
    EXPECT_EQ(s.text({10, 1}), "Всего заказов:  6");
    EXPECT_EQ(num(s, {10, 10}), 300.0);
    EXPECT_EQ(s.text({10, 13}), "32:30");
    EXPECT_EQ(num(s, {10, 14}), 21300.0);
    EXPECT_TRUE(s.font({10, 14}).bold.value_or(false));
    // Both signatures.
    EXPECT_EQ(s.text({13, 1}), "Общество с ограниченной ответственностью «Вектор»");
    // The names stand three rows below the totals and the signature lines five rows below, the
    // firm from column 1 and the performer from column 10.
    EXPECT_EQ(s.text({13, 10}), "Индивидуальный предприниматель Кавычкин");
    EXPECT_TRUE(s.text({15, 1}).endsWith(" ______________ (Иванов И.И.)"));
    EXPECT_TRUE(s.text({15, 10}).endsWith(" ______________ (Кавычкин И.И.)"));
    EXPECT_TRUE(s.pageSetup().landscape.value_or(false));

    // Unlike the Build function, this call leaves a file and returns its path. It also writes the
    // log entry checked next, so the two lines must keep their order.
    EXPECT_TRUE(QFileInfo::exists(report::WorkerDetailReport(ctx, request())));
    EXPECT_EQ(logActions().last(), "Детализация оказания услуг по исполнителю ИП 'Кавычки' %_ --");
}

// Without the breakdown the five columns are left, no signatures, upright.
TEST_P(WorkerDetailReportTest, WithoutTheBreakdownFiveColumns)
{
    scene();
    office::Workbook wb = report::BuildWorkerDetailReport(ctx, request(1, 0, false));
    office::Sheet& s = wb.sheet(1);
    const QStringList captions = {"Дата", "Марка", "Номер", "Водитель", "Итого"};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(s.text({2, c}), captions[c - 1]);
    EXPECT_EQ(s.text({2, 6}), "");
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 5);
    // The same rows as with the breakdown, with the sum moved from column 14 to column 5.
    EXPECT_EQ(num(s, {3, 5}), 8000.0);
    EXPECT_EQ(num(s, {4, 5}), -300.0);
    EXPECT_EQ(s.text({7, 4}), "Петров");
    EXPECT_EQ(num(s, {7, 5}), 700.0);
    EXPECT_FALSE(s.mergedArea({7, 5}));
    EXPECT_EQ(s.text({10, 1}), "Всего заказов:  6");
    EXPECT_EQ(num(s, {10, 5}), 21300.0);
    // The range covers rows 13 and 15 and columns 1 and 10, where both signatures stand in the
    // detailed form.
    for (int row = 11; row <= 16; ++row)
        for (int col = 1; col <= 10; ++col)
            EXPECT_EQ(s.text({row, col}), "") << row << ":" << col;
    EXPECT_FALSE(s.pageSetup().landscape.value_or(false));
}

// The firm and driver choices: which orders and engagements count, and
// whether the firm signs.
TEST_P(WorkerDetailReportTest, FirmAndDriverChoices)
{
    scene();
    struct Case {
        int firm;
        bool driverKuznetsov;
        int rows;
        double total;
        bool signature;
    };
    // With firm 2 only its own order remains: the engagements drop out too, since the order they
    // belong to is on firm 1. With every firm chosen there is no single one to sign, so the
    // signature is absent.
    const Case cases[] = {
        {1, false, 6, 21300, true},
        {-1, false, 7, 22534, false},  // firm 2's order of 1 234 too
        {1, true, 2, 8400, true},      // A and Кузнецов's engagement
        {2, false, 1, 1234, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firm);
        SCOPED_TRACE(c.driverKuznetsov);
        office::Workbook wb = report::BuildWorkerDetailReport(ctx, request(c.firm, c.driverKuznetsov ? kuznetsov : 0));
        office::Sheet& s = wb.sheet(1);
        // Two heading rows, the data rows, an empty row and then the totals: six rows put them in
        // row 10, one row in row 5.
        const int totals = 2 + c.rows + 2;
        EXPECT_EQ(s.text({totals, 1}), QStringLiteral("Всего заказов:  %1").arg(c.rows));
        EXPECT_EQ(num(s, {totals, 14}), c.total);
        // Looks only at column 1, the firm's side, five rows below the totals; the performer's
        // signature is not checked here.
        EXPECT_EQ(s.text({totals + 5, 1}).contains(QStringLiteral(" ______________ (")), c.signature);
    }
}
