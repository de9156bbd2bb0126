// The order window's side of the route window (opened over the window's
// record; "Готово" hands the points back) and of the subcontractor window
// (the page of subcontractors lists them; "Добавить" and "Изменить").
#include "order/Subcontractors.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"
#include "order/windows/OrderWorkerUnit.h"
#include "order/windows/RouteEditUnit.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

// Opens the child windows that edit the order's route and its subcontractors, and takes what they
// hand back into the order window. The route returns through a callback that writes it to the
// record, renews the pricing inputs and redraws the form; the subcontractor window's callback only
// reloads the list. The callbacks hold a QPointer to the form, since they may be called after it
// is gone. A subcontractor needs a stored order, so adding one may save the order first. The
// enabled state of the add button serves as the permission check for adding and editing alike.
void TOrderForm::RouteEditBtnClick()
{
    if (!m_model || !host())
        return;
    OrderWindowModel& m = *m_model;
    TRouteEditForm::Opening o;
    o.caption = QStringLiteral("Маршрут по заказу — ") + (m.record.stored() ? m.numberText() : QStringLiteral("новый"));
    o.baseName = QStringLiteral("RouteEditForm") + QString::number(Tag);
    // A disabled load field locks the route as well, so the route window cannot change points that
    // the order page keeps closed.
    o.readOnly = m.viewOnly() || !Load->isEnabled();
    o.clientId = m.client ? m.client->id : 0;
    o.draftPanelShown = m.preorder();
    QPointer<TOrderForm> self(this);
    o.deliver = [self](const RouteEditModel& route) {
        if (!self || !self->m_model)
            return;
        OrderWindowModel& model = *self->m_model;
        // The copy must be taken before Apply overwrites the record, or the comparison below would
        // find no difference.
        const OrderRecord before = model.record;
        route.Apply(model.record);
        // Pricing keeps its own first loading and unloading point; value(0) gives an empty string
        // when the route has none.
        model.pricing.in.Load = model.record.Load.value(0);
        model.pricing.in.Unload = model.record.Unload.value(0);
        const OrderRecord& r = model.record;
        // A route with only new addresses skips PeriodChanged; a moved date, time or time window
        // needs it.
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
    connect(AddSubWorkerBtn, &QPushButton::clicked, this, ui::Guard([this] { AddSubWorkerBtnClick(); }));
    connect(EditSubWorkerBtn, &QPushButton::clicked, this, ui::Guard([this] { EditSubWorkerBtnClick(); }));
    // A double click takes the same path as the edit button and so meets the same checks.
    connect(SubWorkerList, &QTableWidget::cellDoubleClicked, this,
            ui::Guard([this] { EditSubWorkerBtnClick(); }));
}

void TOrderForm::LoadWorkerList()
{
    if (!m_model || !StagesPageUnit)
        return;
    StagesPageUnit->LoadWorkerList();
    // A subcontractor hangs on a stored order: "Добавить" on a new one
    // stores it first.
    const OrderRecord& r = m_model->record;
    const bool can = !r.DraftMode && !m_model->viewOnly() && ctx().rights().FIELD_SUBWRK.Change &&
                     m_model->rules.editable(QStringLiteral("AddSubWorkerBtn"));
    AddSubWorkerBtn->setEnabled(can);
    // Editing needs a row to open, so the rows are counted only after the list was reloaded above.
    EditSubWorkerBtn->setEnabled(can && r.stored() && SubWorkerList->rowCount() > 0);
}

void TOrderForm::AddSubWorkerBtnClick()
{
    if (!m_model || !host() || !AddSubWorkerBtn->isEnabled())
        return;
    // A stage hangs on a stored order: a new one is stored first, and one
    // that could not be stored takes none.
    if (!m_model->record.stored() && !OKBtnClick(true))
        return;
    // Tested again after saving, because the record's ID is used below and exists only once the
    // order is stored.
    if (!m_model || !m_model->record.stored())
        return;
    // One stage window at a time while it is built.
    AddSubWorkerBtn->setEnabled(false);
    QPointer<TOrderForm> self(this);
    TOrderWorkerForm::Open(*host(), QStringLiteral("OrderWorkerForm") + QString::number(Tag), m_model->record.ID, 0,
                           [self](int) {
                               if (self) {
                                   self->LoadWorkerList();
                                   self->OKBtn->setFocus();
                               }
                           });
    // Gives the button disabled above its state back from the rights and rules, instead of simply
    // enabling it.
    LoadWorkerList();
}

void TOrderForm::SubFirmPDLogFastBtnClick()
{
    if (!m_model || !OpenPayDocs)
        return;
    if (!m_model->record.stored() && OkTag() == 0)
        OKBtnClick(true);
    if (m_model->record.stored() && !m_model->preorder())
        OpenPayDocs(m_model->record.ID);
}

void TOrderForm::EditSubWorkerBtnClick()
{
    if (!m_model || !host() || !m_model->record.stored() || !AddSubWorkerBtn->isEnabled())
        return;
    const int row = SubWorkerList->currentRow();
    // Without a current row the index is -1, and an unfilled cell gives a null item; either way
    // nothing is opened.
    const QTableWidgetItem* item = row >= 0 ? SubWorkerList->item(row, 0) : nullptr;
    if (!item)
        return;
    const int id = item->text().toInt();
    QPointer<TOrderForm> self(this);
    TOrderWorkerForm::Open(*host(), QStringLiteral("OrderWorkerForm") + QString::number(Tag), m_model->record.ID, id,
                           [self, row](int) {
                               // Reloading may lose the selection, so the row captured before
                               // opening is chosen again.
                               if (self) {
                                   self->LoadWorkerList();
                                   self->SubWorkerList->setCurrentCell(row, 0);
                               }
                           });
}

}  // namespace kv
