#include "clients/windows/ClientsCommands.h"
#include "order/windows/OrderCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/ShellCommands.h"
#include "startup/windows/Entry.h"

int main(int argc, char** argv)
{
    // Every subsystem's windows bind their ribbon commands here.
    return kv::RunKalvaro(argc, argv, [](kv::TDesktopForm& desktop) {
        kv::BindShellCommands(desktop);
        kv::BindOrderCommands(desktop);
        kv::BindClientsCommands(desktop);
    });
}
