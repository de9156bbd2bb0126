// "script.txt" beside the program: a one-shot SQL script offered at start-up
// and deleted once it has run.
#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace kv {

inline const QString kScriptFile = QStringLiteral("script.txt");

// Runs every statement of the script in one transaction; the first failing
// statement rolls the script back and its error reaches the caller.
void RunScript(db::Database& db, const QString& script);

}  // namespace kv
