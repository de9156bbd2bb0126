// The order book by months read back, and the drivers' working time: the minute marks of an order as a table of
// intervals (worked out by hand), the row's hours and mileage split, and the
// report read back over the period reports' orders on both databases.
#include "PeriodReportsFixture.h"
#include "ReportCells.h"

#include "documents/PDUnit.h"
#include "reports/DriverWorkTime.h"
#include "reports/MonthBook.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::report;
using kv::test::num;

namespace {

QDateTime T(int d, int h, int m, int s = 0)
{
    return QDateTime(QDate(2023, 3, d), QTime(h, m, s));
}

}  // namespace

TEST(DriverWorkTime, MinuteMarksOfAnOrder)
{
    const QSet<QDate> saturday{QDate(2023, 3, 18)};
    const struct {
        const char* name;
        QDateTime start, end;
        QTime from, to;
        QSet<QDate> off;
        bool night;
        qint64 w, n;
    } cases[] = {
        // Friday 16:30 to 17:30 in 08:00..17:00: 61 marks, 31 inside.
        {"worked example, night", T(17, 16, 30), T(17, 17, 30), {8, 0}, {17, 0}, {}, true, 31, 30},
        {"worked example", T(17, 16, 30), T(17, 17, 30), {8, 0}, {17, 0}, {}, false, 31, 0},
        {"end before start: one mark", T(17, 10, 0), T(17, 9, 0), {8, 0}, {17, 0}, {}, true, 1, 0},
        {"no end: one mark", T(17, 20, 0), QDateTime(), {8, 0}, {17, 0}, {}, true, 0, 1},
        {"the window's last minute is in", T(17, 17, 0), T(17, 17, 1), {8, 0}, {17, 0}, {}, true, 1, 1},
        {"seconds dropped, the end included", T(17, 16, 59, 45), T(17, 17, 0, 10), {8, 0}, {17, 0}, {}, false, 2, 0},
        {"a window starting after it ends", T(17, 10, 0), T(17, 11, 0), {18, 0}, {8, 0}, {}, true, 0, 61},
        {"a window starting within a minute", T(17, 8, 0), T(17, 8, 1), {8, 0, 30}, {17, 0}, {}, true, 1, 1},
        // Friday 22:00 to Saturday 09:00: 120 marks on Friday night, 541 on
        // Saturday of which 61 in the window.
        {"midnight into a day off, night", T(17, 22, 0), T(18, 9, 0), {8, 0}, {17, 0}, saturday, true, 0, 120 + 541},
        {"midnight into a day off", T(17, 22, 0), T(18, 9, 0), {8, 0}, {17, 0}, saturday, false, 0, 61},
        {"midnight into a working day, night", T(17, 22, 0), T(18, 9, 0), {8, 0}, {17, 0}, {}, true, 61, 600},
        // Three whole days of 1440 marks, 541 in the window each.
        {"three days", T(13, 0, 0), T(15, 23, 59), {8, 0}, {17, 0}, {}, true, 3 * 541, 3 * (1440 - 541)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkMinutes m = CountWorkMinutes(c.start, c.end, c.from, c.to, c.off, c.night);
        EXPECT_EQ(m.working, c.w);
        EXPECT_EQ(m.nonWorking, c.n);
    }
}

TEST(DriverWorkTime, RowOfADriver)
{
    const struct {
        qint64 w, n, km;
        double hw, hn, ht, kw, kn;
    } cases[] = {
        {31, 30, 100, 0.5, 0.5, 1.0, 50, 49},
        {31, 0, 100, 0.5, 0, 0.5, 100, 0},
        {0, 0, 50, 0, 0, 0, 0, 0},       // nothing counted: no split
        {3, 9, 7, 0.0, 0.2, 0.2, 1.75, 5.25},  // 0.05 h to 0.0, 0.15 h to 0.2 (even tenths)
        {122, 32, 200, 2.0, 0.5, 2.6, 158, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        const WorkRow r = WorkRowOf({c.w, c.n}, c.km);
        EXPECT_DOUBLE_EQ(r.working, c.hw);
        EXPECT_DOUBLE_EQ(r.nonWorking, c.hn);
        EXPECT_DOUBLE_EQ(r.total, c.ht);
        EXPECT_DOUBLE_EQ(r.kmWorking, c.kw);
        EXPECT_DOUBLE_EQ(r.kmNonWorking, c.kn);
        EXPECT_EQ(r.km, c.km);
    }
}

class DriverWorkTimeReport : public test::PeriodReportsFixture {
protected:
    void trips()
    {
        scene();
        const auto trip = [&](int order, const QVariant& end, double km) {
            update(QStringLiteral("Заказы"), order, {{QStringLiteral("ОкончаниеЗаказа"), end}});
            pay(order, {{QStringLiteral("Пробег"), km}});
        };
        trip(o1, at(2023, 3, 14, 10), 100);       // 61 marks in the window
        trip(o3, at(2023, 3, 16, 10), 20);        // its start only
        trip(o4, at(2023, 3, 15, 9), 5);          // firm 2
        trip(o5, at(2023, 3, 15, 12), 999);       // in the trash
        trip(o6, at(2023, 3, 18, 0, 30), 30);     // 23:59 to 00:30 the next day: 32 marks at night
        trip(o8, at(2023, 3, 17, 12, 59), 50);    // 60 marks
        trip(o7, at(2023, 3, 18, 5), 70);         // after the period
    }
    DriverWorkRequest request(bool night, bool all)
    {
        DriverWorkRequest r;
        r.firmId = 1;
        r.allFirms = all;
        r.begin = QDate(2023, 3, 14);
        r.end = QDate(2023, 3, 17);
        r.drivers = {{driver, QStringLiteral("Кузнецов К.К.")}, {driver2, QStringLiteral("Орлов О.О.")}};
        const auto [from, to] = ReadWorkWindow(ctx);
        r.from = from;
        r.to = to;
        r.daysOff = {QDate(2023, 3, 18)};
        r.useNight = night;
        return r;
    }
};
KV_INSTANTIATE_DB_TEST(DriverWorkTimeReport);

TEST_P(DriverWorkTimeReport, RowsOfTheDrivers)
{
    trips();
    const auto [from, to] = ReadWorkWindow(ctx);
    EXPECT_EQ(from, QTime(8, 0));
    EXPECT_EQ(to, QTime(20, 0));
    const struct {
        bool night, all;
        double b, c, d, e, f, g;
    } cases[] = {
        {true, false, 2.0, 158, 0.5, 40, 2.6, 200},
        {false, false, 2.0, 200, 0, 0, 2.0, 200},
        {false, true, 2.0, 205, 0, 0, 2.0, 205},  // o4 of firm 2: one more mark (2.05 h to the even tenth), 5 km
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.night).arg(c.all).toStdString());
        office::Workbook wb = BuildDriverWorkTime(ctx, request(c.night, c.all));
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Трудовой отчет");
        EXPECT_EQ(s.text({1, 1}), "Суммарный трудовой отчет по водителям\nза период с 14.03.2023 по 17.03.2023");
        // The report's name bold to its last letter, the period not.
        const QList<office::Run> title = s.runs({1, 1});
        ASSERT_EQ(title.size(), 2);
        EXPECT_EQ(title[0].text, "Суммарный трудовой отчет по водителям");
        EXPECT_TRUE(title[0].font.bold.value_or(false));
        EXPECT_FALSE(title[1].font.bold.value_or(false));
        EXPECT_EQ(s.text({2, 1}), "ФИО водителя");
        ASSERT_TRUE(s.mergedArea({3, 1}));
        EXPECT_EQ(s.text({2, 2}), "Рабочее время");
        EXPECT_EQ(s.text({3, 7}), "км");
        EXPECT_EQ(s.text({4, 1}), "Кузнецов К.К.");
        EXPECT_DOUBLE_EQ(num(s, {4, 2}), c.b);
        EXPECT_DOUBLE_EQ(num(s, {4, 3}), c.c);
        EXPECT_DOUBLE_EQ(num(s, {4, 4}), c.d);
        EXPECT_DOUBLE_EQ(num(s, {4, 5}), c.e);
        EXPECT_DOUBLE_EQ(num(s, {4, 6}), c.f);
        EXPECT_DOUBLE_EQ(num(s, {4, 7}), c.g);
        // A driver without orders: zeros.
        EXPECT_EQ(s.text({5, 1}), "Орлов О.О.");
        for (int col = 2; col <= 7; ++col)
            EXPECT_EQ(num(s, {5, col}), 0);
    }
    // The window typed is kept.
    StoreWorkWindow(ctx, QTime(9, 30), QTime(18, 0));
    const auto [f2, t2] = ReadWorkWindow(ctx);
    EXPECT_EQ(f2, QTime(9, 30));
    EXPECT_EQ(t2, QTime(18, 0));
}

