/*
 * Spreads a counterparty's money over its unpaid orders, for clients, performers and dispatchers
 * alike. The side chosen at construction selects a set of table and column names, from which the
 * methods build their SQL. Counterparties and Orders fill the choices; Distribute then takes the
 * ticked orders, locks them again in the database, hands the stored balance plus the new money to
 * PaymentBooking and writes back what is left. SaveBalance sets the balance by hand. Lists shown
 * earlier are not relied on: Distribute reads the paid marks and the balance anew inside its
 * transaction.
 */
#include "order/PieceSet.h"

#include "finance/PaymentBooking.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"

#include <QHash>

#include <algorithm>

namespace kv {

using db::Query;

// The columns and tables of one side.
struct PieceSet::Names {
    // The sets below are filled by position and each member is a QString, so the compiler would
    // not notice two swapped values; a new member needs its value at the same place in all three
    // sets.
    QString caption, ini, right;
    QString table, nameColumn, innColumn, balance;
    // orderKey, invoice and firm are columns of Заказы; sum and paidFlag are columns of Оплата. An
    // empty invoice or cashless means that the side has no such thing, and the code tests for it
    // before building that piece of SQL.
    QString orderKey, sum, paidFlag, paidDate, invoice, invoiceTable, firm, cashless;
    QString partTable, partSum, partDate;
    QString logText;
};

// The sets are function statics, so the reference stays valid for the rest of the run and can be
// held through a whole method.
const PieceSet::Names& PieceSet::names() const
{
    static const Names client{QStringLiteral("Проведение оплаты по клиенту"), QStringLiteral("ClientPieceSet"),
                              QStringLiteral("ACCESS_OPERATION_CLT"), QStringLiteral("Клиенты"), QStringLiteral("Организация"),
                              QStringLiteral("ИННКПП"), QStringLiteral("КлтОстаток"), QStringLiteral("Клиент_ID"),
                              QStringLiteral("СуммаКлиенту"), QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"),
                              QStringLiteral("Счет_ID"), QStringLiteral("Платежи"), QStringLiteral("Фирма_ID"),
                              QStringLiteral("(Оплата.Нал=1 or Оплата.Нал=2)"), QStringLiteral("ЧастОпл"),
                              QStringLiteral("ЧастОплСум"), QStringLiteral("ЧастОплДата"),
                              QStringLiteral("Изменен остаток на счету клиента")};
    static const Names worker{QStringLiteral("Проведение оплаты по исполнителю"), QStringLiteral("WorkerPieceSet"),
                              QStringLiteral("ACCESS_OPERATION_WRK"), QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"),
                              QStringLiteral("ИспИННКПП"), QStringLiteral("ИспОстаток"), QStringLiteral("Исполнитель_ID"),
                              QStringLiteral("СуммаИсполнителю"), QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ОплИспДата"),
                              QStringLiteral("ИспСчет_ID"), QStringLiteral("ИспПлатежи"), QStringLiteral("ФирмаИсп_ID"),
                              QStringLiteral("(Оплата.WrkNal=1 or Оплата.WrkNal=2)"), QStringLiteral("ВодЧастОпл"),
                              QStringLiteral("ВодЧастОплСум"), QStringLiteral("ВодЧастОплДата"),
                              QStringLiteral("Изменен остаток на счету исполнителя")};
    // Dispatchers have no invoices, no INN column, no cashless condition and no settings section
    // here, so those places hold empty strings.
    static const Names disp{QStringLiteral("Проведение оплаты по диспетчеру"), QString(), QStringLiteral("ACCESS_OPERATION_DSP"),
                            QStringLiteral("Диспетчеры"), QStringLiteral("ФИО"), QString(), QStringLiteral("ДспОстаток"),
                            QStringLiteral("Диспетчер_ID"), QStringLiteral("СуммаДиспетчеру"), QStringLiteral("ОплатаДиспетчеру"),
                            QStringLiteral("ОплДспДата"), QString(), QString(), QStringLiteral("Фирма_ID"), QString(),
                            QStringLiteral("ДспЧастОпл"), QStringLiteral("ДспЧастОплСум"), QStringLiteral("ДспЧастОплДата"),
                            QStringLiteral("Изменен остаток на счету диспетчера")};
    switch (m_side) {
    case PieceSide::Client: return client;
    case PieceSide::Worker: return worker;
    default: return disp;
    }
}

PieceSet::PieceSet(AppContext& ctx, PieceSide side) : m_ctx(ctx), m_side(side) {}

QString PieceSet::Caption() const
{
    return names().caption;
}

QString PieceSet::IniSection() const
{
    return names().ini;
}

// Clients and performers are listed only while active, and the session's restriction applies to
// clients alone. Dispatchers are listed without a condition.
QList<PieceCounterparty> PieceSet::Counterparties()
{
    const Names& n = names();
    Query q(m_ctx.db());
    // The second piece carries its own comma, so it can vanish whole: a client's query begins
    // "select ID, Организация as Имя, ИННКПП from Клиенты", a dispatcher's "select ID, ФИО as Имя
    // from Диспетчеры".
    q.add(QStringLiteral("select ID, %1 as Имя%2 from %3").arg(n.nameColumn, n.innColumn.isEmpty() ? QString() : QStringLiteral(", ") + n.innColumn, n.table));
    if (m_side != PieceSide::Disp) {
        q.add(QStringLiteral("where Активно=:Да")).bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true));
        // Stands inside the branch that has written "where", since the session's condition can
        // only continue one.
        if (m_side == PieceSide::Client)
            q.add(m_ctx.session().UserCond);
    }
    q.add(QStringLiteral("order by ") + n.nameColumn);
    q.open();
    QList<PieceCounterparty> list;
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Имя")), n.innColumn.isEmpty() ? QString() : q.str(n.innColumn)});
    return list;
}

