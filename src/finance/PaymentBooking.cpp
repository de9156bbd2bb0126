#include "finance/PaymentBooking.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"
#include "shell/Catalogue.h"
#include "shell/OrderVersions.h"
#include "shell/ValueHelpers.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace kv {

using db::Query;

// The tables and columns of a side, and the texts of its audit lines.
struct PaymentBooking::Names {
    QString documents;      // Платежи, ИспПлатежи ("" for dispatchers)
    QString link;           // Заказы.Счет_ID, ИспСчет_ID
    QString orderSum;       // Оплата.СуммаКлиенту ...
    QString flag, flagDate; // Оплата.ОплатаКлиента, ОплКлтДата ...
    QString counterparty;   // Заказы.Клиент_ID ...
    QString parts, partSum, partDate, partInvoice;   // by order
    QString invoiceParts, invoicePartKey;            // by invoice (ЧастОплСум, ЧастОплДата)
    QString event;
    QString whose;          // "клиента", "исполнителю", "диспетчеру"
    QString payOrderAudit, payInvoiceAudit;
};

const PaymentBooking::Names& PaymentBooking::names() const
{
    static const Names client{QStringLiteral("Платежи"), QStringLiteral("Счет_ID"), QStringLiteral("СуммаКлиенту"),
                              QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"), QStringLiteral("Клиент_ID"),
                              QStringLiteral("ЧастОпл"), QStringLiteral("ЧастОплСум"), QStringLiteral("ЧастОплДата"),
                              QStringLiteral("Счет_ID"), QStringLiteral("КлтЧастПлат"), QStringLiteral("Счет_ID"),
                              QStringLiteral("CLT_PAY"), QStringLiteral("клиента"),
                              QStringLiteral("Проведение оплаты клиента при оплате счета по заказу № "),
                              QStringLiteral("Проведение оплаты по счету № ")};
    static const Names worker{QStringLiteral("ИспПлатежи"), QStringLiteral("ИспСчет_ID"), QStringLiteral("СуммаИсполнителю"),
                              QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ОплИспДата"), QStringLiteral("Исполнитель_ID"),
                              QStringLiteral("ВодЧастОпл"), QStringLiteral("ВодЧастОплСум"), QStringLiteral("ВодЧастОплДата"),
                              QStringLiteral("ИспСчет_ID"), QStringLiteral("ИспЧастПлат"), QStringLiteral("ИспСчет_ID"),
                              QStringLiteral("WRK_PAY"), QStringLiteral("исполнителю"),
                              QStringLiteral("Проведение оплаты исполнителю при оплате счета от исполнителя по заказу № "),
                              QStringLiteral("Проведение оплаты по счету от исполнителя № ")};
    static const Names disp{QString(), QString(), QStringLiteral("СуммаДиспетчеру"), QStringLiteral("ОплатаДиспетчеру"),
                            QStringLiteral("ОплДспДата"), QStringLiteral("Диспетчер_ID"), QStringLiteral("ДспЧастОпл"),
                            QStringLiteral("ДспЧастОплСум"), QStringLiteral("ДспЧастОплДата"), QString(), QString(), QString(),
                            QString(), QStringLiteral("диспетчеру"), QString(), QString()};
    switch (m_side) {
    case BookSide::Client: return client;
    case BookSide::Worker: return worker;
    default: return disp;
    }
}

struct PaymentBooking::Order {
    int id = 0;
    Money sum;
    bool wasPaid = false;
};

