/*
 * Keeps the journal of powers of attorney on the orders themselves: a document is listed as long
 * as its order's number is neither null nor zero. Load reads the rows of a firm and period,
 * AllDates the span such orders cover, and both add the session's UserGroup condition. Withdraw
 * takes rows in the form Load gives and empties the number in their orders, so the next Load no
 * longer finds them.
 */
#include "documents/ProxyListLog.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"

namespace kv {

using db::Query;

QList<ProxyLogRow> ProxyListLog::Load(int firmId, const QDate& from, const QDate& to)
{
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Заказы.ID, OrderNum, НачалоЗаказа, Доверенность, Организация, Водитель, Марка, Номер"));
    q.add(QStringLiteral("from Заказы, Клиенты, Водители, Авто"));
    q.add(QStringLiteral("where Доверенность is not null and Доверенность<>0 and Клиенты.ID=Клиент_ID"));
    q.add(QStringLiteral("and Водители.ID=Водитель_ID and Авто.ID=Автомобиль_ID"));
    // Both end days count in full: НачалоЗаказа is compared with a time, so an order begun at
    // 18:30 on the last day is still listed.
    q.add(QStringLiteral("and НачалоЗаказа>=:С and НачалоЗаказа<=:По"))
        .bind(QStringLiteral("С"), QDateTime(from, QTime(0, 0)))
        .bind(QStringLiteral("По"), QDateTime(to, QTime(23, 59, 59)));
    q.add(QStringLiteral("and Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), firmId);
    // The session's condition on orders is built of whole numbers at sign-in.
    if (!m_ctx.session().UserGroup.isEmpty())
        q.add(QStringLiteral("and (Creator_ID is not null ") + m_ctx.session().UserGroup + u')');
    q.add(QStringLiteral("order by Доверенность, Заказы.ID"));
    QList<ProxyLogRow> out;
    for (q.open(); !q.eof(); q.next()) {
        ProxyLogRow r;
        r.orderId = q.integer(QStringLiteral("ID"));
        r.orderNum = q.str(QStringLiteral("OrderNum")).isEmpty() ? QString::number(r.orderId) : q.str(QStringLiteral("OrderNum"));
        r.date = q.dateTime(QStringLiteral("НачалоЗаказа")).date();
        r.number = q.integer(QStringLiteral("Доверенность"));
        r.client = q.str(QStringLiteral("Организация"));
        r.driver = q.str(QStringLiteral("Водитель"));
        r.brand = q.str(QStringLiteral("Марка"));
        r.plate = q.str(QStringLiteral("Номер"));
        out.append(r);
    }
    return out;
}

QPair<QDate, QDate> ProxyListLog::AllDates(int firmId)
{
    Query q(m_ctx.db());
    // Without grouping, min and max give one row even when no order matches. Its null dates are
    // read as invalid ones and replaced by today below.
    q.add(QStringLiteral("select min(НачалоЗаказа) as Первый, max(НачалоЗаказа) as Последний from Заказы"));
    q.add(QStringLiteral("where Доверенность is not null and Доверенность<>0 and Фирма_ID=:Фирма"));
    if (!m_ctx.session().UserGroup.isEmpty())
        q.add(m_ctx.session().UserGroup);
    q.bind(QStringLiteral("Фирма"), firmId).open();
    const QDate today = m_ctx.clock().now().date();
    const QDateTime first = q.dateTime(QStringLiteral("Первый")), last = q.dateTime(QStringLiteral("Последний"));
    return {first.isValid() ? first.date() : today, last.isValid() ? last.date() : today};
}

bool ProxyListLog::Withdraw(const QList<ProxyLogRow>& rows)
{
    if (rows.isEmpty() || !m_ctx.rights().ACCESS_DOC_PROXY)
        return false;
    db::Transaction t(m_ctx.db());
    for (const ProxyLogRow& r : rows) {
        Query q(m_ctx.db(), QStringLiteral("update Заказы set Доверенность=null where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.orderId).exec();
        // The number is taken from the row handed in, since the update has already cleared it in
        // the order.
        m_ctx.SaveToLog(QStringLiteral("Удаление доверенности № ") + QString::number(r.number));
        m_ctx.notices().post({QStringLiteral("Заказы"), r.orderId, Change::Kind::Changed});
    }
    t.commit();
    return true;
}

}  // namespace kv
