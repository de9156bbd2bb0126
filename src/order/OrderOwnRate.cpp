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
    p.LoadPrice();
    p.LoadTarification();
    p.CalcServiceTotals();
    return OwnRateResult::Created;
}

int OrderOwnRateId(db::Database& db, bool fixTarif, const QString& name)
{
    db::Query q(db);
    if (fixTarif)
        q.add(QStringLiteral("select ID from ФиксТарифы where ФиксТариф=:Имя and Активно=:Нет"));
    else
        q.add(QStringLiteral("select ID from Тарифы where Тариф=:Имя and Активно=:Нет"));
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    q.bind(QStringLiteral("Имя"), name).bind(QStringLiteral("Нет"), db.dialect().GetBool(false)).open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

}  // namespace kv
