#include "documents/windows/DocumentsCommands.h"

#include "documents/windows/ClientPayDocsUnit.h"
#include "documents/windows/OrderPDUnit.h"
#include "documents/windows/PDSettingsUnit.h"
#include "documents/windows/WorkerOrderPDUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/PayCalendarUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindDocumentsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::PDSettingsBtn, [d] { TPDSettingsForm::Open(d->Host(), d->Command(cmd::PDSettingsBtn)); });
    desktop.BindCommand(cmd::WRK_PDPackBtn, [d] { TWorkerPayDocsForm::Open(d->Host(), d->Command(cmd::WRK_PDPackBtn)); });
    // In the journal's context menu: the documents of the orders chosen there.
    desktop.PageCommand(cmd::WorkerPDBySelOrdersBtn, QStringLiteral("ПД от Исп по выбранным заказам"));
    desktop.BindCommand(cmd::WorkerPDBySelOrdersBtn, [d] {
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (!orders.isEmpty())
            TWorkerPayDocsForm::OpenForOrders(d->Host(), orders);
    });

    desktop.BindCommand(cmd::PDPackBtn, [d] { TClientPayDocsForm::Open(d->Host(), d->Command(cmd::PDPackBtn)); });
    // One kind each: invoice, VAT invoice, act, transfer document.
    const std::pair<CommandId, int> kinds[] = {{cmd::PD1Btn, 1}, {cmd::PD2Btn, 2}, {cmd::PD3Btn, 3}, {cmd::PD0Btn, 4}};
    for (const auto& [id, kind] : kinds) {
        desktop.BindCommand(id, [d, id = id, kind = kind] { TClientPayDocsForm::OpenKind(d->Host(), kind, d->Command(id)); });
    }
    desktop.BindCommand(cmd::PDBySelOrdersBtn, [d] {
        d->CheckConnection();
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (orders.isEmpty())
            return;
        ClientPayDocs docs(d->ctx());
        if (const std::optional<PayDocsPackage> package = docs.PackageForOrders(orders))
            TClientPayDocsForm::OpenForOrders(d->Host(), *package, d->Command(cmd::PDBySelOrdersBtn));
    });
    // In the journal's context menu: the performer documents of the current order.
    desktop.PageCommand(cmd::WorkerPDLogByOrderBtn, QStringLiteral("Журнал ПД от Исп по заказу"));
    desktop.BindCommand(cmd::WorkerPDLogByOrderBtn, [d] {
        TWorkerOrderPDForm::Open(d->Host(), int(JournalCurrentOrder(*d)), d->Command(cmd::WorkerPDLogByOrderBtn));
    });
    // "Открыть счета к оплате" of the payment calendar: the performer
    // invoices of every order the journal lists.
    SetInvoicesToPayOpener(desktop.Host(), [d] {
        if (JournalSelectedOrders(*d).isEmpty())
            return;
        TOrdersListForm* journal = OrdersJournalOf(*d);
        if (!journal)
            return;
        QList<int> orders;
        for (int row : journal->Grid->ShownRows())
            orders << journal->Grid->Model()->index(row, 0).data().toInt();
        TWorkerOrderPDForm::OpenForPay(d->Host(), orders);
    });
    desktop.BindCommand(cmd::PDManagerByOrderBtn, [d] {
        TOrderPDForm::Open(d->Host(), int(JournalCurrentOrder(*d)), d->Command(cmd::PDManagerByOrderBtn));
    });
}

}  // namespace kv
