/*
 * Works out how much each chosen counterparty owes the company, or is owed by it, and lays the
 * figures out on one sheet. The side fixed at construction selects the tables, column names and
 * captions, so one set of methods serves both reports. Build fixes a single reference moment, asks
 * Balance for each party in turn and collects the rows and a total; Workbook then formats that
 * result without touching the database. Of the options Workbook reads only maxDebt, which the
 * calculation ignores, so that column can be switched without counting again.
 */
#include "order/DebtReports.h"

#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

namespace kv {

using db::Query;

DebtReports::DebtReports(AppContext& ctx, DebtSide side) : m_ctx(ctx), m_side(side) {}

QString DebtReports::Caption() const
{
    return m_side == DebtSide::Debtor ? QStringLiteral("Дебиторская задолженность") : QStringLiteral("Кредиторская задолженность");
}

QString DebtReports::LogAction() const
{
    return m_side == DebtSide::Debtor ? QStringLiteral("Отчет по дебиторской задолженности")
                                      : QStringLiteral("Отчет по кредиторской задолженности по исполнителям");
}

// Only the client list is narrowed by the session's condition. Performers get a constant 0 as
// Manager_ID, so the one loop below can read either result.
QList<DebtParty> DebtReports::Parties()
{
    Query q(m_ctx.db());
    if (m_side == DebtSide::Debtor) {
        q.add(QStringLiteral("select ID, Организация as Имя, MaxDebt, Manager_ID from Клиенты where Активно=:Да"));
        q.add(m_ctx.session().UserCond);
        q.add(QStringLiteral("order by Организация"));
    } else {
        q.add(QStringLiteral("select ID, Исполнитель as Имя, MaxDebt, 0 as Manager_ID from Исполнители where Активно=:Да"));
        q.add(QStringLiteral("order by Исполнитель"));
    }
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).open();
    QList<DebtParty> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Имя")), q.money(QStringLiteral("MaxDebt")),
                     q.integer(QStringLiteral("Manager_ID"))});
    return list;
}

