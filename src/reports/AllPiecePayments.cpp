// "Частичная оплата" of all clients, performers or dispatchers: the orders
// of the period not yet paid, what is due, what was paid in part and the
// rest.
#include "reports/PeriodReports.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

// An engaged performer not yet paid.
struct Engaged {
    QString worker, driver;
    Money sum;
};

// The engaged performers not yet paid of the orders, by order, in one
// statement.
QHash<int, QList<Engaged>> UnpaidEngaged(AppContext& ctx, const QList<int>& orders)
{
    QHash<int, QList<Engaged>> engaged;
    // Returning early avoids in (), which is not valid SQL, and saves the statement.
    if (orders.isEmpty())
        return engaged;
    Query q(ctx.db());
    q.add(QStringLiteral("select Привлечены.Заказ_ID as Заказ_ID, Привлечены.ИспСум as ИспСум, Исполнители.Исполнитель as Исполнитель,"
                         " (select Водитель from Водители where Водители.ID=Привлечены.Водитель_ID) as Водитель"));
    q.add(QStringLiteral("from Привлечены, Исполнители where Привлечены.Заказ_ID in (") + q.bindList(QStringLiteral("Заказ"), orders) + u')');
    // A null flag counts as unpaid, like false.
    q.add(QStringLiteral("and (Привлечены.ИспОпл=:Нет or Привлечены.ИспОпл is null) and Исполнители.ID=Привлечены.Исполнитель_ID"));
    // Keeps the performers of an order in the order of their records, since rows are appended as
    // read.
    q.add(QStringLiteral("order by Привлечены.ID"));
    q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));
    for (q.open(); !q.eof(); q.next())
        engaged[q.integer(QStringLiteral("Заказ_ID"))].append(
            {q.str(QStringLiteral("Исполнитель")), q.str(QStringLiteral("Водитель")), q.money(QStringLiteral("ИспСум"))});
    return engaged;
}

// The engaged performers of an order not yet paid, each a row of its own.
void WriteEngaged(PeriodFrame& f, int order, const QDateTime& start, const QList<Engaged>& engaged, Money& due, Money& rest)
{
    // The fixed columns fit only the layout of kind 5, whose driver column puts the amounts in 5
    // to 7.
    Sheet& s = f.sheet();
    for (const Engaged& e : engaged) {
        const int y = f.NextRow();
        s.set(y, 1, double(order));
        SetDay(s, y, 2, start);
        s.set(y, 3, e.worker);
        s.set(y, 4, e.driver);
        s.set(y, 5, e.sum.toDouble());
        // Nothing counts as paid in part here, so the whole sum is also the rest. Due and rest
        // grow by it while the paid total is left alone.
        s.set(y, 6, 0.0);
        s.set(y, 7, e.sum.toDouble());
        due += e.sum;
        rest += e.sum;
    }
}

}  // namespace

