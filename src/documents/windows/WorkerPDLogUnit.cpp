/*
 * Opens the base class's document journal over performer documents, either as the free journal or
 * fixed to a list of document IDs. The openers for an order, a stage and payment gather the IDs by
 * a query, without repeats, and show a notice when none remain. Otherwise they hand them to
 * openFixed, which sets the window's mode before loading it. Without the right ACCESS_PD_WRK_LOG
 * every opener returns null.
 */
#include "documents/windows/WorkerPDLogUnit.h"

#include "documents/OrderPayDocs.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"

#include <QTableWidget>

namespace kv {

// WorkerName and WorkerSearch are second names for the base class's client filter widgets, not
// widgets of their own. The pointers are copied once, so replacing ClientName or ClientSearch
// later would leave these behind.
TWorkerPDLogForm::TWorkerPDLogForm(AppContext& ctx) : TPDLogForm(ctx, true)
{
    WorkerName = ClientName;
    WorkerSearch = ClientSearch;
}

TWorkerPDLogForm* TWorkerPDLogForm::Open(TChildWindowHost& host, QAction* command)
{
    if (!HostContext(host).rights().ACCESS_PD_WRK_LOG)
        return nullptr;
    return OpenChildWindow<TWorkerPDLogForm>(host, {.name = QStringLiteral("WorkerPDLogForm"), .command = command},
                                             {.prepare = [](TWorkerPDLogForm& w) {
                                                  // Loading belongs to the prepare step here; the load
                                                  // step only sets the focus.
                                                  w.LoadData();
                                                  w.LoadLog();
                                              },
                                              .load = [](TWorkerPDLogForm& w) { w.Actions->setFocus(); }});
}

namespace {

// Keeps the first occurrence of each ID in the order of the rows: 7, 9, 7 gives 7, 9.
QList<int> idsOf(const QList<OrderPayDocRow>& rows)
{
    QList<int> ids;
    for (const OrderPayDocRow& r : rows)
        if (!ids.contains(r.id))
            ids << r.id;
    return ids;
}

// The common end of the three fixed openers. The caller checks the rights and makes sure that ids
// is not empty; name and caption tell the windows apart.
TWorkerPDLogForm* openFixed(TChildWindowHost& host, const QString& name, const QList<int>& ids, const QString& caption,
                            QAction* command, bool pay)
{
    return OpenChildWindow<TWorkerPDLogForm>(host, {.name = name, .command = command, .buttonCaption = caption},
                                             {.prepare = [ids, caption, pay](TWorkerPDLogForm& w) {
                                                  // The modes are set before LoadData and LoadLog so
                                                  // that the loading already finds them. Selecting all
                                                  // comes last because it needs the filled rows.
                                                  w.SetOrderMode(ids);
                                                  if (pay)
                                                      w.SetPayMode();
                                                  w.LoadData();
                                                  w.LoadLog();
                                                  w.setWindowTitle(caption);
                                                  if (pay)
                                                      w.Actions->selectAll();
                                              },
                                              .load = [](TWorkerPDLogForm& w) { w.Actions->setFocus(); }});
}

}  // namespace

TWorkerPDLogForm* TWorkerPDLogForm::OpenForOrder(TChildWindowHost& host, int orderId, bool fromOrderWindow, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    // A missing order and a missing right both end without a message; only an order without
    // documents is explained to the user.
    if (orderId <= 0 || !ctx.rights().ACCESS_PD_WRK_LOG)
        return nullptr;
    // The IDs are gathered once, at opening: openFixed gets this list and not the order it came
    // from.
    const QList<int> ids = idsOf(WorkerOrderPaymentDocuments(ctx, orderId));
    if (ids.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"),
                                       QStringLiteral("<b>Нет платежных документов</b> от исполнителя у выбранного заказа."));
        return nullptr;
    }
    const QString caption = fromOrderWindow ? QStringLiteral("Платежные документы от исполнителя по заказу — ") + QString::number(orderId)
                                            : WorkerOrderPayDocsCaption(ctx, orderId);
    return openFixed(host, fromOrderWindow ? QStringLiteral("OrderWorkerPDForm") : QStringLiteral("WorkerPDLogForm"), ids, caption,
                     command, false);
}

// Takes no command and passes null on. It uses the same window name as OpenForOrder does when
// called from the order's window.
TWorkerPDLogForm* TWorkerPDLogForm::OpenForStage(TChildWindowHost& host, int stageId)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (stageId <= 0 || !ctx.rights().ACCESS_PD_WRK_LOG)
        return nullptr;
    const QList<int> ids = idsOf(StageWorkerPaymentDocuments(ctx, stageId));
    if (ids.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Уведомление"), QStringLiteral("<b>Нет платежных документов</b> у выбранного заказа."));
        return nullptr;
    }
    return openFixed(host, QStringLiteral("OrderWorkerPDForm"), ids, QStringLiteral("Платежные документы от субподрядчика"), nullptr,
                     false);
}

TWorkerPDLogForm* TWorkerPDLogForm::OpenForPay(TChildWindowHost& host, const QList<int>& orders, QAction* command)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    if (orders.isEmpty() || !ctx.rights().ACCESS_PD_WRK_LOG)
        return nullptr;
    QList<int> ids;
    // Invoices paid in full are dropped: of a sum of 1000, 400 paid keeps the invoice and 1000
    // paid leaves it out, as does a sum of zero with nothing paid.
    for (const OrderPayDocRow& r : WorkerInvoicesToPay(ctx, orders))
        if (r.paid < r.sum && !ids.contains(r.id))
            ids << r.id;
    if (ids.isEmpty()) {
        ctx.messages().ShowInformation(QStringLiteral("Сообщение"), QStringLiteral("<b>Нет счетов</b> для оплаты по данным заказам."));
        return nullptr;
    }
    // The final true puts the window in pay mode and has every row selected after the loading.
    return openFixed(host, QStringLiteral("PayWorkerPDForm"), ids, QStringLiteral("Счета от исполнителей — к оплате"), command, true);
}

}  // namespace kv