// The order book by months: one sheet per month with orders, the earliest
// leftmost and active, the latest order first; an order without a driver
// is listed with the name blank; every row against the test's own
// statement.
TEST_P(DriverWorkTimeReport, MonthBook)
{
    scene();
    const int january = order(alpha, at(2023, 1, 10, 9), 70000, 50000, 0, 20000);
    payClient(january, at(2023, 1, 11, 9));
    MonthBookRequest r;
    r.firmId = 1;
    r.year = 2023;
    r.months = {1, 2, 3};
    office::Workbook wb = BuildMonthBook(ctx, r);
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.sheet(1).name(), "Январь");
    EXPECT_EQ(wb.sheet(2).name(), "Март");
    EXPECT_EQ(wb.activeSheet(), 1);
    office::Sheet& s = wb.sheet(2);
    EXPECT_EQ(s.text({1, 1}), "Дата");
    EXPECT_EQ(s.text({1, 6}), "Сумма\nИсп");
    EXPECT_EQ(s.text({1, 13}), "№ счета");
    db::Query q(db(), QStringLiteral("select z.ID as ID, z.НачалоЗаказа as D, o.СуммаКлиенту as S, o.ОплатаКлиента as P from Заказы z, Оплата o "
                                     "where o.Заказ_ID=z.ID and z.Клиент_ID>0 and z.Фирма_ID=1 and DATE(z.НачалоЗаказа) between '2023-03-01' "
                                     "and '2023-03-31' order by z.НачалоЗаказа desc, z.ID desc"));
    q.open();
    int y = 1;
    for (; !q.eof(); q.next()) {
        ++y;
        SCOPED_TRACE(q.integer("ID"));
        EXPECT_EQ(s.text({y, 1}), q.dateTime("D").toString("dd.MM.yyyy"));
        EXPECT_NEAR(num(s, {y, 10}), q.money("S").toDouble(), 0.005);
        EXPECT_EQ(s.text({y, 11}), q.boolean("P") ? "Оплачено" : "Не оплачено");
        EXPECT_EQ(s.text({y, 5}), q.integer("ID") == o2 ? QString() : QStringLiteral("Кузнецов К.К."));
    }
    EXPECT_EQ(y, 1 + 7);
    EXPECT_EQ(s.text({y + 1, 1}), QString());
    EXPECT_EQ(wb.sheet(1).text({2, 1}), "10.01.2023");
    EXPECT_EQ(wb.sheet(1).text({2, 12}), "11.01.2023");

    r.months = {2};
    EXPECT_THROW(BuildMonthBook(ctx, r), DocumentError);
    r.months = {};
    EXPECT_THROW(BuildMonthBook(ctx, r), DocumentError);
}
