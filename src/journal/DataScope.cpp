/*
 * Turns the limits of a user's row into SQL conditions on orders and clients. ReadUserScope takes
 * the raw lists and flags off the row, fromSource parses them into a DataScope, and the condition
 * methods build conditions with bound values from it, which the text methods write out for
 * appending to other statements. An empty list means no limit, so a malformed list has to fail the
 * whole scope instead of passing for an empty one.
 */
#include "journal/DataScope.h"

#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv {

std::optional<QList<qlonglong>> ParseIdList(const QString& list)
{
    // Ten digits at most keep toLongLong from overflowing, and a leading minus is accepted. Being
    // static, the pattern is built once.
    static const QRegularExpression number(QStringLiteral("^-?\\d{1,10}$"));
    QList<qlonglong> ids;
    for (const QString& part : list.split(u',')) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        if (!number.match(p).hasMatch())
            return std::nullopt;
        ids << p.toLongLong();
    }
    return ids;
}

std::optional<QString> NormalizeIdList(const QString& list)
{
    // Going through the numbers also drops leading zeros: "007,,5" becomes "7,5". Order and
    // duplicates stay.
    const auto ids = ParseIdList(list);
    if (!ids)
        return std::nullopt;
    QStringList parts;
    for (qlonglong id : *ids)
        parts << QString::number(id);
    return parts.join(u',');
}

std::optional<DataScope> DataScope::fromSource(const UserScopeSource& s)
{
    const auto creators = ParseIdList(s.userGroup);
    const auto managers = ParseIdList(s.clientGroup);
    const auto firms = ParseIdList(s.firmList);
    const auto clients = ParseIdList(s.clientLimit);
    if (!creators || !managers || !firms || !clients)
        return std::nullopt;
    DataScope d;
    d.userId = s.userId;
    d.creators = *creators;
    d.onlyOwnOrders = s.onlyOwnOrders;
    d.ownClientOrders = s.ownClientOrders;
    d.clientManagers = *managers;
    d.onlyOwnClients = s.onlyOwnClients;
    d.firms = *firms;
    d.clients = *clients;
    return d;
}

DataScope::OrderParts DataScope::orderParts(const QString& client) const
{
    // Both conditions below use this one parameter name, which works because both bind the same
    // userId.
    const QString userName = QStringLiteral("ScopeUser");
    const SqlCondition own = SqlCondition::equals(QStringLiteral("Creator_ID"), userName, userId);
    const SqlCondition managed = SqlCondition::text(
        client + QStringLiteral(" in (select ID from Клиенты where Manager_ID="))
        .addValue(userName, userId)
        .add(QStringLiteral(" or Manager_ID=-1)"));

    // A client limit replaces the rest, the firms included.
    if (!clients.isEmpty()) {
        const SqlCondition limit =
            SqlCondition::in(client, QStringLiteral("ScopeClient"), clients);
        OrderParts p;
        // The copy is needed because add extends the condition it is called on. The parentheses
        // hold the "or" together: "and" binds tighter, so without them orders of managed clients
        // would pass whoever created them.
        if (onlyOwnOrders && ownClientOrders)
            p.who = SqlCondition(own).add(QStringLiteral(" and (")).add(limit).add(QStringLiteral(" or "))
                        .add(managed).add(QStringLiteral(")"));
        else if (onlyOwnOrders)
            p.who = SqlCondition(own).add(QStringLiteral(" and ")).add(limit);
        else
            p.who = limit;
        return p;
    }

    OrderParts p;
    // Each alternative widens the choice: creators 4 and 9 with onlyOwnOrders for user 7 give
    // Creator_ID in (4, 9) or Creator_ID=7. With no alternative, who stays empty and limits
    // nothing.
    auto alternative = [&](const SqlCondition& c) {
        if (!p.who.isEmpty())
            p.who.add(QStringLiteral(" or "));
        p.who.add(c);
    };
    if (!creators.isEmpty())
        alternative(SqlCondition::in(QStringLiteral("Creator_ID"), QStringLiteral("ScopeCreator"), creators));
    if (onlyOwnOrders) {
        alternative(own);
        if (ownClientOrders)
            alternative(managed);
    }
    // Kept apart from who because the firm narrows the result; joined by "or" it would widen it.
    if (!firms.isEmpty())
        p.firm = SqlCondition::in(QStringLiteral("Фирма_ID"), QStringLiteral("ScopeFirm"), firms);
    return p;
}