namespace {

QDateTime wholeDay(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

void appendOnce(QList<int>& list, int id)
{
    if (!list.contains(id))
        list << id;
}

}  // namespace

PaymentBooking::PaymentBooking(AppContext& ctx, BookSide side) : m_ctx(ctx), m_side(side) {}

void PaymentBooking::requireRight(bool granted) const
{
    if (!granted)
        throw BookingError(QStringLiteral("Ограничение доступа"),
                           QStringLiteral("<b>Недостаточно прав</b> для выполнения этой команды."));
}

QString PaymentBooking::InvoiceNumber(int invoice)
{
    const Names& n = names();
    if (n.documents.isEmpty() || invoice == 0)
        return {};
    Query q(m_ctx.db(), QStringLiteral("select НомерДок, Постфикс, Фир_ID, ПлатДок from %1 where ID=:ID").arg(n.documents));
    q.bind(QStringLiteral("ID"), invoice).open();
    if (q.eof())
        return {};
    const QString prefix = m_side == BookSide::Client
                               ? m_ctx.caches().Firms.Prefix(q.integer(QStringLiteral("Фир_ID")), q.integer(QStringLiteral("ПлатДок")))
                               : QString();
    return prefix + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")));
}

QList<PaymentBooking::Order> PaymentBooking::invoiceOrders(int invoice)
{
    const Names& n = names();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, Оплата.%1 as Сумма, Оплата.%2 as Оплачен from Заказы, Оплата").arg(n.orderSum, n.flag));
    q.add(QStringLiteral("where Заказы.%1=:Счет and Оплата.Заказ_ID=Заказы.ID").arg(n.link));
    // The oldest work is paid first.
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID"));
    q.bind(QStringLiteral("Счет"), invoice).open();
    QList<Order> orders;
    for (; !q.eof(); q.next())
        orders.append({q.integer(QStringLiteral("ID")), q.money(QStringLiteral("Сумма")), q.boolean(QStringLiteral("Оплачен"))});
    return orders;
}

void PaymentBooking::markOrder(int order, bool paid, const QDate& day, bool keepDate)
{
    const Names& n = names();
    Query u(m_ctx.db());
    if (keepDate) {
        u.sql(QStringLiteral("update Оплата set %1=:Флаг where Заказ_ID=:ID").arg(n.flag));
    } else {
        u.sql(QStringLiteral("update Оплата set %1=:Флаг, %2=:Дата where Заказ_ID=:ID").arg(n.flag, n.flagDate));
        if (paid && day.isValid())
            u.bind(QStringLiteral("Дата"), wholeDay(day));
        else
            u.bindNull(QStringLiteral("Дата"));
    }
    u.bind(QStringLiteral("Флаг"), m_ctx.dialect().GetBool(paid)).bind(QStringLiteral("ID"), order).exec();
}

void PaymentBooking::setOwnInstalment(int order, int invoice, Money sum, const QDate& day, const QString& number)
{
    const Names& n = names();
    db::Database& db = m_ctx.db();
    Query own(db, QStringLiteral("select ID from %1 where Заказ_ID=:Заказ and %2=:Счет order by ID").arg(n.parts, n.partInvoice));
    own.bind(QStringLiteral("Заказ"), order).bind(QStringLiteral("Счет"), invoice).open();
    QList<int> rows;
    for (; !own.eof(); own.next())
        rows << own.integer(QStringLiteral("ID"));
    if (sum == Money() && rows.isEmpty())
        return;
    // The invoice's one row: adjusted, or taken back when the invoice no
    // longer pays the order in part.
    const int keep = sum == Money() ? 0 : rows.value(0);
    for (int id : rows) {
        if (id == keep)
            continue;
        Query d(db, QStringLiteral("delete from %1 where ID=:ID").arg(n.parts));
        d.bind(QStringLiteral("ID"), id).exec();
    }
    const QString comment = QStringLiteral("Предоплата по счету № ") + number;
    if (sum != Money()) {
        Query w(db);
        if (keep != 0) {
            w.sql(QStringLiteral("update %1 set %2=:Сумма, %3=:Дата, Comment=:Comment where ID=:ID").arg(n.parts, n.partSum, n.partDate));
            w.bind(QStringLiteral("ID"), keep);
        } else {
            w.sql(QStringLiteral("insert into %1 (Заказ_ID, %2, %3, Comment, %4) values (:Заказ, :Сумма, :Дата, :Comment, :Счет)")
                      .arg(n.parts, n.partSum, n.partDate, n.partInvoice));
            w.bind(QStringLiteral("Заказ"), order).bind(QStringLiteral("Счет"), invoice);
        }
        w.bind(QStringLiteral("Сумма"), sum).bind(QStringLiteral("Дата"), wholeDay(day)).bind(QStringLiteral("Comment"), comment).exec();
    }
    m_ctx.notices().post({n.parts, order, Change::Kind::Changed});
}

void PaymentBooking::writeInvoice(int invoice, Money paid, const std::optional<QDate>& day,
                                  const std::optional<QString>& paymentOrder)
{
    const Names& n = names();
    Query u(m_ctx.db());
    u.add(QStringLiteral("update %1 set СуммаОплач=:Оплачено, ДатаОплСч=:Дата").arg(n.documents));
    if (paymentOrder) {
        u.add(QStringLiteral(", PaymentOrder=:ПП"));
        u.bind(QStringLiteral("ПП"), db::LeftText(paymentOrder->trimmed(), 20));
    }
    u.add(QStringLiteral("where ID=:ID"));
    u.bind(QStringLiteral("Оплачено"), paid).bind(QStringLiteral("ID"), invoice);
    if (paid != Money() && day && day->isValid())
        u.bind(QStringLiteral("Дата"), wholeDay(*day));
    else
        u.bindNull(QStringLiteral("Дата"));
    u.exec();
}

QList<int> PaymentBooking::spread(int invoice, Money paid, const QDate& day, const QString& orderAudit, Booking& b, bool inFull)
{
    const Names& n = names();
    Query s(m_ctx.db(), QStringLiteral("select СуммаДок, НомерДок, Постфикс from %1 where ID=:ID").arg(n.documents));
    s.bind(QStringLiteral("ID"), invoice).open();
    const Money total = s.money(QStringLiteral("СуммаДок"));
    const QString number = DocumentNumberText(s.integer(QStringLiteral("НомерДок")), s.str(QStringLiteral("Постфикс")));
    // Paid in full: the sum reached, or the whole invoice paid whatever its
    // sum (one of nothing to pay pays its orders all the same).
    const bool full = inFull || (paid != Money() && paid >= total);
    Money rest = paid;
    QList<int> paidOrders;
    // The order's part payments typed by hand (or of another invoice): they
    // stay whatever the invoice's sum, with the last of their days.
    auto ownParts = [&](int order, QDate* last) {
        Query typed(m_ctx.db(), QStringLiteral("select sum(%1) as Сумма, max(%2) as Последний from %3 where Заказ_ID=:Заказ "
                                               "and (%4 is null or %4<>:Счет)")
                                    .arg(n.partSum, n.partDate, n.parts, n.partInvoice));
        typed.bind(QStringLiteral("Заказ"), order).bind(QStringLiteral("Счет"), invoice).open();
        *last = typed.dateTime(QStringLiteral("Последний")).date();
        return typed.money(QStringLiteral("Сумма"));
    };
    // An order those part payments pay in full is paid by them whatever the
    // invoice's sum, as they decide it when typed, on the day of the last
    // of them; it takes nothing of the invoice's money.
    auto paidByItsOwn = [&](const Order& o, Money others, const QDate& last) {
        if (others == Money() || others < o.sum)
            return false;
        markOrder(o.id, true, last);
        if (!o.wasPaid)
            appendOnce(b.paid, o.id);
        setOwnInstalment(o.id, invoice, {}, day, number);
        return true;
    };
    for (const Order& o : invoiceOrders(invoice)) {
        appendOnce(b.orders, o.id);
        if (paid == Money() && !full) {
            QDate last;
            if (paidByItsOwn(o, ownParts(o.id, &last), last))
                continue;
            markOrder(o.id, false, {});
            setOwnInstalment(o.id, invoice, {}, day, number);
        } else if (full || o.sum <= rest) {
            if (!full)
                rest -= o.sum;
            markOrder(o.id, true, day);
            setOwnInstalment(o.id, invoice, {}, day, number);
            if (!orderAudit.isEmpty())
                m_ctx.SaveToLog(orderAudit + QString::number(o.id));
            appendOnce(b.paid, o.id);
            // Paid again by a part of the invoice is no news; a payment of
            // the whole invoice is.
            if (full || !o.wasPaid)
                paidOrders << o.id;
        } else {
            // The order's own part payments are part of what the invoice has
            // been paid: its own row holds only the rest beyond them, so the
            // order is not credited twice with them.
            QDate last;
            const Money others = ownParts(o.id, &last);
            const Money share = others < rest ? rest - others : Money();
            rest = Money();
            if (paidByItsOwn(o, others, last))
                continue;
            markOrder(o.id, false, {});
            setOwnInstalment(o.id, invoice, share, day, number);
        }
    }
    return paidOrders;
}

void PaymentBooking::notify(Booking& b, const QList<int>& paidOrders)
{
    const Names& n = names();
    if (n.event.isEmpty() || paidOrders.isEmpty())
        return;
    // One notice per counterparty, its orders in the order they were paid.
    Query q(m_ctx.db());
    q.sql(QStringLiteral("select ID, %1 as Кто from Заказы where ID in (").arg(n.counterparty)
          + q.bindList(QStringLiteral("Заказ"), paidOrders) + u')');
    q.open();
    QHash<int, int> whose;
    for (; !q.eof(); q.next())
        whose.insert(q.integer(QStringLiteral("ID")), q.integer(QStringLiteral("Кто")));
    QList<int> counterparties;
    QHash<int, QStringList> lists;
    QHash<int, int> first;
    for (int id : paidOrders) {
        const int c = whose.value(id);
        if (!lists.contains(c)) {
            counterparties << c;
            first.insert(c, id);
        }
        if (!lists[c].contains(QString::number(id)))
            lists[c] << QString::number(id);
    }
    for (int c : counterparties)
        b.notices.append({n.event, first.value(c), lists.value(c).join(u',')});
}

void PaymentBooking::finish(Booking& b)
{
    OrdersChanged(m_ctx, b.orders);
    for (int id : b.documents)
        m_ctx.notices().post({names().documents, id, Change::Kind::Changed});
}

Booking PaymentBooking::PayInvoices(const QList<int>& invoices, const QDate& day, const std::optional<QString>& paymentOrder,
                                    const QList<int>& unasked, QList<int>* passedOver)
{
    const Names& n = names();
    if (n.documents.isEmpty())
        return {};
    requireRight(m_side == BookSide::Client ? m_ctx.rights().ACCESS_PD_CLT_EDIT : m_ctx.rights().ACCESS_PD_WRK_EDIT);
    if (!day.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата оплаты</b>."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    Booking b;
    // Invoices only, within the user's clients, in the order given.
    Query q(db);
    q.add(QStringLiteral("select %1.ID, СуммаДок from %1").arg(n.documents));
    if (m_side == BookSide::Client)
        q.add(QStringLiteral(", Клиенты where Клиенты.ID=Платежи.Клиент_ID") + u' ' + m_ctx.session().UserCond + QStringLiteral(" and"));
    else
        q.add(QStringLiteral("where"));
    q.add(QStringLiteral("%1.ПлатДок=1 and %1.ID in (").arg(n.documents) + q.bindList(QStringLiteral("Счет"), invoices) + u')');
    q.open();
    QHash<int, Money> sums;
    for (; !q.eof(); q.next())
        sums.insert(q.integer(QStringLiteral("ID")), q.money(QStringLiteral("СуммаДок")));
    // Locked as every booking of an invoice takes it, the invoices in the
    // order of their IDs: one booked elsewhere at the same time is waited
    // for (or waits), and neither fails on the other's locks.
    QList<int> locked = sums.keys();
    std::sort(locked.begin(), locked.end());
    for (int invoice : locked)
        LockInvoice(invoice);
    // Read again with the invoices locked: one the caller showed unpaid and
    // found paid in full now was paid elsewhere meanwhile; it is not paid a
    // second time unasked.
    QList<int> recheck;
    for (int invoice : unasked)
        if (sums.contains(invoice) && !recheck.contains(invoice))
            recheck << invoice;
    if (!recheck.isEmpty()) {
        Query p(db);
        p.sql(QStringLiteral("select ID, СуммаДок, СуммаОплач from %1 where ID in (").arg(n.documents)
              + p.bindList(QStringLiteral("Счет"), recheck) + QStringLiteral(") order by ID"));
        for (p.open(); !p.eof(); p.next()) {
            if (p.money(QStringLiteral("СуммаОплач")) < p.money(QStringLiteral("СуммаДок")))
                continue;
            const int invoice = p.integer(QStringLiteral("ID"));
            sums.remove(invoice);
            if (passedOver)
                *passedOver << invoice;
        }
    }
    QList<int> paidOrders;
    for (int invoice : invoices) {
        if (!sums.contains(invoice) || b.documents.contains(invoice))
            continue;
        const Money sum = sums.value(invoice);
        writeInvoice(invoice, sum, day, paymentOrder && !paymentOrder->trimmed().isEmpty() ? paymentOrder : std::nullopt);
        paidOrders << spread(invoice, sum, day, n.payOrderAudit, b, true);
        m_ctx.SaveToLog(n.payInvoiceAudit + InvoiceNumber(invoice));
        b.documents << invoice;
    }
    notify(b, paidOrders);
    finish(b);
    tx.commit();
    return b;
}

void PaymentBooking::LockInvoice(int invoice)
{
    const Names& n = names();
    if (n.documents.isEmpty())
        return;
    db::Database& db = m_ctx.db();
    // The orders before the invoice, as a part payment of an order takes
    // them: the two never wait for each other crosswise.
    Query orders(db, QStringLiteral("select ID from Заказы where %1=:Счет order by ID").arg(n.link) + db.dialect().forUpdate());
    orders.bind(QStringLiteral("Счет"), invoice).open();
    Query doc(db, QStringLiteral("select ID from %1 where ID=:ID").arg(n.documents) + db.dialect().forUpdate());
    doc.bind(QStringLiteral("ID"), invoice).open();
}

bool PaymentBooking::lockOwner(const InstalmentOwner& owner)
{
    // Locked to the end of the transaction, so that a part payment typed for
    // it elsewhere at the same time is waited for and counted when its paid
    // mark and sum are decided again. An invoice's orders are locked before
    // it, as every booking of it takes them.
    if (owner.byInvoice)
        LockInvoice(owner.id);
    db::Database& db = m_ctx.db();
    Query have(db, QStringLiteral("select ID from %1 where ID=:ID").arg(owner.byInvoice ? names().documents : QStringLiteral("Заказы"))
                       + db.dialect().forUpdate());
    have.bind(QStringLiteral("ID"), owner.id).open();
    return !have.eof();
}

Booking PaymentBooking::SetInvoicePaid(int invoice, Money paid, const QDate& day, const std::optional<QString>& paymentOrder,
                                       const QString& orderAudit)
{
    const Names& n = names();
    if (n.documents.isEmpty())
        return {};
    requireRight(m_side == BookSide::Client ? m_ctx.rights().ACCESS_PD_CLT_EDIT : m_ctx.rights().ACCESS_PD_WRK_EDIT);
    if (paid < Money())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Сумма оплаты <b>не может быть меньше нуля</b>."));
    if (paid != Money() && !day.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата оплаты</b>."));
    m_ctx.CheckConnection();
    db::Transaction tx(m_ctx.db(), db::Isolation::ReadCommitted);
    LockInvoice(invoice);
    Booking b;
    writeInvoice(invoice, paid, day, paymentOrder);
    b.documents << invoice;
    notify(b, spread(invoice, paid, day, orderAudit, b));
    finish(b);
    tx.commit();
    return b;
}

Booking PaymentBooking::ReceivePayment(int invoice, Money amount, const QDate& day, const QString& paymentOrder, Money* applied)
{
    const Names& n = names();
    if (applied)
        *applied = Money();
    if (n.documents.isEmpty())
        return {};
    requireRight(m_ctx.rights().ACCESS_1C);
    if (!day.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата оплаты</b>."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // What the invoice lacks is read with it locked: a payment of it or of
    // one of its orders booked elsewhere meanwhile is waited for and counted.
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    LockInvoice(invoice);
    Booking b;
    Query q(db, QStringLiteral("select СуммаДок, СуммаОплач, НомерДок, Постфикс from %1 where ID=:ID and ПлатДок=1").arg(n.documents));
    q.bind(QStringLiteral("ID"), invoice).open();
    if (q.eof() || amount <= Money())
        return b;
    const Money sum = q.money(QStringLiteral("СуммаДок"));
    const Money before = q.money(QStringLiteral("СуммаОплач"));
    const Money due = sum - before;
    if (due <= Money())
        return b;
    const Money used = amount >= due ? due : amount;
    const Money after = before + used;
    const QString number = DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")));
    if (used != sum) {
        // The row keeps the payment order: the invoice keeps only its last
        // payment's, and a statement booked again looks for both.
        Query ins(db, QStringLiteral("insert into %1 (%2, ЧастОплДата, ЧастОплСум, Comment, PaymentOrder) "
                                     "values (:Счет, :Дата, :Сумма, :Comment, :ПП)")
                          .arg(n.invoiceParts, n.invoicePartKey));
        ins.bind(QStringLiteral("Счет"), invoice)
            .bind(QStringLiteral("Дата"), wholeDay(day))
            .bind(QStringLiteral("Сумма"), used)
            .bind(QStringLiteral("Comment"), QStringLiteral("Предоплата по счету № ") + number)
            .bind(QStringLiteral("ПП"), db::LeftText(paymentOrder.trimmed(), 20))
            .exec();
        m_ctx.SaveToLog(QStringLiteral("Добавление частичного платежа %1 по счету № ").arg(n.whose) + number);
        m_ctx.notices().post({n.invoiceParts, invoice, Change::Kind::Changed});
    }
    writeInvoice(invoice, after, day, paymentOrder);
    b.documents << invoice;
    notify(b, spread(invoice, after, day,
                     QStringLiteral("Проведение оплаты %1 на основании банковской выписки по заказу № ").arg(n.whose), b));
    finish(b);
    tx.commit();
    if (applied)
        *applied = used;
    return b;
}

Booking PaymentBooking::DropInvoice(int invoice)
{
    const Names& n = names();
    if (n.documents.isEmpty() || invoice <= 0)
        return {};
    db::Database& db = m_ctx.db();
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    // Locked as every booking of it takes it: a payment of one of its orders
    // booked elsewhere at the same time is waited for and kept.
    LockInvoice(invoice);
    Booking b;
    Query d(db, QStringLiteral("delete from %1 where %2=:ID").arg(n.invoiceParts, n.invoicePartKey));
    d.bind(QStringLiteral("ID"), invoice);
    if (d.exec() > 0)
        m_ctx.notices().post({n.invoiceParts, invoice, Change::Kind::Changed});
    writeInvoice(invoice, Money(), std::nullopt, std::nullopt);
    spread(invoice, Money(), QDate(), QString(), b);
    // Only what the invoice paid goes back: an order that its own part
    // payments still pay in full stays paid, on the day of the last of them.
    const QList<int> orders = b.orders;
    for (int order : orders)
        settleOrder(order, std::nullopt, b);
    b.documents << invoice;
    finish(b);
    tx.commit();
    return b;
}

// ---- Part payments -------------------------------------------------------------------------------

QList<Instalment> PaymentBooking::Instalments(const InstalmentOwner& owner)
{
    const Names& n = names();
    QList<Instalment> list;
    if (owner.byInvoice && n.invoiceParts.isEmpty())
        return list;
    Query q(m_ctx.db());
    if (owner.byInvoice)
        q.sql(QStringLiteral("select ID, ЧастОплДата as Дата, ЧастОплСум as Сумма, Comment from %1 where %2=:ID order by ЧастОплДата, ID")
                  .arg(n.invoiceParts, n.invoicePartKey));
    else
        q.sql(QStringLiteral("select ID, %1 as Дата, %2 as Сумма, Comment%3 from %4 where Заказ_ID=:ID order by %1, ID")
                  .arg(n.partDate, n.partSum, n.partInvoice.isEmpty() ? QString() : QStringLiteral(", ") + n.partInvoice + QStringLiteral(" as Счет"),
                       n.parts));
    q.bind(QStringLiteral("ID"), owner.id).open();
    for (; !q.eof(); q.next()) {
        Instalment i;
        i.id = q.integer(QStringLiteral("ID"));
        i.date = q.dateTime(QStringLiteral("Дата")).date();
        i.sum = q.money(QStringLiteral("Сумма"));
        i.comment = q.str(QStringLiteral("Comment"));
        if (q.hasField(QStringLiteral("Счет")))
            i.invoice = q.integer(QStringLiteral("Счет"));
        list << i;
    }
    return list;
}

namespace {

struct InstalmentTexts {
    QString table, key, sum, date;
};

InstalmentTexts instalmentColumns(bool byInvoice, const QString& parts, const QString& partSum, const QString& partDate,
                                         const QString& invoiceParts, const QString& invoiceKey)
{
    if (byInvoice)
        return {invoiceParts, invoiceKey, QStringLiteral("ЧастОплСум"), QStringLiteral("ЧастОплДата")};
    return {parts, QStringLiteral("Заказ_ID"), partSum, partDate};
}

}  // namespace

Booking PaymentBooking::AddInstalment(const InstalmentOwner& owner, const QDate& day, Money sum, const QString& comment,
                                      const QString& label)
{
    return EditInstalment(owner, 0, day, sum, comment, label);
}

Booking PaymentBooking::EditInstalment(const InstalmentOwner& owner, int instalmentId, const QDate& day, Money sum,
                                       const QString& comment, const QString& label)
{
    const Names& n = names();
    if (owner.byInvoice && n.invoiceParts.isEmpty())
        return {};
    requireRight(m_ctx.rights().FIELD_PEACE.Change);
    if (owner.byInvoice)
        requireRight(m_side == BookSide::Client ? m_ctx.rights().ACCESS_PD_CLT_EDIT : m_ctx.rights().ACCESS_PD_WRK_EDIT);
    if (!day.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата платежа</b>."));
    if (sum == Money())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Отсутствует <b>сумма платежа</b>."));
    m_ctx.CheckConnection();
    const InstalmentTexts t = instalmentColumns(owner.byInvoice, n.parts, n.partSum, n.partDate, n.invoiceParts, n.invoicePartKey);
    db::Database& db = m_ctx.db();
    // Each statement reads what is committed when it runs (what was locked
    // is current).
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    // The order or the invoice may have been deleted since its list was read
    // (on another workstation): a payment written then would belong to
    // nothing and count nowhere.
    if (!lockOwner(owner))
        throw BookingError(QStringLiteral("Ошибка сохранения"),
                           (owner.byInvoice ? QStringLiteral("Документ") : QStringLiteral("Заказ"))
                               + QStringLiteral(" <b>удален</b> другим пользователем."));
    if (instalmentId != 0) {
        // Looked up rather than told by the update's count: the server counts
        // only the rows it changed, so a card saved as it was would be taken
        // for a deleted payment.
        Query has(db, QStringLiteral("select ID from %1 where ID=:ID and %2=:Кому").arg(t.table, t.key) + db.dialect().forUpdate());
        has.bind(QStringLiteral("ID"), instalmentId).bind(QStringLiteral("Кому"), owner.id).open();
        if (has.eof())
            throw BookingError(QStringLiteral("Ошибка сохранения"), QStringLiteral("Платеж <b>не найден</b>: возможно, он удален."));
    }
    Query w(db);
    if (instalmentId == 0) {
        w.sql(QStringLiteral("insert into %1 (%2, %3, %4, Comment) values (:Кому, :Дата, :Сумма, :Comment)").arg(t.table, t.key, t.date, t.sum));
        w.bind(QStringLiteral("Кому"), owner.id);
    } else {
        w.sql(QStringLiteral("update %1 set %2=:Дата, %3=:Сумма, Comment=:Comment where ID=:ID and %4=:Кому").arg(t.table, t.date, t.sum, t.key));
        w.bind(QStringLiteral("ID"), instalmentId).bind(QStringLiteral("Кому"), owner.id);
    }
    w.bind(QStringLiteral("Дата"), wholeDay(day)).bind(QStringLiteral("Сумма"), sum).bind(QStringLiteral("Comment"), comment);
    w.exec();
    // "Добавление частичного платежа клиента по заказу № 15"; the
    // dispatcher's lines carry the order's ID without the sign.
    const QString sign = m_side == BookSide::Dispatcher ? QString() : QStringLiteral("№ ");
    m_ctx.SaveToLog(QStringLiteral("%1 частичного платежа %2 по %3 ")
                        .arg(instalmentId == 0 ? QStringLiteral("Добавление") : QStringLiteral("Редактирование"), n.whose,
                             owner.byInvoice ? QStringLiteral("счету") : QStringLiteral("заказу"))
                    + sign + label);
    m_ctx.notices().post({t.table, owner.id, Change::Kind::Changed});
    Booking b;
    if (owner.byInvoice)
        invoiceFromInstalments(owner.id, b);
    else
        settleOrder(owner.id, day, b);
    finish(b);
    tx.commit();
    return b;
}

Booking PaymentBooking::DeleteInstalment(const InstalmentOwner& owner, int instalmentId)
{
    const Names& n = names();
    if (owner.byInvoice && n.invoiceParts.isEmpty())
        return {};
    requireRight(m_ctx.rights().FIELD_PEACE.Change);
    if (owner.byInvoice)
        requireRight(m_side == BookSide::Client ? m_ctx.rights().ACCESS_PD_CLT_EDIT : m_ctx.rights().ACCESS_PD_WRK_EDIT);
    m_ctx.CheckConnection();
    const InstalmentTexts t = instalmentColumns(owner.byInvoice, n.parts, n.partSum, n.partDate, n.invoiceParts, n.invoicePartKey);
    db::Database& db = m_ctx.db();
    db::Transaction tx(db, db::Isolation::ReadCommitted);
    // Locked as for a payment added: one typed elsewhere at the same time
    // is waited for and counted.
    lockOwner(owner);
    Money removed;
    if (!owner.byInvoice) {
        Query r(db, QStringLiteral("select %1 from %2 where ID=:ID and %3=:Кому").arg(t.sum, t.table, t.key));
        r.bind(QStringLiteral("ID"), instalmentId).bind(QStringLiteral("Кому"), owner.id).open();
        if (!r.eof())
            removed = r.money(t.sum);
    }
    Query d(db, QStringLiteral("delete from %1 where ID=:ID and %2=:Кому").arg(t.table, t.key));
    d.bind(QStringLiteral("ID"), instalmentId).bind(QStringLiteral("Кому"), owner.id);
    Booking b;
    if (d.exec() == 0)
        return b;
    m_ctx.SaveToLog(QStringLiteral("Удаление частичного платежа %1 по %2 ")
                        .arg(n.whose, owner.byInvoice ? QStringLiteral("счету") : QStringLiteral("заказу"))
                    + QString::number(owner.id));
    m_ctx.notices().post({t.table, owner.id, Change::Kind::Changed});
    // What is left decides again: the paid flag and the invoice's sum.
    if (owner.byInvoice)
        invoiceFromInstalments(owner.id, b);
    else
        settleOrder(owner.id, std::nullopt, b, removed);
    finish(b);
    tx.commit();
    return b;
}

void PaymentBooking::settleOrder(int order, const std::optional<QDate>& day, Booking& b, const std::optional<Money>& removed)
{
    const Names& n = names();
    db::Database& db = m_ctx.db();
    Query o(db);
    o.add(QStringLiteral("select Оплата.%1 as Сумма, Оплата.%2 as Оплачен%3 from Заказы, Оплата")
              .arg(n.orderSum, n.flag, n.link.isEmpty() ? QString() : QStringLiteral(", Заказы.") + n.link + QStringLiteral(" as Счет")));
    o.add(QStringLiteral("where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID"));
    o.bind(QStringLiteral("ID"), order).open();
    if (o.eof())
        return;
    Query p(db, QStringLiteral("select sum(%1) as Всего, max(%2) as Последний from %3 where Заказ_ID=:ID").arg(n.partSum, n.partDate, n.parts));
    p.bind(QStringLiteral("ID"), order).open();
    const Money total = p.money(QStringLiteral("Всего"));
    const Money sum = o.money(QStringLiteral("Сумма"));
    const bool paid = total != Money() && total >= sum;
    // Before a removal its part payments paid it.
    const bool paidByParts = removed && total + *removed != Money() && total + *removed >= sum;
    if (paid) {
        // The day of the part just saved; after a removal an order paid
        // before keeps its date, one paid now takes its last part's day.
        if (day)
            markOrder(order, true, *day);
        else if (!o.boolean(QStringLiteral("Оплачен")))
            markOrder(order, true, p.dateTime(QStringLiteral("Последний")).date());
    } else if (removed && !paidByParts && o.boolean(QStringLiteral("Оплачен"))) {
        // A part payment removed from an order its part payments did not
        // pay (its invoice paid in full, the mark ticked by hand): it stays
        // paid, as removing one of them takes nothing off that.
    } else {
        // The date stays: the order shows when it was paid last.
        markOrder(order, false, {}, true);
    }
    appendOnce(b.orders, order);
    if (paid)
        appendOnce(b.paid, order);
    const int invoice = n.link.isEmpty() ? 0 : o.integer(QStringLiteral("Счет"));
    if (invoice != 0)
        recountInvoice(invoice, day, std::nullopt, b);
}

void PaymentBooking::recountInvoice(int invoice, const std::optional<QDate>& day, const std::optional<QString>& paymentOrder,
                                    Booking& b)
{
    const Names& n = names();
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    // Counted with the invoice locked: a payment booked on another of its
    // orders at the same time is waited for and counted too.
    Query lock(db, QStringLiteral("select ID from %1 where ID=:ID").arg(n.documents) + d.forUpdate());
    lock.bind(QStringLiteral("ID"), invoice).open();
    Query s1(db);
    s1.add(QStringLiteral("select sum(Оплата.%1) as Сумма from Заказы, Оплата where Заказы.%2=:Счет").arg(n.orderSum, n.link));
    s1.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Оплата.%1=:Да").arg(n.flag));
    s1.bind(QStringLiteral("Счет"), invoice).bind(QStringLiteral("Да"), d.GetBool(true)).open();
    Query s2(db);
    s2.add(QStringLiteral("select sum(%1.%2) as Сумма from %1, Заказы, Оплата").arg(n.parts, n.partSum));
    s2.add(QStringLiteral("where %1.Заказ_ID=Заказы.ID and Оплата.Заказ_ID=Заказы.ID and Заказы.%2=:Счет").arg(n.parts, n.link));
    s2.add(QStringLiteral("and (Оплата.%1=:Нет or Оплата.%1 is null)").arg(n.flag));
    s2.bind(QStringLiteral("Счет"), invoice).bind(QStringLiteral("Нет"), d.GetBool(false)).open();
    const Money paid = s1.money(QStringLiteral("Сумма")) + s2.money(QStringLiteral("Сумма"));
    std::optional<QDate> when = day;
    if (!when) {
        // A removal keeps the invoice's payment date (today when it had none).
        Query c(db, QStringLiteral("select ДатаОплСч from %1 where ID=:ID").arg(n.documents));
        c.bind(QStringLiteral("ID"), invoice).open();
        const QDateTime stored = c.dateTime(QStringLiteral("ДатаОплСч"));
        when = stored.isValid() ? stored.date() : m_ctx.clock().now().date();
    }
    writeInvoice(invoice, paid, when, paymentOrder);
    appendOnce(b.documents, invoice);
}

void PaymentBooking::invoiceFromInstalments(int invoice, Booking& b)
{
    const Names& n = names();
    Query q(m_ctx.db(), QStringLiteral("select sum(ЧастОплСум) as Всего, max(ЧастОплДата) as Последний from %1 where %2=:ID")
                            .arg(n.invoiceParts, n.invoicePartKey));
    q.bind(QStringLiteral("ID"), invoice).open();
    const Money paid = q.money(QStringLiteral("Всего"));
    const QDate day = q.dateTime(QStringLiteral("Последний")).date();
    writeInvoice(invoice, paid, day, std::nullopt);
    appendOnce(b.documents, invoice);
    // The orders follow at once: nothing waits for the card to be saved.
    notify(b, spread(invoice, paid, day, {}, b));
}

Booking PaymentBooking::RecountInvoices(const QList<int>& invoices, const std::optional<QDate>& day,
                                        const std::optional<QString>& paymentOrder)
{
    if (names().documents.isEmpty())
        return {};
    db::Transaction tx(m_ctx.db());
    Booking b;
    for (int invoice : invoices)
        if (invoice > 0 && !b.documents.contains(invoice))
            recountInvoice(invoice, day, paymentOrder, b);
    finish(b);
    tx.commit();
    return b;
}

Booking PaymentBooking::PayOrders(const QList<int>& orders, Money money, const QDate& day, const QString& paymentOrder,
                                  QList<OrderShare>* shares, Money* rest)
{
    const Names& n = names();
    const Rights& r = m_ctx.rights();
    requireRight(m_side == BookSide::Client   ? r.ACCESS_OPERATION_CLT
                 : m_side == BookSide::Worker ? r.ACCESS_OPERATION_WRK
                                              : r.ACCESS_OPERATION_DSP);
    if (!day.isValid())
        throw BookingError(QStringLiteral("Ошибка заполнения"), QStringLiteral("Не указана <b>дата оплаты</b>."));
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tx(db);
    Booking b;
    QList<int> invoices;
    Money left = money;
    for (int order : orders) {
        if (left == Money())
            break;
        Query o(db);
        o.add(QStringLiteral("select Оплата.%1 as Сумма%2 from Заказы, Оплата")
                  .arg(n.orderSum, n.link.isEmpty() ? QString() : QStringLiteral(", Заказы.") + n.link + QStringLiteral(" as Счет")));
        o.add(QStringLiteral("where Заказы.ID=:ID and Оплата.Заказ_ID=Заказы.ID"));
        o.bind(QStringLiteral("ID"), order).open();
        if (o.eof())
            continue;
        Query p(db, QStringLiteral("select sum(%1) as Сумма from %2 where Заказ_ID=:ID").arg(n.partSum, n.parts));
        p.bind(QStringLiteral("ID"), order).open();
        const Money debt = o.money(QStringLiteral("Сумма")) - p.money(QStringLiteral("Сумма"));
        const bool full = left - debt >= Money();
        const Money part = full ? debt : left;
        Query ins(db, QStringLiteral("insert into %1 (Заказ_ID, %2, %3) values (:Заказ, :Сумма, :Дата)").arg(n.parts, n.partSum, n.partDate));
        ins.bind(QStringLiteral("Заказ"), order).bind(QStringLiteral("Сумма"), part).bind(QStringLiteral("Дата"), wholeDay(day)).exec();
        m_ctx.notices().post({n.parts, order, Change::Kind::Changed});
        if (full) {
            left -= debt;
            markOrder(order, true, day);
            appendOnce(b.paid, order);
        } else {
            left = Money();
        }
        appendOnce(b.orders, order);
        if (shares)
            shares->append({order, part, full});
        // Only the invoices of orders that received money are counted again.
        const int invoice = n.link.isEmpty() ? 0 : o.integer(QStringLiteral("Счет"));
        if (invoice != 0)
            appendOnce(invoices, invoice);
    }
    const std::optional<QString> po = paymentOrder.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(paymentOrder);
    for (int invoice : invoices)
        recountInvoice(invoice, day, po, b);
    finish(b);
    tx.commit();
    if (rest)
        *rest = left;
    return b;
}

}  // namespace kv
