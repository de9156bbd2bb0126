/*
 * Ties ribbon commands to the windows they open. Each handler runs at the click, asks the desktop
 * for its window host and, except for the route export, passes on the command's action as well.
 * Several commands share one window class and differ only by a number in the call.
 */
#include "desk/windows/DeskCommands.h"

#include "desk/windows/BlankTypeManagerUnit.h"
#include "desk/windows/ExportRouteUnit.h"
#include "desk/windows/FavoritesUnit.h"
#include "desk/windows/PayTypeManagerUnit.h"
#include "desk/windows/SelectWorkerUnit.h"
#include "desk/windows/WorkerListUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindDeskCommands(TDesktopForm& desktop)
{
    // The handlers outlive this call, so they capture this pointer by value; a reference to the
    // local variable would dangle. The desktop must exist for as long as its commands can be run.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::WorkersBusyListBtn,
                        [d] { TWorkerListForm::Open(d->Host(), d->Command(cmd::WorkersBusyListBtn)); });
    desktop.BindCommand(cmd::WRK_EnvelopeBtn,
                        [d] { TSelectWorkerForm::OpenEnvelope(d->Host(), d->Command(cmd::WRK_EnvelopeBtn)); });
    // The second argument selects the report: 1 to 4 in this and the next three bindings, so a
    // number must stay with its command.
    desktop.BindCommand(cmd::WRK_CashReportBtn,
                        [d] { TSelectWorkerForm::OpenReport(d->Host(), 1, d->Command(cmd::WRK_CashReportBtn)); });
    desktop.BindCommand(cmd::WRK_DetailInfoReportBtn,
                        [d] { TSelectWorkerForm::OpenReport(d->Host(), 2, d->Command(cmd::WRK_DetailInfoReportBtn)); });
    desktop.BindCommand(cmd::WRK_PiecePaymentBtn,
                        [d] { TSelectWorkerForm::OpenReport(d->Host(), 3, d->Command(cmd::WRK_PiecePaymentBtn)); });
    desktop.BindCommand(cmd::WRK_ExpenceReportBtn,
                        [d] { TSelectWorkerForm::OpenReport(d->Host(), 4, d->Command(cmd::WRK_ExpenceReportBtn)); });
    // "Планировать маршрут  →  Максоптра": the orders selected in the journal.
    desktop.BindCommand(cmd::MaxoptraBtn, [d] {
        // The selection is read at the click, not at binding. With no orders selected no window
        // opens.
        const QList<qint64> orders = JournalSelectedOrders(*d);
        if (!orders.isEmpty())
            TExportRouteForm::Open(d->Host(), orders);
    });
    // The settings' links: payment methods, request and contract types.
    desktop.BindCommand(cmd::PaymentTypeEditBtn,
                        [d] { TPayTypeManagerForm::Open(d->Host(), d->Command(cmd::PaymentTypeEditBtn)); });
    // Mode 1 gives the request types; the contract binding below opens the same form with mode 2.
    desktop.BindCommand(cmd::OrderTypeEditBtn,
                        [d] { TBlankTypeManagerForm::Open(d->Host(), 1, d->Command(cmd::OrderTypeEditBtn)); });
    // "Настроить меню" of the page "Интерфейс" and of the favourites menu.
    desktop.BindCommand(cmd::QuickAccessFavoritesBtn,
                        [d] { TFavoritesForm::Open(*d, d->Command(cmd::QuickAccessFavoritesBtn)); });
    desktop.BindCommand(cmd::ContractTypeEditBtn,
                        [d] { TBlankTypeManagerForm::Open(d->Host(), 2, d->Command(cmd::ContractTypeEditBtn)); });
}

}  // namespace kv
