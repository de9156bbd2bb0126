#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "ReportCells.h"
#include "reports/WorkerReports.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// A performer of an awkward name with an advance of 1 000, its orders of
// firm 1 in 14–17 March: one paid in full, one whose client paid 1 000 of
// 2 500 to it in cash (unpaid), one unpaid with two part payments (the last
// at 23:59 of the last day), and an order of another performer it was
// engaged on, unpaid. Left out unless asked: an order of firm 2, an order
// of another driver in the period (only when one driver is asked), one at
// 00:00 of the next day.
class WorkerReportsTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        client = addClient();
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП 'Кавычки' %_ --")},
                                                        {QStringLiteral("ИспПолнНаим"), QStringLiteral("Индивидуальный предприниматель Кавычкин")},
                                                        {QStringLiteral("ИспОстаток"), money(100000)},
                                                        {QStringLiteral("Активно"), yes()}});
        other = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ООО Другой")}, {QStringLiteral("Активно"), yes()}});
        OrderPlan s;
        s.client = client;
        paid = order(s, worker, 1, 300000, 7);
        update(QStringLiteral("Заказы"), paid, {{QStringLiteral("OrderNum"), QStringLiteral("W-1")}});
        pay(paid, at(2023, 3, 16));
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 0));
        cash = order(s, worker, 1, 250000, 7);
        db::Query(db(), QStringLiteral("update Оплата set NalToWorker=:Y, Сумма=:S where Заказ_ID=:ID"))
            .bind(QStringLiteral("Y"), yes())
            .bind(QStringLiteral("S"), money(100000))
            .bind(QStringLiteral("ID"), cash)
            .exec();
        s.begin = QDateTime(QDate(2023, 3, 16), QTime(9, 0));
        otherFirm = order(s, worker, 2, 900000, 7);
        otherDriver = order(s, worker, 1, 110000, 8);
        s.begin = QDateTime(QDate(2023, 3, 17), QTime(23, 59));
        parts = order(s, worker, 1, 200000, 7);
        part(parts, 30000, at(2023, 3, 21), QString());
        part(parts, 50000, at(2023, 3, 20), QStringLiteral("аванс"));
        s.begin = QDateTime(QDate(2023, 3, 18), QTime(0, 0));
        order(s, worker, 1, 400000, 7);
        s.begin = QDateTime(QDate(2023, 3, 14), QTime(12, 0));
        engaged = order(s, other, 1, 600000, 9);
        insert(QStringLiteral("Привлечены"), {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Заказ_ID"), engaged},
                                              {QStringLiteral("ИспСум"), money(70000)}, {QStringLiteral("ИспОпл"), no()}});
    }
    int order(OrderPlan s, int performer, int firm, std::int64_t kopecks, int driver)
    {
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("ФирмаИсп_ID"), firm},
                                              {QStringLiteral("Водитель_ID"), driver}});
        db::Query q(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S, ОплатаИсполнителю=:N, Сумма=:Z, NalToWorker=:N2 where Заказ_ID=:ID"));
        q.bind(QStringLiteral("S"), money(kopecks)).bind(QStringLiteral("N"), no()).bind(QStringLiteral("N2"), no());
        q.bind(QStringLiteral("Z"), money(0)).bind(QStringLiteral("ID"), id).exec();
        return id;
    }
    void pay(int id, const QVariant& day)
    {
        db::Query q(db(), QStringLiteral("update Оплата set ОплатаИсполнителю=:Y, ОплИспДата=:D where Заказ_ID=:ID"));
        q.bind(QStringLiteral("Y"), yes()).bind(QStringLiteral("D"), day).bind(QStringLiteral("ID"), id).exec();
    }
    void part(int id, std::int64_t kopecks, const QVariant& day, const QString& comment)
    {
        insert(QStringLiteral("ВодЧастОпл"), {{QStringLiteral("Заказ_ID"), id}, {QStringLiteral("ВодЧастОплСум"), money(kopecks)},
                                              {QStringLiteral("ВодЧастОплДата"), day}, {QStringLiteral("Comment"), comment}});
    }
    report::WorkerReportRequest request(int firm = 1, int driver = 7) const
    {
        report::WorkerReportRequest r;
        r.firmId = firm;
        r.workerId = worker;
        r.driverId = driver;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 17);
        return r;
    }
    static bool red(office::Sheet& s, office::Cell c)
    {
        const auto color = s.font(c).color;
        return color && color->r == 0xFF && color->g == 0 && color->b == 0;
    }
    int client = 0, worker = 0, other = 0, paid = 0, cash = 0, otherFirm = 0, otherDriver = 0, parts = 0, engaged = 0;
};
KV_INSTANTIATE_DB_TEST(WorkerReportsTest);

