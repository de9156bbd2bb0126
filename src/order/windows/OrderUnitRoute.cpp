// The order window's side of the route window: opening it over the
// window's record and taking back what "Готово" hands over.
#include "order/windows/OrderUnit.h"
#include "order/windows/RouteEditUnit.h"

#include <QLineEdit>
#include <QPointer>

namespace kv {

void TOrderForm::RouteEditBtnClick()
{
    if (!m_model || !host())
        return;
    OrderWindowModel& m = *m_model;
    TRouteEditForm::Opening o;
    o.caption = QStringLiteral("Маршрут по заказу — ") + (m.record.stored() ? m.numberText() : QStringLiteral("новый"));
    o.baseName = QStringLiteral("RouteEditForm") + QString::number(Tag);
    o.readOnly = m.viewOnly() || !Load->isEnabled();
    o.clientId = m.client ? m.client->id : 0;
    o.draftPanelShown = m.preorder();
    QPointer<TOrderForm> self(this);
    o.deliver = [self](const RouteEditModel& route) {
        if (!self || !self->m_model)
            return;
        OrderWindowModel& model = *self->m_model;
        const OrderRecord before = model.record;
        route.Apply(model.record);
        model.pricing.in.Load = model.record.Load.value(0);
        model.pricing.in.Unload = model.record.Unload.value(0);
        const OrderRecord& r = model.record;
        if (r.Start != before.Start || r.End != before.End || r.TimeWindows != before.TimeWindows ||
            r.StartTimeTo != before.StartTimeTo || r.EndTimeTo != before.EndTimeTo)
            model.PeriodChanged();
        self->ShowRecord();
    };
    o.closeRefused = [self] {
        if (self)
            self->StopClose = true;
    };
    TRouteEditForm::Open(*host(), m.record, o);
}

}  // namespace kv
