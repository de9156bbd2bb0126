#include "order/windows/OrderCommands.h"

#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindOrderCommands(TDesktopForm& desktop)
{
    Q_UNUSED(desktop);
}

}  // namespace kv
