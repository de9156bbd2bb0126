/*
 * Calculates what is still owed to each chosen dispatcher and puts it on a two-column sheet. Build
 * goes through the chosen list, calls Debt for each entry and gathers the rows, the total and the
 * heading texts; Workbook only formats that data and needs no database. Debt applies the session's
 * restriction and the options in SQL, then subtracts the part payments order by order. The dates
 * in the options are needed only when allPeriod is off.
 */
#include "order/DispCreditReport.h"

#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

using db::Query;

DispCreditReport::DispCreditReport(AppContext& ctx) : m_ctx(ctx) {}

QList<DispParty> DispCreditReport::Dispatchers()
{
    Query q(m_ctx.db(), QStringLiteral("select ID, ФИО from Диспетчеры order by ФИО"));
    q.open();
    QList<DispParty> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ФИО"))});
    return list;
}

// Runs one query for the unpaid orders and then one more for each order found, so the time grows
// with the number of orders.
Money DispCreditReport::Debt(int dispatcher, const DispCreditOptions& o)
{
    db::Database& db = m_ctx.db();
    // The same bounds on both databases: whole days, from the first day up
    // to the day after the last; a payment on any hour of the end day is
    // not later than the end. Days, not moments of the machine's zone: a
    // midnight that a change to summer time skips is no moment at all.
    const QDate from = o.begin, afterEnd = o.end.addDays(1);
    Query q(db);
    // Each order is joined to its row in Оплата; orders without a client are left out by the
    // condition that follows.
    q.add(QStringLiteral("select Заказы.ID, Оплата.СуммаДиспетчеру from Заказы, Оплата where Заказы.Диспетчер_ID=:Кто"));
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
    q.bind(QStringLiteral("Кто"), dispatcher);
    // The upper bound is exclusive: for a period ending on the 31st, an order started on the 31st
    // at 23:59 is in and one started at midnight of the 1st is out.
    if (!o.allPeriod)
        q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:С and Заказы.НачалоЗаказа<:По")).bind(QStringLiteral("С"), from).bind(QStringLiteral("По"), afterEnd);
    if (o.finalOrder)
        q.add(QStringLiteral("and Заказы.ОкончаниеЗаказа<:Сейчас")).bind(QStringLiteral("Сейчас"), m_ctx.clock().now());
    // Null is read as unpaid. With a period, an order settled on the day after the end or later
    // still counts as owed, because at the end of the period it was.
    if (o.allPeriod)
        q.add(QStringLiteral("and (Оплата.ОплатаДиспетчеру=:Нет or Оплата.ОплатаДиспетчеру is null)"));
    else
        q.add(QStringLiteral("and (Оплата.ОплатаДиспетчеру=:Нет or Оплата.ОплатаДиспетчеру is null or Оплата.ОплДспДата>=:ПослеКонца)"))
            .bind(QStringLiteral("ПослеКонца"), afterEnd);
    q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    // This text directly follows complete conditions, so it must be empty or start with "and".
    q.add(m_ctx.session().UserGroup);
    if (!o.allFirms)
        q.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:Фирма")).bind(QStringLiteral("Фирма"), o.firmId);
    q.open();
    Money debt;
    for (; !q.eof(); q.next()) {
        debt += q.money(QStringLiteral("СуммаДиспетчеру"));
        Query p(db, QStringLiteral("select sum(ДспЧастОплСум) as Сумма from ДспЧастОпл where Заказ_ID=:ID"));
        // With a period only the part payments dated inside it are taken off. For pay of 3000 with
        // 1000 paid inside the period and 500 after its end, the order adds 2000.
        if (!o.allPeriod)
            p.add(QStringLiteral("and ДспЧастОплДата>=:С and ДспЧастОплДата<:По")).bind(QStringLiteral("С"), from).bind(QStringLiteral("По"), afterEnd);
        p.bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).open();
        debt -= p.money(QStringLiteral("Сумма"));
    }
    return debt;
}

// Each debt enters the total before the zero test, and only exact zeros can be hidden, so the
// visible rows still add up to the total. Negative debts are kept as rows.
DispCreditData DispCreditReport::Build(const QList<DispParty>& chosen, const DispCreditOptions& o)
{
    DispCreditData r;
    // Used only for the heading; Debt takes its limits from the options and does not see this
    // date.
    r.reference = o.allPeriod ? m_ctx.clock().now().date() : o.end;
    const QString format = QStringLiteral("dd.MM.yyyy");
    if (o.allPeriod)
        r.periodText = QStringLiteral("за весь период");
    else if (o.begin != o.end)
        r.periodText = QStringLiteral("за период с ") + o.begin.toString(format) + QStringLiteral(" по ") + o.end.toString(format);
    else
        r.periodText = QStringLiteral("за ") + o.begin.toString(format);
    for (const DispParty& p : chosen) {
        const Money debt = Debt(p.id, o);
        r.total += debt;
        if (debt != Money() || o.showZero)
            r.rows.append({p.name, debt});
    }
    return r;
}

office::Workbook DispCreditReport::Workbook(const DispCreditData& r) const
{
    using namespace office;
    office::Workbook book = office::Workbook::create(QStringLiteral("Кредит по диспетчерам"), Font{.name = QStringLiteral("Arial"), .size = 10});
    Sheet& s = book.sheet(1);
    const QString first = QStringLiteral("Кредиторская задолженность по диспетчерам");
    s.set(1, 1, first + u'\n' + r.periodText + QStringLiteral("\nпо состоянию на ") + r.reference.toString(QStringLiteral("dd.MM.yyyy")));
    // The bold run covers the caption's own length, so the two lines after it in the same cell
    // stay plain.
    s.setCharactersFont({1, 1}, 1, int(first.size()), Font{.bold = true});
    s.setRowHeight(1, 45);
    s.range(Area{{1, 1}, {1, 2}}).merge().setAlignment(HAlign::Left, VAlign::Top).setWrap(true);

    s.set(2, 1, QStringLiteral("Диспетчер"));
    s.set(2, 2, QStringLiteral("Задолженность"));
    SetInteriorColor(s, 2, 2);
    s.range(Area{{2, 1}, {2, 2}})
        .setFont(Font{.name = QStringLiteral("Tahoma"), .size = 8, .bold = true})
        .setAlignment(HAlign::Center, VAlign::Center);
    s.setRowHeight(2, 24);

    // Here row is the last row written, not the next free one; it starts at the header and is
    // advanced before each write. Without data it stays at 2 and the borders enclose just the
    // header.
    int row = 2;
    for (const DispCreditRow& d : r.rows) {
        ++row;
        s.set(row, 1, d.name);
        s.cell({row, 2}).setNumberFormat(QStringLiteral("0,00"));
        s.set(row, 2, d.debt.toDouble());
    }
    s.range(Area{{2, 1}, {row, 2}}).setBorders(AllEdges);
    // One empty row separates the total from the table: three dispatchers fill rows 3 to 5 and the
    // total goes to 7.
    const int total = row + 2;
    s.cell({total, 2}).setNumberFormat(QStringLiteral("0,00"));
    s.set(total, 2, r.total.toDouble());
    s.rows(total, total).setFont(Font{.bold = true});

    s.setColumnWidth(1, 70);
    s.setColumnWidth(2, 18);
    PageSetup page;
    page.landscape = false;
    page.top = page.left = page.right = page.bottom = 40;
    s.setPageSetup(page);
    s.select({2, 1});
    return book;
}

}  // namespace kv
