#include "app/ProgramCommands.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/MissionPollTimer.h"
#include "startup/windows/Entry.h"

#include <QtGlobal>

int main(int argc, char** argv)
{
    // The server's dates and times are turned into local time one by one:
    // without TZ the C library reads the system's time zone file anew for
    // each of them (half the time of reading a long journal).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Every subsystem's windows bind their ribbon commands here; the orders
    // journal opens after the sign-in.
    return kv::RunKalvaro(argc, argv, [](kv::TDesktopForm& desktop) { kv::BindProgramCommands(desktop); },
                          [](kv::TDesktopForm& desktop) {
                              kv::OpenJournalAfterSignIn(desktop);
                              kv::AttachOrderWindowsToJournal(desktop);
                              kv::TMissionPoll::Start(desktop);
                          });
}
