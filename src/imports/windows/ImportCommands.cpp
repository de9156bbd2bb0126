/*
 * Binds two ribbon commands to lambdas that open the import windows, giving each window the
 * desktop's host and the command it was opened from.
 */
#include "imports/windows/ImportCommands.h"

#include "imports/windows/DataImportUnit.h"
#include "imports/windows/ImportToolUnit.h"
#include "shell/CommandIds.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindImportCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::ImportToolBtn, [d] { OpenImportTool(d->Host(), d->Command(cmd::ImportToolBtn)); });
    desktop.BindCommand(cmd::ImportDataBtn, [d] { OpenDataImport(d->Host(), d->Command(cmd::ImportDataBtn)); });
}

}  // namespace kv
