/*
 * Builds a workbook that sets two rows, client and performer, against each chosen order, filled
 * with what the given lookup returns for their INNs. BuildCounterpartyReport reads the orders in
 * one query, walks them in the sequence SelectionRowOrder gives and lets writeFirm fill each row.
 * Column numbers tie the headings, writeFirm and the order of the activity sums together, so a
 * column added or moved must be changed in all three. CounterpartyReport then passes the finished
 * workbook on for output.
 */
#include "freight/CounterpartyReport.h"

#include "order/CounterpartyInn.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"

namespace kv::freight {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kTitle = QStringLiteral("Надежность контрагентов");

// Bold and red: a value that signals risk.
void risky(Sheet& s, int row, int col)
{
    office::Font f;
    f.bold = true;
    // In blue-green-red order the lowest byte is red, so 255 is pure red.
    f.color = office::Color::fromBgr(255);
    s.cell({row, col}).setFont(f);
}

// Fills columns 2 to 10 and the activity columns from 11 on; column 1 belongs to the caller, as it
// spans both rows of an order.
void writeFirm(Sheet& s, int y, const QString& role, const QString& name, const AtiExchange::Figures& f)
{
    s.set(y, 2, role);
    s.set(y, 3, name);
    office::Font bold;
    bold.bold = true;
    s.cell({y, 3}).setFont(bold);
    // Text, as the exchange writes its codes.
    s.set(y, 4, f.summary.atiId);
    s.set(y, 5, f.summary.city);
    s.set(y, 6, f.summary.firmType);
    s.set(y, 7, f.summary.score);
    // The rating is written as text, which a spreadsheet sets to the left by default.
    s.cell({y, 7}).setAlignment(HAlign::Right);
    s.set(y, 8, f.summary.claims);
    // The count is text: "" means that nothing is known and "0" that there are none, and neither
    // is marked. "3" turns bold and red.
    if (!f.summary.claims.isEmpty() && f.summary.claims != u"0")
        risky(s, y, 8);
    s.set(y, 9, f.summary.recommendations);
    s.set(y, 10, f.summary.bad);
    if (!f.summary.bad.isEmpty() && f.summary.bad != u"0")
        risky(s, y, 10);
    for (int i = 0; i < kActivityCount; ++i) {
        // The index alone sets the column: sums[0] lands in column 11 under the site visits,
        // sums[6] in column 17 under the first of the declined deals.
        const qint64 v = f.activity.sums[std::size_t(i)];
        s.set(y, 11 + i, double(v));
        // Declined deals: columns Q to T.
        if (i >= 6 && v > 0)
            risky(s, y, 11 + i);
    }
}

}  // namespace

