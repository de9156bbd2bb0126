// The payment documents the order window starts: "Счет от фирмы" of the
// sub-firm panel, "Счет по расходу" of the expenses page and "ПД от Исп" of
// the stages page. Each stores a new or changed order first ("Записать";
// a window that only views a stored order has nothing to store), then hands
// the stored order to the document windows.
#include "order/windows/OrderExpensesPage.h"
#include "order/windows/OrderStagesPage.h"
#include "order/windows/OrderUnit.h"

#include "documents/SubFirmRequest.h"
#include "finance/windows/PiecePaymentUnit.h"
#include "order/OrderValidation.h"
#include "order/PaymentPanel.h"
#include "shell/AppContext.h"
#include "shell/windows/OrderDocumentOpeners.h"
#include "ui/LinkLabel.h"

#include <QPushButton>
#include <QTableWidget>

namespace kv {

bool TOrderForm::StoredForPapers()
{
    // A window that only views the order never reaches OKBtnClick: the answer comes from the
    // record alone, and a preorder gets false even when it is stored.
    if (m_model && m_model->viewOnly())
        return m_model->record.stored() && !m_model->preorder();
    // The result of the store is the answer, so a false here stops the caller before it opens a
    // document.
    return OKBtnClick(true);
}

void TOrderForm::SubFirmPDFastBtnClick()
{
    // The opener is looked up and tested before StoredForPapers, so a host that offers no such
    // window does not cause the order to be stored for nothing.
    const auto open = FindOrderDocumentOpeners(host()).firmDocuments;
    if (!open || !StoredForPapers())
        return;
    // Read only after the store, because a new order has no number before it. Text that is not a
    // number gives 0 and is turned away below.
    const int order = Order_ID().toInt();
    if (order > 0)
        open(order);
}

void TOrderForm::SubFirmPrintOrderFastBtnClick()
{
    // The right comes first in the condition: a user without it stops here, and the order is not
    // stored.
    if (!Model().ctx().rights().ACCESS_ORDER_PRINT_WRK || !StoredForPapers())
        return;
    const int order = Order_ID().toInt();
    if (order > 0)
        SubFirmOrder(Model().ctx(), order);
}

// The part payment buttons store through QuickStore, not through OKBtnClick as StoredForPapers
// does. A false means that no payment window may open.
bool TOrderForm::storedForPartPayments()
{
    // Taken before QuickStore, since afterwards the record can no longer tell that the order was
    // new. Only a new order needs its caption shown again.
    const bool wasStored = Model().record.stored();
    if (!Model().QuickStore())
        return false;
    if (!wasStored)
        showCaption();
    return true;
}

void TOrderForm::PiecePaymentBtnClick()
{
    if (!host() || !PiecePaymentBtn->isEnabled() || !storedForPartPayments())
        return;
    // The kv:: prefix is needed: without it the name would find this method itself. An empty
    // result means there is no window to open.
    const std::optional<PiecePaymentWindow> w =
        kv::PiecePaymentBtnClick(ctx(), Model().record, Model().options, Model().messages(), PaySide::Client, Tag);
    if (!w)
        return;
    // The payment window may report after this order window is gone; the pointer is null then, and
    // the callback does nothing.
    QPointer<TOrderForm> self(this);
    TPiecePaymentForm::OpenForOrder(*host(), {w->name, w->caption, w->orderId, w->number}, this, [self] {
        if (self)
            self->PiecePaymentStored();
    });
}

void TOrderForm::WorkPiecePaymentBtnClick()
{
    if (!host() || !WorkPiecePaymentBtn->isEnabled() || !storedForPartPayments())
        return;
    // The performer's side takes the same path as the client's; only the PaySide and the form
    // class differ.
    const std::optional<PiecePaymentWindow> w =
        kv::PiecePaymentBtnClick(ctx(), Model().record, Model().options, Model().messages(), PaySide::Worker, Tag);
    if (!w)
        return;
    QPointer<TOrderForm> self(this);
    TWorkPiecePaymentForm::OpenForOrder(*host(), {w->name, w->caption, w->orderId, w->number}, this, [self] {
        if (self)
            self->PiecePaymentStored();
    });
}

void TOrderForm::DispPiecePaymentBtnClick()
{
    if (!host() || !DispPiecePaymentBtn->isEnabled() || !storedForPartPayments())
        return;
    // PaySide::Dispatcher must stay paired with TDispPiecePaymentForm below, as each side has its
    // own form.
    const std::optional<PiecePaymentWindow> w =
        kv::PiecePaymentBtnClick(ctx(), Model().record, Model().options, Model().messages(), PaySide::Dispatcher, Tag);
    if (!w)
        return;
    QPointer<TOrderForm> self(this);
    TDispPiecePaymentForm::OpenForOrder(*host(), {w->name, w->caption, w->orderId, w->number}, this, [self] {
        if (self)
            self->PiecePaymentStored();
    });
}

void TOrderForm::PiecePaymentStored()
{
    // If this window read version 7 and the database now holds 8, the record and the baseline both
    // move to 8. If it holds 9, something else was stored too, and both stay at 7 so that the
    // difference is not hidden.
    OrderWindowModel& m = Model();
    if (!m.record.stored())
        return;
    // One raise, the list's own: this window's read is still current.
    if (StoredOrderVersion(ctx().db(), m.record.ID) == m.record.Version + 1) {
        ++m.record.Version;
        ++m.baseline.Version;
    }
    // Runs whether or not the version moved.
    UpdateOptions();
}

void TOrderForm::ReloadWorkerList()
{
    if (StagesPageUnit)
        StagesPageUnit->LoadWorkerList();
}

void OrderExpensesPage::ExpenPDBtnClick()
{
    const auto open = FindOrderDocumentOpeners(m_w.host()).expenseDocuments;
    const int row = Grid->currentRow();
    if (!open || row < 0 || row >= m_kinds.size())
        return;
    // The kind is remembered before the store and the line is then found by it, so nothing depends
    // on the grid row still being the same afterwards.
    const int kind = m_kinds[row].kindId;
    if (!m_w.StoredForPapers())
        return;
    const int order = m_w.Order_ID().toInt();
    // The stored line of the kind, as the save left it in the record.
    OrderExpenseRow line;
    // With several lines of one kind the last one wins; with none, the line keeps its default
    // values.
    for (const OrderExpenseRow& r : m_w.Model().record.Expenses)
        if (r.kindId == kind)
            line = r;
    if (order <= 0 || line.rowId <= 0 || line.client == Money()) {
        m_w.Model().messages().ShowInformation(QStringLiteral("Ошибка"),
                                               QStringLiteral("Расход по заказу <b>не сохранен</b> или его сумма <b>не указана</b>."));
        return;
    }
    open(order, line.rowId);
}

void OrderStagesPage::PDWorkerOrderBtnClick()
{
    const auto open = FindOrderDocumentOpeners(m_w.host()).stageDocuments;
    const int row = SubWorkerList->currentRow();
    if (!open || row < 0 || !SubWorkerList->item(row, 0))
        return;
    // The first column holds the id as text; anything that is not a positive number ends the
    // click.
    const int id = SubWorkerList->item(row, 0)->text().toInt();
    if (id <= 0)
        return;
    m_w.Model().ctx().CheckConnection();
    // The button is off while the opener runs, so a second click cannot start it again before it
    // returns.
    PDWorkerOrderBtn->setEnabled(false);
    open(id, &m_w);
    PDWorkerOrderBtn->setEnabled(true);
}

}  // namespace kv
