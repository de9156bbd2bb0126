/*
 * Builds one UPDATE from the columns marked as changed, then binds their values and the row's ID
 * by name before running it.
 */
#include "platform/db/UpdateChanged.h"

#include "platform/db/Query.h"

#include <QStringList>

namespace kv::db {

void UpdateChanged(Database& db, const QString& table, int id, const QList<ChangedColumn>& columns)
{
    QStringList sets;
    for (const ChangedColumn& c : columns)
        if (c.changed)
            sets << c.column + QStringLiteral("=:") + c.column;
    // Without this return the statement would have an empty set list.
    if (sets.isEmpty())
        return;
    Query q(db, QStringLiteral("update %1 set %2 where ID=:ID").arg(table, sets.join(QStringLiteral(", "))));
    for (const ChangedColumn& c : columns)
        if (c.changed)
            q.bind(c.column, c.value);
    q.bind(QStringLiteral("ID"), id).exec();
}

}  // namespace kv::db
