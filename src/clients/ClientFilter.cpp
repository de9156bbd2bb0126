/*
 * Turns the filter's ticked choices into one SQL condition and into the captions to remember. A
 * tick without a usable choice adds no part, and a choice whose tick is off stays in the state but
 * is ignored.
 */
#include "clients/ClientFilter.h"

#include "platform/db/Dialect.h"
#include "shell/PayTypes.h"

namespace kv {

QString ClientFilterState::groupCaption() const
{
    return groupOn ? group : QString();
}

QString ClientFilterState::reputationCaption() const
{
    if (!reputationOn)
        return {};
    return reputation == 0 ? kWhiteList : reputation == 1 ? kBlackList : QString();
}

SqlCondition ClientFilterState::condition(const db::Dialect& dialect) const
{
    QList<SqlCondition> parts;
    if (groupOn && !group.isEmpty())
        parts << SqlCondition::text(QStringLiteral("Группа_ID in (select ID from Группы where Наименование="))
                     .addValue(QStringLiteral("Категория"), group)
                     .add(QStringLiteral(")"));
    // A client never blocked has no mark at all: it is on the white list.
    if (reputationOn && reputation == 0)
        parts << SqlCondition::text(QStringLiteral("Block is null or "))
                     .add(SqlCondition::equals(QStringLiteral("Block"), QStringLiteral("Block"), dialect.GetBool(false)));
    else if (reputationOn && reputation == 1)
        parts << SqlCondition::equals(QStringLiteral("Block"), QStringLiteral("Block"), dialect.GetBool(true));
    // The "(всем)" choice, -1, passes this test and is compared as a stored Manager_ID of -1; only
    // 0 adds nothing.
    if (managerOn && managerId != 0)
        parts << SqlCondition::equals(QStringLiteral("Manager_ID"), QStringLiteral("Manager_ID"), managerId);
    // Index 0 is a real choice, so the test is >= 0.
    if (payTypeOn && payTypeIndex >= 0)
        parts << SqlCondition::equals(QStringLiteral("PayType"), QStringLiteral("PayType"),
                                      GetPayTypeForBase(payTypeIndex));
    return SqlCondition::allOf(parts);
}

bool ClientFilterState::empty() const
{
    // Only the presence of parts matters here, so a default dialect will do.
    return condition(db::Dialect()).isEmpty();
}

}  // namespace kv
