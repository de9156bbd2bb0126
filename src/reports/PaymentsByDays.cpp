// "Платежи за период": day by day, the money received from clients and
// paid to performers, one row per payment, and the two totals.
#include "platform/db/Query.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"

#include <QHash>
#include <QSet>

#include <map>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::Workbook;

namespace {

// Column 10 takes the money received, 11 the money paid out and 12 the comment. The grid, the
// title and the bold total row all span this width.
constexpr int kPaymentCols = 12;

// One payment of a part payment table.
struct DayPart {
    int order = 0;
    Money sum;
    QDate day;
    QString comment;
};

// An order paid in full on a day.
struct Paid {
    int order = 0;
    Money sum;
};

// A document issued for one order or expense, paid on a day.
struct Direct {
    int order = 0;
    Money sum;
    QString number, date;
};

// What a row shows of its order. The two invoice fields hold document IDs; 0 means there is no
// such invoice, so none is looked up and its cells stay blank.
struct OrderData {
    QString firm, orderNum, client, performer;
    int invoice = 0, workerInvoice = 0;
};

struct Document {
    QString number, date;
};

// One side of the payments: the orders paid in full on each day and the
// part payments of each day.
struct Side {
    std::map<QDate, QList<Paid>> paid;
    std::map<QDate, QList<DayPart>> parts;
    QHash<int, QList<DayPart>> partsOfPaid;  // every part payment of the orders paid in full
};

// The orders of the firm (on the column) in the user's scope, as a
// condition on a column holding an order's ID; nothing when neither applies.
void OrderFilter(PeriodFrame& f, Query& q, const QString& idColumn, const QString& firmColumn)
{
    const QString scope = f.ctx().session().UserGroup;
    if (f.request().allFirms && scope.isEmpty())
        return;
    // The condition ID>0 gives the subquery a where clause, so that the conditions added next,
    // such as the firm's, which starts with "and", can follow whether or not the others apply.
    q.add(QStringLiteral("and %1 in (select Заказы.ID from Заказы where Заказы.ID>0").arg(idColumn));
    f.FirmCondition(q, firmColumn);
    f.OrderScope(q);
    q.add(QStringLiteral(")"));
}

// Reads one side with up to three queries: the orders marked as paid in full with a date in the
// period, the part payments of those orders whatever their day, and the part payments made in the
// period. An order can therefore stand in both paid and parts; listSide sorts that out when it
// writes the rows.
Side ReadSide(PeriodFrame& f, bool client)
{
    AppContext& ctx = f.ctx();
    const QString flag = client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
    const QString date = client ? QStringLiteral("ОплКлтДата") : QStringLiteral("ОплИспДата");
    const QString amount = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
    const QString table = client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
    const QString prefix = client ? QString() : QStringLiteral("Вод");
    // The client side is filtered by the order's Фирма_ID and the performer side by its
    // ФирмаИсп_ID, so with one firm chosen the two sides can cover different orders.
    const QString firm = client ? QStringLiteral("Заказы.Фирма_ID") : QStringLiteral("Заказы.ФирмаИсп_ID");
    Side side;

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, Оплата.%1 as S, Оплата.%2 as D from Заказы, Оплата"
                         " where Оплата.Заказ_ID=Заказы.ID and Оплата.%3=:Да")
              .arg(amount, date, flag));
    q.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true));
    f.PeriodCondition(q, QStringLiteral("Оплата.") + date);
    OrderFilter(f, q, QStringLiteral("Заказы.ID"), firm);
    q.add(QStringLiteral("order by Заказы.ID"));
    q.open();
    QList<int> paidOrders;
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        side.paid[q.dateTime(QStringLiteral("D")).date()] << Paid{id, q.money(QStringLiteral("S"))};
        paidOrders << id;
    }
    const auto readParts = [&](Query& p) {
        QList<DayPart> out;
        for (; !p.eof(); p.next())
            out << DayPart{p.integer(QStringLiteral("K")), p.money(QStringLiteral("S")), p.dateTime(QStringLiteral("D")).date(),
                        p.str(QStringLiteral("Comment"))};
        return out;
    };
    // The part payment columns differ between the sides only by a prefix: empty for clients,
    // giving ЧастОплСум, and Вод for performers, giving ВодЧастОплСум. The text ends in "where",
    // so what is added next must be a bare condition without a leading "and".
    const QString columns = QStringLiteral("select Заказ_ID as K, %1ЧастОплСум as S, %1ЧастОплДата as D, Comment from %2 where").arg(prefix, table);
    // These parts are read without a period condition, because listSide subtracts what was paid on
    // other days, including days before the period. The order by ID decides which part's comment
    // is shown when an order has several on one day.
    if (!paidOrders.isEmpty()) {
        Query p(ctx.db());
        p.add(columns);
        p.add(QStringLiteral("Заказ_ID in (%1) order by ID").arg(p.bindList(QStringLiteral("Заказ"), paidOrders)));
        p.open();
        for (const DayPart& part : readParts(p))
            side.partsOfPaid[part.order] << part;
    }
    Query p(ctx.db());
    p.add(columns);
    // False leaves out the leading "and", as this condition comes straight after "where".
    f.PeriodCondition(p, prefix + QStringLiteral("ЧастОплДата"), false);
    OrderFilter(f, p, QStringLiteral("Заказ_ID"), firm);
    p.add(QStringLiteral("order by Заказ_ID, ID"));
    p.open();
    for (const DayPart& part : readParts(p))
        side.parts[part.day] << part;
    return side;
}

}  // namespace