// A plain read that locks nothing. Distribute therefore does not use it and reads the balance by
// its own locking query.
Money PieceSet::Balance(int counterparty)
{
    Query q(m_ctx.db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(names().balance, names().table));
    q.bind(QStringLiteral("ID"), counterparty).open();
    return q.money(names().balance);
}

// Lists the orders of the counterparty not marked paid, with the amounts already paid in parts and
// a ready HTML line for each. No counterparty chosen gives an empty list without a query. The
// joins are inner ones: an order appears only when both its Оплата row and its driver's row are
// found.
QList<PieceOrder> PieceSet::Orders(const PieceSetChoice& c)
{
    QList<PieceOrder> list;
    if (c.counterparty == 0)
        return list;
    const Names& n = names();
    db::Database& db = m_ctx.db();
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Заказы.НачалоЗаказа, Заказы.Загрузка, Заказы.Разгрузка, Водители.Водитель,"));
    q.add(QStringLiteral("Оплата.%1 as Сумма%2").arg(n.sum, n.invoice.isEmpty() ? QString() : QStringLiteral(", Заказы.") + n.invoice + QStringLiteral(" as Счет")));
    q.add(QStringLiteral("from Заказы, Оплата, Водители where Заказы.%1=:Кто").arg(n.orderKey)).bind(QStringLiteral("Кто"), c.counterparty);
    // A paid flag that was never filled counts as unpaid. Клиент_ID above 0 keeps out the orders
    // in the trash.
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and (Оплата.%1=:Нет or Оплата.%1 is null) and Заказы.Клиент_ID>0").arg(n.paidFlag));
    q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false));
    if (!c.allFirms)
        q.add(QStringLiteral("and Заказы.%1=:Фирма").arg(n.firm)).bind(QStringLiteral("Фирма"), c.firmId);
    // The driver narrows the list for performers only; for the other sides a driver left in the
    // choice has no effect.
    if (m_side == PieceSide::Worker && !c.driver.isEmpty())
        q.add(QStringLiteral("and Водители.Водитель=:Водитель")).bind(QStringLiteral("Водитель"), c.driver);
    q.add(QStringLiteral("and Водители.ID=Заказы.Водитель_ID"));
    if (c.onlyCashless && !n.cashless.isEmpty())
        q.add(QStringLiteral("and ") + n.cashless);
    // Sets the order of the list only; the money is spread by order ID whatever is chosen here.
    // The ID as second key keeps orders of the same date in a fixed sequence.
    switch (m_ctx.options().personal.OrderPriority) {
    case 2:
    case 5: q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID")); break;
    case 3: q.add(QStringLiteral("order by Заказы.ОкончаниеЗаказа, Заказы.ID")); break;
    case 4: q.add(QStringLiteral("order by Заказы.Создано, Заказы.ID")); break;
    default: q.add(QStringLiteral("order by Заказы.ID")); break;
    }
    q.open();
    const QString currency = m_ctx.caches().Currency;
    for (; !q.eof(); q.next()) {
        PieceOrder o;
        o.id = q.integer(QStringLiteral("ID"));
        // The order's own number when it has one, else its ID; Distribute builds its labels by the
        // same rule, so the report names orders as the list does.
        o.label = q.str(QStringLiteral("OrderNum")).trimmed();
        if (o.label.isEmpty())
            o.label = QString::number(o.id);
        o.sum = q.money(QStringLiteral("Сумма"));
        o.driver = q.str(QStringLiteral("Водитель"));
        // One query per order, summing its part payments on this side.
        Query p(db, QStringLiteral("select sum(%1) as Сумма from %2 where Заказ_ID=:ID").arg(n.partSum, n.partTable));
        p.bind(QStringLiteral("ID"), o.id).open();
        o.paid = p.money(QStringLiteral("Сумма"));
        // Texts typed by users are escaped before they enter the markup; otherwise a "<" or "&" in
        // a number, a place or a name would break the line.
        QString html = QStringLiteral("<b>№ ") + o.label.toHtmlEscaped() + QStringLiteral("</b>");
        // For a side without invoices the column Счет is not in the select, so it must not be
        // read.
        const int invoice = n.invoice.isEmpty() ? 0 : q.integer(QStringLiteral("Счет"));
        if (invoice != 0) {
            Query i(db, QStringLiteral("select НомерДок, Постфикс from %1 where ID=:ID").arg(n.invoiceTable));
            i.bind(QStringLiteral("ID"), invoice).open();
            // An invoice without a number of its own bears its postfix alone.
            const int number = i.integer(QStringLiteral("НомерДок"));
            html += QStringLiteral(" / Сч ") + DocumentNumberText(number, i.str(QStringLiteral("Постфикс"))).toHtmlEscaped();
        }
        html += QStringLiteral(" — ") + q.dateTime(QStringLiteral("НачалоЗаказа")).date().toString(QStringLiteral("dd.MM.yyyy"));
        const QString load = q.str(QStringLiteral("Загрузка")), unload = q.str(QStringLiteral("Разгрузка"));
        // One known place is enough for the brackets: loading "Минск" with no unloading gives
        // "(Минск—)".
        if (!load.isEmpty() || !unload.isEmpty())
            html += QStringLiteral(" (") + load.toHtmlEscaped() + QStringLiteral("—") + unload.toHtmlEscaped() + u')';
        // The driver is named only when the list is not already narrowed to one.
        if (m_side == PieceSide::Worker && c.driver.isEmpty() && !o.driver.isEmpty())
            html += QStringLiteral(" — ") + o.driver.toHtmlEscaped();
        html += QStringLiteral(" — <b>") + MoneyToStr(o.sum) + currency + QStringLiteral("</b>");
        html += QStringLiteral("<br>Оплачено <b><font color=\"#00b300\">") + MoneyToStr(o.paid) + currency
                + QStringLiteral("</font></b>     Долг <b><font color=\"#ff0000\">") + MoneyToStr(o.debt()) + currency
                + QStringLiteral("</font></b>");
        o.html = html;
        list << o;
    }
    return list;
}

