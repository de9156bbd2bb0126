// "script.txt" beside the program: a one-shot SQL script offered at start-up
// and deleted once it has run.
#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

namespace kv {

inline const QString kScriptFile = QStringLiteral("script.txt");

// The text of the script file's bytes as its writer saved it: UTF-8 or
// UTF-16 after their byte-order mark, UTF-8 when the bytes read as such,
// else windows-1251 (what Notepad and the tools of a Russian Windows save).
QString ScriptText(const QByteArray& bytes);

// Runs every statement of the script in one transaction; the first failing
// statement rolls the script back and its error reaches the caller.
void RunScript(db::Database& db, const QString& script);

// Runs the script file in one transaction, kept only once the file is
// removed, so that a script never runs twice. Throws db::DbError when the
// file cannot be read, a statement fails or the file cannot be removed (the
// script is not kept and the file stays then).
void RunScriptFile(db::Database& db, const QString& path);

}  // namespace kv
