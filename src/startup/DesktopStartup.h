// What the main window does when it is created: read the connection settings,
// connect, check the database's format, normalise the VAT rate, upgrade the
// schema and prepare paths and the journal query.
#pragma once

#include "platform/db/Database.h"
#include "shell/AppContext.h"
#include "shell/SettingsStore.h"
#include "shell/DesktopEnvironment.h"

#include <functional>

namespace kv {

inline const QString kDatabaseFormat = QStringLiteral("3.0");

// The schema upgrade stage; receives the environment and the open connection.
using SchemaUpgrade = std::function<void(DesktopEnvironment&, db::Database&)>;

// Fills env (Mode and ProgramDir set by the caller) and opens db.
// Throws StartupFailure for the fatal cases; the connection is closed then.
void RunDesktopCreate(DesktopEnvironment& env, db::Database& db, SettingsStore& settings,
                      const SchemaUpgrade& upgrade);

// The folders of the data folder (WorkDir): attached files, mission files,
// counterparties' documents, and their places on the server's file store.
void SetDataFolders(DesktopEnvironment& env);

// Reads the format mark; "" when the row or the table is missing.
QString ReadDatabaseFormat(db::Database& db);

// Reads the VAT rate and rewrites a standard rate of an earlier law (18,
// 20) as today's standard rate; a value that is not a whole number gives
// today's standard rate and writes nothing.
int NormaliseVat(db::Database& db, SettingsStore& settings, const QDate& today);

// The release notes shipped inside the program.
QString BuiltInReleaseNotes();

}  // namespace kv
