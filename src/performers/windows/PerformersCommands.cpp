#include "performers/windows/PerformersCommands.h"

#include "performers/windows/WorkerManagerUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindPerformersCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::WorkerManagerBtn, [d] {
        TWorkerManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::WorkerManagerBtn));
    });
}

}  // namespace kv
