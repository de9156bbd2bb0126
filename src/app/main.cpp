#include "clients/windows/ClientsCommands.h"
#include "crm/windows/CrmCommands.h"
#include "documents/windows/DocumentsCommands.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/OrderCommands.h"
#include "performers/windows/PerformersCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/ShellCommands.h"
#include "startup/windows/Entry.h"

int main(int argc, char** argv)
{
    // Every subsystem's windows bind their ribbon commands here; the orders
    // journal opens after the sign-in.
    return kv::RunKalvaro(
        argc, argv,
        [](kv::TDesktopForm& desktop) {
            kv::BindShellCommands(desktop);
            kv::BindJournalCommands(desktop);
            kv::BindOrderCommands(desktop);
            kv::BindClientsCommands(desktop);
            kv::BindDocumentsCommands(desktop);
            kv::BindPerformersCommands(desktop);
            kv::BindCrmCommands(desktop);
        },
        [](kv::TDesktopForm& desktop) { kv::OpenJournalAfterSignIn(desktop); });
}
