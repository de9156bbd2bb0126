/*
 * Clicking the ribbon command first runs the desktop's connection check, then opens the exchange
 * window on the desktop's host.
 */
#include "exchange1c/windows/Exchange1CCommands.h"

#include "exchange1c/windows/Exchange1CUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindExchange1CCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::Exchange1CBtn, [d] {
        d->CheckConnection();
        TExchange1CForm::Open(d->Host(), d->Command(cmd::Exchange1CBtn));
    });
}

}  // namespace kv
