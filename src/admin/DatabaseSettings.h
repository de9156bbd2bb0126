// The database settings of a workstation with the file database: which
// database file it uses (config.ini beside the program, key DataBasePath),
// and how the scheduled backup of that file is made (Константы: BackupMode,
// BackupPath, BackupUserGroup; BackupLastTime written by each backup).
//
// Switching the file is checked first: the file must exist and be a
// database of this program's format; the program then closes its
// connection, opens the chosen file and brings its structure up to date. Only
// when all of that succeeded are the path and the backup settings written;
// on any failure the program is connected to the file it used before, as it
// was. Needs the right ACCESS_CONTROL_SYSTEM; with a server database there is
// nothing to switch.
#pragma once

#include "shell/Catalogue.h"

#include <QString>

#include <functional>

namespace kv {

class AppContext;
class SettingsStore;
struct DesktopEnvironment;

namespace db {
class Database;
}

struct BackupSettings {
    int Mode = 0;          // 0 off, 1 daily, 2 weekly, 3 monthly
    QString Path;          // "" for "Резервные копии" beside the program
    QString UserGroup;     // comma list of users; "" for every user
    QString LastTime;      // the last scheduled copy; "" for none
};

BackupSettings LoadBackupSettings(SettingsStore& settings);
// Writes the mode, the folder and the users (not the time of the last copy).
void SaveBackupSettings(SettingsStore& settings, const BackupSettings& b);
// Forgets the last copy, so that the next exit of a listed user makes one.
void ClearBackupLastTime(SettingsStore& settings);

// The file start-up opens when DataBasePath is empty.
QString DefaultDatabaseFile(const QString& programDir);
// The same file (not merely the same folder): both paths resolved.
bool SameDatabaseFile(const QString& a, const QString& b);

// What start-up does to an opened database before the program works on it
// (the schema upgrade); replaced by tests.
using DatabaseUpgrade = std::function<void(DesktopEnvironment&, db::Database&)>;

struct DatabaseSwitchResult {
    Refusal refusal;
    // A note shown after success (config.set beside the program).
    QString note;
};

// Stores the settings and, for another file, switches the program to it.
DatabaseSwitchResult ApplyDatabaseSettings(AppContext& ctx, const QString& path, const BackupSettings& backup,
                                           const DatabaseUpgrade& upgrade);

}  // namespace kv
