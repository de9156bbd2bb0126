/*
 * Builds the spreadsheets of the expense journals as in-memory workbooks that are returned to the
 * caller: the transport expense list, the office expense book, and the office expense sheets of a
 * month and of a year. Each builder starts from newSheet, which puts the title in row 1 and the
 * column titles in row 2, so data begins in row 3. Rows below the data are placed relative to the
 * number of items written. Amounts are added up as Money and become doubles only when written to a
 * cell. Borders, fonts and widths follow the cells they depend on, so the order of steps within a
 * builder matters.
 */
#include "expenses/ExpenseReports.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

#include <algorithm>

namespace kv {

namespace {

using namespace office;

// Used for the cells of the tables and the totals row of the transport list; kTotalFormat is for
// the summary blocks under the office sheets.
const QString kMoneyFormat = QStringLiteral("0,00");
const QString kTotalFormat = QStringLiteral("# ##0,00");

Font boldFont()
{
    Font f;
    f.bold = true;
    return f;
}

// A new book of one sheet in Arial 10, with the title in A1 (its first
// `boldLength` characters bold) and the column titles in row 2.
Workbook newSheet(const QString& sheetName, const QString& title, int boldLength, const QStringList& headers)
{
    Font standard;
    standard.name = QStringLiteral("Arial");
    standard.size = 10;
    Workbook book = Workbook::create(sheetName, standard);
    Sheet& s = book.sheet(1);
    const int last = int(headers.size());
    s.set(1, 1, title);
    // An empty firm name gives a length of 0, and then no part of the title is made bold.
    if (boldLength > 0)
        s.setCharactersFont({1, 1}, 1, boldLength, boldFont());
    // The title holds line breaks, so it is wrapped and merged over the width of the table.
    s.range({{1, 1}, {1, last}}).merge().setWrap(true).setAlignment(std::nullopt, VAlign::Top);
    s.setRowHeight(1, 45);
    SetListHeaders(s, headers, 26, true);
    return book;
}

// Common last step of the office sheets. The transport list does not use it, because its margins
// come from the options.
void finish(Sheet& s)
{
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    s.select({2, 1});
}

void money(Sheet& s, int row, int col, Money m, const QString& format)
{
    s.set(row, col, m.toDouble());
    s.cell({row, col}).setNumberFormat(format);
}

// A date as the lists show it; nothing for no date.
QString day(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace

// Gives an empty string when no firm has this ID.
QString FirmFullName(AppContext& ctx, int firmId)
{
    db::Query q(ctx.db(), QStringLiteral("select FirmFullName from Фирмы where ID=:ID"));
    q.bind(QStringLiteral("ID"), firmId).open();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("FirmFullName"));
}

Workbook TransExpensesListWorkbook(AppContext& ctx, const QList<TransExpenseRow>& rows, const QString& firm)
{
    const QStringList headers = {QStringLiteral("Дата расхода"), QStringLiteral("Поставщик"), QStringLiteral("Контакт"),
                                 QStringLiteral("Тип"),          QStringLiteral("Наименование"), QStringLiteral("Стоимость"),
                                 QStringLiteral("Расчет"),       QStringLiteral("Срок Опл"),   QStringLiteral("Оплачено"),
                                 QStringLiteral("Дата Опл"),     QStringLiteral("Долг"),       QStringLiteral("Место")};
    // Only the firm's own length is passed as the bold part, so the caption after the line break
    // stays plain.
    const QString title = firm + u'\n' + QStringLiteral("Журнал транспортных расходов");
    Workbook book = newSheet(QStringLiteral("Транспортные расходы"), title, int(firm.size()), headers);
    Sheet& s = book.sheet(1);
    Font standard;
    // A report font size of zero or less in the options falls back to 10.
    standard.size = ctx.options().system.ReportFontSize > 0 ? ctx.options().system.ReportFontSize : 10;
    // The range is one row longer than the list, so that the totals row gets the size too: 5
    // expenses fill rows 3 to 7 and the range ends at row 8.
    s.range({{3, 1}, {3 + int(rows.size()), int(headers.size())}}).setFont(standard);
    SetInteriorColor(s, 2, int(headers.size()));
    // By the day of the expense, then as entered, whatever the journal's order.
    QList<TransExpenseRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TransExpenseRow& a, const TransExpenseRow& b) {
        return a.Date != b.Date ? a.Date < b.Date : a.ID < b.ID;
    });
    const auto boldMoney = [&](int row, int col, Money m) {
        money(s, row, col, m, kMoneyFormat);
        s.cell({row, col}).setFont(boldFont());
    };
    // Holds the last row written. It starts at the header row, so with no expenses the grid is the
    // header alone and the totals land in row 3.
    int row = 2;
    Money cost, paid;
    const QStringList& payTypes = ctx.caches().PAY_TYPE;
    for (const TransExpenseRow& r : sorted) {
        ++row;
        s.set(row, 1, day(r.Date));
        s.set(row, 2, r.Supplier);
        s.set(row, 3, r.Contact);
        s.set(row, 4, r.Kind);
        s.set(row, 5, r.Title);
        boldMoney(row, 6, r.Cost);
        s.set(row, 7, PayTypeName(payTypes, r.PayType));
        s.set(row, 8, r.HasDeadline ? day(r.Deadline) : QString());
        boldMoney(row, 9, r.Paid);
        s.set(row, 10, r.PaidMark ? day(r.PaidDate) : QString());
        // The debt is what remains unpaid: a cost of 1000 with 300 paid gives 700. An overpaid
        // expense shows a negative debt.
        boldMoney(row, 11, r.Cost - r.Paid);
        s.set(row, 12, r.storage() ? QStringLiteral("(Склад)") : r.Make + QStringLiteral(" [") + r.Number + u']');
        cost += r.Cost;
        paid += r.Paid;
    }
    s.autoFitColumns(1, int(headers.size()));
    // Must come before the row counter moves on, since it still points at the last expense here.
    s.range({{2, 1}, {row, int(headers.size())}}).setBorders(AllEdges, LineStyle::Thin);
    // The totals right under the last expense, outside the grid.
    ++row;
    boldMoney(row, 6, cost);
    boldMoney(row, 9, paid);
    boldMoney(row, 11, cost - paid);
    // Set after the automatic fit, which ran before the totals were written and so did not take
    // them into account.
    for (const int col : {6, 9, 11})
        s.setColumnWidth(col, 12);
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = ctx.options().system.ReportMarginPoints();
    s.setPageSetup(page);
    s.select({2, 1});
    return book;
}

