// The user's data scope: which orders and which clients the signed-in user
// may see, from the limits of the user's row in Пользователи.
#pragma once

#include "platform/db/SqlCondition.h"
#include "shell/Session.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

namespace db {
class Query;
}  // namespace db

// The limits as IDs and flags.
struct DataScope {
    int userId = 0;
    QList<qlonglong> creators;        // the orders created by these users ...
    bool onlyOwnOrders = false;       // ... and the user's own orders ...
    bool ownClientOrders = false;     // ... and, with onlyOwnOrders, the orders of the clients
                                      // the user manages or nobody manages (Manager_ID -1)
    QList<qlonglong> clientManagers;  // the clients of these managers and the common ones
    bool onlyOwnClients = false;      // the user's own clients and the common ones
    QList<qlonglong> firms;           // the orders of these own firms
    QList<qlonglong> clients;         // only these clients: replaces the limits above but
                                      // the user's own orders (the firms are dropped)

    // Nothing when a list holds anything but whole numbers.
    static std::optional<DataScope> fromSource(const UserScopeSource& s);

    // The conditions with bound values: on the orders (Заказы with its
    // client, as the orders query joins them) and on the clients (Клиенты).
    // Empty when nothing limits.
    SqlCondition ordersCondition() const;
    SqlCondition clientsCondition() const;
    // The orders condition for orders in the trash, whose client reference
    // is negated: their client counts as it did before.
    SqlCondition trashedOrdersCondition() const;

    // The text forms the session keeps for the readers that append them to
    // their own statements (UserGroup, UserCond): the same conditions with
    // the IDs written in, each beginning with "and" and in parentheses.
    QString ordersText() const;
    QString clientsText() const;
    // UserFirmList: the firm IDs joined by ",".
    QString firmListText() const;

private:
    // Who created the order or whose client it is, and the firm: both hold.
    struct OrderParts {
        SqlCondition who, firm;
    };
    // `client`: the orders' client reference as the statement reads it.
    OrderParts orderParts(const QString& client) const;
};

// The limits of the user's row of Пользователи on which the query stands
// (read with "select *"; a column the database lacks reads as empty).
UserScopeSource ReadUserScope(const db::Query& userRow);
// The data scope the session signed in with (its limits and its user);
// nothing when a list holds anything but whole numbers.
std::optional<DataScope> SessionDataScope(const Session& session);

// "1, 2,,3" -> 1, 2, 3; "" -> none; nothing when an entry is not a whole number.
std::optional<QList<qlonglong>> ParseIdList(const QString& list);
// "1, 2,3" -> "1,2,3"; "" -> ""; nothing when an entry is not a whole number.
std::optional<QString> NormalizeIdList(const QString& list);

}  // namespace kv
