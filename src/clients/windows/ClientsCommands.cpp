#include "clients/windows/ClientsCommands.h"

#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindClientsCommands(TDesktopForm& desktop)
{
    Q_UNUSED(desktop);
}

}  // namespace kv
