#include "documents/windows/DocumentsCommands.h"

#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindDocumentsCommands(TDesktopForm& desktop)
{
    (void)desktop;
}

}  // namespace kv
