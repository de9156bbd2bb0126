/*
 * Binds the two expense commands of the desktop to handlers that open their forms; each handler
 * keeps a plain pointer to the desktop, which must therefore outlive the bindings.
 */
#include "expenses/windows/ExpenseCommands.h"

#include "expenses/windows/ExpenUnit.h"
#include "expenses/windows/TransportExpensesUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindExpenseCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::OfficeExpencesBtn, [d] { TExpenForm::Open(d->Host(), d->Command(cmd::OfficeExpencesBtn)); });
    desktop.BindCommand(cmd::TransportExpencesBtn, [d] {
        d->CheckConnection();
        TTransportExpensesForm::Open(d->Host(), d->Command(cmd::TransportExpencesBtn));
    });
}

}  // namespace kv
