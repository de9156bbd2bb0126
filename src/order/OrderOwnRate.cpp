/*
 * Stores a fixed rate made from an order's own sums, switches the pricing over to it, and finds
 * such rates again by name. Creation works on the pricing object it is given: the sums are read
 * out of it first, then the new rate is written into its input and its figures are recalculated.
 * The lookup only reads, trying up to three queries until one yields an ID.
 */
#include "order/OrderOwnRate.h"

#include "clients/FixedRates.h"
#include "order/OrderPricing.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

OwnRateResult CreateOrderFixTarif(AppContext& ctx, OrderPricing& p, int orderId, const QString& numberText)
{
    if (!p.NeedsOrderFixTarif())
        return OwnRateResult::NotNeeded;
    if (orderId <= 0)
        return OwnRateResult::KeptForSave;
    FixedRate rate;
    rate.Name = OrderTariffName(numberText.isEmpty() ? QString::number(orderId) : numberText);
    rate.ClientPrice = p.Summ();
    rate.WorkerPrice = p.WorkerMoney();
    if (FixedRateStore(ctx).Save(rate, true))
        return OwnRateResult::NotNeeded;
    p.in.FixTarif = true;
    p.in.TarifName = rate.Name;
    p.in.TarifId = rate.ID;
    p.LoadPrice();
    p.LoadTarification();
    p.CalcServiceTotals();
    return OwnRateResult::Created;
}

int OrderOwnRateId(db::Database& db, bool fixTarif, const QString& name, int keptId, bool anyRow)
{
    const QString table = fixTarif ? QStringLiteral("ФиксТарифы") : QStringLiteral("Тарифы");
    const QString column = fixTarif ? QStringLiteral("ФиксТариф") : QStringLiteral("Тариф");
    // Zero stands for no row, which lets the code below fall through to the next query. Other
    // parameters must be bound before the call, since it opens the query.
    auto first = [&](db::Query& q) {
        q.bind(QStringLiteral("Имя"), name).open();
        return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
    };
    if (keptId > 0) {
        db::Query q(db, QStringLiteral("select ID from %1 where ID=:ID and %2=:Имя").arg(table, column));
        q.bind(QStringLiteral("ID"), keptId);
        if (const int id = first(q))
            return id;
    }
    {
        db::Query q(db);
        q.add(QStringLiteral("select ID from %1 where %2=:Имя and Активно=:Нет").arg(table, column));
        // Тариф_ID alone does not tell which table it means, so Межгород is compared too: an order
        // with Тариф_ID 7 and Межгород false does not claim row 7 of ФиксТарифы.
        q.add(QStringLiteral("and not exists (select 1 from Заказы where Заказы.Тариф_ID=%1.ID and Заказы.Межгород=:M)").arg(table));
        q.add(QStringLiteral("order by ID desc") + db::Dialect::limit(1));
        q.bind(QStringLiteral("Нет"), db.dialect().GetBool(false)).bind(QStringLiteral("M"), db.dialect().GetBool(fixTarif));
        if (const int id = first(q))
            return id;
    }
    if (!anyRow)
        return 0;
    db::Query q(db, QStringLiteral("select ID from %1 where %2=:Имя order by ID").arg(table, column) + db::Dialect::limit(1));
    return first(q);
}

}  // namespace kv