Workbook BuildPaymentsByDays(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Платежи за период"));
    f.ReadAtLeastTheFirstDay();
    Sheet& s = f.sheet();
    const QChar br(10);
    f.Headings({QStringLiteral("Фирма"), QStringLiteral("Дата оплаты"), QStringLiteral("№ заказа"), QStringLiteral("Клиент"),
                QStringLiteral("№ счета") + br + QStringLiteral("Клт"), QStringLiteral("Дата счета") + br + QStringLiteral("Клт"),
                QStringLiteral("Исполнитель"), QStringLiteral("№ счета") + br + QStringLiteral("Исп"),
                QStringLiteral("Дата счета") + br + QStringLiteral("Исп"), QStringLiteral("Получено"), QStringLiteral("Оплачено"),
                QStringLiteral("Комментарий")});

    const Side in = ReadSide(f, true);
    const Side out = ReadSide(f, false);
    // Documents that carry an expense ID, grouped by the day they were paid. They are filtered by
    // the firm on the document itself, and by the user's scope through the order they name.
    std::map<QDate, QList<Direct>> direct;
    {
        Query q(ctx.db());
        q.add(QStringLiteral("select СуммаОплач, ByOrderID, НомерДок, Постфикс, ДатаДок, Фир_ID, ДатаОплСч from Платежи"
                             " where ByExpenID is not null"));
        f.PeriodCondition(q, QStringLiteral("ДатаОплСч"));
        f.FirmCondition(q, QStringLiteral("Фир_ID"));
        if (!ctx.session().UserGroup.isEmpty()) {
            q.add(QStringLiteral("and ByOrderID in (select Заказы.ID from Заказы where Заказы.ID>0"));
            f.OrderScope(q);
            q.add(QStringLiteral(")"));
        }
        q.add(QStringLiteral("order by ID"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QDateTime made = q.dateTime(QStringLiteral("ДатаДок"));
            direct[q.dateTime(QStringLiteral("ДатаОплСч")).date()]
                << Direct{q.integer(QStringLiteral("ByOrderID")), q.money(QStringLiteral("СуммаОплач")),
                          ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")))[1] +
                              DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс"))),
                          DayOf(made)};
        }
    }

    // What the rows show of their orders and invoices, read at once.
    QSet<int> ids;
    // Collecting the IDs in a set drops duplicates, as one order may have several payments on
    // either side, and lets a single query fetch the order details for the whole sheet.
    for (const Side* side : {&in, &out}) {
        for (const auto& [day, list] : side->paid)
            for (const Paid& p : list)
                ids.insert(p.order);
        for (const auto& [day, list] : side->parts)
            for (const DayPart& p : list)
                ids.insert(p.order);
    }
    for (const auto& [day, list] : direct)
        for (const Direct& d : list)
            ids.insert(d.order);
    QHash<int, OrderData> orders;
    QHash<int, Document> invoices, workerInvoices;
    // With no payments found there is nothing to look up, and the list after "in" would be empty.
    if (!ids.isEmpty()) {
        Query q(ctx.db());
        // Left joins keep an order that lacks a firm, client or performer; an inner join would
        // drop it, and its payment rows would lose the order's number too.
        q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Заказы.Счет_ID as Счет, Заказы.ИспСчет_ID as ИспСчет,"
                             " Фирмы.Firm as Firm, Клиенты.Организация as Организация, Исполнители.Исполнитель as Исполнитель"
                             " from Заказы left join Фирмы on Фирмы.ID=Заказы.Фирма_ID left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"
                             " left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
        q.add(QStringLiteral("where Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), QList<int>(ids.begin(), ids.end()))));
        q.open();
        QList<int> clientDocs, workerDocs;
        for (; !q.eof(); q.next()) {
            const OrderData d{q.str(QStringLiteral("Firm")), q.str(QStringLiteral("OrderNum")), q.str(QStringLiteral("Организация")),
                              q.str(QStringLiteral("Исполнитель")), q.integer(QStringLiteral("Счет")), q.integer(QStringLiteral("ИспСчет"))};
            orders.insert(q.integer(QStringLiteral("ID")), d);
            if (d.invoice != 0)
                clientDocs << d.invoice;
            if (d.workerInvoice != 0)
                workerDocs << d.workerInvoice;
        }
        const auto readDocs = [&ctx](const QString& table, const QList<int>& docs, QHash<int, Document>& into) {
            if (docs.isEmpty())
                return;
            Query d(ctx.db());
            d.add(QStringLiteral("select ID, НомерДок, Постфикс, ДатаДок, Фир_ID from %1 where ID in (%2)")
                      .arg(table, d.bindList(QStringLiteral("Док"), docs)));
            d.open();
            for (; !d.eof(); d.next()) {
                const QDateTime made = d.dateTime(QStringLiteral("ДатаДок"));
                into.insert(d.integer(QStringLiteral("ID")),
                            {ctx.caches().Firms.FirmPrefix.value(d.integer(QStringLiteral("Фир_ID")))[1] +
                                 DocumentNumberText(d.integer(QStringLiteral("НомерДок")), d.str(QStringLiteral("Постфикс"))),
                             DayOf(made)});
            }
        };
        readDocs(QStringLiteral("Платежи"), clientDocs, invoices);
        readDocs(QStringLiteral("ИспПлатежи"), workerDocs, workerInvoices);
    }

    // The last row used so far. orderRow steps it before writing, so the first payment lands in
    // row 3, and after the call y is the row the caller goes on filling.
    int y = 2;
    const auto right = [&s](int row, int col, const QString& text) {
        s.set(row, col, text);
        s.cell({row, col}).setAlignment(HAlign::Right);
    };
    // A new row for the day with the order's cells of one side (1 client,
    // 2 performer).
    const auto orderRow = [&](const QDate& day, int id, int side) {
        ++y;
        right(y, 2, DayText(day));
        const OrderData d = orders.value(id);
        s.set(y, 1, d.firm);
        SetOrder(s, y, 3, d.orderNum, id);
        if (side == 1) {
            s.set(y, 4, d.client);
            if (invoices.contains(d.invoice)) {
                right(y, 5, invoices[d.invoice].number);
                right(y, 6, invoices[d.invoice].date);
            }
        } else {
            s.set(y, 7, d.performer);
            if (workerInvoices.contains(d.workerInvoice)) {
                right(y, 8, workerInvoices[d.workerInvoice].number);
                right(y, 9, workerInvoices[d.workerInvoice].date);
            }
        }
    };
    Money received, paidOut;
    // The orders paid in full on the day (less their part payments of other
    // days, with a comment of the day's), then the day's other part
    // payments.
    const auto listSide = [&](const Side& side, const QDate& day, int which, int col, Money& total) {
        // Orders already given a row as paid in full this day. Their part payments of the same day
        // are inside that row's sum, so the second loop must pass them over or the money would be
        // counted twice.
        QSet<int> full;
        if (auto it = side.paid.find(day); it != side.paid.end()) {
            for (const Paid& p : it->second) {
                full.insert(p.order);
                orderRow(day, p.order, which);
                // Example: an order of 1000 had 300 paid on the 2nd and 200 on the 5th, and is
                // marked paid in full on the 5th. The row of the 5th gets 1000 - 300 = 700, which
                // includes the 200; the 300 has its own row on the 2nd if that day is in the
                // period.
                Money sum = p.sum;
                QString comment;
                bool commented = false;
                for (const DayPart& part : side.partsOfPaid.value(p.order)) {
                    if (part.day != day)
                        sum -= part.sum;
                    else if (!commented) {
                        // The flag is separate from the text so that a first part with an empty
                        // comment still counts: later parts of the day do not replace it.
                        comment = part.comment;
                        commented = true;
                    }
                }
                SetMoney(s, y, col, sum);
                total += sum;
                if (!comment.isEmpty())
                    s.set(y, 12, comment);
            }
        }
        if (auto it = side.parts.find(day); it != side.parts.end()) {
            for (const DayPart& p : it->second) {
                if (full.contains(p.order))
                    continue;
                orderRow(day, p.order, which);
                SetMoney(s, y, col, p.sum);
                total += p.sum;
                if (!p.comment.isEmpty())
                    s.set(y, 12, p.comment);
            }
        }
    };
    QDate day = r.begin;
    // The body runs before the test, so the first day is listed even when the end date lies before
    // it.
    do {
        listSide(in, day, 1, 10, received);
        if (auto it = direct.find(day); it != direct.end()) {
            for (const Direct& d : it->second) {
                orderRow(day, d.order, 1);
                // orderRow has just filled these two cells from the order's client invoice, if it
                // has one; the number and date of the document that was paid replace them.
                right(y, 5, d.number);
                right(y, 6, d.date);
                SetMoney(s, y, 10, d.sum);
                received += d.sum;
            }
        }
        listSide(out, day, 2, 11, paidOut);
        day = day.addDays(1);
    } while (day <= r.end);

    // The grid is drawn before y moves on, so the total row stays outside it.
    f.Grid(y, kPaymentCols);
    // The automatic fit comes first, as it would otherwise undo the fixed widths below. With a
    // single firm chosen, the firm column is then given zero width.
    s.autoFitColumns();
    if (!r.allFirms)
        s.setColumnWidth(1, 0);
    for (int col : {2, 3, 5, 6, 8, 9, 10, 11})
        s.setColumnWidth(col, 12);
    ++y;
    SetMoney(s, y, 10, received);
    SetMoney(s, y, 11, paidOut);
    BoldRow(s, y, kPaymentCols);
    f.row = y;
    f.Title(QStringLiteral("Платежи за период"), f.Period(false), kPaymentCols);
    f.Page(false);
    return f.take();
}

}  // namespace kv::report