// Adds up the orders still unpaid, takes off their part payments and, for a performer, adds the
// unpaid shares recorded in Привлечены. A positive result is money still to be paid; a negative
// one means that payments and offsets outweigh the amounts. The reference moment matters only with
// usePayLimit.
Money DebtReports::Balance(int id, const DebtOptions& o, const QDateTime& reference)
{
    db::Database& db = m_ctx.db();
    const QVariant yes = db.dialect().GetBool(true), no = db.dialect().GetBool(false);
    const bool debtor = m_side == DebtSide::Debtor;
    // Column names cannot be bound as parameters, so these fixed literals are put into the SQL
    // text with arg, while values go through bind.
    const QString paid = debtor ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
    const QString paidOn = debtor ? QStringLiteral("ОплКлтДата") : QStringLiteral("ОплИспДата");
    const QString due = debtor ? QStringLiteral("КлтСрок") : QStringLiteral("ИспСрок");
    const QString dueOn = debtor ? QStringLiteral("КлтСрокДата") : QStringLiteral("ИспСрокДата");
    const QString firm = debtor ? QStringLiteral("Фирма_ID") : QStringLiteral("ФирмаИсп_ID");
    // The same bounds on both databases: whole days, the start of the
    // first to the last second of the last.
    const QDateTime from(o.begin, QTime(0, 0)), to(o.end, QTime(23, 59, 59));
    // With a period ending on the 31st this is midnight of the 1st. A payment made at 15:00 on the
    // 31st is before it, so the order counts as paid; one made on the 1st leaves the order owed at
    // the end of the period.
    const QDateTime afterEnd(o.end.addDays(1), QTime(0, 0));
    // The time is cut off so that a payment term running out on the reference day is not yet
    // overdue. With a reference of the 10th at 15:00, a term of the 9th passes the "less than"
    // test and a term of the 10th does not.
    const QDateTime referenceDay(reference.date(), QTime(0, 0));

    Query q(db);
    // The constant 0 columns give both sides the same set of result columns.
    q.add(debtor ? QStringLiteral("select Заказы.ID, Оплата.Сумма, Оплата.СуммаКлиенту, Оплата.СуммаИсполнителю, 0 as NalToWorker")
                 : QStringLiteral("select Заказы.ID, 0 as Сумма, Оплата.СуммаКлиенту, Оплата.СуммаИсполнителю, Оплата.NalToWorker"));
    q.add(QStringLiteral("from Заказы, Оплата where Заказы.%1=:Кто and Оплата.Заказ_ID=Заказы.ID")
              .arg(debtor ? QStringLiteral("Клиент_ID") : QStringLiteral("Исполнитель_ID")));
    q.bind(QStringLiteral("Кто"), id);
    if (!debtor)
        q.add(QStringLiteral("and Заказы.Клиент_ID>0"));
    if (!o.allPeriod)
        q.add(QStringLiteral("and Заказы.НачалоЗаказа>=:С and Заказы.НачалоЗаказа<=:По")).bind(QStringLiteral("С"), from).bind(QStringLiteral("По"), to);
    if (o.finalOrder)
        q.add(QStringLiteral("and Заказы.ОкончаниеЗаказа<:Сейчас")).bind(QStringLiteral("Сейчас"), m_ctx.clock().now());
    // A null flag counts as unpaid. For all time the flag alone decides; for a period an order
    // paid after its end is still a debt of that period, hence the extra date test in the other
    // branch.
    if (o.allPeriod)
        q.add(QStringLiteral("and (Оплата.%1=:Нет or Оплата.%1 is null)").arg(paid));
    else
        q.add(QStringLiteral("and (Оплата.%1=:Нет or Оплата.%1 is null or Оплата.%2>=:ПослеКонца)").arg(paid, paidOn))
            .bind(QStringLiteral("ПослеКонца"), afterEnd);
    q.bind(QStringLiteral("Нет"), no);
    if (o.onlyWithPayLimit)
        q.add(QStringLiteral("and Оплата.%1=:Да").arg(due)).bind(QStringLiteral("Да"), yes);
    // An order without a payment term is treated as due at once and stays in; one with a term is
    // included only when the term has passed. Together with onlyWithPayLimit this leaves just the
    // orders whose term is set and overdue.
    if (o.usePayLimit)
        q.add(QStringLiteral("and (Оплата.%1=:Нет2 or Оплата.%1 is null or Оплата.%2<:Опорная)").arg(due, dueOn))
            .bind(QStringLiteral("Нет2"), no)
            .bind(QStringLiteral("Опорная"), referenceDay);
    if (o.accountExists)
        q.add(debtor ? QStringLiteral("and Заказы.Счет_ID>0") : QStringLiteral("and Заказы.ИспСчет_ID>0"));
    // The fragment is placed straight after finished conditions, so it has to be empty or begin
    // with its own "and".
    q.add(m_ctx.session().UserGroup);
    if (!o.allFirms)
        q.add(QStringLiteral("and Заказы.%1=:Фирма").arg(firm)).bind(QStringLiteral("Фирма"), o.firmId);
    q.open();

    Money balance;
    const QString part = debtor ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
    const QString partSum = debtor ? QStringLiteral("ЧастОплСум") : QStringLiteral("ВодЧастОплСум");
    const QString partDate = debtor ? QStringLiteral("ЧастОплДата") : QStringLiteral("ВодЧастОплДата");
    for (; !q.eof(); q.next()) {
        if (debtor) {
            // СуммаКлиенту takes precedence and Сумма is used only when it is zero: 0 and 5000
            // give 5000, while 4500 and 5000 give 4500.
            const Money client = q.money(QStringLiteral("СуммаКлиенту"));
            balance += client != Money() ? client : q.money(QStringLiteral("Сумма"));
        } else if (q.boolean(QStringLiteral("NalToWorker"))) {
            // Such an order lowers what is owed to the performer by the difference of the two
            // amounts: 10000 for the client and 8000 for the performer change the balance by
            // -2000.
            balance -= q.money(QStringLiteral("СуммаКлиенту")) - q.money(QStringLiteral("СуммаИсполнителю"));
        } else {
            balance += q.money(QStringLiteral("СуммаИсполнителю"));
        }
        // The part payments of the period (both bounds on both databases).
        Query p(db, QStringLiteral("select sum(%1) as Сумма from %2 where Заказ_ID=:ID").arg(partSum, part));
        if (!o.allPeriod)
            p.add(QStringLiteral("and %1>=:С and %1<=:По").arg(partDate)).bind(QStringLiteral("С"), from).bind(QStringLiteral("По"), to);
        p.bind(QStringLiteral("ID"), q.integer(QStringLiteral("ID"))).open();
        balance -= p.money(QStringLiteral("Сумма"));
    }

    // Shares in Привлечены belong to the performer whoever is the main performer of the order, so
    // the query above does not find them. They are summed in one statement, without part payments.
    if (!debtor) {
        Query s(db);
        s.add(QStringLiteral("select sum(ИспСум) as Сумма from Привлечены where Исполнитель_ID=:Кто"));
        // The parenthesis opened here is closed after the period condition. Whatever concerns the
        // order, including the session's fragment, has to be added before that, while Заказы is in
        // scope.
        s.add(QStringLiteral("and Заказ_ID in (select Заказы.ID from Заказы where Заказы.Клиент_ID>0"));
        s.add(m_ctx.session().UserGroup);
        if (!o.allFirms)
            s.add(QStringLiteral("and Заказы.ФирмаИсп_ID=:Фирма")).bind(QStringLiteral("Фирма"), o.firmId);
        if (!o.allPeriod)
            s.add(QStringLiteral("and Заказы.НачалоЗаказа>=:С and Заказы.НачалоЗаказа<=:По")).bind(QStringLiteral("С"), from).bind(QStringLiteral("По"), to);
        s.add(QStringLiteral(")"));
        // From here on the conditions test the share's own paid flag and term, not those of the
        // order, so a share can remain owed although the order itself is paid.
        if (o.allPeriod)
            s.add(QStringLiteral("and (ИспОпл=:Нет or ИспОпл is null)"));
        else
            s.add(QStringLiteral("and (ИспОпл=:Нет or ИспОпл is null or ИспОплДата>=:ПослеКонца)")).bind(QStringLiteral("ПослеКонца"), afterEnd);
        s.bind(QStringLiteral("Нет"), no);
        if (o.usePayLimit)
            s.add(QStringLiteral("and (ИспСрок=:Нет2 or ИспСрок is null or ИспСрокДата<:Опорная)"))
                .bind(QStringLiteral("Нет2"), no)
                .bind(QStringLiteral("Опорная"), referenceDay);
        s.bind(QStringLiteral("Кто"), id).open();
        balance += s.money(QStringLiteral("Сумма"));
    }
    return balance;
}

