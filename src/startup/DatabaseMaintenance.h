// Care of the database: the clean-up statements run at every exit, the
// sweep of files no row names, the compaction of the database file, and its
// backup copies.
#pragma once

#include "platform/db/Database.h"
#include "shell/StoredFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class AppContext;

// Runs the clean-up statements one by one. A statement that fails is skipped
// and its message returned; nothing here ever stops the caller.
QStringList RunCleanupStatements(db::Database& db);

// Removes the files that no row names from the folders of the orders and of
// the cards (clients, performers, drivers, vehicles...) on the local disk:
// what saves cut short left (see shell/StoredFiles.h) and the files of rows
// deleted since. Each folder is swept under the lock its saves take. Notes
// the day in Константы (FileSweepDate).
SweepResult RemoveUnnamedFiles(AppContext& ctx);
// Whether the sweep is due at an exit: not yet made today.
bool UnnamedFilesSweepDue(db::Database& db, const QDate& today);

// Both refuse a file whose own check (SQLite's quick check, through this
// connection) finds damage, with the check's message, before they write.
//
// Compacts the open file database: refused while another connection (of any
// workstation) has the file open; otherwise the file is held by this
// connection alone until the end, a compacted copy is written beside it
// (VACUUM INTO) and checked, then copied back into the file in one
// transaction through SQLite's backup, so the file is never deleted. Returns
// "" on success, else the error; on an error the file is unchanged.
// whileHeld (tests) runs once the copy is made, before it is copied back.
QString CompactDatabaseFile(db::Database& db, int busyTimeoutMs = 15000, const std::function<void()>& whileHeld = {});

// An online backup of the open file database to target, through SQLite's
// backup. The copy is written to a temporary file first and only then put in
// place of target, so a failed backup leaves target as it was. "" or error.
QString BackupDatabaseTo(db::Database& db, const QString& target, int busyTimeoutMs = 15000);

// "DataBASE_dd-mm-yyyy.KV".
QString BackupFileName(const QDate& day);
// The folder of scheduled backups: the setting, or "Резервные копии/" beside
// the program; always with a trailing '/'.
QString BackupFolder(const QString& setting, const QString& programDir);

// Whether the scheduled backup is due: BackupMode 1 daily, 2 weekly, 3
// monthly; BackupLastTime empty or unreadable counts as 90 days ago.
bool IsBackupDue(const QString& mode, const QString& lastTime, const QDateTime& now);
// BackupUserGroup: empty means everyone; otherwise the user must be listed.
bool UserMakesBackup(const QString& userGroup, int userId);
// The text BackupLastTime is written as.
QString BackupTimeText(const QDateTime& t);

}  // namespace kv