// Rows → cells and the totals by hand: paid 3 000 + 500 + 300, debt
// 1 500 + 2 000 − 800 + 700, the advance of 1 000 taken off the debt.
TEST_P(WorkerReportsTest, CashReportRowsAndTotals)
{
    scene();
    office::Workbook wb = report::BuildWorkerCashReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расчет по исполнителю");
    EXPECT_EQ(s.text({1, 1}), "Индивидуальный предприниматель Кавычкин\nРасчет по исполнителю\nс 14.03.2023 по 17.03.2023");
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 5);
    EXPECT_EQ(s.text({2, 6}), "Комментарий");

    // Paid in full: its sum, then what was paid and when.
    EXPECT_EQ(s.text({3, 1}), "W-1");
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    EXPECT_EQ(num(s, {3, 3}), 3000.0);
    EXPECT_TRUE(s.font({3, 3}).bold.value_or(false));
    EXPECT_EQ(num(s, {4, 4}), 3000.0);
    EXPECT_EQ(s.text({4, 5}), "16.03.2023");
    ASSERT_TRUE(s.mergedArea({3, 1}));
    EXPECT_EQ(s.mergedArea({3, 1})->last.row, 4);
    // The cash the client handed over is taken off; unpaid: red.
    EXPECT_EQ(num(s, {5, 1}), double(cash));
    EXPECT_EQ(num(s, {5, 3}), 1500.0);
    EXPECT_TRUE(red(s, {5, 3}));
    EXPECT_TRUE(s.font({5, 3}).bold.value_or(false));
    EXPECT_FALSE(s.mergedArea({5, 1}));
    // Part payments by day, with their comments.
    EXPECT_EQ(num(s, {6, 1}), double(parts));
    EXPECT_EQ(s.text({6, 2}), "17.03.2023");
    EXPECT_EQ(num(s, {6, 3}), 2000.0);
    EXPECT_FALSE(red(s, {6, 3}));
    EXPECT_EQ(num(s, {7, 4}), 500.0);
    EXPECT_EQ(s.text({7, 5}), "20.03.2023");
    EXPECT_EQ(s.text({7, 6}), "аванс");
    EXPECT_EQ(num(s, {8, 4}), 300.0);
    EXPECT_EQ(s.text({8, 6}), "");
    ASSERT_TRUE(s.mergedArea({6, 2}));
    EXPECT_EQ(s.mergedArea({6, 2})->last.row, 8);
    // The order it was engaged on, whoever drove it.
    EXPECT_EQ(num(s, {9, 1}), double(engaged));
    EXPECT_EQ(num(s, {9, 3}), 700.0);
    EXPECT_TRUE(red(s, {9, 3}));

    EXPECT_EQ(s.text({11, 1}), "Итого к оплате:");
    EXPECT_EQ(num(s, {11, 3}), 7200.0);
    EXPECT_EQ(s.text({12, 1}), "Оплачено:");
    EXPECT_EQ(num(s, {12, 4}), 3800.0);
    EXPECT_EQ(s.text({14, 1}), "Задолженность:");
    EXPECT_EQ(num(s, {14, 3}), 3400.0);
    EXPECT_TRUE(red(s, {14, 3}));
    EXPECT_EQ(s.text({15, 1}), "Остаток на счету:");
    EXPECT_EQ(num(s, {15, 4}), 1000.0);
    EXPECT_EQ(s.text({16, 1}), "Остаток долга:");
    EXPECT_EQ(num(s, {16, 3}), 2400.0);
    EXPECT_TRUE(s.font({16, 1}).bold.value_or(false));
    EXPECT_EQ(s.text({19, 1}), "Общество с ограниченной ответственностью «Вектор»");
}

