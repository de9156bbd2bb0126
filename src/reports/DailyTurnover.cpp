// "Обороты по дням": one row per day of the period with the figures of the
// orders starting on it, and the totals.
#include "documents/DocRoutines.h"
#include "platform/db/Query.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"

#include <QHash>

#include <cmath>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

// The number of columns, from the date in 1 to the profitability in 11. Column widths, the bold
// totals row, the grid and the title all span it, so it has to agree with the list of headings.
constexpr int kTurnoverCols = 11;

// The sums of one starting day. A default one, all zeros, stands for a day without orders.
struct DayFigures {
    int count = 0;
    Money client, worker, engaged, expenses, bonus, dispatcher, profit;
};

// The orders the report counts: not in the trash, with a money row, of the
// firm unless all firms, in the user's scope, starting in the period.
void OrderConditions(PeriodFrame& f, Query& q)
{
    // The join to the money row is made here, so each query that calls this must name both Заказы
    // and Оплата in its from list. An order without a money row thus drops out of all three
    // queries alike.
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
    f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"));
    f.FirmCondition(q);
    f.OrderScope(q);
}

// Writes the figure even when it is zero, but gives the two-decimal format only to the others.
void FigureCell(Sheet& s, int y, int col, double v)
{
    if (v != 0)
        s.cell({y, col}).setNumberFormat(QStringLiteral("0,00"));
    s.set(y, col, v);
}

}  // namespace

