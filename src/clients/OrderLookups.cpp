/*
 * Builds the statements that search earlier orders for route rates and for values of an
 * information position, and reads or hides such values. The searches are put together piece by
 * piece: each helper adds conditions beginning with "and", so a "where" must already stand in the
 * statement, and the ordering comes last. Values and SourceOrder share one filter, so a value
 * picked from the list is traced back among the same orders. The two OrderValues methods take one
 * order by its ID and apply no such filter. Hide sets the flag that the shared filter tests.
 */
#include "clients/OrderLookups.h"

#include "clients/FixedRates.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

// The orders the look-ups read: not archived unless asked, of the client
// when asked, and within the signed-in user's scope of orders.
void addOrderConditions(db::Query& q, AppContext& ctx, int clientId, bool onlyClient, bool includeArchive)
{
    // A clientId of 0 lifts the restriction even when onlyClient is set, so an order without a
    // chosen client searches those of all clients.
    if (onlyClient && clientId != 0)
        q.add(QStringLiteral("and Заказы.Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), clientId);
    // An empty Done counts as not archived; a plain comparison with false would drop those rows,
    // as null equals nothing in SQL.
    if (!includeArchive)
        q.add(QStringLiteral("and (Заказы.Done is null or Заказы.Done=:НеАрхив)"))
            .bind(QStringLiteral("НеАрхив"), ctx.dialect().GetBool(false));
    // The session's condition on orders is built of whole numbers at sign-in.
    if (!ctx.session().UserGroup.isEmpty())
        q.add(ctx.session().UserGroup);
}

}  // namespace

QString RouteRate::Route() const
{
    // An empty unloading address leaves the dash out as well, so the text does not end in a
    // dangling separator.
    return Unloading.isEmpty() ? Loading : Loading + kRouteDash + Unloading;
}

QList<RouteRate> FindRouteRates(AppContext& ctx, int clientId, bool onlyClient, bool includeArchive)
{
    ctx.CheckConnection();
    db::Query q(ctx.db());
    // Distinct works over all four columns: one route charged at 100 and at 120 gives two entries,
    // while two orders with the same route and sums give one.
    q.add(QStringLiteral("select distinct Загрузка, Разгрузка, Сумма, СуммаИсполнителю"));
    // Orders and payments are joined by the order's ID, so an order without a payment row offers
    // no rate.
    q.add(QStringLiteral("from Заказы, Оплата where Заказ_ID=Заказы.ID and Загрузка<>''"));
    // An order in the trash (its client reference negated) offers nothing.
    q.add(QStringLiteral("and Заказы.Клиент_ID>=0"));
    addOrderConditions(q, ctx, clientId, onlyClient, includeArchive);
    q.add(QStringLiteral("order by Загрузка"));
    QList<RouteRate> rates;
    for (q.open(); !q.eof(); q.next())
        rates.append({q.str(QStringLiteral("Загрузка")), q.str(QStringLiteral("Разгрузка")),
                      q.money(QStringLiteral("Сумма")), q.money(QStringLiteral("СуммаИсполнителю"))});
    return rates;
}

QPair<QString, QString> SplitRoute(const QString& route)
{
    const qsizetype dash = route.indexOf(kRouteDash);
    // Without a dash the whole text is the loading address, which matches what Route gives for an
    // empty unloading address.
    if (dash < 0)
        return {route, QString()};
    // Only the first dash splits. For parts A, B and C joined by dashes, A becomes the loading
    // address and B with C, dash included, the unloading one. The length limit applies to the
    // second part alone.
    return {route.left(dash), route.mid(dash + 1, kRoutePlaceLength)};
}

namespace {

// The filter of the picker's statements, after "where ...".
void addValueFilter(db::Query& q, AppContext& ctx, const InfoValueFilter& f)
{
    q.add(QStringLiteral("and Позиция_ID=:Позиция")).bind(QStringLiteral("Позиция"), f.positionId);
    // Rows written before the hiding flag existed hold no flag at all.
    q.add(QStringLiteral("and (StopList is null or StopList=:НеСкрыто)"))
        .bind(QStringLiteral("НеСкрыто"), ctx.dialect().GetBool(false));
    // The test on ID gives the inner select its "where", so that the conditions after it can all
    // begin with "and". The bracket opened here is closed only after addOrderConditions has added
    // its part.
    q.add(QStringLiteral("and Заказ_ID in (select Заказы.ID from Заказы where Заказы.ID<>0"));
    // An order in the trash (its client reference negated) offers nothing.
    q.add(QStringLiteral("and Заказы.Клиент_ID>=0"));
    addOrderConditions(q, ctx, f.clientId, f.onlyClient, f.includeArchive);
    q.add(QStringLiteral(")"));
}

}  // namespace

QStringList InfoValueStore::Values(const InfoValueFilter& f)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select distinct ПозИнфо from Инфо where ПозИнфо is not null"));
    addValueFilter(q, m_ctx, f);
    q.add(QStringLiteral("order by ПозИнфо"));
    QStringList values;
    for (q.open(); !q.eof(); q.next())
        values << q.str(QStringLiteral("ПозИнфо"));
    return values;
}

