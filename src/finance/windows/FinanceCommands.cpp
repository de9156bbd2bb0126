/*
 * Binds the ribbon button of the expense kinds to checking the connection and then opening their
 * list with every tab.
 */
#include "finance/windows/FinanceCommands.h"

#include "finance/windows/ExpensesManagerUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindFinanceCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::ExpensesManagerBtn, [d] {
        d->CheckConnection();
        TExpensesManagerForm::Open(d->Host(), {}, d->Command(cmd::ExpensesManagerBtn));
    });
}

}  // namespace kv
