#include "documents/windows/DocumentsCommands.h"

#include "documents/windows/PDSettingsUnit.h"
#include "documents/windows/WorkerPayDocsUnit.h"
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
}

}  // namespace kv
