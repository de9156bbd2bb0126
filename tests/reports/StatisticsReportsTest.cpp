// The statistics and planned-payment reports against the test's own
// statements over the fixture (StatisticsFixture.h): every figure of a sheet
// is what a statement of the test finds (days taken by the database's
// DATE()).
#include "StatisticsFixture.h"
#include "ReportCells.h"

#include "documents/PDUnit.h"
#include "platform/office/Converter.h"
#include "reports/StatisticsReports.h"
#include "support/OfficeTools.h"

#include <QFileInfo>

#include <cmath>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

namespace {

QString Iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

}  // namespace

class StatisticsReportsTest : public test::StatisticsFixture {
protected:
    report::PeriodRequest request(int kind, const QDate& b = QDate(2023, 3, 14), const QDate& e = QDate(2023, 3, 17), bool all = false) const
    {
        report::PeriodRequest r;
        r.kind = kind;
        r.firmId = 1;
        r.allFirms = all;
        r.begin = b;
        r.end = e;
        return r;
    }
    static QString firmOf(bool all, const QString& column = QStringLiteral("z.Фирма_ID"))
    {
        return all ? QString() : QStringLiteral(" and %1=1").arg(column);
    }
    QString dayOf(const QString& sql, const QVariantMap& binds = {})
    {
        db::Query q(db(), sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        const QDateTime t = q.eof() ? QDateTime() : q.dateTime(q.fieldNames().value(0));
        return t.isValid() ? t.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
};
KV_INSTANTIATE_DB_TEST(StatisticsReportsTest);

// Per day: the orders starting on it, their turnover with clients and
// performers (engaged ones included), the expenses taken from the profit,
// bonuses, dispatchers' pay, taxes, net profit and profitability; a day
// without orders holds zeros without a number format; the totals row with
// the mean of the days' profitability.
TEST_P(StatisticsReportsTest, DailyTurnoverEqualsItsComputation)
{
    statistics();
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all firms" : "firm 1");
        office::Workbook wb = report::BuildDailyTurnover(ctx, request(12, QDate(2023, 3, 13), QDate(2023, 3, 17), all));
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Обороты по дням");
        EXPECT_TRUE(s.text({1, 1}).startsWith(all ? "По всем фирмам\nОбороты по дням\n" : "Общество с ограниченной ответственностью «Вектор»\n"));
        EXPECT_TRUE(s.text({1, 1}).endsWith("\nс 13.03.2023 по 17.03.2023"));
        EXPECT_EQ(s.text({2, 11}), "Процент\nрентабельности");
        const QString orders = QStringLiteral(" from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.Клиент_ID>0 and DATE(z.НачалоЗаказа)=:D") + firmOf(all);
        double totals[9] = {};
        double rates = 0;
        int rated = 0;
        int y = 3;
        for (QDate d(2023, 3, 13); d <= QDate(2023, 3, 17); d = d.addDays(1), ++y) {
            SCOPED_TRACE(Iso(d).toStdString());
            const QVariantMap at{{QStringLiteral("D"), Iso(d)}};
            const double n = value("select count(*)" + orders, at);
            const double S = value("select sum(o.Сумма)" + orders, at);
            const double W = value("select sum(o.СуммаИсполнителю)" + orders, at);
            const double E = value("select sum(p.ИспСум) from Привлечены p, Заказы z, Оплата o where p.Заказ_ID=z.ID and o.Заказ_ID=z.ID"
                                   " and z.Клиент_ID>0 and DATE(z.НачалоЗаказа)=:D" + firmOf(all), at);
            const double X = value("select sum(r.Расходные + r.Исп_Расходные) from Расходные r, Расходы k, Заказы z, Оплата o"
                                   " where r.Заказ_ID=z.ID and o.Заказ_ID=z.ID and k.ID=r.Расход_ID and k.ExpenseMode=3"
                                   " and z.Клиент_ID>0 and DATE(z.НачалоЗаказа)=:D" + firmOf(all), at);
            const double B = value("select sum(o.BonusSum)" + orders, at);
            const double D = value("select sum(o.СуммаДиспетчеру)" + orders, at);
            const double P = value("select sum(o.СуммаПрибыли)" + orders, at);
            const double G = S - W - E;
            const double T = G - P - B - D - X;
            const double R = S != 0 ? std::round(P / S * 10000.0) / 100.0 : 0;
            EXPECT_EQ(s.text({y, 1}), d.toString("dd.MM.yyyy"));
            EXPECT_EQ(num(s, {y, 2}), n);
            EXPECT_TRUE(s.font({y, 2}).bold);
            const double want[9] = {S, W + E, G, X, B, D, T, P, R};
            for (int i = 0; i < 9; ++i) {
                EXPECT_NEAR(num(s, {y, 3 + i}), want[i], 0.005) << "column " << 3 + i;
                if (i < 8)
                    totals[i] += want[i];
            }
            if (n == 0) {
                EXPECT_NE(s.numberFormat({y, 3}), s.numberFormat({8, 3}));
            }
            if (R != 0) {
                rates += R;
                ++rated;
            }
        }
        ASSERT_EQ(y, 8);
        EXPECT_DOUBLE_EQ(num(s, {y, 2}), count("select count(*) from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.Клиент_ID>0"
                                                 " and DATE(z.НачалоЗаказа) between '2023-03-13' and '2023-03-17'" + firmOf(all)));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(num(s, {y, 3 + i}), totals[i], 0.005) << "total " << 3 + i;
        EXPECT_NEAR(num(s, {y, 11}), std::round(rates / rated * 100.0) / 100.0, 0.005);
        EXPECT_TRUE(s.font({y, 5}).bold);
        EXPECT_EQ(s.mergedArea({1, 1})->last.col, 11);
    }
    // A period that ends before it starts: one day, with its figures (as a
    // period of that day alone gives them).
    office::Workbook one = report::BuildDailyTurnover(ctx, request(12, QDate(2023, 3, 14), QDate(2023, 3, 10)));
    office::Workbook day = report::BuildDailyTurnover(ctx, request(12, QDate(2023, 3, 14), QDate(2023, 3, 14)));
    EXPECT_EQ(one.sheet(1).text({3, 1}), "14.03.2023");
    EXPECT_EQ(one.sheet(1).text({4, 1}), "");
    ASSERT_GT(num(day.sheet(1), {3, 2}), 0) << "the fixture has orders that day";
    for (int col = 2; col <= 11; ++col)
        EXPECT_EQ(one.sheet(1).text({3, col}), day.sheet(1).text({3, col})) << "column " << col;
}

// A day's profitability that falls on half a hundredth goes to the even
// hundredth, as money does: 1,00 of 800,00 is 0,125 % (0,12), 5,00 of
// 800,00 is 0,625 % (0,62); the mean of the days likewise.
TEST_P(StatisticsReportsTest, DailyProfitabilityOnAHalfGoesToTheEvenHundredth)
{
    scene();
    order(alpha, at(2023, 6, 5, 9), 80000, 70000, 0, 100);
    order(alpha, at(2023, 6, 6, 9), 80000, 70000, 0, 500);
    order(alpha, at(2023, 6, 7, 9), 80000, 70000, 0, 300);
    office::Workbook wb = report::BuildDailyTurnover(ctx, request(12, QDate(2023, 6, 5), QDate(2023, 6, 7)));
    office::Sheet& s = wb.sheet(1);
    // 0,125 0,625 0,375 in the days; the mean of the rounded ones
    // (0,12 + 0,62 + 0,38) / 3 is 0,3733….
    const double want[] = {0.12, 0.62, 0.38, 0.37};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(num(s, {3 + i, 11}), want[i]) << "row " << 3 + i;
}

// Per active client: its category, last order of all time (of the firm),
// days since, per calendar month its orders, client sums and profit;
// its manager. Inactive clients are not listed; the months are whole
// calendar months, at least one.
TEST_P(StatisticsReportsTest, ClientActivityStatisticsEqualsItsComputation)
{
    statistics();
    office::Workbook wb = report::BuildClientActivityStat(ctx, request(15, QDate(2023, 1, 1), QDate(2023, 3, 31)));
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Статистика активности клиентов");
    EXPECT_TRUE(s.text({1, 1}).endsWith("\nСтатистика активности клиентов\nс 01.01.2023 по 31.03.2023"));
    EXPECT_EQ(s.text({2, 5}), "Январь 2023");
    EXPECT_EQ(s.text({2, 8}), "Февраль 2023");
    EXPECT_EQ(s.text({2, 11}), "Март 2023");
    EXPECT_EQ(s.mergedArea({2, 8})->last.col, 10);
    EXPECT_EQ(s.text({3, 4}), "Срок\nдавности,\nдн.");
    EXPECT_EQ(s.text({3, 14}), "Менеджер");
    EXPECT_EQ(s.text({3, 15}), "");

    db::Query c(db(), "select ID, Организация from Клиенты where Активно=:Y order by Организация");
    c.bind("Y", yes()).open();
    int y = 4;
    for (; !c.eof(); c.next(), ++y) {
        const int id = c.integer("ID");
        SCOPED_TRACE(c.str("Организация").toStdString());
        EXPECT_EQ(s.text({y, 1}), c.str("Организация"));
        const QString last = dayOf("select max(НачалоЗаказа) from Заказы where Клиент_ID=:C and Фирма_ID=1", {{"C", id}});
        if (last.isEmpty()) {
            EXPECT_EQ(s.text({y, 3}), "—");
            EXPECT_EQ(s.text({y, 4}), "");
        } else {
            EXPECT_EQ(s.text({y, 3}), last);
            const QDate day = QDate::fromString(last, "dd.MM.yyyy");
            EXPECT_EQ(num(s, {y, 4}), day < QDate(2023, 3, 20) ? day.daysTo(QDate(2023, 3, 20)) : 0);
        }
        for (int m = 1; m <= 3; ++m) {
            const QVariantMap b{{"C", id}, {"B", QDateTime(QDate(2023, m, 1), QTime(0, 0))}, {"E", QDateTime(QDate(2023, m + 1, 1), QTime(0, 0))}};
            const QString where = " from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.Клиент_ID=:C and z.Фирма_ID=1"
                                  " and z.НачалоЗаказа>=:B and z.НачалоЗаказа<:E";
            const int col = 5 + 3 * (m - 1);
            EXPECT_EQ(num(s, {y, col}), value("select count(*)" + where, b)) << m;
            EXPECT_NEAR(num(s, {y, col + 1}), value("select sum(o.СуммаКлиенту)" + where, b), 0.005) << m;
            EXPECT_NEAR(num(s, {y, col + 2}), value("select sum(o.СуммаПрибыли)" + where, b), 0.005) << m;
        }
        EXPECT_EQ(s.text({y, 2}), id == alpha ? "Постоянные" : "");
        EXPECT_EQ(s.text({y, 14}), id == alpha ? "Сидоров С.С." : "");
    }
    EXPECT_EQ(s.text({y, 1}), "");
    for (int row = 4; row < y; ++row)
        EXPECT_NE(s.text({row, 1}), "ООО «Дельта»");
    EXPECT_EQ(y - 4, 3);  // Альфа, Бета, Гамма

    // From the 15th of a month to the 10th of the second month after it:
    // the three months touched; a period that ends before it starts: one.
    office::Workbook mid = report::BuildClientActivityStat(ctx, request(15, QDate(2023, 1, 15), QDate(2023, 3, 10)));
    EXPECT_EQ(mid.sheet(1).text({3, 14}), "Менеджер");
    office::Workbook back = report::BuildClientActivityStat(ctx, request(15, QDate(2023, 3, 15), QDate(2023, 2, 10)));
    EXPECT_EQ(back.sheet(1).text({2, 5}), "Март 2023");
    EXPECT_EQ(back.sheet(1).text({3, 8}), "Менеджер");
}

// The active clients with the figures the options ask for, over the period
// or all time; clients without orders only with "ShowZero"; the columns of
// figures not asked for hidden; notes of several lines in a comment; the
// telephone kept as text.
TEST_P(StatisticsReportsTest, ClientActivityEqualsItsComputation)
{
    statistics();
    const struct {
        bool zero, count, all, sum, profit;
    } cases[] = {{false, true, false, true, true}, {true, true, false, false, false}, {false, false, true, false, true}, {true, false, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("zero %1 count %2 all %3 sum %4 profit %5").arg(c.zero).arg(c.count).arg(c.all).arg(c.sum).arg(c.profit).toStdString());
        report::PeriodRequest r = request(11);
        r.options = {{"ShowZero", c.zero}, {"ShowCount", c.count}, {"AllPeriod", c.all}, {"ShowSum", c.sum}, {"ShowProfit", c.profit}};
        office::Workbook wb = report::BuildClientActivity(ctx, r);
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Активность клиентов");
        EXPECT_TRUE(s.text({1, 1}).endsWith(c.all ? "\nАктивность клиентов\nза весь период" : "\nАктивность клиентов\nс 14.03.2023 по 17.03.2023"));
        EXPECT_EQ(s.text({2, 10}), "Заметки");
        EXPECT_EQ(s.columnWidth(7) == 0, !c.count);
        EXPECT_EQ(s.columnWidth(8) == 0, !c.sum);
        EXPECT_EQ(s.columnWidth(9) == 0, !c.profit);

        const QString period = c.all ? QString() : QStringLiteral(" and DATE(z.НачалоЗаказа) between '2023-03-14' and '2023-03-17'");
        db::Query q(db(), "select ID, Организация, КлтТел from Клиенты where Активно=:Y order by Организация");
        q.bind("Y", yes()).open();
        int y = 3;
        for (; !q.eof(); q.next()) {
            const int id = q.integer("ID");
            const QVariantMap b{{"C", id}};
            const QString last = dayOf("select max(z.НачалоЗаказа) from Заказы z where z.Клиент_ID=:C and z.Фирма_ID=1" + period, b);
            if (last.isEmpty() && !c.zero)
                continue;
            SCOPED_TRACE(q.str("Организация").toStdString());
            EXPECT_EQ(s.text({y, 1}), q.str("Организация"));
            EXPECT_EQ(s.text({y, 3}), q.str("КлтТел"));
            EXPECT_EQ(s.numberFormat({y, 3}), "@");
            EXPECT_EQ(s.text({y, 5}), last.isEmpty() ? QStringLiteral("—") : last);
            const QString money = " from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.Клиент_ID=:C and z.Фирма_ID=1" + period;
            if (c.count) {
                EXPECT_EQ(num(s, {y, 7}), value("select count(*) from Заказы z where z.Клиент_ID=:C and z.Фирма_ID=1" + period, b));
            } else {
                EXPECT_EQ(s.text({y, 7}), "");
            }
            if (c.sum) {
                EXPECT_NEAR(num(s, {y, 8}), value("select sum(o.СуммаКлиенту)" + money, b), 0.005);
            }
            if (c.profit) {
                EXPECT_NEAR(num(s, {y, 9}), value("select sum(o.СуммаПрибыли)" + money, b), 0.005);
            }
            if (id == alpha) {
                EXPECT_EQ(s.text({y, 10}), "Звонить утром");
                EXPECT_EQ(s.comment({y, 10}), "Звонить утром\nСклад на Ленина\nПропуск");
            } else if (id == beta) {
                EXPECT_EQ(s.text({y, 10}), "Одна строка");
                EXPECT_EQ(s.comment({y, 10}), "");
            }
            ++y;
        }
        EXPECT_EQ(s.text({y, 1}), "");
    }
}

// Day by day: orders paid in full by clients (less their part payments of
// other days), the other part payments of the day, the documents paid for
// one order or expense, then the same for performers; the totals.
TEST_P(StatisticsReportsTest, PaymentsByDaysEqualTheirComputation)
{
    statistics();
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all firms" : "firm 1");
        office::Workbook wb = report::BuildPaymentsByDays(ctx, request(14, QDate(2023, 3, 14), QDate(2023, 3, 17), all));
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Платежи за период");
        EXPECT_EQ(s.text({2, 5}), "№ счета\nКлт");
        EXPECT_EQ(s.columnWidth(1) == 0, !all);
        // The sheet's rows by day.
        QMap<QString, std::pair<double, double>> sheetDays;
        QMap<QString, int> sheetRows;
        int y = 3;
        for (; !s.text({y, 2}).isEmpty(); ++y) {
            sheetDays[s.text({y, 2})].first += num(s, {y, 10}) == -99999.0 ? 0 : num(s, {y, 10});
            sheetDays[s.text({y, 2})].second += num(s, {y, 11}) == -99999.0 ? 0 : num(s, {y, 11});
            ++sheetRows[s.text({y, 2})];
        }
        double received = 0, paid = 0;
        int rows = 0;
        for (QDate d(2023, 3, 14); d <= QDate(2023, 3, 17); d = d.addDays(1)) {
            SCOPED_TRACE(Iso(d).toStdString());
            const QVariantMap at{{"D", Iso(d)}, {"Y", yes()}};
            double in = 0, out = 0;
            int n = 0;
            for (const bool client : {true, false}) {
                const QString flag = client ? "ОплатаКлиента" : "ОплатаИсполнителю";
                const QString date = client ? "ОплКлтДата" : "ОплИспДата";
                const QString amount = client ? "СуммаКлиенту" : "СуммаИсполнителю";
                const QString parts = client ? "ЧастОпл" : "ВодЧастОпл";
                const QString pre = client ? "" : "Вод";
                const QString firm = firmOf(all, client ? "z.Фирма_ID" : "z.ФирмаИсп_ID");
                const QString full = QStringLiteral(" from Заказы z, Оплата o where o.Заказ_ID=z.ID and o.%1=:Y and DATE(o.%2)=:D").arg(flag, date) + firm;
                double sum = value("select sum(o." + amount + ")" + full, at) -
                             value(QStringLiteral("select sum(p.%1ЧастОплСум) from %2 p, Заказы z, Оплата o where p.Заказ_ID=z.ID and o.Заказ_ID=z.ID"
                                                  " and o.%3=:Y and DATE(o.%4)=:D and DATE(p.%1ЧастОплДата)<>:D")
                                       .arg(pre, parts, flag, date) + firm,
                                   at);
                const QString own = QStringLiteral(" from %2 p, Заказы z where p.Заказ_ID=z.ID and DATE(p.%1ЧастОплДата)=:D"
                                                   " and not exists (select 1 from Оплата o where o.Заказ_ID=z.ID and o.%3=:Y and DATE(o.%4)=:D)")
                                        .arg(pre, parts, flag, date) + firm;
                sum += value(QStringLiteral("select sum(p.%1ЧастОплСум)").arg(pre) + own, at);
                n += int(value("select count(*)" + full, at) + value("select count(*)" + own, at));
                (client ? in : out) += sum;
            }
            const QString docs = " from Платежи where ByExpenID is not null and DATE(ДатаОплСч)=:D" + firmOf(all, "Фир_ID");
            in += value("select sum(СуммаОплач)" + docs, {{"D", Iso(d)}});
            n += int(value("select count(*)" + docs, {{"D", Iso(d)}}));
            const QString day = d.toString("dd.MM.yyyy");
            EXPECT_NEAR(sheetDays.value(day).first, in, 0.005);
            EXPECT_NEAR(sheetDays.value(day).second, out, 0.005);
            EXPECT_EQ(sheetRows.value(day), n);
            received += in;
            paid += out;
            rows += n;
        }
        EXPECT_EQ(y - 3, rows);
        EXPECT_NEAR(num(s, {y, 10}), received, 0.005);
        EXPECT_NEAR(num(s, {y, 11}), paid, 0.005);
        EXPECT_TRUE(s.font({y, 10}).bold);
        // o1 paid in full the 17th: one row, the comment of that day's part
        // payment; o2's invoice; the document for o7's expense.
        bool sawO1 = false, sawDoc = false, sawO2 = false;
        for (int row = 3; row < y; ++row) {
            if (s.text({row, 2}) == "17.03.2023" && num(s, {row, 3}) == o1 && num(s, {row, 10}) != -99999.0) {
                EXPECT_FALSE(sawO1);
                sawO1 = true;
                EXPECT_EQ(s.text({row, 12}), "наличными");
                EXPECT_EQ(s.text({row, 4}), "ООО «Альфа»");
            }
            if (s.text({row, 3}) == "Б-7" && num(s, {row, 10}) != -99999.0) {
                sawO2 = true;
                EXPECT_EQ(s.text({row, 5}), ctx.caches().Firms.FirmPrefix.value(1)[1] + "7к");
                EXPECT_EQ(s.text({row, 6}), "12.03.2023");
            }
            if (num(s, {row, 3}) == o7) {
                sawDoc = true;
                EXPECT_EQ(s.text({row, 2}), "16.03.2023");
                EXPECT_EQ(s.text({row, 5}), ctx.caches().Firms.FirmPrefix.value(1)[1] + "9");
                EXPECT_DOUBLE_EQ(num(s, {row, 10}), 123.45);
            }
        }
        EXPECT_TRUE(sawO1 && sawO2 && sawDoc);
    }
    // A period that ends before it starts: its first day, as a period of
    // that day alone.
    {
        office::Workbook back = report::BuildPaymentsByDays(ctx, request(14, QDate(2023, 3, 17), QDate(2023, 3, 10)));
        office::Workbook day = report::BuildPaymentsByDays(ctx, request(14, QDate(2023, 3, 17), QDate(2023, 3, 17)));
        int y = 3;
        for (; !day.sheet(1).text({y, 2}).isEmpty(); ++y)
            for (int col = 2; col <= 12; ++col)
                EXPECT_EQ(back.sheet(1).text({y, col}), day.sheet(1).text({y, col})) << "row " << y << " column " << col;
        ASSERT_GT(y, 3) << "the fixture has payments that day";
        EXPECT_EQ(back.sheet(1).text({y, 2}), "");
        EXPECT_EQ(back.sheet(1).text({y, 10}), day.sheet(1).text({y, 10}));
    }
    // No payment: the totals row on row 3.
    office::Workbook none = report::BuildPaymentsByDays(ctx, request(14, QDate(2023, 5, 1), QDate(2023, 5, 1)));
    EXPECT_DOUBLE_EQ(num(none.sheet(1), {3, 10}), 0);
    EXPECT_DOUBLE_EQ(num(none.sheet(1), {3, 11}), 0);
    EXPECT_TRUE(none.sheet(1).text({1, 1}).endsWith("\nза 01.05.2023"));
}

