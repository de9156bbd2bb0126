// "Журнал учета доходов и расходов по неделям": the orders of a period in
// blocks by ISO week, each with its sums, and the grand total.
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

constexpr int kWeekCols = 5;  // week / order, client, amount, expenses, profit

// Serves for a single order, for a week and for the whole period, so the figures are carried
// upwards with the same add().
struct Sums {
    Money amount, expenses, profit;
    void add(const Sums& o)
    {
        amount += o.amount;
        expenses += o.expenses;
        profit += o.profit;
    }
};

// Fills columns 3 to 5 only; a caption in column 1 is left to the caller.
void SumRow(Sheet& s, int y, const Sums& sums)
{
    SetMoney(s, y, 3, sums.amount);
    SetMoney(s, y, 4, sums.expenses);
    SetMoney(s, y, 5, sums.profit);
    BoldRow(s, y, kWeekCols);
}

}  // namespace

// Goes once through the orders sorted by start and opens a new block whenever the ISO week
// changes. Closing a block writes its sums and carries them into the grand total.
Workbook BuildWeekJournal(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Период ") + DayText(r.begin) + QStringLiteral("—") + DayText(r.end));
    Sheet& s = f.sheet();

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, Заказы.НачалоЗаказа as НачалоЗаказа, Клиенты.Организация as Организация,"
                         " Оплата.Сумма as Сумма, Оплата.СуммаИсполнителю as СуммаИсполнителю,"
                         " Оплата.СуммаДиспетчеру as СуммаДиспетчеру, Оплата.СуммаПрибыли as СуммаПрибыли"));
    q.add(QStringLiteral("from Заказы, Клиенты, Оплата where"));
    // The period is the first condition after "where", which is why false is passed here and not
    // in calls that follow another condition.
    f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"), false);
    q.add(QStringLiteral("and Клиенты.ID=Заказы.Клиент_ID and Оплата.Заказ_ID=Заказы.ID"));
    f.OrderScope(q);
    f.FirmCondition(q);
    f.ClientScope(q);
    // The blocks depend on this order: if the orders of one week were not adjacent, the week would
    // be opened more than once.
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID"));
    q.open();
    // Past this check there is at least one order, so the closeBlock() after the loop always has
    // an open block to close.
    if (q.eof())
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет заказов</b>, согласно заданным условиям формирования отчета."));

    // Row 1 is the title; the first block's heading stands in row 2.
    int y = 1;
    int heading = 0;  // the open block's heading row; 0 before the first
    std::pair<int, int> week;  // ISO year and week
    Sums weekSums, total;
    // With a heading in row 2 and orders in rows 3 and 4, the borders cover rows 2 to 4, the sums
    // go to row 5 and y becomes 7, the next heading's row, leaving row 6 blank.
    auto closeBlock = [&] {
        s.range({{heading, 1}, {y, kWeekCols}}).setBorders(office::AllEdges);
        ++y;
        SumRow(s, y, weekSums);
        total.add(weekSums);
        y += 2;
    };
    for (; !q.eof(); q.next()) {
        const QDateTime start = q.dateTime(QStringLiteral("НачалоЗаказа"));
        int isoYear = 0;
        // The day as stored, also of a time the machine's zone skips.
        const int number = start.date().weekNumber(&isoYear);
        // The year is part of the key because week numbers repeat in a long period. It is the ISO
        // year, which can differ from the calendar one: a Monday 30 December belongs to week 1 of
        // the next year.
        const std::pair<int, int> orderWeek{isoYear, number};
        if (heading == 0 || orderWeek != week) {
            if (heading != 0)
                closeBlock();
            else
                ++y;
            week = orderWeek;
            heading = y;
            s.set(y, 1, QStringLiteral("Неделя ") + QString::number(week.second));
            s.set(y, 2, QStringLiteral("Клиент"));
            s.set(y, 3, QStringLiteral("Сумма заказа"));
            s.set(y, 4, QStringLiteral("Расходы"));
            s.set(y, 5, QStringLiteral("Прибыль"));
            SetInteriorColor(s, y, kWeekCols);
            office::Font look;
            look.name = QStringLiteral("Tahoma");
            look.size = 8;
            look.bold = true;
            s.range({{y, 1}, {y, kWeekCols}}).setFont(look).setAlignment(office::HAlign::Center, office::VAlign::Center);
            s.setRowHeight(y, 24);
            // Must come after closeBlock(), which still needs the sums of the previous week.
            weekSums = {};
        }
        ++y;
        // Expenses are the performer's and the dispatcher's sums together; the profit is taken as
        // stored, not worked out from the other two.
        const Sums order{q.money(QStringLiteral("Сумма")),
                         q.money(QStringLiteral("СуммаИсполнителю")) + q.money(QStringLiteral("СуммаДиспетчеру")),
                         q.money(QStringLiteral("СуммаПрибыли"))};
        s.set(y, 1, double(q.integer(QStringLiteral("ID"))));
        s.set(y, 2, q.str(QStringLiteral("Организация")));
        SetMoney(s, y, 3, order.amount);
        SetMoney(s, y, 4, order.expenses);
        SetMoney(s, y, 5, order.profit);
        weekSums.add(order);
    }
    // The loop closes a block only when another week begins, so the last one is closed here;
    // otherwise its sums would be missing from the total.
    closeBlock();
    ++y;
    s.set(y, 1, QStringLiteral("ИТОГО:"));
    SumRow(s, y, total);
    f.row = y;

    // Fitting comes first, so the fixed widths below override it for columns 2 to 5 and only
    // column 1 keeps its fitted width. The title is added later and does not take part in the
    // fitting.
    s.autoFitColumns();
    s.setColumnWidth(2, 40);
    for (int c = 3; c <= kWeekCols; ++c)
        s.setColumnWidth(c, 16);
    f.Title(QStringLiteral("Журнал учета доходов и расходов по неделям"), f.PeriodName(), kWeekCols);
    f.Page(true);
    return f.take();
}

}  // namespace kv::report
