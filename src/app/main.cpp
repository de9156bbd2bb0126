#include "app/ProgramCommands.h"
#include "journal/windows/JournalCommands.h"
#include "startup/windows/Entry.h"

int main(int argc, char** argv)
{
    // Every subsystem's windows bind their ribbon commands here; the orders
    // journal opens after the sign-in.
    return kv::RunKalvaro(argc, argv, [](kv::TDesktopForm& desktop) { kv::BindProgramCommands(desktop); },
                          [](kv::TDesktopForm& desktop) { kv::OpenJournalAfterSignIn(desktop); });
}
