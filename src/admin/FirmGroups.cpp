/*
 * Reads the active rows of Фирмы, ordered by firm name, into plain pairs of ID and name; no active
 * firm gives an empty list.
 */
#include "admin/FirmGroups.h"

#include "platform/db/Query.h"

namespace kv {

QList<FirmItem> ActiveFirms(db::Database& db)
{
    db::Query q(db, QStringLiteral("select ID, Firm from Фирмы where Active=:Active order by Firm"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(true));
    QList<FirmItem> firms;
    for (q.open(); !q.eof(); q.next())
        firms.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Firm"))});
    return firms;
}

}  // namespace kv