// Documents kept without a number of their own (the whole designation in
// the postfix) are named by the postfix alone: the client invoice, the
// direct document and the performer invoice.
TEST_P(StatisticsReportsTest, PaymentsByDaysNameDocumentsWithoutANumber)
{
    statistics();
    db::Query c(db(), QStringLiteral("update Платежи set НомерДок=0, Постфикс=:P where НомерДок=:N"));
    c.bind(QStringLiteral("P"), QStringLiteral("КЛ-5")).bind(QStringLiteral("N"), 7).exec();
    c.bind(QStringLiteral("P"), QStringLiteral("Р-3")).bind(QStringLiteral("N"), 9).exec();
    pay(o2, {{QStringLiteral("ОплатаИсполнителю"), yes()}, {QStringLiteral("ОплИспДата"), at(2023, 3, 16, 12)}});
    office::Workbook wb = report::BuildPaymentsByDays(ctx, request(14, QDate(2023, 3, 14), QDate(2023, 3, 17)));
    office::Sheet& s = wb.sheet(1);
    const QString prefix = ctx.caches().Firms.FirmPrefix.value(1)[1];
    bool client = false, direct = false, performer = false;
    for (int row = 3; !s.text({row, 2}).isEmpty(); ++row) {
        if (s.text({row, 3}) == "Б-7" && num(s, {row, 10}) != -99999.0) {
            client = true;
            EXPECT_EQ(s.text({row, 5}), prefix + "КЛ-5");
        }
        if (s.text({row, 3}) == "Б-7" && num(s, {row, 11}) != -99999.0) {
            performer = true;
            EXPECT_EQ(s.text({row, 8}), prefix + "Б/2");
        }
        if (num(s, {row, 3}) == o7) {
            direct = true;
            EXPECT_EQ(s.text({row, 5}), prefix + "Р-3");
        }
    }
    EXPECT_TRUE(client && direct && performer);
}

