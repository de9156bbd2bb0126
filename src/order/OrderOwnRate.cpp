#include "order/OrderOwnRate.h"

#include "clients/FixedRates.h"
#include "order/OrderPricing.h"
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

}  // namespace kv