// Three queries fill a hash of sums by day, then a loop over the calendar writes the rows, so a
// day without orders still gets its row. The totals are added up from the rows as they are
// written.
Workbook BuildDailyTurnover(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Обороты по дням"));
    f.ReadAtLeastTheFirstDay();
    Sheet& s = f.sheet();
    const QChar br(10);
    f.Headings({QStringLiteral("Дата"), QStringLiteral("Количество") + br + QStringLiteral("заказов"),
                QStringLiteral("Оборот") + br + QStringLiteral("по клиентам"), QStringLiteral("Оборот") + br + QStringLiteral("по исполнителям"),
                QStringLiteral("Валовая") + br + QStringLiteral("прибыль"), QStringLiteral("Расходы") + br + QStringLiteral("по заказу"),
                QStringLiteral("Бонусы"), QStringLiteral("Диспетчерские"), QStringLiteral("Налоги"),
                QStringLiteral("Чистая") + br + QStringLiteral("прибыль"), QStringLiteral("Процент") + br + QStringLiteral("рентабельности")});

    // The period's orders, their engaged performers and their expenses taken
    // from the profit, summed by the day the order starts.
    QHash<QDate, DayFigures> days;
    {
        // The "where 1=1" lets every condition added after it begin with "and".
        Query q(ctx.db());
        q.add(QStringLiteral("select Заказы.НачалоЗаказа as T, Оплата.Сумма as S, Оплата.СуммаИсполнителю as W, Оплата.BonusSum as B,"
                             " Оплата.СуммаДиспетчеру as D, Оплата.СуммаПрибыли as P from Заказы, Оплата where 1=1"));
        OrderConditions(f, q);
        q.open();
        for (; !q.eof(); q.next()) {
            // The time is cut off, so all orders of a day share one entry, which the hash makes on
            // first use.
            DayFigures& d = days[q.dateTime(QStringLiteral("T")).date()];
            ++d.count;
            d.client += q.money(QStringLiteral("S"));
            d.worker += q.money(QStringLiteral("W"));
            d.bonus += q.money(QStringLiteral("B"));
            d.dispatcher += q.money(QStringLiteral("D"));
            d.profit += q.money(QStringLiteral("P"));
        }
    }
    {
        Query q(ctx.db());
        // Kept apart from the first query: joined there, an order of 1000 with two engaged
        // performers would come back twice and count as two orders and 2000.
        q.add(QStringLiteral("select Заказы.НачалоЗаказа as T, Привлечены.ИспСум as E from Привлечены, Заказы, Оплата"
                             " where Привлечены.Заказ_ID=Заказы.ID"));
        OrderConditions(f, q);
        q.open();
        for (; !q.eof(); q.next())
            days[q.dateTime(QStringLiteral("T")).date()].engaged += q.money(QStringLiteral("E"));
    }
    {
        Query q(ctx.db());
        // A separate query for the same reason, as an order can have several expenses. Both
        // amounts of an expense row go into the day's sum.
        q.add(QStringLiteral("select Заказы.НачалоЗаказа as T, Расходные.Расходные as A, Расходные.Исп_Расходные as B"
                             " from Расходные, Расходы, Заказы, Оплата where Расходные.Заказ_ID=Заказы.ID"
                             " and Расходы.ID=Расходные.Расход_ID and Расходы.ExpenseMode=3"));
        OrderConditions(f, q);
        q.open();
        for (; !q.eof(); q.next())
            days[q.dateTime(QStringLiteral("T")).date()].expenses += q.money(QStringLiteral("A")) + q.money(QStringLiteral("B"));
    }

    office::Font bold;
    bold.bold = true;
    int y = 2;
    int totalCount = 0;
    Money totals[8];  // columns 3..10
    double rateSum = 0;
    int rateDays = 0;
    QDate day = r.begin;
    // The body runs before the test, so the first day is written even when the end lies before it.
    do {
        // Reads without inserting: a day missing from the hash gives zeros.
        const DayFigures d = days.value(day);
        ++y;
        s.set(y, 1, DayText(day));
        s.set(y, 2, double(d.count));
        s.cell({y, 2}).setFont(bold);
        const Money gross = d.client - d.worker - d.engaged;
        // Taxes are not read but are what remains of the gross profit. With client 1000, worker
        // 600 and engaged 100 the gross is 300; less profit 200, bonus 20, dispatcher 30 and
        // expenses 10, that leaves 40.
        const Money taxes = gross - d.profit - d.bonus - d.dispatcher - d.expenses;
        // The order is that of columns 3 to 10: item i goes to column 3 + i here and again in the
        // totals row.
        const Money values[8] = {d.client, d.worker + d.engaged, gross, d.expenses, d.bonus, d.dispatcher, taxes, d.profit};
        for (int i = 0; i < 8; ++i) {
            FigureCell(s, y, 3 + i, values[i].toDouble());
            totals[i] += values[i];
        }
        s.cell({y, 10}).setFont(bold);
        // In hundredths of a percent, worked out exactly: a half goes to the
        // even one as money does.
        const double rate = double(ShareHalfEven(d.profit, d.client, 10000)) / 100.0;
        // A profit of 200 on 1000 is 2000 of 10000, shown as 20.
        FigureCell(s, y, 11, rate);
        totalCount += d.count;
        // Days with a zero rate stay out of the average: rates of 20, 10 and 0 give 15, not 10.
        if (rate != 0) {
            rateSum += rate;
            ++rateDays;
        }
        day = day.addDays(1);
    } while (day <= r.end);
    // Kept because y moves on to the totals row, while the grid is told where the days end.
    const int lastDay = y;

    s.select({2, 1});
    for (int col = 1; col <= kTurnoverCols; ++col)
        s.setColumnWidth(col, 16);
    ++y;
    s.set(y, 2, double(totalCount));
    for (int i = 0; i < 8; ++i)
        SetMoney(s, y, 3 + i, totals[i]);
    s.cell({y, 11}).setNumberFormat(QStringLiteral("0,00"));
    // The plain mean of the daily rates, not the total profit over the total turnover; zero when
    // no day had a rate.
    s.set(y, 11, rateDays > 0 ? RoundMoney(rateSum / rateDays) : 0.0);
    BoldRow(s, y, kTurnoverCols);
    // The loop counted rows in y, so the frame's own row is brought up to the totals row before
    // the grid and the title.
    f.row = y;
    f.Grid(lastDay, kTurnoverCols);
    f.Title(QStringLiteral("Обороты по дням"), f.Period(false), kTurnoverCols);
    FitTitle(s);
    SetupPage(ctx, s, false);
    s.select({2, 1});
    return f.take();
}

}  // namespace kv::report
