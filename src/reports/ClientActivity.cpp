// "Статистика активности клиентов" and "Активность клиентов": the active
// clients with their last order and their orders, sums and profit, by
// month or in total.
#include "platform/db/Query.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>
#include <QLocale>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

// A line feed as a QChar, so that it joins the pieces of a heading with + and splits it over
// several lines inside one cell.
const QChar kBreak(10);

// What one client ordered: in a month, or in total.
struct Figures {
    // Raised by one per joined order and payment row in the monthly report. The total report
    // leaves it at 0 and keeps its counts in a hash of their own.
    int count = 0;
    Money sum, profit;
};

// Loads a small lookup table into memory, so that the rows of a report need no query for a name.
// The ID is read by its column name but the text by position, which lets one function serve both
// Наименование and ФИО: the SQL has to select the text as its second column.
QHash<int, QString> Names(AppContext& ctx, const QString& sql)
{
    QHash<int, QString> out;
    Query q(ctx.db(), sql);
    q.open();
    for (; !q.eof(); q.next())
        out.insert(q.integer(QStringLiteral("ID")), q.value(1).toString());
    return out;
}

// The last order of each client (not in the trash), of the firm unless all
// firms, in the user's order scope, within the period unless allTime.
QHash<int, QDateTime> LastOrders(PeriodFrame& f, bool allTime)
{
    // The where clause is opened here because the conditions of the period, firm and scope are
    // appended to it. The group by has to stay after them.
    Query q(f.ctx().db());
    q.add(QStringLiteral("select Заказы.Клиент_ID as K, count(*) as CC, max(Заказы.НачалоЗаказа) as DD from Заказы"
                         " where Заказы.Клиент_ID>0"));
    if (!allTime)
        f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"));
    f.FirmCondition(q);
    f.OrderScope(q);
    q.add(QStringLiteral("group by Заказы.Клиент_ID"));
    q.open();
    QHash<int, QDateTime> out;
    for (; !q.eof(); q.next())
        out.insert(q.integer(QStringLiteral("K")), q.dateTime(QStringLiteral("DD")));
    // A client without matching orders has no entry. A lookup with value() then gives an invalid
    // QDateTime, which LastOrderCells turns into the dash.
    return out;
}

// The day of the last order and the whole days since it (0 for a day not
// before today); a dash and nothing without an order.
void LastOrderCells(Sheet& s, int y, int col, const QDateTime& last, const QDate& today)
{
    // Set before the branch, so that the date and the dash are aligned alike.
    s.cell({y, col}).setAlignment(HAlign::Right);
    // A date up to and including 1 January 1900 counts as no order, just like an invalid one.
    if (last.isValid() && last.date() > QDate(1900, 1, 1)) {
        s.set(y, col, DayText(last.date()));
        // Calendar days are compared, not hours: an order placed at 23:00 yesterday is 1 day old
        // even at 00:30 today. An order dated in the future gives 0 instead of a negative age.
        s.set(y, col + 1, double(last.date() < today ? last.date().daysTo(today) : 0));
    } else {
        s.set(y, col, QStringLiteral("—"));
    }
}

// Takes the standalone form of the month, which Russian uses without a day number, and raises its
// first letter: 1 March 2024 becomes "Март 2024".
QString MonthCaption(const QDate& month)
{
    QString name = QLocale(QLocale::Russian).standaloneMonthName(month.month());
    // Indexing an empty string is out of range, so the first letter is touched only when there is
    // one.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + u' ' + QString::number(month.year());
}

}  // namespace