// Rows keep the order of the chosen list. A row is left out only when its balance is exactly zero,
// so the total always equals the sum of the rows shown; negative balances are shown and reduce it.
DebtReport DebtReports::Build(const QList<DebtParty>& chosen, const DebtOptions& o)
{
    DebtReport r;
    // Taken once before the loop so that all parties are measured against the same moment, even if
    // the run crosses midnight.
    const QDateTime reference = o.allPeriod ? m_ctx.clock().now() : QDateTime(o.end, QTime(0, 0));
    r.reference = reference.date();
    const QString format = QStringLiteral("dd.MM.yyyy");
    if (o.allPeriod)
        r.periodText = QStringLiteral("за весь период");
    else if (o.begin != o.end)
        r.periodText = QStringLiteral("за период с ") + o.begin.toString(format) + QStringLiteral(" по ") + o.end.toString(format);
    else
        r.periodText = QStringLiteral("за ") + o.begin.toString(format);
    // Names are read once into a table rather than queried for each client; the creditor side has
    // no managers and skips the query.
    QHash<int, QString> managers;
    if (m_side == DebtSide::Debtor) {
        Query u(m_ctx.db(), QStringLiteral("select ID, ФИО from Пользователи"));
        for (u.open(); !u.eof(); u.next())
            managers.insert(u.integer(QStringLiteral("ID")), u.str(QStringLiteral("ФИО")));
    }
    for (const DebtParty& p : chosen) {
        const Money balance = Balance(p.id, o, reference);
        r.total += balance;
        if (balance == Money() && !o.showZero)
            continue;
        // An ID below 1 means no manager. An ID that is not in the table also gives an empty name,
        // and Workbook then leaves the cell unfilled.
        r.rows.append({p.name, balance, p.maxDebt, p.managerId >= 1 ? managers.value(p.managerId) : QString()});
    }
    return r;
}

