// The irregular operations of the upgrade steps, written in code beside the
// step table and named there by "code NAME". Each runs in one transaction
// and may run a second time after a start cut short, so it adds only what is
// missing. A routine changes data and column types only: the runner keeps its
// own view of the tables, columns and indexes.
#pragma once

#include "platform/db/Database.h"
#include "startup/SchemaUpgrade.h"

#include <QList>
#include <QString>

#include <utility>

namespace kv::upgrade {

struct Context {
    db::Database& db;
    const SchemaUpgradeOptions& options;
    int counterRead = 0;  // the counter read at this start
    int step = 0;

    bool server() const { return db.isServer(); }
    // A file beside the program, by its path relative to the program folder.
    QString programFile(const QString& relative) const;
};

using Routine = void (*)(Context&);

// The routine of that name, or nullptr.
Routine FindRoutine(const QString& name);

// The columns whose type the routine of that name changes, with their new
// types (table, column); none for a routine that changes no type.
QList<std::pair<QString, db::ColumnDef>> RoutineColumnTypes(const QString& name);

// Whether the file carries no write permission (the read-only attribute).
bool IsReadOnlyFile(const QString& path);
void SetReadOnly(const QString& path, bool readOnly);

}  // namespace kv::upgrade
