// "Оплата за период": what clients paid, and what was paid to performers and
// dispatchers, in a period, one row per payment.
#include "reports/PeriodReports.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <QHash>

namespace kv::report {

using db::Query;
using office::Sheet;
using office::Workbook;

namespace {

// What the three sides differ in. Every name is a fixed column or table.
struct PaymentSide {
    const char* title;
    QStringList headings;
    const char* paid;      // the paid-in-full flag
    const char* paidDate;  // its date
    const char* amount;    // the agreed sum
    const char* parts;     // the part payments: table, amount, date
    const char* partSum;
    const char* partDate;
    const char* firm;      // the firm column
    // Column numbers count from 1, in step with the headings; lastCol is also the width of the
    // title and the grid.
    int dateCol, amountCol, lastCol;
    QList<int> merged;     // the per-order columns merged over its rows
    QList<int> widths;     // width 14
};

// Returns a reference to one of three static tables, so it stays valid after the call. A kind
// other than 1 or 2 gets the dispatcher side, in line with the default branches of the switches in
// BuildPeriodPayments.
const PaymentSide& Side(int kind)
{
    // The merged list leaves out the date and amount columns, 4 and 5 here, because these differ
    // from payment to payment within an order.
    static const PaymentSide kClients{"Оплата за период — по клиентам",
                                      {QStringLiteral("№ заказа"), QStringLiteral("Клиент"), QStringLiteral("Расчет"),
                                       QStringLiteral("Дата оплаты"), QStringLiteral("Сумма"), QStringLiteral("Прибыль"),
                                       QStringLiteral("Менеджер")},
                                      "ОплатаКлиента", "ОплКлтДата", "СуммаКлиенту", "ЧастОпл", "ЧастОплСум", "ЧастОплДата",
                                      "Заказы.Фирма_ID", 4, 5, 7, {1, 2, 3, 6, 7}, {3, 4, 5, 6}};
    static const PaymentSide kWorkers{"Оплата за период — по исполнителям",
                                      {QStringLiteral("№ заказа"), QStringLiteral("Исполнитель"), QStringLiteral("Водитель"),
                                       QStringLiteral("Расчет"), QStringLiteral("Дата оплаты"), QStringLiteral("Сумма")},
                                      "ОплатаИсполнителю", "ОплИспДата", "СуммаИсполнителю", "ВодЧастОпл", "ВодЧастОплСум",
                                      "ВодЧастОплДата", "Заказы.ФирмаИсп_ID", 5, 6, 6, {1, 2, 3, 4}, {4, 5, 6}};
    static const PaymentSide kDispatchers{"Оплата за период — по диспетчерам",
                                          {QStringLiteral("№ заказа"), QStringLiteral("Диспетчер"), QStringLiteral("Расчет"),
                                           QStringLiteral("Дата оплаты"), QStringLiteral("Сумма")},
                                          "ОплатаДиспетчеру", "ОплДспДата", "СуммаДиспетчеру", "ДспЧастОпл", "ДспЧастОплСум",
                                          "ДспЧастОплДата", "Заказы.Фирма_ID", 4, 5, 5, {1, 2, 3}, {2, 3, 4, 5}};
    return kind == 1 ? kClients : kind == 2 ? kWorkers : kDispatchers;
}

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct Part {
    Money sum;
    QDate day;
};

// Both ends count as inside. An invalid day is outside, which is how an order not yet paid in full
// gets no final row.
bool InPeriod(const QDate& day, const PeriodRequest& r)
{
    return day.isValid() && day >= r.begin && day <= r.end;
}

// The engaged performers paid in the period (performers' side only).
void EngagedRows(PeriodFrame& f, Money& total)
{
    AppContext& ctx = f.ctx();
    Sheet& s = f.sheet();
    Query q(ctx.db());
    // The driver comes from a subquery rather than a join, so a performer engaged without a driver
    // still gets a row, with that cell blank. Orders and performers are joined, so a line that
    // matches no order or no performer is left out.
    q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Исполнители.Исполнитель as Исполнитель,"
                         " (select Водитель from Водители where Водители.ID=Привлечены.Водитель_ID) as Водитель,"
                         " Привлечены.SubPayType as SubPayType, Привлечены.ИспОплДата as ИспОплДата, Привлечены.ИспСум as ИспСум"));
    q.add(QStringLiteral("from Привлечены, Заказы, Исполнители"));
    q.add(QStringLiteral("where Заказы.ID=Привлечены.Заказ_ID and Исполнители.ID=Привлечены.Исполнитель_ID"));
    q.add(QStringLiteral("and Привлечены.ИспОпл=:Да"));
    f.PeriodCondition(q, QStringLiteral("Привлечены.ИспОплДата"));
    q.add(QStringLiteral("and Привлечены.Заказ_ID in"));
    // The scope and firm conditions work on the order, not on the engaged line, so they go in a
    // subquery over Заказы.
    q.add(QStringLiteral("(select ID from Заказы where Клиент_ID>0"));
    f.OrderScope(q);
    f.FirmCondition(q, QStringLiteral("ФирмаИсп_ID"));
    q.add(QStringLiteral(")"));
    q.add(QStringLiteral("order by Заказы.ID, Привлечены.ID"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        const int y = f.NextRow();
        SetOrder(s, y, 1, q.str(QStringLiteral("OrderNum")), q.integer(QStringLiteral("ID")));
        s.set(y, 2, q.str(QStringLiteral("Исполнитель")));
        s.set(y, 3, q.str(QStringLiteral("Водитель")));
        s.set(y, 4, PayTypeText(ctx, q.integer(QStringLiteral("SubPayType"))));
        SetDay(s, y, 5, q.dateTime(QStringLiteral("ИспОплДата")));
        const Money sum = q.money(QStringLiteral("ИспСум"));
        SetMoney(s, y, 6, sum, true);
        // Adds to the caller's total, so the closing sum covers the main performers and the
        // engaged ones together.
        total += sum;
    }
}

}  // namespace