// Returns nothing when no counterparty is chosen, the right is missing, no order is ticked, there
// is no sum to spread or the booking fails; apart from the first, each case shows a message. All
// these returns come before the commit. The order of work matters: lock the orders, the invoices
// and the counterparty, then book, then correct the balance.
std::optional<PieceSetResult> PieceSet::Distribute(const PieceSetChoice& c, const QList<int>& ticked, Money newMoney,
                                                   const QDate& payDate, const QString& paymentOrder)
{
    const Names& n = names();
    UserMessages& msgs = m_ctx.messages();
    if (c.counterparty == 0)
        return std::nullopt;
    if (!m_ctx.rights().granted(n.right)) {
        msgs.ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет прав</b> на проведение оплаты."));
        return std::nullopt;
    }
    if (ticked.isEmpty()) {
        msgs.ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет заказов</b> для распределения оплаты."));
        return std::nullopt;
    }
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // Each statement reads what is committed when it runs: what is read
    // after the ticked orders are locked below is current.
    db::Transaction tx(db, db::Isolation::ReadCommitted);

    // The ticked orders of the counterparty (and the firm), by ID, that are
    // not in the trash (a performer's or a dispatcher's order keeps its
    // reference there). An order marked paid since the list was read
    // (elsewhere, or by another workstation) takes no money again: it is
    // named in the report. The orders stay locked to the end, so that a
    // payment booked on them elsewhere at the same time is waited for and
    // seen.
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, Заказы.OrderNum, Оплата.%1 as Оплачен from Заказы, Оплата").arg(n.paidFlag));
    q.add(QStringLiteral("where Оплата.Заказ_ID=Заказы.ID and Заказы.%1=:Кто and Заказы.Клиент_ID>0").arg(n.orderKey));
    q.bind(QStringLiteral("Кто"), c.counterparty);
    if (!c.allFirms)
        q.add(QStringLiteral("and Заказы.%1=:Фирма").arg(n.firm)).bind(QStringLiteral("Фирма"), c.firmId);
    // bindList adds the IDs as parameters of q and returns their placeholders, so it has to run
    // before q is opened. Sorting by ID serves twice: workstations lock common orders in the same
    // sequence, and the booking receives the orders from the lowest ID up. A ticked ID that no
    // longer fits the conditions is simply not found.
    q.add(QStringLiteral("and Заказы.ID in (%1) order by Заказы.ID").arg(q.bindList(QStringLiteral("Заказ"), ticked)) + db.dialect().forUpdate());
    q.open();
    QList<int> orders;
    QHash<int, QString> labels;
    QString skipped;
    for (; !q.eof(); q.next()) {
        const int id = q.integer(QStringLiteral("ID"));
        QString label = q.str(QStringLiteral("OrderNum")).trimmed();
        if (label.isEmpty())
            label = QString::number(id);
        // Goes into the report only; neither labels nor orders gets it, so no money reaches it.
        if (q.boolean(QStringLiteral("Оплачен"))) {
            skipped += QStringLiteral("<b>Заказ № ") + label.toHtmlEscaped() + QStringLiteral("</b> — уже оплачен, пропущен.<br>");
            continue;
        }
        labels.insert(id, label);
        orders << id;
    }

    // Their invoices, then the counterparty, locked in the order a booking
    // and an order's save take them (orders, documents, counterparty): a
    // spread of the same counterparty's money on another workstation at
    // the same time is waited for, and the balance is read as it left it,
    // so that the same advance is never spent twice. Another change of the
    // balance meanwhile is kept all the same (the update below is relative).
    if (!n.invoice.isEmpty() && !orders.isEmpty()) {
        // Orders can share an invoice, hence "distinct"; the ascending sort gives a common locking
        // sequence, so that two workstations do not wait for each other crosswise.
        Query docs(db);
        docs.add(QStringLiteral("select distinct %1 as Счет from Заказы where ID in (%2) and %1>0 order by 1")
                     .arg(n.invoice, docs.bindList(QStringLiteral("Заказ"), orders)));
        QList<int> invoices;
        for (docs.open(); !docs.eof(); docs.next())
            invoices << docs.integer(QStringLiteral("Счет"));
        // The query is opened only for the lock it takes; its result is not read.
        for (int invoice : invoices) {
            Query lock(db, QStringLiteral("select ID from %1 where ID=:ID").arg(n.invoiceTable) + db.dialect().forUpdate());
            lock.bind(QStringLiteral("ID"), invoice).open();
        }
    }
    Query held(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(n.balance, n.table) + db.dialect().forUpdate());
    held.bind(QStringLiteral("ID"), c.counterparty).open();
    const Money balance = held.money(n.balance);
    // The stored advance is spent together with the new money. With 300 on the account and 1000
    // paid in, 1300 is spread.
    Money rest = balance + newMoney;
    // Judged on the balance just locked. newMoney may be 0 as long as the account holds something,
    // which spreads the advance alone.
    if (rest == Money()) {
        msgs.ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Отсутствует сумма</b> для распределения."));
        return std::nullopt;
    }

    // The part payments, the paid marks and the invoices: the one booking.
    QList<PaymentBooking::OrderShare> shares;
    const BookSide side = m_side == PieceSide::Client ? BookSide::Client
                          : m_side == PieceSide::Worker ? BookSide::Worker
                                                        : BookSide::Dispatcher;
    PieceSetResult r;
    r.report = skipped;
    Booking booked;
    try {
        // rest goes in as the money to spend and comes back as what the orders did not take; from
        // here on it is the new remainder. shares receives what happened to each order.
        booked = PaymentBooking(m_ctx, side).PayOrders(orders, rest, payDate, paymentOrder, &shares, &rest);
    } catch (const BookingError& e) {
        msgs.ShowInformation(e.title(), e.html());
        return std::nullopt;
    }
    // The booking knows orders by ID, so the report takes the visible number from labels.
    for (const PaymentBooking::OrderShare& sh : shares) {
        r.report += QStringLiteral("<b>Заказ № ") + labels.value(sh.order).toHtmlEscaped()
                    + (sh.inFull ? QStringLiteral("</b> — оплачен полностью.<br>") : QStringLiteral("</b> — оплачен частично.<br>"));
        (sh.inFull ? r.paidInFull : r.paidInPart) << sh.order;
    }
    r.invoices = booked.documents;

    // Adds the difference instead of writing the remainder. With 300 before, 1000 paid in and 900
    // taken by orders, rest is 400 and the change is +100.
    Query b(db, QStringLiteral("update %1 set %2=%2+:Изменение where ID=:ID").arg(n.table, n.balance));
    b.bind(QStringLiteral("Изменение"), rest - balance).bind(QStringLiteral("ID"), c.counterparty).exec();
    // In SQL null plus a number stays null, so an account never filled is untouched by the update
    // above and gets the remainder here. The sequence matters: run first, this would fill the
    // balance and the relative update would then add to it again.
    Query nullBalance(db, QStringLiteral("update %1 set %2=:Остаток where ID=:ID and %2 is null").arg(n.table, n.balance));
    nullBalance.bind(QStringLiteral("Остаток"), rest).bind(QStringLiteral("ID"), c.counterparty).exec();

    m_ctx.notices().post({n.table, c.counterparty, Change::Kind::Changed});
    tx.commit();
    // Only the orders paid in full are sorted by ID; those paid in part keep the sequence of the
    // shares.
    std::sort(r.paidInFull.begin(), r.paidInFull.end());
    r.remainder = rest;
    r.report += QStringLiteral("<br><b>Остаток на счету</b>:  ") + MoneyToStr(rest);
    return r;
}

// Overwrites the balance with the given value, unlike the relative change in Distribute, and so
// needs no separate step for an empty balance. It asks for the same right as a distribution. False
// means nothing was written.
bool PieceSet::SaveBalance(int counterparty, Money value)
{
    const Names& n = names();
    if (counterparty == 0)
        return false;
    if (!m_ctx.rights().granted(n.right)) {
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Нет прав</b> на изменение остатка на счету."));
        return false;
    }
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    // Read before the update, since the log entry shows the old value beside the new one.
    const Money before = Balance(counterparty);
    Query u(db, QStringLiteral("update %1 set %2=:Остаток where ID=:ID").arg(n.table, n.balance));
    u.bind(QStringLiteral("Остаток"), value).bind(QStringLiteral("ID"), counterparty).exec();
    m_ctx.SaveToLog(n.logText, QStringLiteral("ID %1: %2 → %3").arg(counterparty).arg(MoneyToStr(before), MoneyToStr(value)));
    m_ctx.notices().post({n.table, counterparty, Change::Kind::Changed});
    tx.commit();
    return true;
}

}  // namespace kv