Workbook BuildCounterpartyReport(AppContext& ctx, const QList<int>& orders, const FirmLookup& lookup,
                                 const report::ReportProgress& progress)
{
    Workbook wb = report::NewReport(ctx, kTitle);
    Sheet& s = wb.sheet(1);
    s.set(1, 1, QStringLiteral("Сведения АТИ по контрагентам"));
    office::Font bold;
    bold.bold = true;
    s.cell({1, 1}).setFont(bold);
    s.setRowHeight(1, 36);
    s.range({{1, 1}, {1, 19}}).setAlignment({}, VAlign::Top).merge();
    // A line feed, which breaks the line inside a cell.
    const QChar nl(10);
    // Twenty headings in the column order writeFirm uses; the last four, columns 17 to 20, are the
    // declined deals it marks.
    report::HeaderRow(s, {QStringLiteral("№ заказа,") + nl + QStringLiteral("менеджер"),
                          QStringLiteral("Контрагент"),
                          QStringLiteral("Наименование"),
                          QStringLiteral("Код в АТИ"),
                          QStringLiteral("Город"),
                          QStringLiteral("Профиль деятельности"),
                          QStringLiteral("Количество") + nl + QStringLiteral("звезд"),
                          QStringLiteral("Количество") + nl + QStringLiteral("претензий"),
                          QStringLiteral("Количество") + nl + QStringLiteral("рекомендаций"),
                          QStringLiteral("Количество упоминаний") + nl + QStringLiteral("на форуме") + nl +
                              QStringLiteral("\"Недобросовестные партнеры\""),
                          QStringLiteral("Заходов") + nl + QStringLiteral("на сайт"),
                          QStringLiteral("Размещено") + nl + QStringLiteral("машин"),
                          QStringLiteral("Размещено") + nl + QStringLiteral("грузов"),
                          QStringLiteral("Сообщений") + nl + QStringLiteral("на") + nl + QStringLiteral("форумах"),
                          QStringLiteral("Завершено") + nl + QStringLiteral("сделок") + nl + QStringLiteral("(как владелец)"),
                          QStringLiteral("Завершено") + nl + QStringLiteral("сделок") + nl + QStringLiteral("(как участник)"),
                          QStringLiteral("Отказов") + nl + QStringLiteral("от сделок") + nl + QStringLiteral("(как владелец)"),
                          QStringLiteral("Отказов") + nl + QStringLiteral("от сделок") + nl + QStringLiteral("(как участник)"),
                          QStringLiteral("Отказов от сделок") + nl + QStringLiteral("(как перевозчик,") + nl +
                              QStringLiteral("он отказался)"),
                          QStringLiteral("Отказов от сделок") + nl + QStringLiteral("(как перевозчик,") + nl +
                              QStringLiteral("ему отказали)")});
    s.setRowHeight(2, 36);

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Организация, ИННКПП, Исполнитель, ИспИННКПП, ФИО"));
    q.add(QStringLiteral("from Заказы, Клиенты, Исполнители, Пользователи where"));
    // The IDs go in as bound parameters, and bindList returns the placeholders that stand between
    // the brackets.
    q.add(QStringLiteral("Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("З"), orders)));
    // These are inner joins: an order whose client, performer or creator has no matching row drops
    // out of the report.
    q.add(QStringLiteral("and Клиенты.ID=Клиент_ID and Исполнители.ID=Исполнитель_ID"));
    q.add(QStringLiteral("and Пользователи.ID=Creator_ID"));
    // Added to the statement as it stands, so it must be empty or continue the where clause, and
    // has to come before the ordering.
    q.add(ctx.session().UserGroup);
    q.add(report::OrderSequence(ctx));
    q.open();
    const std::vector<int> rows = report::SelectionRowOrder(q, orders);
    // The last row written so far, at first the heading row 2. The first order takes rows 3 and 4,
    // the second 5 and 6, so n orders end at row 2 + 2n.
    int y = 2;
    int done = 0;
    for (const int i : rows) {
        // The values below are read from the current record, so the query has to stay open and be
        // moved before each order.
        q.setRecNo(i);
        const int r = y + 1;
        // An order without a number is shown by its ID.
        const QString number = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(q.integer(QStringLiteral("ID")))
                                                                             : q.str(QStringLiteral("OrderNum"));
        s.set(r, 1, number + nl + q.str(QStringLiteral("ФИО")));
        // One cell for both rows of the order, with wrapping on so that the number and the
        // manager's name stand on separate lines.
        s.range({{r, 1}, {r + 1, 1}}).merge().setAlignment(HAlign::Center, VAlign::Center).setWrap(true);
        // The stored field holds more than the INN, so InnOf takes the INN out before the lookup.
        // The lookup runs twice per order and, when it asks the exchange, this is where the report
        // spends its time.
        writeFirm(s, r, QStringLiteral("Клиент"), q.str(QStringLiteral("Организация")),
                  lookup(InnOf(q.str(QStringLiteral("ИННКПП")))));
        writeFirm(s, r + 1, QStringLiteral("Исполнитель"), q.str(QStringLiteral("Исполнитель")),
                  lookup(InnOf(q.str(QStringLiteral("ИспИННКПП")))));
        y = r + 1;
        // Counted after both firms are written, so the first step reports 1 and the last the full
        // number of rows.
        report::SelectionStep(progress, ++done, int(rows.size()));
    }
    // The grid ends at the last row written; with no orders y is still 2 and only the headings are
    // framed.
    report::Grid(s, y, 20);
    report::SetupPage(ctx, s, true);
    // Done after the rows are filled, since the widths depend on their contents.
    s.autoFitColumns(1, 20);
    s.select({2, 1});
    return wb;
}

QString CounterpartyReport(AppContext& ctx, const QList<int>& orders, const FirmLookup& lookup,
                           const report::ReportProgress& progress)
{
    // Building is kept apart from output, so the workbook can also be had without the output step.
    const Workbook wb = BuildCounterpartyReport(ctx, orders, lookup, progress);
    return report::OutputReport(ctx, wb, kTitle, false, QStringLiteral("Отчет по надежности контрагентов"));
}

}  // namespace kv::freight
