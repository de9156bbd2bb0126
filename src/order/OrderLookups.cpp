/*
 * Resolves a name to a row ID and an ID back to a text, with tables and columns set into the SQL
 * as text and searched values bound. FindByName builds a condition for FindID, which runs findOnce
 * once or twice.
 */
#include "order/OrderLookups.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kv::orderdb {

using db::Query;

namespace {

int findOnce(db::Database& db, const QString& table, const QString& condition, const Binds& binds,
             const QString& activeColumn)
{
    Query q(db);
    // The condition goes in without brackets, so one with "or" must bring its own: "A or B and
    // active" would filter B alone.
    q.add(QStringLiteral("select ID from %1 where %2").arg(table, condition));
    if (!activeColumn.isEmpty()) {
        q.add(QStringLiteral("and %1=:Активен").arg(activeColumn));
        q.bind(QStringLiteral("Активен"), db.dialect().GetBool(true));
    }
    q.add(QStringLiteral("order by ID") + db::Dialect::limit(1));
    for (const auto& [name, value] : binds)
        q.bind(name, value);
    q.open();
    return q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

}  // namespace

int FindID(db::Database& db, const QString& table, const QString& condition, const Binds& binds,
           const QString& activeColumn, bool secondTry)
{
    const int id = findOnce(db, table, condition, binds, activeColumn);
    if (id != 0 || !secondTry || activeColumn.isEmpty())
        return id;
    // Reached only after the active rows gave 0; the empty column name drops the filter.
    return findOnce(db, table, condition, binds, {});
}

int FindByName(db::Database& db, const QString& table, const QString& column, const QString& name,
               const QString& activeColumn, bool secondTry)
{
    return FindID(db, table, column + QStringLiteral("=:Имя"), {{QStringLiteral("Имя"), name}}, activeColumn,
                  secondTry);
}

QString NameOf(db::Database& db, const QString& table, const QString& column, int id)
{
    // 0 is FindID's "not found", so it needs no query.
    if (id == 0)
        return {};
    Query q(db, QStringLiteral("select %1 as N from %2 where ID=:ID").arg(column, table));
    q.bind(QStringLiteral("ID"), id).open();
    return q.eof() ? QString() : q.str(QStringLiteral("N"));
}

}  // namespace kv::orderdb
