// The audit log Протокол: one row per create, change, delete, export, send
// and sign-in.
#pragma once

#include "platform/db/Database.h"
#include "shell/Session.h"

#include <QString>
#include <QStringList>

namespace kv {

// Writes one row: the action (its first 255 characters), the signed-in user,
// the database's clock and the description. Database errors reach the caller.
void SaveToLog(db::Database& db, const Session& session, const QString& action,
               const QString& description = {});
// Several rows at once, in their order, in as few statements as the
// database takes (a bulk change of many orders).
void SaveToLog(db::Database& db, const Session& session, const QStringList& actions);

}  // namespace kv
