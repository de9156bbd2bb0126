#include "crm/windows/CrmCommands.h"

#include "crm/windows/CRMModulUnit.h"
#include "crm/windows/ReminderAlertUnit.h"
#include "crm/windows/ReminderUnit.h"
#include "shell/windows/DesktopUnit.h"

#include <QPointer>

namespace kv {

void BindCrmCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    // The reminder centre lives beside the main window for the whole run;
    // its poll alerts once someone has signed in.
    TRemForm* rem = TRemForm::Of(d, d->ctx());
    QPointer<TDesktopForm> guard = d;
    rem->PollAllowed = [guard] { return guard && guard->signedIn(); };
    desktop.RegisterSharedWindow(rem);
    desktop.RegisterSharedWindow(rem->AlertWnd);
    desktop.BindCommand(cmd::CRMBtn, [d] { TCRMModulForm::Open(d->Host(), d->Command(cmd::CRMBtn)); });
}

}  // namespace kv
