/*
 * Checks the detailed report on a client's orders against cells worked out by hand. scene() stores
 * the orders, request() asks for 14 and 15 March, and each test builds the workbook in memory and
 * reads its sheet back by row and column. Orders start in row 3, under the title and the captions,
 * and the totals follow the last order after one empty row. scene() has to run before request(),
 * which copies the client's ID that scene() leaves in the fixture.
 */
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "ReportCells.h"
#include "reports/ClientDetailReport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::office::Cell;

using kv::test::num;

// Two orders of a vehicle type in the period: a forwarded one of two hours
// with a vehicle, a driver, mileage, extra supply and an expense, priced
// by the client's own price of the type; an intercity one without vehicle
// or driver (still billed). One of the next day stays out.
class ClientDetailReportTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        client = addClient(QStringLiteral("ООО 'Кавычки'"));
        update(QStringLiteral("Клиенты"), client, {{QStringLiteral("Подпись"), QStringLiteral("Смирнов А.А.")}});
        // The type's own price is 900,00 and 25,00, the client's price further down 800,00 and
        // 30,00. They differ in both amounts, so columns 8 and 9 show which of the two was taken.
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                                       {QStringLiteral("ВремяПодачи"), 65},
                                                       {QStringLiteral("Минимал"), 240},
                                                       {QStringLiteral("Аренда"), money(90000)},
                                                       {QStringLiteral("Пробег"), money(2500)}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")}});
        OrderPlan a;
        a.client = client;
        a.vehicleType = type;
        // Less than the type's Минимал of 240 on purpose: column 11 then shows 4:00, while column
        // 18 shows 3:00, these two hours and one of forwarding.
        a.minutes = 120;
        a.freight = true;
        a.km = 42.5;
        a.kopecks = 1200000;
        first = addOrder(a);
        // Set on the stored row and not in the plan, so the copy of the plan below does not hand
        // the vehicle, the driver or the number to the second order.
        update(QStringLiteral("Заказы"), first, {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Водитель_ID"), driver},
                                                {QStringLiteral("ДопПодача"), 90}, {QStringLiteral("OrderNum"), QStringLiteral("A-1")}});
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), first}, {QStringLiteral("Расход_ID"), 0},
                                             {QStringLiteral("Расходные"), money(50000)}});
        insert(QStringLiteral("Прайс"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("ТипТС_ID"), type},
                                         {QStringLiteral("Аренда"), money(80000)}, {QStringLiteral("Пробег"), money(3000)}});
        OrderPlan b = a;
        b.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 5));
        b.freight = false;
        b.intercity = true;
        b.km = 700;
        b.minutes = 1650;
        b.kopecks = 6000000;
        second = addOrder(b);
        // The first moment after the period, whose last day counts whole. Nothing but the start
        // differs from the second order, so only the date can keep this one out.
        b.begin = QDateTime(QDate(2023, 3, 16), QTime(0, 0));
        addOrder(b);
    }
    report::DetailRequest request() const
    {
        report::DetailRequest r;
        r.base.firmId = 1;
        r.base.clientId = client;
        r.base.begin = QDate(2023, 3, 14);
        r.base.end = QDate(2023, 3, 15);
        return r;
    }
    int client = 0, first = 0, second = 0;
};
// TEST_P bodies need an instantiation to supply their parameter; without one the tests below have
// nothing to run with.
KV_INSTANTIATE_DB_TEST(ClientDetailReportTest);

