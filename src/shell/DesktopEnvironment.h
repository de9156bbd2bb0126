// The main window's connection, mode and path fields, set when it is created.
#pragma once

#include "shell/ProgramSettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv {

// The program's runs, chosen by its first command-line argument.
enum class RunMode {
    Interactive,
    SendMode,     // hidden background run that sends the queued documents
    ErrorUpdate,  // interactive, after the updater failed to replace the program
};

struct DesktopEnvironment {
    RunMode Mode = RunMode::Interactive;
    QString ProgramDir;      // the folder of the program, with a trailing '/'
    // Shows what the start is waiting for (the splash's text; "" clears it);
    // set by the caller, may be empty.
    std::function<void(const QString&)> StartupStatus;
    ConfigEntries Config;
    ProgramSettings Settings;

    bool InternetServer = false;  // the server dialect for every statement
    bool TerminalMode = false;
    QString WorkBase;        // the database file (file mode)
    QString WorkDir;         // the data folder, with a trailing '/'
    QString AppDataDir;
    QString CurrentVersion;

    QString DocDir, WebDocDir;        // attached files
    QString MisDocDir, WebMisDocDir;  // mission attachments
    QString ActDocDir, WebActDocDir;  // mission-action attachments
    QString CardDir, WebCardDir;      // counterparty documents

    bool Ati = false;        // the freight-exchange dictionary lies beside the program
    int NDS = 20;            // VAT rate, percent
    QString OrdersListQuery;
    QDateTime CurBeginDate, CurEndDate;
    QDateTime LastTracking;
};

}  // namespace kv
