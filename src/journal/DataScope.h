// The user's data scope: which orders and which clients the signed-in user
// may see, from the limits of the user's row in Пользователи.
#pragma once

#include "platform/db/SqlCondition.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

namespace db {
class Database;
class Query;
}  // namespace db

// The limits as the user's row holds them: lists of IDs as text, and flags.
struct UserScopeSource {
    int userId = 0;
    QString userGroup;    // user IDs whose orders the user sees
    bool onlyOwnOrders = false;
    bool ownClientOrders = false;
    QString clientGroup;  // manager IDs whose clients the user sees
    bool onlyOwnClients = false;
    QString firmList;     // own-firm IDs
    QString clientLimit;  // client IDs
};

// The same limits as IDs and flags.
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
// The data scope of a user as the user's row holds it now; nothing when the
// user is gone or a list holds anything but whole numbers. Database errors
// reach the caller.
std::optional<DataScope> LoadUserDataScope(db::Database& db, int userId);

// "1, 2,,3" -> 1, 2, 3; "" -> none; nothing when an entry is not a whole number.
std::optional<QList<qlonglong>> ParseIdList(const QString& list);
// "1, 2,3" -> "1,2,3"; "" -> ""; nothing when an entry is not a whole number.
std::optional<QString> NormalizeIdList(const QString& list);

}  // namespace kv
