// The order window's side of the route window (opened over the window's
// record; "Готово" hands the points back) and of the subcontractor window
// (the page of subcontractors lists them; "Добавить" and "Изменить"), and
// the item of the addresses' menus that opens the route window.
#include "order/Subcontractors.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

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

void TOrderForm::buildAddressMenus()
{
    // "Сложный маршрут" of the address menus, while the route has at most
    // one point a side (more points show on the route link).
    for (QMenu* menu : {LoadMenu, UploadMenu}) {
        if (!menu)
            continue;
        menu->addSeparator();
        QAction* route = menu->addAction(QStringLiteral("Сложный маршрут"));
        route->setObjectName(QStringLiteral("OrderRouteBtn"));
        connect(route, &QAction::triggered, this, [this] { ui::RunGuarded([this] { RouteEditBtnClick(); }); });
        connect(menu, &QMenu::aboutToShow, this, [this, route] {
            const bool simple = m_model && m_model->record.Load.size() <= 1 && m_model->record.Unload.size() <= 1;
            route->setVisible(simple && !RouteEditBtn->isHidden());
        });
    }
}

void TOrderForm::buildSubWorkerButtons()
{
    auto* buttons = new QHBoxLayout;
    AddSubWorkerBtn = new QPushButton(QStringLiteral("Добавить"), MultiModalPage);
    AddSubWorkerBtn->setObjectName(QStringLiteral("AddSubWorkerBtn"));
    EditSubWorkerBtn = new QPushButton(QStringLiteral("Изменить"), MultiModalPage);
    EditSubWorkerBtn->setObjectName(QStringLiteral("EditSubWorkerBtn"));
    buttons->addWidget(AddSubWorkerBtn);
    buttons->addWidget(EditSubWorkerBtn);
    buttons->addStretch(1);
    if (auto* box = qobject_cast<QBoxLayout*>(MultiModalPage->layout()))
        box->addLayout(buttons);
    connect(AddSubWorkerBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { AddSubWorkerBtnClick(); }); });
    connect(EditSubWorkerBtn, &QPushButton::clicked, this, [this] { ui::RunGuarded([this] { EditSubWorkerBtnClick(); }); });
    connect(SubWorkerList, &QTableWidget::cellDoubleClicked, this,
            [this] { ui::RunGuarded([this] { EditSubWorkerBtnClick(); }); });
}

void TOrderForm::LoadWorkerList()
{
    if (!m_model || !StagesPageUnit)
        return;
    StagesPageUnit->LoadWorkerList();
    // A subcontractor hangs on a stored order.
    const OrderRecord& r = m_model->record;
    const bool can = r.stored() && !r.DraftMode && !m_model->viewOnly() && ctx().rights().FIELD_SUBWRK.Change;
    AddSubWorkerBtn->setEnabled(can);
    EditSubWorkerBtn->setEnabled(can && SubWorkerList->rowCount() > 0);
}

void TOrderForm::AddSubWorkerBtnClick()
{
    if (!m_model || !host() || !m_model->record.stored())
        return;
    QPointer<TOrderForm> self(this);
    TOrderWorkerForm::Open(*host(), QStringLiteral("OrderWorkerForm") + QString::number(Tag), m_model->record.ID, 0,
                           [self](int) {
                               if (self) {
                                   self->LoadWorkerList();
                                   self->OKBtn->setFocus();
                               }
                           });
}

void TOrderForm::EditSubWorkerBtnClick()
{
    if (!m_model || !host() || !m_model->record.stored() || !AddSubWorkerBtn->isEnabled())
        return;
    const int row = SubWorkerList->currentRow();
    const QTableWidgetItem* item = row >= 0 ? SubWorkerList->item(row, 0) : nullptr;
    if (!item)
        return;
    const int id = item->text().toInt();
    QPointer<TOrderForm> self(this);
    TOrderWorkerForm::Open(*host(), QStringLiteral("OrderWorkerForm") + QString::number(Tag), m_model->record.ID, id,
                           [self, row](int) {
                               if (self) {
                                   self->LoadWorkerList();
                                   self->SubWorkerList->setCurrentCell(row, 0);
                               }
                           });
}

}  // namespace kv
