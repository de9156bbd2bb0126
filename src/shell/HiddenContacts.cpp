/*
 * Decides from HideContacts and UserID whether contacts show, and narrows or blocks search
 * conditions by the same rule.
 */
#include "shell/HiddenContacts.h"

#include "shell/Session.h"

namespace kv {

bool ClientContactsVisible(const Session& session, int managerId)
{
    // The test above 0 keeps a client without a manager from matching a session whose UserID is 0.
    return !session.HideContacts || (managerId > 0 && managerId == session.UserID);
}

SqlCondition VisibleClientContacts(const Session& session, const SqlCondition& match, const QString& managerColumn)
{
    if (!session.HideContacts || match.isEmpty())
        return match;
    if (session.UserID <= 0)
        return SqlCondition::text(QStringLiteral("1=0"));
    return SqlCondition::allOf({SqlCondition::equals(managerColumn, QStringLiteral("Менеджер"), session.UserID), match});
}

SqlCondition VisibleDriverContacts(const Session& session, const SqlCondition& match)
{
    if (!session.HideContacts || match.isEmpty())
        return match;
    return SqlCondition::text(QStringLiteral("1=0"));
}

}  // namespace kv