SqlCondition DataScope::ordersCondition() const
{
    const OrderParts p = orderParts(QStringLiteral("Заказы.Клиент_ID"));
    return SqlCondition::allOf({p.who, p.firm});
}

SqlCondition DataScope::trashedOrdersCondition() const
{
    // A trashed order of client 15 holds -15, and abs brings back the 15 that the client IDs are
    // compared with.
    const OrderParts p = orderParts(QStringLiteral("abs(Заказы.Клиент_ID)"));
    return SqlCondition::allOf({p.who, p.firm});
}

SqlCondition DataScope::clientsCondition() const
{
    // The first limit that is set wins: with a client list the managers are not looked at, and
    // with managers onlyOwnClients is not.
    if (!clients.isEmpty())
        return SqlCondition::in(QStringLiteral("Клиенты.ID"), QStringLiteral("ScopeClient"), clients);
    const QString common = QStringLiteral(" or Manager_ID=-1");
    if (!clientManagers.isEmpty())
        return SqlCondition::in(QStringLiteral("Manager_ID"), QStringLiteral("ScopeManager"), clientManagers)
            .add(common);
    if (onlyOwnClients)
        return SqlCondition::equals(QStringLiteral("Manager_ID"), QStringLiteral("ScopeUser"), userId).add(common);
    return {};
}

QString DataScope::ordersText() const
{
    const OrderParts p = orderParts(QStringLiteral("Заказы.Клиент_ID"));
    QString t;
    if (!p.who.isEmpty())
        t = QStringLiteral("and (") + p.who.textWithWholeNumbers() + u')';
    if (!p.firm.isEmpty())
        t += QStringLiteral(" and (") + p.firm.textWithWholeNumbers() + u')';
    return t;
}

QString DataScope::clientsText() const
{
    // The parentheses keep the "or Manager_ID=-1" inside the limit; without them it would let
    // common clients past the reader's other conditions.
    const SqlCondition c = clientsCondition();
    if (c.isEmpty())
        return {};
    return QStringLiteral("and (") + c.textWithWholeNumbers() + u')';
}

QString DataScope::firmListText() const
{
    QStringList parts;
    for (qlonglong id : firms)
        parts << QString::number(id);
    return parts.join(u',');
}

UserScopeSource ReadUserScope(const db::Query& u)
{
    auto flag = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        return u.hasField(c) && u.boolean(c);
    };
    auto text = [&](const char* column) {
        const QString c = QString::fromUtf8(column);
        return u.hasField(c) ? u.str(c) : QString();
    };
    UserScopeSource src;
    src.userId = u.integer(QStringLiteral("ID"));
    src.userGroup = text("UserGroup");
    src.onlyOwnOrders = flag("OnlyOwnOrders");
    src.ownClientOrders = flag("OwnClientOrders");
    src.clientGroup = text("ClientGroup");
    src.onlyOwnClients = flag("OnlyOwnClients");
    src.firmList = text("UserFirmList");
    src.clientLimit = text("ClientLimit");
    return src;
}

std::optional<DataScope> SessionDataScope(const Session& session)
{
    // Works on a copy, so the session's limits stay as they are while the ID comes from the
    // session's user.
    UserScopeSource src = session.Limits;
    src.userId = session.UserID;
    return DataScope::fromSource(src);
}

}  // namespace kv
