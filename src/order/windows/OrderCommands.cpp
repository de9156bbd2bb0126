#include "order/windows/OrderCommands.h"

#include "order/windows/DispManagerUnit.h"
#include "order/windows/FormulaUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindOrderCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::DispManagerBtn,
                        [d] { TDispManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::DispManagerBtn)); });
    desktop.BindCommand(cmd::FormulaBtn, [d] { TFormulaForm::Open(d->Host(), d->Command(cmd::FormulaBtn)); });
}

}  // namespace kv