TEST_P(ClientDetailReportTest, RowsPricesTimesAndTotals)
{
    scene();
    office::Workbook wb = report::BuildClientDetailReport(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Детализация оказания услуг");
    EXPECT_EQ(s.text({1, 1}), "Акционерное общество ООО 'Кавычки'\nДетализация оказания услуг по клиенту\nс 14.03.2023 по 15.03.2023");
    ASSERT_TRUE(s.mergedArea({1, 1}));
    // The title stops one column short of the table, whose last column is 19.
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 18);
    EXPECT_EQ(s.text({2, 19}), "Итого");

    // The first: the client's price, forwarding, extra supply, times.
    EXPECT_EQ(s.text({3, 1}), "A-1");
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    EXPECT_EQ(s.text({3, 3}), "Москва, Тверская 1—Химки, Ленина 2");
    EXPECT_EQ(s.text({3, 4}), "Газель");
    EXPECT_EQ(s.text({3, 5}), "ГАЗель");
    EXPECT_EQ(s.text({3, 6}), "А123ВС77");
    EXPECT_EQ(s.text({3, 7}), "Кузнецов Олег Игоревич");
    EXPECT_EQ(num(s, {3, 8}), 800.0);
    EXPECT_EQ(num(s, {3, 9}), 30.0);
    EXPECT_EQ(num(s, {3, 10}), 42.5);
    EXPECT_EQ(s.text({3, 11}), "4:00");
    EXPECT_EQ(s.text({3, 12}), "1:05");
    EXPECT_EQ(s.text({3, 13}), "1:00");
    EXPECT_EQ(s.text({3, 14}), "1:30");
    EXPECT_EQ(num(s, {3, 15}), 500.0);
    EXPECT_EQ(s.text({3, 16}), "9:00");
    EXPECT_EQ(s.text({3, 17}), "13:00");
    EXPECT_EQ(s.text({3, 18}), "3:00");
    EXPECT_EQ(num(s, {3, 19}), 12000.0);
    // The second: intercity, no vehicle or driver, its ID, no extra supply.
    EXPECT_EQ(num(s, {4, 1}), double(second));
    // The client's price for the type exists, yet an intercity order shows dashes for both prices
    // and for the supply time. The total of column 12 is therefore the 1:05 of the first order
    // alone.
    for (int col : {8, 9, 12})
        EXPECT_EQ(s.text({4, col}), "—") << col;
    EXPECT_EQ(s.text({4, 5}), "");
    EXPECT_EQ(num(s, {4, 14}), 0.0);
    EXPECT_EQ(num(s, {4, 15}), 0.0);
    EXPECT_EQ(s.text({4, 16}), "10:05");
    // 1650 minutes are 27 × 60 + 30: hours run on past 24 and do not turn into days.
    EXPECT_EQ(s.text({4, 18}), "27:30");
    // The totals below an empty row.
    EXPECT_EQ(s.text({5, 1}), "");
    EXPECT_EQ(s.text({6, 1}), "Всего заказов:  2");
    // The sums by hand: 42,5 + 700 for the mileage, 180 + 1650 = 1830 minutes or 30:30 for the
    // time, 12 000 + 60 000 for the money.
    EXPECT_EQ(num(s, {6, 10}), 742.5);
    EXPECT_EQ(s.text({6, 12}), "1:05");
    EXPECT_EQ(s.text({6, 13}), "1:00");
    EXPECT_EQ(s.text({6, 14}), "1:30");
    EXPECT_EQ(num(s, {6, 15}), 500.0);
    EXPECT_EQ(s.text({6, 18}), "30:30");
    EXPECT_EQ(num(s, {6, 19}), 72000.0);
    EXPECT_TRUE(s.font({6, 19}).bold.value_or(false));
    // The signatures.
    EXPECT_EQ(s.text({9, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text({9, 10}), "Акционерное общество ООО 'Кавычки'");
    EXPECT_TRUE(s.text({11, 1}).endsWith(" ______________ (Иванов И.И.)"));
    EXPECT_TRUE(s.text({11, 10}).endsWith(" ______________ (Смирнов А.А.)"));

    // Unlike the Build function, this one returns the path of a file and leaves a line in the log.
    // That line names the client without the legal form which the title puts in front.
    EXPECT_TRUE(QFileInfo::exists(report::ClientDetailReport(ctx, request())));
    EXPECT_EQ(logActions().last(), "Детализация оказания услуг по клиенту ООО 'Кавычки'");
}

// The orders of chosen payment documents, whatever their dates.
TEST_P(ClientDetailReportTest, OrdersOfPaymentDocuments)
{
    scene();
    const int act = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3}, {QStringLiteral("НомерДок"), 4}, {QStringLiteral("Фир_ID"), 1}});
    update(QStringLiteral("Заказы"), second, {{QStringLiteral("Акт_ID"), act}});
    report::DetailRequest r = request();
    // No order of the scene starts on this day, so a report that still filtered by date would come
    // out empty. The title prints the dates all the same.
    r.base.begin = r.base.end = QDate(2020, 1, 1);
    // The kind of document, the same 3 as in ПлатДок above, and then the ID of its row.
    r.documents = {{3, act}};
    office::Workbook wb = report::BuildClientDetailReport(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nза 01.01.2020"));
    EXPECT_EQ(num(s, {3, 1}), double(second));
    EXPECT_EQ(s.text({4, 1}), "");
    EXPECT_EQ(s.text({5, 1}), "Всего заказов:  1");
}
