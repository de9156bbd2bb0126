/*
 * Ties the desktop's commands to the windows they open. Binding opens nothing: each handler asks
 * the desktop for its window host and command action when it runs, and passes both to the window's
 * Open.
 */
#include "clients/windows/ClientsCommands.h"

#include "clients/windows/AutoTypeManagerUnit.h"
#include "clients/windows/ClientManagerUnit.h"
#include "clients/windows/DocumentManagerUnit.h"
#include "clients/windows/FixTarifManagerUnit.h"
#include "clients/windows/InfoPositionsManagerUnit.h"
#include "clients/windows/ServiceManagerUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindClientsCommands(TDesktopForm& desktop)
{
    // The handlers copy this pointer and use it long after the function has returned, so the
    // desktop must outlive them.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::ClientManagerBtn, [d] {
        // The empty window reference and the 0 equal the defaults of Open, written out to reach
        // the command argument behind them.
        TClientManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::ClientManagerBtn));
    });
    desktop.BindCommand(cmd::AutoTypeManagerBtn, [d] {
        TAutoTypeManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::AutoTypeManagerBtn));
    });
    desktop.BindCommand(cmd::FixTarifManagerBtn,
                        [d] { TFixTarifManagerForm::Open(d->Host(), d->Command(cmd::FixTarifManagerBtn)); });
    desktop.BindCommand(cmd::ServiceTypeManagerBtn, [d] {
        TServiceManagerForm::Open(d->Host(), QStringLiteral("ServiceTypeManagerForm"), {}, 0,
                                  d->Command(cmd::ServiceTypeManagerBtn));
    });
    desktop.BindCommand(cmd::InfoPositionsManagerBtn, [d] {
        TInfoPositionsManagerForm::Open(d->Host(), d->Command(cmd::InfoPositionsManagerBtn));
    });
    desktop.BindCommand(cmd::DocumentManagerBtn,
                        [d] { TDocumentManagerForm::Open(d->Host(), d->Command(cmd::DocumentManagerBtn)); });
}

}  // namespace kv
