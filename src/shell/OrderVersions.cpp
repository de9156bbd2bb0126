/*
 * Adds one to the stored version of the given orders in a single update, then posts a change
 * notice for each id.
 */
#include "shell/OrderVersions.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"

namespace kv {

void RaiseOrderVersions(db::Database& db, const QList<int>& orderIds)
{
    // An empty list has no order to raise.
    if (orderIds.isEmpty())
        return;
    db::Query q(db);
    // A null version counts as 0, so its first rise stores 1.
    q.sql(QStringLiteral("update Заказы set Версия=coalesce(Версия, 0)+1 where ID in (")
          + q.bindList(QStringLiteral("Заказ"), orderIds) + u')');
    q.exec();
}

void OrdersChanged(AppContext& ctx, const QList<int>& orderIds)
{
    RaiseOrderVersions(ctx.db(), orderIds);
    for (const int id : orderIds)
        ctx.notices().post({QStringLiteral("Заказы"), id, Change::Kind::Changed});
}

}  // namespace kv