int InfoValueStore::SourceOrder(const InfoValueFilter& f, const QString& value)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    // The highest order ID stands for the latest order: a value held by orders 12 and 40 gives 40.
    q.add(QStringLiteral("select max(Заказ_ID) as Заказ from Инфо where ПозИнфо=:Значение"));
    q.bind(QStringLiteral("Значение"), value);
    addValueFilter(q, m_ctx, f);
    q.open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("Заказ"));
}

QList<QPair<int, QString>> InfoValueStore::OrderValues(int orderId)
{
    m_ctx.CheckConnection();
    // StopList is not tested here, so a value hidden from the picker still shows in the order that
    // holds it.
    db::Query q(m_ctx.db(), QStringLiteral("select Позиция_ID, ПозИнфо from Инфо where Заказ_ID=:Заказ order by ID"));
    q.bind(QStringLiteral("Заказ"), orderId);
    QList<QPair<int, QString>> values;
    for (q.open(); !q.eof(); q.next())
        values.append({q.integer(QStringLiteral("Позиция_ID")), q.str(QStringLiteral("ПозИнфо"))});
    return values;
}

QHash<QString, QString> InfoValueStore::OrderValuesByCode(int orderId)
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции"));
    // The join finds the code through the position's row. The order by Инфо.ID matters, because it
    // settles which value wins when a code repeats.
    q.add(QStringLiteral("where Заказ_ID=:Заказ and ИнфоПозиции.ID=Позиция_ID order by Инфо.ID"));
    q.bind(QStringLiteral("Заказ"), orderId);
    QHash<QString, QString> values;
    // Inserting under an existing key replaces its value. If rows 5 and 9 of the order carry the
    // same code, the value of row 9 is kept.
    for (q.open(); !q.eof(); q.next())
        values.insert(q.str(QStringLiteral("ИнфоКод")), q.str(QStringLiteral("ПозИнфо")));
    return values;
}

void InfoValueStore::Hide(int positionId, const QString& value)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // The flag is set on the rows of every order that hold this value for the position; the text
    // itself is not touched.
    db::Query q(db, QStringLiteral("update Инфо set StopList=:Скрыто where Позиция_ID=:Позиция and ПозИнфо=:Значение"));
    q.bind(QStringLiteral("Скрыто"), db.dialect().GetBool(true))
        .bind(QStringLiteral("Позиция"), positionId)
        .bind(QStringLiteral("Значение"), value)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление значения из поиска ") + value);
    // Many rows may have changed, so the notice names no single one: ID 0 with Reloaded.
    m_ctx.notices().post({QStringLiteral("Инфо"), 0, Change::Kind::Reloaded});
    tr.commit();
}

}  // namespace kv
