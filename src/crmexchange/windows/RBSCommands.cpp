/*
 * Binds the ribbon command of the CRM exchange: the connection is checked first, then the exchange
 * right, and only then the window opens.
 */
#include "crmexchange/windows/RBSCommands.h"

#include "crmexchange/CrmExchange.h"
#include "crmexchange/windows/RBSUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindRBSCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::RBSCRMBtn, [d] {
        d->CheckConnection();
        crmexchange::RequireExchangeRight(d->ctx());
        TRBSForm::Open(d->Host(), d->Command(cmd::RBSCRMBtn));
    });
}

}  // namespace kv
