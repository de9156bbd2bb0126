// The order window's services grid, the staff picked for the order, the
// stages' total and the catalogues of the pages: the handlers of
// OrderWindowModel that change them.
#include "order/OrderOwnRate.h"
#include "order/OrderPages.h"
#include "order/OrderWindowModel.h"
#include "shell/AppContext.h"

namespace kv {

void OrderWindowModel::prepareServices()
{
    // A service the order does not take yet shows the price of the rates; a
    // stored one shows its stored cost and the price it was stored with.
    for (int i = 0; i < record.Services.size() && i < pricing.services.size(); ++i) {
        OrderServiceRow& r = record.Services[i];
        if (r.count == 0) {
            r.clientPrice = pricing.services[i].clientPrice;
            r.workerPrice = pricing.services[i].workerPrice;
        }
    }
    // The stored sums hold the stored services at their stored costs, not
    // at what the rates say now: they are counted so from here on.
    syncInput();
}

void OrderWindowModel::takeServices()
{
    for (int i = 0; i < record.Services.size() && i < pricing.services.size(); ++i) {
        OrderServiceRow& r = record.Services[i];
        const ServiceLine& l = pricing.services[i];
        r.count = l.count;
        r.clientPrice = l.clientPrice;
        r.workerPrice = l.workerPrice;
        r.client = l.clientCost;
        r.worker = l.workerCost;
    }
}

bool OrderWindowModel::OwnFixTarif()
{
    syncInput();
    if (CreateOrderFixTarif(m_ctx, pricing, record.ID, numberText()) != OwnRateResult::Created)
        return false;
    record.FixTarif = true;
    record.TarifName = pricing.in.TarifName;
    takeServices();
    takeSums();
    return true;
}

void OrderWindowModel::ServiceTicked(int row, bool on)
{
    if (row < 0 || row >= record.Services.size())
        return;
    OrderServiceRow& r = record.Services[row];
    r.fixPrice = on;
    if (on && r.count == 0)
        r.count = 1;
    OwnFixTarif();
    syncInput();
    pricing.StopProfit = true;
    pricing.LoadTarification();
    pricing.CalcServiceTotals();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeServices();
    takeSums();
}

Money OrderWindowModel::shownPrice(Money price, Money cost, double count)
{
    return count != 0 && price == Money() ? Money::fromDouble(cost.toDouble() / count) : price;
}

void OrderWindowModel::ServiceCountTyped(int row, double count)
{
    if (row < 0 || row >= record.Services.size())
        return;
    // The prices the row shows stay: a stored row's follow from its cost,
    // which the new quantity (0 among them) no longer tells.
    OrderServiceRow& r = record.Services[row];
    r.clientPrice = shownPrice(r.clientPrice, r.client, r.count);
    r.workerPrice = shownPrice(r.workerPrice, r.worker, r.count);
    r.count = count;
    OwnFixTarif();
    syncInput();
    pricing.StopProfit = true;
    pricing.CalcServiceTotals();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeServices();
    takeSums();
}

void OrderWindowModel::ServicesCatalogueChanged()
{
    if (!record.ServicesShown)
        return;
    const QList<ServiceItem> active = ActiveServices(m_ctx.db());
    record.Services = ServiceGridRows(active, record.Services);
    baseline.Services = ServiceGridRows(active, baseline.Services);
    syncInput();
}

void OrderWindowModel::InfoCatalogueChanged()
{
    if (!record.InfoShown)
        return;
    const QList<OrderInfoRow> catalogue = NewOrderInfoRows(m_ctx.db());
    const auto follow = [&catalogue](const QList<OrderInfoRow>& rows) {
        QList<OrderInfoRow> out;
        for (OrderInfoRow position : catalogue) {
            for (const OrderInfoRow& r : rows)
                if (r.positionId == position.positionId) {
                    position.value = r.value;
                    position.rowId = r.rowId;
                    break;
                }
            out << position;
        }
        return out;
    };
    record.Info = follow(record.Info);
    baseline.Info = follow(baseline.Info);
}

void OrderWindowModel::ExpenseKindsChanged()
{
    m_expenseKinds = OrderExpenseKinds(m_ctx.db());
}

void OrderWindowModel::CleanService(const QString& title)
{
    for (OrderServiceRow& r : record.Services) {
        if (r.serviceName != title)
            continue;
        r.count = 0;
        r.clientPrice = r.workerPrice = Money();
        r.client = r.worker = Money();
        syncInput();
        pricing.StopProfit = true;
        pricing.CalcServiceTotals();
        pricing.CalcSumm();
        pricing.StopProfit = false;
        pricing.ProfitCalc();
        takeServices();
        takeSums();
        return;
    }
}

void OrderWindowModel::StagesChanged(Money total)
{
    if (pricing.CurSubWorkerSumm == total)
        return;
    syncInput();
    pricing.CurSubWorkerSumm = total;
    pricing.ProfitCalc();
    takeSums();
}

void OrderWindowModel::StaffAdded(int staffId, const QString& name, const QString& service)
{
    for (const OrderStaffRow& s : record.Staff)
        if (s.staffId == staffId)
            return;
    OrderStaffRow row;
    row.staffId = staffId;
    row.staffName = name;
    row.serviceName = service;
    record.Staff.append(row);
    StaffChanged();
}

}  // namespace kv