// What the firm and driver choices take in: the report's rows and the
// dialog's count agree.
TEST_P(WorkerReportsTest, FirmAndDriverScope)
{
    scene();
    struct Case {
        int firm, driver;
        QList<int> orders;
        bool signature;
    };
    const Case cases[] = {
        {1, 7, {paid, cash, parts}, true},
        {1, 0, {paid, cash, otherDriver, parts}, true},
        {-1, 7, {paid, cash, otherFirm, parts}, false},
        {-1, 0, {paid, cash, otherFirm, otherDriver, parts}, false},
    };
    for (const Case& c : cases) {
        const report::WorkerReportRequest r = request(c.firm, c.driver);
        EXPECT_EQ(report::WorkerOrderCount(ctx, r, false, false), c.orders.size()) << c.firm << " " << c.driver;
        office::Workbook wb = report::BuildWorkerCashReport(ctx, r);
        office::Sheet& s = wb.sheet(1);
        QList<int> listed;
        for (int row = 3; row < 40; ++row) {
            if (s.text({row, 1}) == "Итого к оплате:")
                break;
            const double id = num(s, {row, 1});
            if (s.text({row, 1}) == "W-1")
                listed << paid;
            else if (id > 0 && id != double(engaged))
                listed << int(id);
        }
        EXPECT_EQ(listed, c.orders) << c.firm << " " << c.driver;
        bool signed_ = false;
        for (int row = 3; row < 60; ++row)
            signed_ = signed_ || s.text({row, 1}) == "Общество с ограниченной ответственностью «Вектор»";
        EXPECT_EQ(signed_, c.signature) << c.firm;
    }
    // Orders already paid to it are not counted for part payments.
    EXPECT_EQ(report::WorkerOrderCount(ctx, request(1, 0), true, true), 4);
}

// The dialog's count for the part payments is the orders the report lists:
// those billed by the firm (its own firm), not those the firm pays the
// performer for. otherFirm is billed by firm 1 and paid by firm 2.
TEST_P(WorkerReportsTest, PiecePaymentCountIsTheReportsOrders)
{
    scene();
    struct Case {
        int firm, driver;
        QList<int> orders;
    };
    const Case cases[] = {
        {1, 0, {cash, otherFirm, otherDriver, parts}},
        {1, 7, {cash, otherFirm, parts}},
        {2, 0, {}},
        {-1, 0, {cash, otherFirm, otherDriver, parts}},
    };
    for (const Case& c : cases) {
        const report::WorkerReportRequest r = request(c.firm, c.driver);
        EXPECT_EQ(report::WorkerOrderCount(ctx, r, true, true), c.orders.size()) << c.firm << " " << c.driver;
        office::Workbook wb = report::BuildWorkerPiecePaymentReport(ctx, r);
        QList<int> listed;
        for (int row = 3; !wb.sheet(1).text({row, 2}).isEmpty(); ++row)
            if (const int id = int(num(wb.sheet(1), {row, 1})); id != engaged)
                listed << id;
        EXPECT_EQ(listed, c.orders) << c.firm << " " << c.driver;
    }
}

// The performer-side amounts by kind (the client-side ones and the kinds
// not shown count nowhere); the driver named in the title when one is asked.
TEST_P(WorkerReportsTest, ExpencesReport)
{
    scene();
    insert(QStringLiteral("Водители"), {{QStringLiteral("ID"), 7}, {QStringLiteral("Водитель"), QStringLiteral("Иванов")}});
    const auto kind = [this](const QString& name, int type) {
        return insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), name}, {QStringLiteral("Тип"), type}, {QStringLiteral("Активно"), yes()}});
    };
    const int fuel = kind(QStringLiteral("Топливо"), 1);
    const int road = kind(QStringLiteral("Платная дорога"), 1);
    const int office = kind(QStringLiteral("Аренда офиса"), 2);
    const auto expense = [this](int order, int k, std::int64_t worker, std::int64_t client) {
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Расход_ID"), k},
                                             {QStringLiteral("Исп_Расходные"), money(worker)}, {QStringLiteral("Расходные"), money(client)}});
    };
    expense(paid, fuel, 30000, 77700);
    expense(paid, road, 20000, 0);
    expense(paid, office, 99900, 0);
    expense(parts, fuel, 10000, 0);
    expense(otherDriver, fuel, 55500, 0);

    office::Workbook wb = report::BuildWorkerExpencesReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Расходы исполнителя");
    EXPECT_EQ(s.text({1, 1}), "Индивидуальный предприниматель Кавычкин — водитель Иванов\nОтчет по расходам исполнителя\nс 14.03.2023 по 17.03.2023");
    // Kinds by name: "Платная дорога", "Топливо"; then the total and profit.
    EXPECT_EQ(s.text({2, 2}), "Платная дорога");
    EXPECT_EQ(s.text({2, 3}), "Топливо");
    EXPECT_EQ(num(s, {3, 1}), double(paid));
    EXPECT_EQ(num(s, {3, 2}), 200.0);
    EXPECT_EQ(num(s, {3, 3}), 300.0);
    EXPECT_EQ(num(s, {3, 4}), 500.0);
    EXPECT_EQ(num(s, {4, 1}), double(cash));
    EXPECT_EQ(num(s, {4, 4}), 0.0);
    // Billed by firm 1, its performer paid by firm 2.
    EXPECT_EQ(num(s, {5, 1}), double(otherFirm));
    EXPECT_EQ(num(s, {6, 1}), double(parts));
    EXPECT_EQ(num(s, {6, 3}), 100.0);
    EXPECT_EQ(s.text({8, 1}), "Итого:");
    EXPECT_EQ(num(s, {8, 3}), 400.0);
    EXPECT_EQ(num(s, {8, 4}), 600.0);

    // Every driver and every firm: the other driver's and firm's orders too.
    office::Workbook all = report::BuildWorkerExpencesReport(ctx, request(-1, 0));
    office::Sheet& a = all.sheet(1);
    EXPECT_TRUE(a.text({1, 1}).startsWith("Индивидуальный предприниматель Кавычкин\n"));
    int rows = 0;
    for (int row = 3; num(a, {row, 1}) > 0; ++row)
        ++rows;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(num(a, {rows + 4, 3}), 955.0);
}