// Works in two passes. The first reads the matching orders into memory, then their dispatchers and
// part payments; the second turns each order into one row per payment that falls in the period and
// merges the cells that stay the same across its rows.
Workbook BuildPeriodPayments(AppContext& ctx, const PeriodRequest& r)
{
    const int kind = r.kind;
    const PaymentSide& side = Side(kind);
    PeriodFrame f(ctx, r, QStringLiteral("Оплата за период"));
    Sheet& s = f.sheet();
    f.Title(S(side.title), f.Period(false), side.lastCol);
    f.Headings(side.headings);
    Money total, profitTotal;

    Query q(ctx.db());
    // The select list is built in pieces: each branch ends in a comma because the paid flag, date
    // and sum are added after it.
    switch (kind) {
    case 1:
        // An order whose creator is no longer a user is listed without its
        // manager.
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Клиенты.Организация as Имя, Оплата.Нал as Нал,"
                             " (select ФИО from Пользователи where Пользователи.ID=Заказы.Creator_ID) as Менеджер,"
                             " Оплата.СуммаПрибыли as Прибыль,"));
        break;
    case 2:
        // An order without a driver is listed with the driver blank.
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Исполнители.Исполнитель as Имя,"
                             " (select Водитель from Водители where Водители.ID=Заказы.Водитель_ID) as Водитель, Оплата.WrkNal as Нал,"));
        break;
    default:
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Заказы.Диспетчер_ID as Диспетчер_ID,"));
        break;
    }
    q.add(QStringLiteral("Оплата.%1 as Оплачено, Оплата.%2 as ДатаОплаты, Оплата.%3 as Сумма").arg(S(side.paid), S(side.paidDate), S(side.amount)));
    // The two opening brackets hold an either-or condition: paid in full in the period, or having
    // a part payment in the period. Without the outer pair "and" would bind tighter than "or", and
    // the joins, scope and firm added later would restrict only the second half.
    switch (kind) {
    case 1: q.add(QStringLiteral("from Заказы, Оплата, Клиенты where ((Оплата.ОплатаКлиента=:Да")); break;
    case 2: q.add(QStringLiteral("from Заказы, Оплата, Исполнители where ((Оплата.ОплатаИсполнителю=:Да")); break;
    default: q.add(QStringLiteral("from Заказы, Оплата where ((Оплата.ОплатаДиспетчеру=:Да")); break;
    }
    f.PeriodCondition(q, QStringLiteral("Оплата.") + S(side.paidDate));
    q.add(QStringLiteral(") or (Заказы.ID in (select Заказ_ID from %1 where").arg(S(side.parts)));
    f.PeriodCondition(q, S(side.partDate), false);
    q.add(QStringLiteral("))) and Оплата.Заказ_ID=Заказы.ID"));
    switch (kind) {
    case 1: q.add(QStringLiteral("and Клиенты.ID=Заказы.Клиент_ID")); break;
    case 2:
        q.add(QStringLiteral("and Исполнители.ID=Заказы.Исполнитель_ID and Заказы.Клиент_ID>0"));
        break;
    default: q.add(QStringLiteral("and Заказы.Клиент_ID>0")); break;
    }
    f.OrderScope(q);
    f.FirmCondition(q, S(side.firm));
    // The client condition is added only where Клиенты is part of the query.
    if (kind == 1)
        f.ClientScope(q);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));

    // The orders first; the dispatchers and the part payments then in a
    // statement each, whatever the number of orders.
    struct Order {
        int id = 0;
        QString number, name, second, payType, manager;
        // An order may be selected for a part payment alone, so this flag decides whether paidAt
        // counts.
        bool paid = false;
        QDateTime paidAt;
        Money amount, profit;
        int dispatcher = 0;
    };
    QList<Order> orders;
    QList<int> ids, dispatchers;
    for (q.open(); !q.eof(); q.next()) {
        Order o;
        o.id = q.integer(QStringLiteral("ID"));
        o.number = q.str(QStringLiteral("OrderNum"));
        o.paid = q.boolean(QStringLiteral("Оплачено"));
        o.paidAt = q.dateTime(QStringLiteral("ДатаОплаты"));
        o.amount = q.money(QStringLiteral("Сумма"));
        switch (kind) {
        case 1:
            o.name = q.str(QStringLiteral("Имя"));
            o.payType = PayTypeText(ctx, q.integer(QStringLiteral("Нал")));
            o.profit = q.money(QStringLiteral("Прибыль"));
            o.manager = q.str(QStringLiteral("Менеджер"));
            break;
        case 2:
            o.name = q.str(QStringLiteral("Имя"));
            o.second = q.str(QStringLiteral("Водитель"));
            o.payType = PayTypeText(ctx, q.integer(QStringLiteral("Нал")));
            break;
        default:
            o.dispatcher = q.integer(QStringLiteral("Диспетчер_ID"));
            if (!dispatchers.contains(o.dispatcher))
                dispatchers << o.dispatcher;
            break;
        }
        ids << o.id;
        orders << o;
    }
    struct Dispatcher {
        QString name;
        bool cash = false;
    };
    QHash<int, Dispatcher> dispatcherRows;
    if (!dispatchers.isEmpty()) {
        Query d(ctx.db());
        d.sql(QStringLiteral("select ID, ФИО, Нал from Диспетчеры where ID in (") + d.bindList(QStringLiteral("Дисп"), dispatchers) + u')');
        for (d.open(); !d.eof(); d.next())
            dispatcherRows.insert(d.integer(QStringLiteral("ID")), {d.str(QStringLiteral("ФИО")), d.boolean(QStringLiteral("Нал"))});
    }
    // Every part payment of each order, by day.
    QHash<int, QList<Part>> partsOf;
    if (!ids.isEmpty()) {
        Query p(ctx.db());
        // There is no period condition here: parts from other days are needed to work out the
        // final payment. Sorting by date makes an order's part payment rows run in date order.
        p.sql(QStringLiteral("select Заказ_ID, %1 as Сумма, %2 as Дата from %3 where Заказ_ID in (")
                  .arg(S(side.partSum), S(side.partDate), S(side.parts))
              + p.bindList(QStringLiteral("Заказ"), ids) + QStringLiteral(") order by %1, ID").arg(S(side.partDate)));
        for (p.open(); !p.eof(); p.next()) {
            // The day as stored, also of a time the machine's zone skips.
            partsOf[p.integer(QStringLiteral("Заказ_ID"))] << Part{p.money(QStringLiteral("Сумма")), p.dateTime(QStringLiteral("Дата")).date()};
        }
    }

    for (const Order& o : orders) {
        const int id = o.id;
        const QString& number = o.number;
        // Without the flag the stored date is ignored; the day stays invalid, so no part is taken
        // as belonging to a full payment.
        const QDate paidDay = o.paid ? o.paidAt.date() : QDate();
        QString name = o.name;
        const QString& second = o.second;  // performer side: the driver
        QString payType = o.payType;
        if (kind == 3) {
            // A dispatcher ID with no matching record shows a placeholder name and leaves the pay
            // type blank.
            const auto d = dispatcherRows.constFind(o.dispatcher);
            if (d == dispatcherRows.cend()) {
                name = QStringLiteral("(Не задан)");
            } else {
                name = d->name;
                payType = d->cash ? QStringLiteral("Наличный") : QStringLiteral("Безналичный");
            }
        }
        const Money profit = o.profit;
        const QString& manager = o.manager;

        // Every part payment of the order; those made on the day of the
        // full payment belong to the final payment.
        const QList<Part> parts = partsOf.value(id);
        // The order's first sheet row; 0 means nothing has been written for it yet.
        int first = 0;
        // Repeats the order's cells in each row, even those merged afterwards, except the manager,
        // who is written in the first row only.
        auto writeRow = [&](const QDate& day, const Money& amount) {
            const int y = f.NextRow();
            if (first == 0) {
                first = y;
                if (kind == 1)
                    s.set(y, 7, manager);
            }
            SetOrder(s, y, 1, number, id);
            s.set(y, 2, name);
            if (kind == 2) {
                s.set(y, 3, second);
                s.set(y, 4, payType);
            } else {
                s.set(y, 3, payType);
            }
            SetDay(s, y, side.dateCol, QDateTime(day, QTime(0, 0)));
            SetMoney(s, y, side.amountCol, amount, true);
            total += amount;
            if (kind == 1)
                SetMoney(s, y, 6, profit, true);
        };
        // Example with a period of 1 to 30 April: an order of 1000, paid in full on 20 April, has
        // parts of 200 in March, 300 on 5 April and 100 on 20 April. The March part gives no row
        // but is added to otherDays; 5 April gives a row of 300; the part of 20 April is skipped.
        // The final row is 1000 - 500 = 500, which includes the 100.
        Money otherDays;
        for (const Part& p : parts) {
            if (paidDay.isValid() && p.day == paidDay)
                continue;
            otherDays += p.sum;
            if (InPeriod(p.day, r))
                writeRow(p.day, p.sum);
        }
        if (InPeriod(paidDay, r))
            writeRow(paidDay, o.amount - otherDays);
        // Added once per order, outside writeRow: an order with three payments has its profit
        // written in three rows that are then merged, and it must count once in the total.
        profitTotal += profit;
        // f.row is the last row written, so this holds only when the order took two or more rows;
        // a single row has nothing to merge.
        if (first != 0 && f.row > first) {
            for (int c : side.merged) {
                s.range({{first, c}, {f.row, c}}).merge();
                s.cell({first, c}).setAlignment({}, office::VAlign::Top);
            }
        }
    }
    // Has to run before the last row is noted and the totals are written, because it appends rows
    // and adds to the total.
    if (kind == 2)
        EngagedRows(f, total);

    // Totals moves the frame's row on, so the last data row is kept here for the grid, which ends
    // there.
    const int lastRow = f.row;
    if (kind == 1)
        f.Totals({{5, total}, {6, profitTotal}});
    else
        f.Totals({{side.amountCol, total}});
    f.Grid(lastRow, side.lastCol);
    f.Widths(side.widths, 14);
    f.Page(true);
    return f.take();
}

}  // namespace kv::report
