#include "documents/windows/DocumentsCommands.h"

#include "documents/windows/PDSettingsUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindDocumentsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::PDSettingsBtn, [d] { TPDSettingsForm::Open(d->Host(), d->Command(cmd::PDSettingsBtn)); });
}

}  // namespace kv
