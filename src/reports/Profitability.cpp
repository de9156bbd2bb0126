/*
 * Builds a workbook of one firm's orders in a period, grouped by vehicle number, with a column per
 * active kind of order expense and closing rows that set the firm's office expenses against the
 * profit. The expense kinds are read first, because their number fixes the position of the last
 * two columns. The orders are then read, their expense rows fetched in one statement, and the
 * sheet written in a single pass that keeps group and grand totals side by side. All cells are
 * addressed by the full column layout, so the optional removal of the route columns has to stay
 * behind every other write. A thin second function builds the workbook and hands it to the output
 * routine.
 */
#include "reports/Profitability.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Session.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kProfitabilityTitle = QStringLiteral("Расходы и рентабельность");
const office::Color kExpenseKindGrey{0xF2, 0xF2, 0xF2};

// One expense column with its running sums: group is cleared whenever a vehicle's total row is
// written, grand runs to the end of the report.
struct ExpenseKindColumn {
    int id = 0;
    int col = 0;
    Money group, grand;
};

}  // namespace

Workbook BuildProfitabilityReport(AppContext& ctx, const ProfitabilityRequest& r)
{
    db::Database& db = ctx.db();
    Workbook wb = NewReport(ctx, kProfitabilityTitle);
    Sheet& s = wb.sheet(1);

    // A line feed inside the cell text; it shows as a new line only where the cell wraps.
    const QChar br(10);
    s.set(1, 1, kProfitabilityTitle + br + PeriodText(r.begin, r.end));
    office::Font bold;
    bold.bold = true;
    // Only the title's characters turn bold, counted from 1; the period after the line feed keeps
    // the normal font.
    s.setCharactersFont({1, 1}, 1, int(kProfitabilityTitle.size()), bold);
    s.cell({1, 1}).setWrap(true).setAlignment({}, VAlign::Top);
    s.setRowHeight(1, 45);

    const QStringList captions = {QStringLiteral("№") + br + QStringLiteral("заказа"),
                                  QStringLiteral("Дата") + br + QStringLiteral("заказа"),
                                  QStringLiteral("Клиент"),
                                  QStringLiteral("Загрузка"),
                                  QStringLiteral("Разгрузка"),
                                  QStringLiteral("Сумма"),
                                  QStringLiteral("Исполнитель"),
                                  QStringLiteral("Транспорт"),
                                  QStringLiteral("Водитель")};
    for (int c = 1; c <= captions.size(); ++c)
        s.set(2, c, captions[c - 1]);

    // The active kinds of order expense, a column each, by name; looked up
    // by their ID whatever it is.
    QList<ExpenseKindColumn> kinds;
    // Maps a kind's ID to its index in kinds, not to its sheet column, which is 10 plus that
    // index.
    QHash<int, int> kindAt;
    {
        Query q(db, QStringLiteral("select ID, Расход from Расходы where Тип=1 and Активно=:Да order by Расход, ID"));
        q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
        for (; !q.eof(); q.next()) {
            ExpenseKindColumn k;
            k.id = q.integer(QStringLiteral("ID"));
            k.col = 10 + int(kinds.size());
            kindAt.insert(k.id, int(kinds.size()));
            kinds.append(k);
            s.set(2, k.col, q.str(QStringLiteral("Расход")));
            s.cell({2, k.col}).setFill(kExpenseKindGrey);
        }
    }
    const int n = int(kinds.size());
    // With three kinds, columns 10 to 12 hold them, 13 the earnings and 14 the profit; with none,
    // the last two are 10 and 11.
    const int earnCol = n + 10;
    const int profitCol = n + 11;
    s.set(2, earnCol, QStringLiteral("Заработок") + br + QStringLiteral("на расходах"));
    s.set(2, profitCol, QStringLiteral("Прибыль") + br + QStringLiteral("по заказу"));
    HeaderLook(s, profitCol);
    s.range({{1, 1}, {1, profitCol}}).setAlignment({}, VAlign::Top).merge();

    // The orders of the period; an order with no driver, vehicle or
    // performer row is listed too (under an empty vehicle), a deleted order
    // (its client reference negated) is not.
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, Загрузка, Разгрузка, Организация,"));
    q.add(QStringLiteral("СуммаКлиенту, СуммаПрибыли, Водитель, Марка, Номер, Исполнитель"));
    q.add(QStringLiteral("from Заказы inner join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    q.add(QStringLiteral("inner join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID where"));
    // Follows "where" directly, so it is added without a leading "and"; the conditions after it
    // bring their own.
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end, false);
    // -1 stands for every performer; any other number, 0 included, becomes a condition.
    if (r.workerId != -1)
        q.add(QStringLiteral("and Заказы.Исполнитель_ID=:Исполнитель")).bind(QStringLiteral("Исполнитель"), r.workerId);
    // Session text that goes into the statement as it stands, so it has to fit between two
    // conditions.
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("and Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    // The grouping below only compares neighbouring rows, so orders of one vehicle must come
    // together. Sorting by anything else first would split a vehicle into several groups.
    q.add(QStringLiteral("order by Номер, Заказы.ID"));
    q.open();

    // Every expense row of the listed orders, in one statement.
    QHash<int, QList<std::pair<int, Money>>> earnings;
    // Skipped when no kind has a column, since nothing could be shown, and when there are no
    // orders, which would leave the "in" list empty.
    if (!q.isEmpty() && n > 0) {
        QList<int> ids;
        for (; !q.eof(); q.next())
            ids << q.integer(QStringLiteral("ID"));
        // The main loop reads the same result again and needs it back at its first row.
        q.first();
        Query e(db);
        e.add(QStringLiteral("select Заказ_ID, Расход_ID, Расходные, Исп_Расходные from Расходные where Заказ_ID in (%1)")
                  .arg(e.bindList(QStringLiteral("Заказ"), ids)));
        e.add(QStringLiteral("order by ID"));
        e.open();
        for (; !e.eof(); e.next()) {
            const Money client = e.money(QStringLiteral("Расходные"));
            const Money worker = e.money(QStringLiteral("Исп_Расходные"));
            const int kind = e.integer(QStringLiteral("Расход_ID"));
            // Rows of a kind without a column, such as an inactive one, are left out here, so they
            // count neither in a column nor in the earnings.
            if (!kindAt.contains(kind) || (client == Money() && worker == Money()))
                continue;
            // What the client is charged less what the performer gets: 5000 and 3500 give 1500,
            // and the difference may be negative.
            earnings[e.integer(QStringLiteral("Заказ_ID"))].append({kind, client - worker});
        }
    }

    Money groupSum, groupEarn, groupProfit, grandSum, grandEarn, grandProfit;
    int y = 2;
    // Writes the vehicle's totals in the next row and clears the group sums, leaving y on that
    // row. It changes y and the sums by reference, so it must run before the next order is added.
    const auto closeGroup = [&] {
        ++y;
        SetMoney(s, y, 6, groupSum);
        for (ExpenseKindColumn& k : kinds) {
            SetMoney(s, y, k.col, k.group);
            k.group = Money();
        }
        SetMoney(s, y, earnCol, groupEarn);
        SetMoney(s, y, profitCol, groupProfit);
        BoldRow(s, y, profitCol);
        groupSum = groupEarn = groupProfit = Money();
    };
    // A flag is needed because an empty vehicle number is a valid first group and cannot mark
    // "none yet".
    bool first = true;
    QString vehicle;
    for (; !q.eof(); q.next()) {
        const QString number = q.str(QStringLiteral("Номер"));
        if (first)
            vehicle = number;
        else if (number != vehicle) {
            // The old group is closed before the new order is counted. With its last order in row
            // 4, the totals take row 5, row 6 stays empty and the next vehicle starts in row 7.
            closeGroup();
            ++y;
            vehicle = number;
        }
        first = false;
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        s.set(y, 3, q.str(QStringLiteral("Организация")));
        s.set(y, 4, q.str(QStringLiteral("Загрузка")));
        s.set(y, 5, q.str(QStringLiteral("Разгрузка")));
        const Money sum = q.money(QStringLiteral("СуммаКлиенту"));
        SetMoney(s, y, 6, sum);
        groupSum += sum;
        grandSum += sum;
        s.set(y, 7, q.str(QStringLiteral("Исполнитель")));
        const QString make = q.str(QStringLiteral("Марка"));
        s.set(y, 8, make.isEmpty() && number.isEmpty() ? QString() : make + u' ' + number);
        s.set(y, 9, q.str(QStringLiteral("Водитель")));
        // An order may have several expense rows of one kind; they are added up into one cell.
        QHash<int, Money> byKind;
        Money earned;
        for (const auto& [kind, d] : earnings.value(id)) {
            byKind[kind] += d;
            earned += d;
            // Finds an entry for sure, as kinds without a column were dropped on reading.
            // Otherwise value() would return 0 and the amount would land on the first kind.
            ExpenseKindColumn& k = kinds[kindAt.value(kind)];
            k.group += d;
            k.grand += d;
        }
        for (const ExpenseKindColumn& k : kinds)
            SetMoney(s, y, k.col, byKind.value(k.id));
        SetMoney(s, y, earnCol, earned);
        groupEarn += earned;
        grandEarn += earned;
        // The profit is the stored figure, not worked out from the columns of this row.
        const Money profit = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, profitCol, profit);
        groupProfit += profit;
        grandProfit += profit;
        s.range({{y, 1}, {y, profitCol}}).setBorders(office::AllEdges);
    }

    // The office expenses of the firm for every month the period touches.
    Money office;
    {
        // The period is widened to whole months: 10 March to 5 April reads 1 March to 30 April, so
        // a partly covered month counts with its full office expenses.
        const QDate from(r.begin.year(), r.begin.month(), 1);
        const QDate to(r.end.year(), r.end.month(), r.end.daysInMonth());
        Query m(db);
        m.add(QStringLiteral("select sum(Расходные) as Расходные from Расходные_М where"));
        AddPeriod(m, QStringLiteral("МесГод"), from, to, false);
        m.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
        m.open();
        if (!m.eof())
            office = m.money(QStringLiteral("Расходные"));
    }

    // The loop closes a group only when the next one begins, so the last is closed here. Without
    // orders this writes a total row in row 3.
    closeGroup();
    y += 3;
    s.set(y, 1, QStringLiteral("Итого:"));
    SetMoney(s, y, 6, grandSum);
    for (const ExpenseKindColumn& k : kinds)
        SetMoney(s, y, k.col, k.grand);
    SetMoney(s, y, earnCol, grandEarn);
    SetMoney(s, y, profitCol, grandProfit);
    BoldRow(s, y, profitCol);
    ++y;
    s.set(y, 1, QStringLiteral("Хозрасходы:"));
    SetMoney(s, y, profitCol, office);
    BoldRow(s, y, profitCol);
    ++y;
    s.set(y, 1, QStringLiteral("Остаток:"));
    SetMoney(s, y, profitCol, grandProfit - office);
    BoldRow(s, y, profitCol);

    s.range({{2, 1}, {2, profitCol}}).setBorders(office::AllEdges);
    SetInteriorColor(s, 2, profitCol);

    // The money columns take the width of the widest kind column (of the two
    // closing columns when no kind is active).
    s.autoFitColumns(1, profitCol);
    // One common width, the widest found, goes to all columns from 10 on and to the client sum in
    // column 6. It is read after the fit, which sets the widths compared.
    double width = 0;
    const int widestFrom = n > 0 ? 10 : earnCol;
    const int widestTo = n > 0 ? 9 + n : profitCol;
    for (int c = widestFrom; c <= widestTo; ++c)
        width = std::max(width, std::round(s.columnWidth(c)));
    for (int c = 10; c <= profitCol; ++c)
        s.setColumnWidth(c, width);
    s.setColumnWidth(6, width);

    // Removes the loading and unloading columns. Everything to their right moves two to the left,
    // the client sum from 6 to 4, so no code after this may use the column numbers above.
    if (!r.showRoute)
        s.deleteColumns(4, 2);
    s.select({2, 1});
    SetupPage(ctx, s, true);
    return wb;
}

QString ProfitabilityReport(AppContext& ctx, const ProfitabilityRequest& r)
{
    const Workbook wb = BuildProfitabilityReport(ctx, r);
    return OutputReport(ctx, wb, kProfitabilityTitle, r.toPrint, QStringLiteral("Отчет по расходам и рентабельности"));
}

}  // namespace kv::report