// The rows come from the active clients and not from the orders, so a client who ordered nothing
// still gets a row of zeros. The orders are summed in memory first, which saves a query per client
// and month. The age of the last order ignores the period, while the monthly figures keep to it.
Workbook BuildClientActivityStat(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Статистика активности клиентов"));
    Sheet& s = f.sheet();
    const QHash<int, QString> groups = Names(ctx, QStringLiteral("select ID, Наименование from Группы"));
    const QHash<int, QString> users = Names(ctx, QStringLiteral("select ID, ФИО from Пользователи"));

    // The months the period touches, at least the first one.
    QList<QDate> months;
    // Steps over the first days of the months: 15 January to 1 March gives January, February and
    // March, since 1 March is not after the end. The isEmpty() test lets the first month in even
    // when the end lies before it.
    for (QDate m(r.begin.year(), r.begin.month(), 1); months.isEmpty() || m <= r.end; m = m.addMonths(1))
        months << m;

    // The orders of the period summed by client and month.
    QHash<std::pair<int, QDate>, Figures> figures;
    {
        // The figures come from orders joined with their Оплата rows, so an order without such a
        // row is not counted here.
        Query q(ctx.db());
        q.add(QStringLiteral("select Заказы.Клиент_ID as K, Заказы.НачалоЗаказа as T, Оплата.СуммаКлиенту as S, Оплата.СуммаПрибыли as P"
                             " from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
        f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"));
        f.FirmCondition(q);
        f.OrderScope(q);
        q.open();
        for (; !q.eof(); q.next()) {
            const QDate day = q.dateTime(QStringLiteral("T")).date();
            // The month is stored as its first day: an order of 17 May 2024 goes under 1 May 2024,
            // the very date the months list holds, so the later lookup matches. The first order of
            // a client in a month creates an entry of zeros to add to.
            Figures& m = figures[{q.integer(QStringLiteral("K")), QDate(day.year(), day.month(), 1)}];
            ++m.count;
            m.sum += q.money(QStringLiteral("S"));
            m.profit += q.money(QStringLiteral("P"));
        }
    }
    // The last order of all time.
    const QHash<int, QDateTime> last = LastOrders(f, true);

    // Columns 1 to 4 describe the client, each month takes three from column 5 on, and the manager
    // follows: two months fill columns 5 to 10 and put the manager in 11.
    const int lastCol = 5 + 3 * int(months.size());
    s.set(3, 1, QStringLiteral("Клиент"));
    s.set(3, 2, QStringLiteral("Категория"));
    s.set(3, 3, QStringLiteral("Последний") + kBreak + QStringLiteral("заказ"));
    s.set(3, 4, QStringLiteral("Срок") + kBreak + QStringLiteral("давности,") + kBreak + QStringLiteral("дн."));
    int c = 5;
    for (const QDate& m : months) {
        s.set(3, c, QStringLiteral("Всего") + kBreak + QStringLiteral("заказов"));
        s.set(3, c + 1, QStringLiteral("Итоговая") + kBreak + QStringLiteral("сумма"));
        s.set(3, c + 2, QStringLiteral("Итоговая") + kBreak + QStringLiteral("прибыль"));
        // The month's name stands once over its three figures, so its cells in row 2 are joined.
        // The step of 3 at the end of the loop has to match this width.
        s.range({{2, c}, {2, c + 2}}).merge();
        SetInteriorColorToCell(s, 2, c);
        s.set(2, c, MonthCaption(m));
        s.range({{2, c}, {2, c + 2}}).setBorders(office::AllEdges);
        c += 3;
    }
    s.set(3, lastCol, QStringLiteral("Менеджер"));
    office::Font month;
    month.name = QStringLiteral("Arial");
    month.size = 10;
    month.bold = true;
    s.range({{2, 1}, {2, lastCol}}).setFont(month).setAlignment(HAlign::Center, VAlign::Center);
    s.setRowHeight(2, 24);
    office::Font caption;
    caption.name = QStringLiteral("Tahoma");
    caption.size = 8;
    caption.bold = true;
    // Wrapping is needed for the line feeds in the captions to show as separate lines. The row
    // height set next leaves room for the longest caption, which has three.
    s.range({{3, 1}, {3, lastCol}}).setFont(caption).setAlignment(HAlign::Center, VAlign::Center).setWrap(true);
    s.setRowHeight(3, 44);
    SetInteriorColor(s, 3, lastCol);

    Query q(ctx.db());
    q.add(QStringLiteral("select Клиенты.ID as ID, Клиенты.Организация as Организация, Клиенты.Группа_ID as Группа_ID,"
                         " Клиенты.Manager_ID as Manager_ID from Клиенты where Клиенты.Активно=:Да"));
    // The value for true is taken from the dialect, so the query does not depend on how one
    // database stores booleans.
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    f.ClientScope(q);
    // The ID settles the order of clients with equal names, so it stays the same from run to run.
    q.add(QStringLiteral("order by Клиенты.Организация, Клиенты.ID"));
    q.open();
    // Read once, so that all rows measure the age from the same day even if midnight passes during
    // the run.
    const QDate today = ctx.clock().now().date();
    // Row 3 holds the captions, and y is raised before a row is written, so the first client lands
    // in row 4.
    int y = 3;
    for (; !q.eof(); q.next()) {
        ++y;
        const int client = q.integer(QStringLiteral("ID"));
        s.set(y, 1, q.str(QStringLiteral("Организация")));
        s.set(y, 2, groups.value(q.integer(QStringLiteral("Группа_ID"))));
        LastOrderCells(s, y, 3, last.value(client), today);
        c = 5;
        for (const QDate& m : months) {
            // A month without orders has no entry, and value() then returns zeros without adding
            // one, so the cells show 0 and are not left blank.
            const Figures fig = figures.value({client, m});
            s.set(y, c, double(fig.count));
            s.set(y, c + 1, fig.sum.toDouble());
            s.set(y, c + 2, fig.profit.toDouble());
            c += 3;
        }
        // An ID below 1 means no manager is set, and the cell stays empty.
        const int manager = q.integer(QStringLiteral("Manager_ID"));
        if (manager >= 1)
            s.set(y, lastCol, users.value(manager));
    }

    // The fixed widths of the month columns come after the automatic fit, which would otherwise
    // replace them.
    s.autoFitColumns();
    for (int col = 5; col < lastCol; ++col)
        s.setColumnWidth(col, 9);
    s.range({{3, 1}, {std::max(y, 3), lastCol}}).setBorders(office::AllEdges);
    f.row = y;
    f.Title(QStringLiteral("Статистика активности клиентов"), f.Period(false), lastCol);
    f.Page(false);
    s.select({3, 1});
    return f.take();
}

// The sheet keeps its ten columns whatever options are set, so the column numbers below are
// constant. A figure that was not asked for is left unwritten and its column gets width 0.
Workbook BuildClientActivity(AppContext& ctx, const PeriodRequest& r)
{
    const bool showZero = r.option(QStringLiteral("ShowZero"));
    const bool showCount = r.option(QStringLiteral("ShowCount"));
    const bool allTime = r.option(QStringLiteral("AllPeriod"));
    const bool showSum = r.option(QStringLiteral("ShowSum"));
    const bool showProfit = r.option(QStringLiteral("ShowProfit"));
    constexpr int kCols = 10;

    PeriodFrame f(ctx, r, QStringLiteral("Активность клиентов"));
    Sheet& s = f.sheet();
    const QHash<int, QString> groups = Names(ctx, QStringLiteral("select ID, Наименование from Группы"));
    f.Headings({QStringLiteral("Клиент"), QStringLiteral("Категория"), QStringLiteral("Телефон"), QStringLiteral("E-mail"),
                QStringLiteral("Последний заказ"), QStringLiteral("Срок давности, дн."), QStringLiteral("Всего заказов"),
                QStringLiteral("Итоговая сумма"), QStringLiteral("Итоговая прибыль"), QStringLiteral("Заметки")});

    // The orders of each client within the condition: the count and the
    // last one from the orders, the sums from their money rows.
    QHash<int, int> counts;
    // Taken under the same conditions as the counts, so without AllPeriod this is the last order
    // within the period and not the latest one of the client.
    QHash<int, QDateTime> last;
    {
        Query q(ctx.db());
        q.add(QStringLiteral("select Заказы.Клиент_ID as K, count(*) as CC, max(Заказы.НачалоЗаказа) as DD from Заказы"
                             " where Заказы.Клиент_ID>0"));
        if (!allTime)
            f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"));
        f.FirmCondition(q);
        f.OrderScope(q);
        q.add(QStringLiteral("group by Заказы.Клиент_ID"));
        q.open();
        for (; !q.eof(); q.next()) {
            counts.insert(q.integer(QStringLiteral("K")), q.integer(QStringLiteral("CC")));
            last.insert(q.integer(QStringLiteral("K")), q.dateTime(QStringLiteral("DD")));
        }
    }
    QHash<int, Figures> sums;
    // The money query is skipped when neither money column is shown. Keeping it apart from the
    // count means an order without a payment row still counts as an order.
    if (showSum || showProfit) {
        Query q(ctx.db());
        q.add(QStringLiteral("select Заказы.Клиент_ID as K, sum(Оплата.СуммаКлиенту) as SS, sum(Оплата.СуммаПрибыли) as PP"
                             " from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
        if (!allTime)
            f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"));
        f.FirmCondition(q);
        f.OrderScope(q);
        q.add(QStringLiteral("group by Заказы.Клиент_ID"));
        q.open();
        for (; !q.eof(); q.next())
            sums.insert(q.integer(QStringLiteral("K")), {0, q.money(QStringLiteral("SS")), q.money(QStringLiteral("PP"))});
    }

    Query q(ctx.db());
    q.add(QStringLiteral("select Клиенты.ID as ID, Клиенты.Организация as Организация, Клиенты.Группа_ID as Группа_ID,"
                         " Клиенты.КлтТел as КлтТел, Клиенты.EMAIL as EMAIL, Клиенты.Контакты as Контакты"
                         " from Клиенты where Клиенты.Активно=:Да"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    f.ClientScope(q);
    q.add(QStringLiteral("order by Клиенты.Организация, Клиенты.ID"));
    q.open();
    const QDate today = ctx.clock().now().date();
    // The first client is written to row 3, because y is raised before writing.
    int y = 2;
    for (; !q.eof(); q.next()) {
        const int client = q.integer(QStringLiteral("ID"));
        const QDateTime lastOrder = last.value(client);
        // The same test as in LastOrderCells, so the clients dropped when ShowZero is off are
        // exactly those who would get a dash.
        const bool ordered = lastOrder.isValid() && lastOrder.date() > QDate(1900, 1, 1);
        // Skipping before y is raised leaves no empty rows in the list.
        if (!showZero && !ordered)
            continue;
        ++y;
        s.set(y, 1, q.str(QStringLiteral("Организация")));
        s.set(y, 2, groups.value(q.integer(QStringLiteral("Группа_ID"))));
        // The text format goes on before the value, so that a phone number made of digits is not
        // taken for a number and keeps its leading zeros.
        s.cell({y, 3}).setNumberFormat(QStringLiteral("@"));
        s.set(y, 3, q.str(QStringLiteral("КлтТел")));
        s.set(y, 4, q.str(QStringLiteral("EMAIL")));
        LastOrderCells(s, y, 5, lastOrder, today);
        if (showCount)
            s.set(y, 7, double(counts.value(client)));
        if (showSum)
            s.set(y, 8, sums.value(client).sum.toDouble());
        if (showProfit)
            s.set(y, 9, sums.value(client).profit.toDouble());
        const QString notes = q.str(QStringLiteral("Контакты"));
        // The cell shows the first line of the notes, and the full text goes into a cell comment
        // if there is more than one line. For "a\r\nb" the cut at the line feed leaves "a\r", and
        // the carriage return is then removed.
        if (!notes.isEmpty()) {
            QString first = notes.section(u'\n', 0, 0);
            if (first.endsWith(u'\r'))
                first.chop(1);
            s.set(y, 10, first);
            if (notes.contains(u'\n'))
                s.addComment({y, 10}, notes);
        }
    }
    f.Grid(y, kCols);
    f.row = y;
    s.autoFitColumns();
    // The order matters: the automatic fit, then the common width, then width 0 for the columns
    // that were not asked for. An earlier zero would be overwritten and the column would appear
    // again.
    for (int col = 6; col <= 9; ++col)
        s.setColumnWidth(col, 17);
    if (!showCount)
        s.setColumnWidth(7, 0);
    if (!showSum)
        s.setColumnWidth(8, 0);
    if (!showProfit)
        s.setColumnWidth(9, 0);
    f.Title(QStringLiteral("Активность клиентов"), allTime ? QStringLiteral("за весь период") : f.Period(false), kCols - 1);
    f.Page(false);
    return f.take();
}

}  // namespace kv::report
