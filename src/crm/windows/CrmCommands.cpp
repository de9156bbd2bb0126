#include "crm/windows/CrmCommands.h"

#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindCrmCommands(TDesktopForm& desktop)
{
    (void)desktop;
}

}  // namespace kv