// Picks wording and tables by kind: 4 clients, 5 performers, any other value dispatchers. The
// statement is put together in a fixed sequence, then the orders are read, their part payments and
// engaged performers fetched for the collected IDs, and the rows written while the totals grow.
// Reading first lets the later statements ask for many orders at once instead of one by one.
Workbook BuildAllPiecePayments(AppContext& ctx, const PeriodRequest& r)
{
    const int kind = r.kind;
    QString title;
    QStringList headings{QStringLiteral("№ заказа"), QStringLiteral("Дата заказа")};
    switch (kind) {
    case 4:
        title = QStringLiteral("Частичная оплата от клиентов");
        headings << QStringLiteral("Клиент");
        break;
    case 5:
        title = QStringLiteral("Частичная оплата исполнителям");
        headings << QStringLiteral("Исполнитель") << QStringLiteral("Водитель");
        break;
    default:
        title = QStringLiteral("Частичная оплата диспетчерам");
        headings << QStringLiteral("Диспетчер");
        break;
    }
    headings << QStringLiteral("Сумма к оплате") << QStringLiteral("Оплачено") << QStringLiteral("Остаток долга");
    const int lastCol = int(headings.size());
    // The three amounts are the last columns, so due is column 4 of 6, or 5 of 7 when the driver
    // column is there.
    const int dueCol = lastCol - 2;

    PeriodFrame f(ctx, r, title);
    Sheet& s = f.sheet();
    f.Title(title, f.Period(true), lastCol);
    f.Headings(headings);
    Money due, paid, rest;

    Query q(ctx.db());
    // Each text ends in where, so the period condition must come next and the other conditions,
    // which open with and, after it.
    switch (kind) {
    case 4:
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Заказы.НачалоЗаказа as НачалоЗаказа,"
                             " Оплата.СуммаКлиенту as КОплате, Клиенты.Организация as Имя from Заказы, Оплата, Клиенты where"));
        break;
    case 5:
        // An order without a driver is listed with the driver blank; one
        // paid to its performer only for its engaged performers not paid.
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Заказы.НачалоЗаказа as НачалоЗаказа,"
                             " Оплата.СуммаИсполнителю as КОплате, Оплата.ОплатаИсполнителю as Оплачено, Исполнители.Исполнитель as Имя,"
                             " (select Водитель from Водители where Водители.ID=Заказы.Водитель_ID) as Водитель"));
        q.add(QStringLiteral("from Заказы, Оплата, Исполнители where"));
        break;
    default:
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Заказы.НачалоЗаказа as НачалоЗаказа,"
                             " Оплата.СуммаДиспетчеру as КОплате, Диспетчеры.ФИО as Имя from Заказы, Оплата, Диспетчеры where"));
        break;
    }
    f.PeriodCondition(q, QStringLiteral("Заказы.НачалоЗаказа"), false);
    switch (kind) {
    case 4:
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and (Оплата.ОплатаКлиента=:Нет or Оплата.ОплатаКлиента is null)"
                             " and Клиенты.ID=Заказы.Клиент_ID"));
        break;
    case 5:
        // The bracket opened here closes in the next line. It lets in an order whose own performer
        // is paid if an engaged one is not; such an order is told apart later by its paid flag.
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and (Оплата.ОплатаИсполнителю=:Нет or Оплата.ОплатаИсполнителю is null"));
        q.add(QStringLiteral(" or Заказы.ID in (select Заказ_ID from Привлечены where ИспОпл=:Нет or ИспОпл is null))"));
        q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID and Заказы.Клиент_ID>0"));
        break;
    default:
        q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and (Оплата.ОплатаДиспетчеру=:Нет or Оплата.ОплатаДиспетчеру is null)"));
        q.add(QStringLiteral("and Диспетчеры.ID=Заказы.Диспетчер_ID and Заказы.Клиент_ID>0"));
        break;
    }
    f.OrderScope(q);
    // The performer's side is the firm that deals with the performer.
    f.FirmCondition(q, kind == 5 ? QStringLiteral("Заказы.ФирмаИсп_ID") : QStringLiteral("Заказы.Фирма_ID"));
    if (kind == 4) {
        f.ClientScope(q);
        q.add(QStringLiteral("order by Клиенты.Организация, Заказы.ID, Заказы.НачалоЗаказа"));
    } else {
        q.add(QStringLiteral("order by Заказы.ID"));
    }
    // One bind serves the marker, which stands twice in the text of kind 5.
    q.bind(QStringLiteral("Нет"), ctx.dialect().GetBool(false));

    // The orders first; their part payments (summed per order whatever
    // their dates) and engaged performers then in a statement each.
    struct Order {
        int id;
        QString number, name, driver;
        QDateTime start;
        Money sum;
        // True only in kind 5, the one kind that also selects paid orders.
        bool paid;
    };
    QList<Order> orders;
    QList<int> ids;
    for (q.open(); !q.eof(); q.next()) {
        // The values follow the field order of Order. Driver and paid flag are asked for only in
        // kind 5, as the other statements have no such columns.
        orders.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("OrderNum")), q.str(QStringLiteral("Имя")),
                       kind == 5 ? q.str(QStringLiteral("Водитель")) : QString(), q.dateTime(QStringLiteral("НачалоЗаказа")),
                       q.money(QStringLiteral("КОплате")), kind == 5 && q.boolean(QStringLiteral("Оплачено"))});
        ids << orders.last().id;
    }
    QHash<int, Money> piecesOf;
    if (!ids.isEmpty()) {
        // Part payments sit in one table per kind, with its own sum column.
        const QString table = kind == 4 ? QStringLiteral("ЧастОпл") : kind == 5 ? QStringLiteral("ВодЧастОпл") : QStringLiteral("ДспЧастОпл");
        const QString column = kind == 4   ? QStringLiteral("ЧастОплСум")
                               : kind == 5 ? QStringLiteral("ВодЧастОплСум")
                                           : QStringLiteral("ДспЧастОплСум");
        Query p(ctx.db());
        // Grouping leaves one row per order, so insert never replaces an earlier sum. An order
        // without part payments has no entry.
        p.sql(QStringLiteral("select Заказ_ID, sum(%1) as Сумма from %2 where Заказ_ID in (").arg(column, table)
              + p.bindList(QStringLiteral("Заказ"), ids) + QStringLiteral(") group by Заказ_ID"));
        for (p.open(); !p.eof(); p.next())
            piecesOf.insert(p.integer(QStringLiteral("Заказ_ID")), p.money(QStringLiteral("Сумма")));
    }
    const QHash<int, QList<Engaged>> engaged = kind == 5 ? UnpaidEngaged(ctx, ids) : QHash<int, QList<Engaged>>();

    for (const Order& o : orders) {
        // The order's own sum is settled, so only its engaged performers get rows and its amounts
        // stay out of the totals.
        if (o.paid) {
            WriteEngaged(f, o.id, o.start, engaged.value(o.id), due, rest);
            continue;
        }
        const int y = f.NextRow();
        SetOrder(s, y, 1, o.number, o.id);
        SetDay(s, y, 2, o.start);
        s.set(y, 3, o.name);
        if (kind == 5)
            s.set(y, 4, o.driver);
        const Money sum = o.sum;
        // An order with no entry gets a default Money. For 10000 due with 4000 paid in part, the
        // rest is 6000.
        const Money pieces = piecesOf.value(o.id);
        SetMoney(s, y, dueCol, sum);
        SetMoney(s, y, dueCol + 1, pieces);
        SetMoney(s, y, dueCol + 2, sum - pieces);
        due += sum;
        paid += pieces;
        rest += sum - pieces;
        // Engaged performers come right below their order. One unpaid with 3000 raises the due
        // from 10000 to 13000 and the rest from 6000 to 9000, with paid still 4000.
        if (kind == 5)
            WriteEngaged(f, o.id, o.start, engaged.value(o.id), due, rest);
    }

    // Taken before Totals is called, so that the grid ends at the last data row whatever the
    // totals do to the row counter.
    const int lastRow = f.row;
    f.Totals({{dueCol, due}, {dueCol + 1, paid}, {dueCol + 2, rest}});
    f.Grid(lastRow, lastCol);
    f.Widths({1, 2, dueCol, dueCol + 1, dueCol + 2}, 14);
    f.Page(false);
    return f.take();
}

}  // namespace kv::report
