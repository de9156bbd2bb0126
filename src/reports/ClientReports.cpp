/*
 * Builds a client's settlement, part payment and expense reports, and also reads client names and
 * counts orders. Each report has a general builder that takes a layout: the texts, the period,
 * flags for whose amounts to use, and callbacks that add SQL conditions. The client functions fill
 * such a layout and hand it over, and the functions returning strings send the finished workbook
 * to output. A builder calls the callbacks at fixed points of its query, so their text has to suit
 * that place: counterparty opens the where clause, while scope continues one with and.
 */
#include "reports/ClientReports.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

#include <cmath>

namespace kv::report {

using db::Query;
using office::Cell;
using office::HAlign;
using office::Sheet;
using office::Workbook;

// An unknown client gives empty names and no error. The braces fill ClientNames by position, so
// the values have to follow the order of its fields.
ClientNames ReadClientNames(AppContext& ctx, int clientId)
{
    Query q(ctx.db(), QStringLiteral("select Организация, ПолноеНаим, Подпись from Клиенты where ID=:ID"));
    q.bind(QStringLiteral("ID"), clientId).open();
    if (q.eof())
        return {};
    return {q.str(QStringLiteral("Организация")), q.str(QStringLiteral("ПолноеНаим")), q.str(QStringLiteral("Подпись"))};
}

// ---- "Расчет по клиенту" ----------------------------------------------------

Workbook BuildCashReport(AppContext& ctx, const CashLayout& r)
{
    // Together these equal the sum of the order amounts: a paid order goes to paid, an unpaid one
    // to debt, and every part payment moves its amount from debt to paid. Orders of 1000 paid and
    // 500 unpaid with a part payment of 200 give 1200 and 300, 1500 in all.
    Money paid, debt;
    // The title, the widths, the grid and the bold rows all go by this number, so it has to match
    // the count of captions.
    const int lastCol = r.invoiceColumn ? 6 : 5;
    Workbook wb = NewReport(ctx, r.title);
    Sheet& s = wb.sheet(1);
    ThreeLineTitle(s, r.subject, r.title, PeriodText(r.begin, r.end), lastCol);
    QStringList captions = {QStringLiteral("№ заказа"), QStringLiteral("Дата заказа"), QStringLiteral("Сумма"), QStringLiteral("Оплачено"),
                            QStringLiteral("Дата оплаты")};
    if (r.invoiceColumn)
        captions << QStringLiteral("№ счета");
    HeaderRow(s, captions);
    int y = 2;

    // The amount, its paid mark and day, and the part payments of one side:
    // fixed names.
    const QString amount = r.dispatcherSide ? QStringLiteral("СуммаДиспетчеру") : QStringLiteral("СуммаКлиенту");
    const QString paidMark = r.dispatcherSide ? QStringLiteral("ОплатаДиспетчеру") : QStringLiteral("ОплатаКлиента");
    const QString paidDay = r.dispatcherSide ? QStringLiteral("ОплДспДата") : QStringLiteral("ОплКлтДата");
    // The aliases Сумма and Дата give both sides the same result columns, so the loop below does
    // not need to know which side it prints.
    const QString pieces = r.dispatcherSide ? QStringLiteral("select ДспЧастОплСум as Сумма, ДспЧастОплДата as Дата, Comment from ДспЧастОпл "
                                                             "where Заказ_ID=:ID order by ДспЧастОплДата, ID")
                                            : QStringLiteral("select ЧастОплСум as Сумма, ЧастОплДата as Дата, Comment from ЧастОпл "
                                                             "where Заказ_ID=:ID order by ЧастОплДата, ID");
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, %1 as Сумма, %2 as Оплачен, %3 as ДатаОплаты, Счет_ID")
              .arg(amount, paidMark, paidDay));
    q.add(QStringLiteral("from Заказы, Оплата"));
    // Has to come first after the from clause, as it supplies the word where. The period and the
    // other conditions are attached behind it.
    r.counterparty(q);
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    // Ties each payment row to its order. Without it every order would be paired with all payment
    // rows.
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID"));
    // On the dispatcher's side the orders are further limited to those that have a client.
    if (r.dispatcherSide)
        q.add(QStringLiteral("and Заказы.Клиент_ID>0"));
    q.add(ctx.session().UserGroup);
    q.add(QStringLiteral("and Фирма_ID=:Фирма"));
    q.add(QStringLiteral("order by НачалоЗаказа, Заказы.ID"));
    q.bind(QStringLiteral("Фирма"), r.firmId).open();
    for (; !q.eof(); q.next()) {
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        const Money sum = q.money(QStringLiteral("Сумма"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        SetMoney(s, y, 3, sum);
        // For an order marked as paid the full amount counts, and its part payments are not read,
        // since adding them would count the same money twice.
        if (q.boolean(QStringLiteral("Оплачен"))) {
            paid += sum;
            SetMoney(s, y, 4, sum);
            SetDay(s, y, 5, q.dateTime(QStringLiteral("ДатаОплаты")));
        } else {
            // The whole amount is first taken as debt, and the part payments below reduce it. If
            // they exceed the amount, the order's share of the debt becomes negative.
            debt += sum;
            SetMoney(s, y, 4, Money());
            SetDash(s, y, 5);
            Query part(ctx.db(), pieces);
            part.bind(QStringLiteral("ID"), id).open();
            for (; !part.eof(); part.next()) {
                // A part payment takes a row of its own under the order. It needs no order number,
                // day or amount, so those three cells are joined to hold its comment, or a dash if
                // there is none.
                ++y;
                const Money piece = part.money(QStringLiteral("Сумма"));
                paid += piece;
                debt -= piece;
                SetMoney(s, y, 4, piece);
                SetDay(s, y, 5, part.dateTime(QStringLiteral("Дата")));
                s.range({{y, 1}, {y, 3}}).merge();
                const QString comment = part.str(QStringLiteral("Comment"));
                s.set(y, 1, comment.isEmpty() ? QStringLiteral("—") : comment);
                s.cell({y, 1}).setAlignment(HAlign::Center);
            }
        }
        // Ends the handling of the order when the sheet has no sixth column, so a step meant for
        // all layouts has to stand above this line.
        if (!r.invoiceColumn)
            continue;
        if (const QString invoice = InvoiceNumber(ctx, q.integer(QStringLiteral("Счет_ID"))); !invoice.isEmpty()) {
            s.set(y, 6, invoice);
            s.cell({y, 6}).setAlignment(HAlign::Right);
        }
    }
    for (int c = 1; c <= lastCol; ++c)
        s.setColumnWidth(c, 14);
    // Drawn before y moves to the summary, so that the lines below stay outside the grid.
    Grid(s, y, lastCol);

    y += 2;
    s.set(y, 1, QStringLiteral("Итого к оплате:"));
    // The full amount of the orders, regardless of how much of it has been paid.
    SetMoney(s, y, 3, paid + debt);
    BoldRow(s, y, lastCol);
    y += 2;
    s.set(y, 1, QStringLiteral("Оплачено:"));
    SetMoney(s, y, 4, paid);
    BoldRow(s, y, lastCol);
    ++y;
    s.set(y, 1, QStringLiteral("Задолженность:"));
    SetMoney(s, y, 4, debt);
    BoldRow(s, y, lastCol);
    // The callback supplies the money held on account, which is not tied to the period, unlike the
    // sums above.
    const Money advance = r.balance();
    ++y;
    s.set(y, 1, QStringLiteral("Остаток на счету:"));
    SetMoney(s, y, 4, advance);
    BoldRow(s, y, lastCol);
    // Subtracted only after the debt itself has been written, because the same variable then
    // serves the last line. A debt of 300 with 100 on account leaves 200, and a negative result
    // means the account holds more than is owed.
    debt -= advance;
    ++y;
    s.set(y, 1, QStringLiteral("Остаток долга:"));
    SetMoney(s, y, 4, debt);
    BoldRow(s, y, lastCol);

    SignatureBlock(ctx, s, y, r.firmId);
    FitTitle(s);
    SetupPage(ctx, s, false);
    s.select({2, 1});
    return wb;
}

Workbook BuildClientCashReport(AppContext& ctx, const ReportRequest& r)
{
    CashLayout layout;
    layout.title = QStringLiteral("Расчет по клиенту");
    layout.subject = ReadClientNames(ctx, r.clientId).fullName;
    layout.firmId = r.firmId;
    layout.begin = r.begin;
    layout.end = r.end;
    // The callbacks capture by reference. That holds because the layout is used up by
    // BuildCashReport before this function returns, so it must not be stored for later.
    layout.counterparty = [&](Query& q) { q.add(QStringLiteral("where Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), r.clientId); };
    layout.balance = [&] {
        Query balance(ctx.db(), QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"));
        balance.bind(QStringLiteral("ID"), r.clientId).open();
        // A client that is not found counts as having nothing on account.
        return balance.eof() ? Money() : balance.money(QStringLiteral("КлтОстаток"));
    };
    return BuildCashReport(ctx, layout);
}

QString ClientCashReport(AppContext& ctx, const ReportRequest& r)
{
    const Workbook wb = BuildClientCashReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Расчет по клиенту"), r.toPrint,
                        QStringLiteral("Формирование расчета за период по клиенту ") + ReadClientNames(ctx, r.clientId).name);
}

// ---- "Частичная оплата от клиента" ------------------------------------------

Workbook BuildPiecePaymentReport(AppContext& ctx, const PiecePaymentLayout& r)
{
    Workbook wb = NewReport(ctx, r.title);
    Sheet& s = wb.sheet(1);
    ThreeLineTitle(s, r.subject, r.title, PeriodText(r.begin, r.end, true), 5);
    HeaderRow(s, {QStringLiteral("№ заказа"), QStringLiteral("Дата заказа"), QStringLiteral("Сумма к оплате"), QStringLiteral("Оплачено"),
                  QStringLiteral("Остаток долга")});
    int y = 2;
    // Three separate sums: the optional callback for extra rows is given due and rest but not
    // paid, so rest is added up on its own and not worked out at the end as due less paid.
    Money due, paid, rest;

    Query q(ctx.db());
    // The amount and the part payments of one side: fixed names.
    const QString amountColumn = r.workerSide ? QStringLiteral("СуммаИсполнителю")
                                 : r.dispatcherSide ? QStringLiteral("СуммаДиспетчеру")
                                                    : QStringLiteral("СуммаКлиенту");
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, НачалоЗаказа, %1 as КОплате from Заказы, Оплата").arg(amountColumn));
    // The order of the three calls matters: counterparty opens the where clause, the period
    // follows, and scope adds the rest. This builder does not join Оплата to Заказы itself, so
    // scope has to bring that condition.
    r.counterparty(q);
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end);
    r.scope(q);
    q.add(QStringLiteral("order by Заказы.ID, НачалоЗаказа"));
    q.open();
    for (; !q.eof(); q.next()) {
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), id);
        SetDay(s, y, 2, q.dateTime(QStringLiteral("НачалоЗаказа")));
        const Money sum = q.money(QStringLiteral("КОплате"));
        SetMoney(s, y, 3, sum);
        due += sum;
        // The flags are tested in the same order as for the amount column, the worker's before the
        // dispatcher's, so that the amount and the payments set against it belong to the same
        // side.
        Query part(ctx.db(), r.workerSide       ? QStringLiteral("select sum(ВодЧастОплСум) as Сумма from ВодЧастОпл where Заказ_ID=:ID")
                             : r.dispatcherSide ? QStringLiteral("select sum(ДспЧастОплСум) as Сумма from ДспЧастОпл where Заказ_ID=:ID")
                                                : QStringLiteral("select sum(ЧастОплСум) as Сумма from ЧастОпл where Заказ_ID=:ID"));
        part.bind(QStringLiteral("ID"), id).open();
        const Money pieces = part.eof() ? Money() : part.money(QStringLiteral("Сумма"));
        SetMoney(s, y, 4, pieces);
        paid += pieces;
        // An order of 1000 with 400 paid leaves 600. Nothing stops the figure at zero, so payments
        // above the amount show as a negative rest.
        SetMoney(s, y, 5, sum - pieces);
        rest += sum - pieces;
    }
    // Runs before the last row is fixed and the totals are written, so that what the callback adds
    // can be part of both.
    if (r.extraRows)
        r.extraRows(s, y, due, rest);
    const int lastRow = y;
    ++y;
    // Row y is an empty line between the orders and the totals, and its lower border serves as the
    // rule above the sums.
    s.range({{y, 3}, {y, 5}}).setBorders(office::EdgeBottom);
    ++y;
    SetMoney(s, y, 3, due);
    SetMoney(s, y, 4, paid);
    SetMoney(s, y, 5, rest);
    BoldRow(s, y, 5);
    for (int c = 1; c <= 5; ++c)
        s.setColumnWidth(c, 14);
    s.select({2, 1});
    Grid(s, lastRow, 5);
    FitTitle(s);
    SetupPage(ctx, s, false);
    return wb;
}

Workbook BuildClientPiecePaymentReport(AppContext& ctx, const ReportRequest& r)
{
    PiecePaymentLayout layout;
    layout.title = QStringLiteral("Частичная оплата от клиента");
    layout.subject = ReadClientNames(ctx, r.clientId).fullName;
    layout.begin = r.begin;
    layout.end = r.end;
    layout.counterparty = [&](Query& q) { q.add(QStringLiteral("where Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), r.clientId); };
    layout.scope = [&](Query& q) {
        // An empty paid mark counts as unpaid. It needs its own test, as a comparison with null is
        // not true in SQL, and the brackets keep the or from loosening the other conditions.
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and (ОплатаКлиента=:Нет or ОплатаКлиента is null)"));
        q.add(ctx.session().UserGroup);
        q.add(QStringLiteral("and Фирма_ID=:Фирма"));
        q.bind(QStringLiteral("Фирма"), r.firmId).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    };
    return BuildPiecePaymentReport(ctx, layout);
}

QString ClientPiecePaymentReport(AppContext& ctx, const ReportRequest& r)
{
    const Workbook wb = BuildClientPiecePaymentReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Частичная оплата от клиента"), r.toPrint,
                        QStringLiteral("Отчет по частичной оплате клиента ") + ReadClientNames(ctx, r.clientId).name);
}

// ---- "Отчет по расходам клиента" --------------------------------------------

Workbook BuildExpencesReport(AppContext& ctx, const ExpencesLayout& r)
{
    Workbook wb = NewReport(ctx, r.sheet);
    Sheet& s = wb.sheet(1);
    // The subject, the title and the period share one cell, separated by line feeds, so the cell
    // has to wrap and its row is made taller.
    s.set(1, 1, r.subject + QChar(10) + r.title + QChar(10) + PeriodText(r.begin, r.end));
    // Characters are counted from 1 and the subject stands first, so its length marks the part to
    // embolden. An empty subject leaves nothing to mark.
    if (!r.subject.isEmpty()) {
        office::Font bold;
        bold.bold = true;
        s.setCharactersFont({1, 1}, 1, int(r.subject.size()), bold);
    }
    s.cell({1, 1}).setWrap(true).setAlignment({}, office::VAlign::Top);
    s.setRowHeight(1, 45);
    s.set(2, 1, QStringLiteral("№\nзаказа"));

    // One column per active kind of order expense, by name; the kind's
    // column and total kept by its ID.
    QHash<int, int> columnOf;
    // Filled as amounts turn up, so a kind without expenses has no entry and reads as zero in the
    // totals row.
    QHash<int, Money> kindTotal;
    // Keeps the kinds in the order of their names, which a QHash would not do, and its size gives
    // the next column.
    QList<int> kinds;
    {
        Query k(ctx.db(), QStringLiteral("select ID, Расход from Расходы where Тип=1 and Активно=:Да order by Расход"));
        k.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
        for (; !k.eof(); k.next()) {
            const int id = k.integer(QStringLiteral("ID"));
            kinds << id;
            // The kind is already in the list at this point, so the first one has size 1 and gets
            // column 2, next to the order's column 1. The third gets column 4.
            columnOf.insert(id, int(kinds.size()) + 1);
            s.set(2, int(kinds.size()) + 1, k.str(QStringLiteral("Расход")));
        }
    }
    const int n = int(kinds.size());
    // With three kinds these are columns 5 and 6, and with none they move up to 2 and 3.
    const int totalCol = n + 2, profitCol = n + 3;
    s.set(2, totalCol, QStringLiteral("Итого\nрасходов"));
    s.set(2, profitCol, QStringLiteral("Прибыль\nпо заказу"));
    HeaderLook(s, profitCol);

    int y = 2;
    Money allExpenses, allProfit;
    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, СуммаПрибыли from Заказы, Оплата where"));
    // The where clause is still empty here, unlike in the other reports, so the period is its
    // first condition and is added with the last argument false. The conditions from scope then
    // follow with and.
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), r.begin, r.end, false);
    r.scope(q);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    for (; !q.eof(); q.next()) {
        ++y;
        const int id = q.integer(QStringLiteral("ID"));
        s.set(y, 1, double(id));
        // Zeros go in first, so that a kind without an expense shows 0 and not a blank. With no
        // kinds the loop does not run.
        for (int c = 2; c <= n + 1; ++c)
            s.set(y, c, 0.0);
        Money orderExpenses;
        // Which side's amount: one of two fixed column names.
        const QString side = r.workerSide ? QStringLiteral("Исп_Расходные") : QStringLiteral("Расходные");
        Query e(ctx.db(), QStringLiteral("select Расход_ID, %1 as Сумма from Расходные where Заказ_ID=:ID").arg(side));
        e.bind(QStringLiteral("ID"), id).open();
        for (; !e.eof(); e.next()) {
            const int kind = e.integer(QStringLiteral("Расход_ID"));
            const Money amount = e.money(QStringLiteral("Сумма"));
            // An expense whose kind has no column, because it is inactive or of another type, is
            // left out of the order's total and the grand totals too. A zero amount needs no
            // writing, as the cell already holds 0.
            if (!columnOf.contains(kind) || amount == Money())
                continue;
            SetMoney(s, y, columnOf.value(kind), amount);
            orderExpenses += amount;
            kindTotal[kind] += amount;
        }
        SetMoney(s, y, totalCol, orderExpenses);
        allExpenses += orderExpenses;
        const Money profit = q.money(QStringLiteral("СуммаПрибыли"));
        SetMoney(s, y, profitCol, profit);
        allProfit += profit;
    }
    const int lastRow = y;
    y += 2;
    s.set(y, 1, QStringLiteral("Итого:"));
    // Goes through the list of kinds and not the sums, so a kind without any expense in the period
    // still gets its zero.
    for (int kind : kinds)
        SetMoney(s, y, columnOf.value(kind), kindTotal.value(kind));
    SetMoney(s, y, totalCol, allExpenses);
    SetMoney(s, y, profitCol, allProfit);
    BoldRow(s, y, profitCol);

    // The title can be joined across the sheet only now that the number of columns is known.
    s.range({{1, 1}, {1, profitCol}}).merge();
    Grid(s, lastRow, profitCol);
    SetInteriorColor(s, 2, profitCol);
    s.autoFitColumns(1, profitCol);
    // Gives the kinds and the two closing columns one common width, that of the widest kind,
    // rounded to a whole number: 8.4 and 11.6 make 12 for all. Without kinds there is nothing to
    // measure and the automatic widths stay.
    if (n > 0) {
        double widest = 0;
        for (int c = 2; c <= n + 1; ++c)
            widest = std::max(widest, s.columnWidth(c));
        for (int c = 2; c <= profitCol; ++c)
            s.setColumnWidth(c, std::round(widest));
    }
    FitTitle(s);
    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

Workbook BuildClientExpencesReport(AppContext& ctx, const ReportRequest& r)
{
    ExpencesLayout layout;
    layout.sheet = QStringLiteral("Расходы клиента");
    layout.subject = ReadClientNames(ctx, r.clientId).fullName;
    layout.title = QStringLiteral("Отчет по расходам клиента");
    layout.begin = r.begin;
    layout.end = r.end;
    layout.scope = [&](Query& q) {
        q.add(QStringLiteral("and Клиент_ID=:Клиент"));
        // The builder lists both tables without joining them, so this condition is required.
        // Without it each order would be repeated for every payment row.
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID"));
        q.add(ctx.session().UserGroup);
        q.add(QStringLiteral("and Фирма_ID=:Фирма"));
        q.bind(QStringLiteral("Клиент"), r.clientId).bind(QStringLiteral("Фирма"), r.firmId);
    };
    return BuildExpencesReport(ctx, layout);
}

QString ClientExpencesReport(AppContext& ctx, const ReportRequest& r)
{
    const Workbook wb = BuildClientExpencesReport(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Отчет по расходам клиента"), r.toPrint,
                        QStringLiteral("Отчет по расходам клиента ") + ReadClientNames(ctx, r.clientId).name);
}

}  // namespace kv::report

namespace kv::report {

// Counts the orders of one client and firm in a period without building a sheet. With unpaidOnly
// it applies the same test of the paid mark as the part payment report.
int ClientOrderCount(AppContext& ctx, int clientId, int firmId, const QDate& begin, const QDate& end, bool unpaidOnly)
{
    // A client or firm that is not chosen, or an invalid date, answers 0 straight away, without a
    // query to the database.
    if (clientId == 0 || firmId == 0 || !begin.isValid() || !end.isValid())
        return 0;
    db::Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as N from Заказы, Оплата where Клиент_ID=:Клиент"));
    AddPeriod(q, QStringLiteral("НачалоЗаказа"), begin, end);
    if (unpaidOnly)
        q.add(QStringLiteral("and (ОплатаКлиента=:Нет or ОплатаКлиента is null)")).bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    // Joins the payment row to its order. Without this the count would be multiplied by the number
    // of rows in Оплата.
    q.add(QStringLiteral("and Заказ_ID=Заказы.ID and Фирма_ID=:Фирма"));
    q.bind(QStringLiteral("Клиент"), clientId).bind(QStringLiteral("Фирма"), firmId).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("N"));
}

}  // namespace kv::report