// Entries are written in the order given, without a total. With no entries the border encloses the
// header row only.
Workbook ExpenseBookWorkbook(const QString& firm, const QString& caption, const QList<BookEntry>& entries)
{
    Workbook book = newSheet(QStringLiteral("Хозрасходы"), firm + u'\n' + caption, int(firm.size()),
                             {QStringLiteral("Дата расхода"), QStringLiteral("Сумма расхода"), QStringLiteral("Описание")});
    Sheet& s = book.sheet(1);
    int row = 2;
    for (const BookEntry& e : entries) {
        ++row;
        s.set(row, 1, day(e.Date));
        money(s, row, 2, e.Sum, kMoneyFormat);
        s.set(row, 3, e.Description);
    }
    s.range({{2, 1}, {row, 3}}).setBorders(AllEdges, LineStyle::Thin);
    s.autoFitColumns(1, 3);
    // The date and sum columns get a fixed width over the automatic one; the description keeps its
    // fitted width.
    s.setColumnWidth(1, 14);
    s.setColumnWidth(2, 14);
    finish(s);
    return book;
}

// The figures under the table, the result included, are taken ready from the argument; nothing is
// added up here. With 5 items the table ends at row 7, the orders stand in row 9 and the profit in
// row 21.
Workbook OfficeMonthWorkbook(const OfficeMonthSheet& m, const ReportRowProgress& progress)
{
    const QString title = m.firmFullName + u'\n' + QStringLiteral("Хозяйственные расходы") + u'\n' + m.year + u' ' + m.month;
    Workbook book = newSheet(QStringLiteral("Хозрасходы"), title, int(m.firmFullName.size()),
                             {QStringLiteral("Статья расхода"), m.sumTitle});
    Sheet& s = book.sheet(1);
    // The title spans three columns, the table two.
    s.range({{1, 1}, {1, 3}}).merge();
    const int n = int(m.items.size());
    for (int r = 0; r < n; ++r) {
        s.set(r + 3, 1, m.items[r].first);
        money(s, r + 3, 2, m.items[r].second, kMoneyFormat);
        // The callback may be empty. It is called after each item, and not at all for an empty
        // list.
        if (progress)
            progress(r + 1, n);
    }
    s.range({{2, 1}, {n + 2, 2}}).setBorders(AllEdges, LineStyle::Thin);
    auto total = [&](int row, const QString& label, Money v) {
        s.set(row, 1, label);
        money(s, row, 2, v, kTotalFormat);
        s.rows(row, row).setFont(boldFont());
    };
    s.set(n + 4, 1, QStringLiteral("ЗАКАЗОВ:"));
    // A count, not an amount, so it is written without the money format.
    s.set(n + 4, 2, double(m.figures.orders));
    s.rows(n + 4, n + 4).setFont(boldFont());
    total(n + 5, QStringLiteral("ИТОГО:"), m.figures.total);
    total(n + 7, QStringLiteral("ИСПОЛНИТЕЛЯМ:"), m.figures.worker);
    total(n + 8, QStringLiteral("ДИСПЕТЧЕРАМ:"), m.figures.disp);
    total(n + 9, QStringLiteral("БОНУСЫ:"), m.figures.bonus);
    total(n + 11, QStringLiteral("ДОХОД:"), m.figures.profit);
    total(n + 13, QStringLiteral("ХОЗРАСХОДЫ:"), m.expenses);
    total(n + 14, QStringLiteral("ТРАНСПОРТНЫЕ:"), m.transport);
    total(n + 16, QStringLiteral("ПРИБЫЛЬ:"), m.result);
    s.setColumnWidth(1, 50);
    s.setColumnWidth(2, 14);
    finish(s);
    return book;
}

