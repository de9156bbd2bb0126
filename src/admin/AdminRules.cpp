/*
 * Counts the active users allowed to keep accounts, locks the active users' rows and builds the
 * refusal for a change that would leave no such user.
 */
#include "admin/AdminRules.h"

#include "platform/db/Query.h"
#include "shell/Rights.h"

#include <QList>

namespace kv::admin {

// Rights are loaded once per profile and not per user: with three users on a granting profile and
// two on another, the result is 3.
int ActiveUserAdministrators(db::Database& db)
{
    db::Query q(db, QStringLiteral("select Status_ID, count(*) as N from Пользователи where Active=:Active "
                                   "group by Status_ID"));
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
    QList<std::pair<int, int>> profiles;
    for (; !q.eof(); q.next())
        profiles.append({q.integer(QStringLiteral("Status_ID")), q.integer(QStringLiteral("N"))});
    int n = 0;
    for (const auto& [profile, users] : profiles) {
        Rights r;
        r.LoadRights(db, profile);
        if (r.ACCESS_CONTROL_USER)
            n += users;
    }
    return n;
}

void LockAccounts(db::Database& db)
{
    db::Query q(db, QStringLiteral("select ID from Пользователи where Active=:Active order by ID") +
                        db.dialect().forUpdate());
    // Opening the statement takes the locks; no row needs reading. The fixed ID order makes
    // competing transactions lock alike.
    q.bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
}

Refusal LastAdministrator(const QString& title)
{
    return {title, kLastAdministratorText};
}

}  // namespace kv::admin