// The payments due to the orders' performers (less their part payments)
// by due day, then those due to engaged performers by order; the
// requisites' digits; the total and the signature.
TEST_P(StatisticsReportsTest, PlannedPaymentsEqualTheirComputation)
{
    statistics();
    TPDForm pd(ctx);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all firms" : "firm 1");
        office::Workbook wb = report::BuildPlannedPayments(ctx, request(9, QDate(2023, 3, 14), QDate(2023, 3, 17), all));
        office::Sheet& s = wb.sheet(1);
        EXPECT_EQ(s.name(), "Реестр плановых оплат");
        EXPECT_EQ(s.mergedArea({1, 1})->last.col, 10);
        const QString firm = firmOf(all, "z.ФирмаИсп_ID");
        // The orders' performers by due day, then the engaged ones by order.
        db::Query own(db(), "select z.ID as ID, o.ИспСрокДата as D, o.СуммаИсполнителю - coalesce((select sum(w.ВодЧастОплСум)"
                            " from ВодЧастОпл w where w.Заказ_ID=z.ID), 0) as S, 0 as K from Заказы z, Оплата o, Исполнители i"
                            " where o.Заказ_ID=z.ID and i.ID=z.Исполнитель_ID and o.ИспСрок=:Y and o.ОплатаИсполнителю=:N and z.Клиент_ID>0"
                            " and DATE(o.ИспСрокДата) between '2023-03-14' and '2023-03-17'" + firm + " order by o.ИспСрокДата, z.ID");
        own.bind("Y", yes()).bind("N", no()).open();
        db::Query engaged(db(), "select z.ID as ID, p.ИспСрокДата as D, p.ИспСум as S, 1 as K from Привлечены p, Заказы z, Исполнители i"
                                " where z.ID=p.Заказ_ID and i.ID=p.Исполнитель_ID and p.ИспСрок=:Y and p.ИспОпл=:N and z.Клиент_ID>0"
                                " and DATE(p.ИспСрокДата) between '2023-03-14' and '2023-03-17'" + firm + " order by z.ID, p.ID");
        engaged.bind("Y", yes()).bind("N", no()).open();
        int y = 3;
        double total = 0;
        for (db::Query* part : {&own, &engaged})
        for (db::Query& q = *part; !q.eof(); q.next(), ++y) {
            const int id = q.integer("ID");
            SCOPED_TRACE(id);
            if (id == o2) {
                EXPECT_EQ(s.text({y, 1}), "Б-7");
            } else {
                EXPECT_EQ(num(s, {y, 1}), id);
            }
            EXPECT_EQ(s.text({y, 2}), q.dateTime("D").date().toString("dd.MM.yyyy"));
            EXPECT_NEAR(num(s, {y, 11}), q.money("S").toDouble(), 0.005);
            EXPECT_EQ(s.text({y, 9}), pd.GetPaymentPurpose(id));
            total += q.money("S").toDouble();
            if (id == o3 && q.integer("K") == 0) {
                EXPECT_EQ(s.text({y, 3}), "ИП Петров Пётр Петрович");
                EXPECT_EQ(s.text({y, 4}), "771234567890/771201001");
                EXPECT_EQ(s.text({y, 5}), "40802810000000000001");
                EXPECT_EQ(s.text({y, 7}), "044525000");
                EXPECT_EQ(s.text({y, 8}), "30101810000000000225");
                EXPECT_EQ(s.numberFormat({y, 7}), "@");
            }
        }
        EXPECT_EQ(y, all ? 10 : 9);  // o8, o3, o6, (o4), o2; engaged o1, o3
        --y;
        EXPECT_EQ(s.text({y + 2, 1}), "Итого к оплате:");
        EXPECT_NEAR(num(s, {y + 2, 11}), total, 0.005);
        EXPECT_EQ(s.text({y + 5, 1}), "Общество с ограниченной ответственностью «Вектор»");
        EXPECT_TRUE(s.text({y + 7, 1}).contains(" ______________ ("));
    }
    // Nothing due: the total on row 4, the firm on row 7, the signature on 9.
    office::Workbook none = report::BuildPlannedPayments(ctx, request(9, QDate(2023, 5, 1), QDate(2023, 5, 1)));
    office::Sheet& s = none.sheet(1);
    EXPECT_EQ(s.text({4, 1}), "Итого к оплате:");
    EXPECT_DOUBLE_EQ(num(s, {4, 11}), 0);
    EXPECT_EQ(s.text({7, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_TRUE(s.text({9, 1}).contains(" ______________ ("));
}

// One row per performer invoice and due day: what is still to pay on the
// invoice that day (every unpaid order on it, not in the trash, less the
// part payments), the VAT, the tax number up to "/", the purpose; the
// first order of each row listed; a manager's or department's orders.
TEST_P(StatisticsReportsTest, PlannedPaymentsByInvoicesEqualTheirComputation)
{
    statistics();
    const auto amount = [this](int invoice, const QDate& d) {
        return value("select sum(o.СуммаИсполнителю - coalesce((select sum(w.ВодЧастОплСум) from ВодЧастОпл w where w.Заказ_ID=z.ID), 0))"
                     " from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.ИспСчет_ID=:I and DATE(o.ИспСрокДата)=:D"
                     " and o.ИспСрок=:Y and o.ОплатаИсполнителю=:N and z.Клиент_ID>0",
                     {{"I", invoice}, {"D", Iso(d)}, {"Y", yes()}, {"N", no()}});
    };
    QList<int> listed;
    report::PeriodRequest r = request(16);
    r.listed = &listed;
    office::Workbook wb = report::BuildPlannedByInvoices(ctx, r);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Реестр плановых оплат");
    EXPECT_TRUE(s.text({1, 1}).contains("\nРеестр плановых оплат по счетам\n"));
    // The keys in the order of their first due order.
    db::Query q(db(), "select z.ID as ID, z.ИспСчет_ID as I, o.ИспСрокДата as D from Заказы z, Оплата o, Исполнители i where o.Заказ_ID=z.ID"
                      " and i.ID=z.Исполнитель_ID and o.ИспСрок=:Y and o.ОплатаИсполнителю=:N and z.ИспСчет_ID>0 and z.Клиент_ID>0"
                      " and z.ФирмаИсп_ID=1 and DATE(o.ИспСрокДата) between '2023-03-14' and '2023-03-17' order by o.ИспСрокДата, z.ID");
    q.bind("Y", yes()).bind("N", no()).open();
    QList<std::pair<int, QDate>> keys;
    QList<int> first;
    for (; !q.eof(); q.next()) {
        const std::pair<int, QDate> k{q.integer("I"), q.dateTime("D").date()};
        if (!keys.contains(k)) {
            keys << k;
            first << q.integer("ID");
        }
    }
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(listed, first);
    double total = 0;
    for (int i = 0; i < keys.size(); ++i) {
        const int y = 3 + i;
        const bool twelve = keys[i].first == invoice12;
        EXPECT_EQ(s.text({y, 1}), keys[i].second.toString("dd.MM.yyyy"));
        EXPECT_EQ(s.text({y, 2}), twelve ? "ИП Петров Пётр Петрович" : "ООО «Грузы»");
        EXPECT_EQ(s.text({y, 3}), twelve ? "12-А" : "Б/2");
        EXPECT_EQ(s.text({y, 4}), twelve ? "10.03.2023" : "11.03.2023");
        EXPECT_NEAR(num(s, {y, 5}), amount(keys[i].first, keys[i].second), 0.005);
        EXPECT_EQ(s.text({y, 6}), twelve ? "—" : "20%");
        EXPECT_EQ(s.text({y, 7}), twelve ? "771234567890" : "5001234567");
        EXPECT_EQ(s.text({y, 10}), twelve ? "044525000" : "044525001");
        EXPECT_EQ(s.text({y, 11}), twelve ? "Оплата за транспортные услуги по счету № 12-А от 10.03.2023"
                                          : "Оплата за транспортные услуги по счету № Б/2 от 11.03.2023");
        total += amount(keys[i].first, keys[i].second);
    }
    EXPECT_EQ(s.text({7, 1}), "Итого к оплате:");
    EXPECT_NEAR(num(s, {7, 5}), total, 0.005);
    EXPECT_EQ(s.text({10, 1}), "Общество с ограниченной ответственностью «Вектор»");

    // The department's user created o8 only: its invoice and day, with the
    // whole amount due on it that day.
    listed.clear();
    r.creators = QList<int>{clerk};
    office::Workbook dep = report::BuildPlannedByInvoices(ctx, r);
    EXPECT_EQ(listed, QList<int>{o8});
    EXPECT_EQ(dep.sheet(1).text({3, 1}), "15.03.2023");
    EXPECT_NEAR(num(dep.sheet(1), {3, 5}), amount(invoice12, QDate(2023, 3, 15)), 0.005);
    EXPECT_EQ(dep.sheet(1).text({4, 1}), "");
    // A department without users: nothing.
    listed.clear();
    r.creators = QList<int>{};
    office::Workbook nobody = report::BuildPlannedByInvoices(ctx, r);
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(nobody.sheet(1).text({4, 1}), "Итого к оплате:");
}

// A performer's paid mark left empty (as orders brought by the accounting
// exchange have it until they are stored again) means not paid: the order
// and the engaged performer are listed and counted like unpaid ones.
TEST_P(StatisticsReportsTest, PlannedPaymentsTakeAnEmptyPaidMarkAsUnpaid)
{
    statistics();
    db::Query clear(db(), "update Оплата set ОплатаИсполнителю=null where Заказ_ID=:O");
    clear.bind("O", o8).exec();
    db::Query engagedMark(db(), "update Привлечены set ИспОпл=null where Заказ_ID=:O");
    engagedMark.bind("O", o3).exec();
    const QString unpaid = " and (o.ОплатаИсполнителю=:N or o.ОплатаИсполнителю is null)";
    const QString period = " between '2023-03-14' and '2023-03-17'";
    const QVariantMap marks = {{"Y", yes()}, {"N", no()}};
    // Every row due, its amount less the part payments to the order's performer.
    const double ownSum = value("select sum(o.СуммаИсполнителю - coalesce((select sum(w.ВодЧастОплСум) from ВодЧастОпл w"
                                " where w.Заказ_ID=z.ID), 0)) from Заказы z, Оплата o, Исполнители i where o.Заказ_ID=z.ID"
                                " and i.ID=z.Исполнитель_ID and o.ИспСрок=:Y and z.Клиент_ID>0 and z.ФирмаИсп_ID=1"
                                " and DATE(o.ИспСрокДата)" + period + unpaid,
                                marks);
    const double ownCount = value("select count(*) from Заказы z, Оплата o, Исполнители i where o.Заказ_ID=z.ID"
                                  " and i.ID=z.Исполнитель_ID and o.ИспСрок=:Y and z.Клиент_ID>0 and z.ФирмаИсп_ID=1"
                                  " and DATE(o.ИспСрокДата)" + period + unpaid,
                                  marks);
    const QString engagedWhere = " from Привлечены p, Заказы z, Исполнители i where z.ID=p.Заказ_ID and i.ID=p.Исполнитель_ID"
                                 " and p.ИспСрок=:Y and (p.ИспОпл=:N or p.ИспОпл is null) and z.Клиент_ID>0 and z.ФирмаИсп_ID=1"
                                 " and DATE(p.ИспСрокДата)" + period;
    const double engagedSum = value("select sum(p.ИспСум)" + engagedWhere, marks);
    const double engagedCount = value("select count(*)" + engagedWhere, marks);
    office::Workbook wb = report::BuildPlannedPayments(ctx, request(9));
    office::Sheet& s = wb.sheet(1);
    QList<int> rows;
    for (int y = 3; !s.text({y, 2}).isEmpty(); ++y)
        rows << int(num(s, {y, 1}));
    EXPECT_EQ(rows.size(), int(ownCount + engagedCount));
    EXPECT_TRUE(rows.contains(o8));
    EXPECT_EQ(rows.count(o3), 2);  // its own performer and the engaged one
    EXPECT_NEAR(num(s, {3 + int(ownCount + engagedCount) + 1, 11}), ownSum + engagedSum, 0.005);

    // By invoices: o8's amount counts on its invoice's day.
    const double due15 = value("select sum(o.СуммаИсполнителю - coalesce((select sum(w.ВодЧастОплСум) from ВодЧастОпл w"
                               " where w.Заказ_ID=z.ID), 0)) from Заказы z, Оплата o where o.Заказ_ID=z.ID and z.ИспСчет_ID=:I"
                               " and DATE(o.ИспСрокДата)='2023-03-15' and o.ИспСрок=:Y and z.Клиент_ID>0" + unpaid,
                               {{"I", invoice12}, {"Y", yes()}, {"N", no()}});
    QList<int> listed;
    report::PeriodRequest r = request(16);
    r.listed = &listed;
    office::Workbook byInvoices = report::BuildPlannedByInvoices(ctx, r);
    office::Sheet& b = byInvoices.sheet(1);
    int y = 3;
    while (!b.text({y, 1}).isEmpty() && !(b.text({y, 1}) == "15.03.2023" && b.text({y, 3}) == "12-А"))
        ++y;
    ASSERT_EQ(b.text({y, 1}), "15.03.2023");
    EXPECT_NEAR(num(b, {y, 5}), due15, 0.005);
    // Alone on a department's list, o8 is still found.
    listed.clear();
    r.creators = QList<int>{clerk};
    office::Workbook dep = report::BuildPlannedByInvoices(ctx, r);
    EXPECT_EQ(listed, QList<int>{o8});
}

// Every active driver (by name) with the orders he is set on, not in the
// trash; the audit line.
TEST_P(StatisticsReportsTest, DriverStatisticsEqualsItsComputation)
{
    statistics();
    insert("Водители", {{"Водитель", "Агеев А.А."}, {"Активно", no()}});
    update("Заказы", o9, {{"Водитель_ID", driver2}});
    const QString file = report::MakeDriverStatistics(ctx);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(logActions().last(), "Статистика по водителям");
    office::Workbook wb = office::Workbook::open(file);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Статистика по водителям");
    EXPECT_EQ(s.text({1, 1}), "Водитель");
    EXPECT_EQ(s.text({1, 2}), "Всего заказов");
    db::Query q(db(), "select d.Водитель as N, (select count(*) from Заказы z where z.Водитель_ID=d.ID and z.Клиент_ID>0) as C"
                      " from Водители d where d.Активно=:Y order by d.Водитель, d.ID");
    q.bind("Y", yes()).open();
    int y = 2;
    for (; !q.eof(); q.next(), ++y) {
        EXPECT_EQ(s.text({y, 1}), q.str("N"));
        EXPECT_EQ(num(s, {y, 2}), q.integer("C"));
    }
    EXPECT_EQ(y, 4);
    EXPECT_EQ(s.text({y, 1}), "");
}

// Each report through the period dialog's runner: shown, its audit line,
// and the file opens in LibreOffice (converted on the file database).
TEST_P(StatisticsReportsTest, ShownWithTheAuditLineAndOpenInLibreOffice)
{
    statistics();
    const std::pair<int, const char*> kinds[] = {{9, "Реестр плановых оплат"}, {11, "Отчет по активности клиентов"}, {12, "Обороты по дням"},
                                                 {14, "Платежи за период"}, {15, "Статистика активности клиентов"},
                                                 {16, "Реестр плановых оплат по счетам"}};
    for (const auto& [kind, audit] : kinds) {
        SCOPED_TRACE(kind);
        report::PeriodRequest r = request(kind, QDate(2023, 3, 1), QDate(2023, 3, 31));
        r.options = {{"ShowCount", true}, {"ShowSum", true}, {"ShowProfit", true}};
        const QString file = report::MakePeriodReport(ctx, r);
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(logActions().last(), QString::fromUtf8(audit));
        if (test::officeToolsPresent() && !server()) {
            const QString pdf = data.file(QStringLiteral("%1.pdf").arg(kind));
            office::Converter().convert(file, pdf);
            EXPECT_GE(test::pdfPages(pdf), 1);
            EXPECT_TRUE(test::pdfText(pdf).contains(QString::fromUtf8(report::FindPeriodKind(kind)->name).left(10)));
        }
    }
}