// Unlike the month sheet, this one adds up the expenses itself: by month, by item and for the
// year. Column 1 is the item, columns 2 to 13 the months, column 14 the row's total.
Workbook OfficeYearWorkbook(const OfficeYearSheet& y, const ReportRowProgress& progress)
{
    QStringList headers = {QStringLiteral("Статья расхода")};
    for (int k = 0; k < 12; ++k)
        headers << OfficePeriodNames().at(k);
    headers << QStringLiteral("ИТОГО");
    const QString title = y.firmFullName + u'\n' + QStringLiteral("Хозяйственные расходы") + u'\n' + y.year;
    Workbook book = newSheet(QStringLiteral("Хозрасходы"), title, int(y.firmFullName.size()), headers);
    Sheet& s = book.sheet(1);
    // A month's figure carries the number format only when it is not zero.
    auto amount = [&](int row, int col, Money v) {
        s.set(row, col, v.toDouble());
        if (v != Money())
            s.cell({row, col}).setNumberFormat(kMoneyFormat);
    };
    const int n = int(y.items.size());
    QList<Money> monthTotals(12);
    Money grand;
    for (int r = 0; r < n; ++r) {
        s.set(r + 3, 1, y.items[r].first);
        Money rowTotal;
        for (int k = 0; k < 12; ++k) {
            // A list shorter than 12 months yields a zero amount for the missing ones instead of
            // failing.
            const Money v = y.items[r].second.value(k);
            amount(r + 3, k + 2, v);
            monthTotals[k] += v;
            rowTotal += v;
        }
        amount(r + 3, 14, rowTotal);
        grand += rowTotal;
        if (progress)
            progress(r + 1, n);
    }
    // The two summary rows follow the items directly and belong to the bordered table; with 5
    // items they are rows 8 and 9.
    Money transport;
    s.set(n + 3, 1, QStringLiteral("Хозрасходы:"));
    s.set(n + 4, 1, QStringLiteral("Транспортные:"));
    for (int k = 0; k < 12; ++k) {
        amount(n + 3, k + 2, monthTotals[k]);
        const Money t = y.transport.value(k);
        amount(n + 4, k + 2, t);
        transport += t;
    }
    amount(n + 3, 14, grand);
    amount(n + 4, 14, transport);
    s.rows(n + 3, n + 4).setFont(boldFont());
    s.columns(14, 14).setFont(boldFont());
    s.range({{2, 1}, {n + 4, 14}}).setBorders(AllEdges, LineStyle::Thin);
    auto total = [&](int row, const QString& label, Money v) {
        s.set(row, 1, label);
        money(s, row, 2, v, kTotalFormat);
        s.rows(row, row).setFont(boldFont());
    };
    s.set(n + 6, 1, QStringLiteral("ЗАКАЗОВ:"));
    s.set(n + 6, 2, double(y.figures.orders));
    s.rows(n + 6, n + 6).setFont(boldFont());
    total(n + 7, QStringLiteral("ИТОГО:"), y.figures.total);
    total(n + 9, QStringLiteral("ИСПОЛНИТЕЛЯМ:"), y.figures.worker);
    total(n + 10, QStringLiteral("ДИСПЕТЧЕРАМ:"), y.figures.disp);
    total(n + 11, QStringLiteral("БОНУСЫ:"), y.figures.bonus);
    total(n + 13, QStringLiteral("ДОХОД:"), y.figures.profit);
    total(n + 15, QStringLiteral("ХОЗРАСХОДЫ:"), grand);
    total(n + 16, QStringLiteral("ТРАНСПОРТНЫЕ:"), transport);
    // Worked out from the sums gathered above: an income of 500 with 120 of office and 30 of
    // transport expenses leaves 350.
    total(n + 18, QStringLiteral("ПРИБЫЛЬ:"), y.figures.profit - grand - transport);
    s.autoFitColumns(1, 15);
    // Overrides the fitted widths of all columns but the first, so the month columns come out
    // equal.
    for (int c = 2; c <= 15; ++c)
        s.setColumnWidth(c, 12);
    finish(s);
    return book;
}

}  // namespace kv
