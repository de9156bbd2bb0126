// An update of a stored row that writes only the columns its window
// changed, so that what another window or workstation stored meanwhile in
// the others stays.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kv::db {

class Database;

// One column of the update: whether the window changed it, the column (the
// program's own name), the value.
struct ChangedColumn {
    bool changed = false;
    QString column;
    QVariant value;
};

// "update <table> set <the changed columns> where ID=<id>", every value
// bound; nothing runs when none changed. Database errors reach the caller.
void UpdateChanged(Database& db, const QString& table, int id, const QList<ChangedColumn>& columns);

}  // namespace kv::db