// Row 1 holds the title, row 2 the header, and data starts at row 3. Cells are written at fixed
// column numbers with the limit in column 3, which is removed at the very end if it is not wanted.
office::Workbook DebtReports::Workbook(const DebtReport& r, const DebtOptions& o) const
{
    using namespace office;
    const bool debtor = m_side == DebtSide::Debtor;
    office::Workbook book = office::Workbook::create(debtor ? QStringLiteral("Дебет по клиентам") : QStringLiteral("Кредит по исполнителям"),
                                                     Font{.name = QStringLiteral("Arial"), .size = 10});
    Sheet& s = book.sheet(1);
    const int columns = debtor ? 4 : 3;
    const QString first = debtor ? QStringLiteral("Дебиторская задолженность по клиентам")
                                 : QStringLiteral("Кредиторская задолженность по исполнителям");
    s.set(1, 1, first + u'\n' + r.periodText + QStringLiteral("\nпо состоянию на ") + r.reference.toString(QStringLiteral("dd.MM.yyyy")));
    // Only the caption, as long as its own text, is bold; the period and the reference date share
    // the cell and stay plain.
    s.setCharactersFont({1, 1}, 1, int(first.size()), Font{.bold = true});
    s.setRowHeight(1, 45);
    s.range(Area{{1, 1}, {1, columns}}).merge().setAlignment(HAlign::Left, VAlign::Top).setWrap(true);

    const QStringList header = debtor ? QStringList{QStringLiteral("Клиент"), QStringLiteral("Задолженность"),
                                                    QStringLiteral("Максимальный долг"), QStringLiteral("Менеджер")}
                                      : QStringList{QStringLiteral("Исполнитель"), QStringLiteral("Задолженность"),
                                                    QStringLiteral("Максимальный долг")};
    for (int c = 0; c < header.size(); ++c)
        s.set(2, c + 1, header[c]);
    SetInteriorColor(s, 2, columns);
    s.range(Area{{2, 1}, {2, columns}})
        .setFont(Font{.name = QStringLiteral("Tahoma"), .size = 8, .bold = true})
        .setAlignment(HAlign::Center, VAlign::Center);
    s.setRowHeight(2, 24);

    int row = 3;
    for (const DebtRow& d : r.rows) {
        s.set(row, 1, d.name);
        s.cell({row, 2}).setNumberFormat(QStringLiteral("0,00"));
        s.set(row, 2, d.balance.toDouble());
        // A limit of zero or less means that none is set: a dash is shown and the balance is never
        // marked. With a limit of 1000, a balance of 1000 stays plain and 1000.01 turns red.
        if (d.maxDebt > Money()) {
            s.set(row, 3, d.maxDebt.toDouble());
            if (o.maxDebt && d.balance > d.maxDebt)
                s.cell({row, 2}).setFont(Font{.bold = true, .color = Color{255, 0, 0}});
        } else {
            s.set(row, 3, QStringLiteral("—"));
            s.cell({row, 3}).setAlignment(HAlign::Center);
        }
        if (debtor && !d.manager.isEmpty())
            s.set(row, 4, d.manager);
        ++row;
    }
    // Two data rows leave row at 5, so the borders end at 4 and the total goes to 6 with an empty
    // row between. Without data the borders enclose the header alone and the total goes to 4.
    const int last = std::max(2, row - 1);
    s.range(Area{{2, 1}, {last, columns}}).setBorders(AllEdges);
    const int total = last + 2;
    s.cell({total, 2}).setNumberFormat(QStringLiteral("0,00"));
    s.set(total, 2, r.total.toDouble());
    s.rows(total, total).setFont(Font{.bold = true});

    // This has to come before the fixed widths, which then override columns 1 to 3; the manager
    // column alone keeps its fitted width.
    if (debtor)
        s.autoFitColumns(1, columns);
    // The name column takes over the 18 of the limit column when that one is dropped: 52 + 18 =
    // 70, so the sheet keeps its overall width.
    s.setColumnWidth(1, o.maxDebt ? 52 : 70);
    s.setColumnWidth(2, 18);
    s.setColumnWidth(3, 18);
    // Deleting shifts the manager column from 4 to 3, so this must follow everything that
    // addresses columns by number.
    if (!o.maxDebt)
        s.deleteColumns(3, 1);
    PageSetup page;
    page.landscape = false;
    page.top = page.left = page.right = page.bottom = 40;
    s.setPageSetup(page);
    s.select({2, 1});
    return book;
}

}  // namespace kv
