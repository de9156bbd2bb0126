#include "clients/windows/ClientsCommands.h"
#include "documents/windows/DocumentsCommands.h"
#include "order/windows/OrderCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/windows/Entry.h"

int main(int argc, char** argv)
{
    // Every subsystem's windows bind their ribbon commands here.
    return kv::RunKalvaro(argc, argv, [](kv::TDesktopForm& desktop) {
        kv::BindOrderCommands(desktop);
        kv::BindClientsCommands(desktop);
        kv::BindDocumentsCommands(desktop);
    });
}