// The expenses are of the orders the chosen firm bills, whichever firm pays
// the performer: otherFirm is billed by firm 1 and paid by firm 2, the
// order added here billed by firm 2 and paid by firm 1.
TEST_P(WorkerReportsTest, ExpencesReportIsOfTheBillingFirm)
{
    scene();
    OrderPlan s;
    s.client = client;
    s.firm = 2;
    s.begin = QDateTime(QDate(2023, 3, 15), QTime(12, 0));
    const int billedBy2 = order(s, worker, 1, 50000, 7);
    const auto listed = [this](int firm) {
        office::Workbook wb = report::BuildWorkerExpencesReport(ctx, request(firm, 7));
        QList<int> ids;
        for (int row = 3; num(wb.sheet(1), {row, 1}) > 0; ++row)
            ids << int(num(wb.sheet(1), {row, 1}));
        return ids;
    };
    EXPECT_EQ(listed(1), (QList<int>{paid, cash, otherFirm, parts}));
    EXPECT_EQ(listed(2), (QList<int>{billedBy2}));
    // The dialog's count for the expenses is of the same orders.
    EXPECT_EQ(report::WorkerOrderCount(ctx, request(1, 7), false, true), 4);
    EXPECT_EQ(report::WorkerOrderCount(ctx, request(2, 7), false, true), 1);
}

// The orders not yet paid to the performer (of the order's own firm, here
// firm 1 for all), what was paid in part and the rest, then its unpaid
// engagement; the totals under a line.
TEST_P(WorkerReportsTest, PiecePaymentReport)
{
    scene();
    office::Workbook wb = report::BuildWorkerPiecePaymentReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Частичная оплата исполнителю");
    EXPECT_EQ(s.text({1, 1}), "Индивидуальный предприниматель Кавычкин\nЧастичная оплата исполнителю\nза период с 14.03.2023 по 17.03.2023");
    struct Row {
        int order;
        double due, paid, rest;
    };
    const Row rows[] = {{cash, 2500, 0, 2500}, {otherFirm, 9000, 0, 9000}, {parts, 2000, 800, 1200}, {engaged, 700, 0, 700}};
    int y = 3;
    for (const Row& r : rows) {
        EXPECT_EQ(num(s, {y, 1}), double(r.order)) << y;
        EXPECT_EQ(num(s, {y, 3}), r.due) << y;
        EXPECT_EQ(num(s, {y, 4}), r.paid) << y;
        EXPECT_EQ(num(s, {y, 5}), r.rest) << y;
        ++y;
    }
    EXPECT_EQ(s.text({y, 1}), "");
    ++y;
    EXPECT_EQ(num(s, {y, 3}), 14200.0);
    EXPECT_EQ(num(s, {y, 4}), 800.0);
    EXPECT_EQ(num(s, {y, 5}), 13400.0);
    EXPECT_TRUE(s.font({y, 3}).bold.value_or(false));

    // Another firm: none of the orders, the engagement neither.
    office::Workbook other = report::BuildWorkerPiecePaymentReport(ctx, request(2, 0));
    EXPECT_EQ(other.sheet(1).text({3, 1}), "");
}
