/*
 * Checks how a user's access settings become SQL that limits which orders and clients are listed.
 * DataScope::fromSource parses the settings, and the scope then gives two forms: text to append to
 * a statement, and conditions whose IDs travel as bound values. Some tests compare the SQL itself,
 * others run both forms over the same sample rows. Both must return the same IDs, so a rule
 * changed in one form has to change in the other.
 */
#include "SampleOrders.h"
#include "journal/DataScope.h"
#include "journal/OrdersListQuery.h"
#include "journal/OrdersQuery.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Cases fill this by position, and firms and limit are both strings, so swapping them still
// compiles but tests another rule.
struct ScopeCase {
    QString group;
    bool own, ownClients;
    QString firms, limit;
};

// EXPECT_TRUE does not stop the test, so value_or supplies a default scope when the settings are
// refused.
DataScope scopeOf(int user, const ScopeCase& c)
{
    UserScopeSource s;
    s.userId = user;
    s.userGroup = c.group;
    s.onlyOwnOrders = c.own;
    s.ownClientOrders = c.ownClients;
    s.firmList = c.firms;
    s.clientLimit = c.limit;
    const auto scope = DataScope::fromSource(s);
    EXPECT_TRUE(scope.has_value());
    return scope.value_or(DataScope{});
}

// Keeps the order and the repeats of the rows, so an order that a join lists twice gives {1, 1}
// and fails against {1}.
QList<int> ids(Query& q)
{
    QList<int> r;
    for (q.open(); !q.eof(); q.next())
        r << q.integer("ID");
    return r;
}

}  // namespace

TEST(DataScopeText, FragmentsAreParenthesised)
{
    struct Case {
        ScopeCase scope;
        QString expected;
    };
    const QString managed = "Заказы.Клиент_ID in (select ID from Клиенты where Manager_ID=5 or Manager_ID=-1)";
    // Creator group, own orders and managed clients combine with "or", but the own-clients flag
    // adds nothing unless own is set too. A client limit replaces the creator group and drops the
    // firm list: {"3", true, true, "1", "7,8"} yields neither creator 3 nor Фирма_ID. With firms
    // alone the text starts with a space.
    const Case cases[] = {
        {{"3, 4", true, true, "", ""}, "and (Creator_ID in (3,4) or Creator_ID=5 or " + managed + ")"},
        {{"3,4", true, false, "", ""}, "and (Creator_ID in (3,4) or Creator_ID=5)"},
        {{"3,4", false, true, "", ""}, "and (Creator_ID in (3,4))"},
        {{"", true, true, "", ""}, "and (Creator_ID=5 or " + managed + ")"},
        {{"", true, false, "", ""}, "and (Creator_ID=5)"},
        {{"", false, false, "", ""}, ""},
        {{"3", false, false, "1,2", ""}, "and (Creator_ID in (3)) and (Фирма_ID in (1,2))"},
        {{"", false, false, "1", ""}, " and (Фирма_ID in (1))"},
        {{"3", true, true, "1", "7,8"}, "and (Creator_ID=5 and (Заказы.Клиент_ID in (7,8) or " + managed + "))"},
        {{"3", true, false, "1", "7"}, "and (Creator_ID=5 and Заказы.Клиент_ID in (7))"},
        {{"3", false, false, "1", "7"}, "and (Заказы.Клиент_ID in (7))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scopeOf(5, c.scope).ordersText(), c.expected);

    UserScopeSource s;
    s.userId = 5;
    s.clientGroup = "2";
    s.firmList = " 1, 2,,3 ,";
    EXPECT_EQ(DataScope::fromSource(s)->clientsText(), "and (Manager_ID in (2) or Manager_ID=-1)");
    EXPECT_EQ(DataScope::fromSource(s)->firmListText(), "1,2,3");
    s.clientGroup.clear();
    s.onlyOwnClients = true;
    EXPECT_EQ(DataScope::fromSource(s)->clientsText(), "and (Manager_ID=5 or Manager_ID=-1)");
    // The limit wins over the own-clients flag still set above, and the Manager_ID=-1 alternative
    // goes too.
    s.clientLimit = "9";
    EXPECT_EQ(DataScope::fromSource(s)->clientsText(), "and (Клиенты.ID in (9))");
    s = UserScopeSource{};
    EXPECT_EQ(DataScope::fromSource(s)->clientsText(), "");
    EXPECT_TRUE(DataScope::fromSource(s)->ordersCondition().isEmpty());

    // One bad list is enough to refuse the whole source. "1 2" fails because a blank is trimmed
    // around an item but does not separate items.
    for (const char* bad : {"1) or (1=1", "1;drop table x", "a", "1.5", "1 2"}) {
        for (QString UserScopeSource::*list : {&UserScopeSource::userGroup, &UserScopeSource::clientGroup,
                                               &UserScopeSource::firmList, &UserScopeSource::clientLimit}) {
            UserScopeSource b;
            b.*list = QString::fromUtf8(bad);
            EXPECT_FALSE(DataScope::fromSource(b).has_value()) << bad;
        }
    }
    EXPECT_EQ(*NormalizeIdList(" 1, 2,,3 ,"), "1,2,3");
    EXPECT_FALSE(NormalizeIdList("1,x").has_value());
}

TEST(DataScopeText, BoundFormCarriesTheIdsAsValues)
{
    const DataScope scope = scopeOf(5, {"3,4", true, true, "1,2", ""});
    const BoundSql orders = scope.ordersCondition().render();
    // This form has no leading "and". The user's ID occurs twice, so the second placeholder
    // becomes ScopeUser_2 and carries its own value.
    EXPECT_EQ(orders.text,
              "(Creator_ID in (:ScopeCreator) or Creator_ID=:ScopeUser or Заказы.Клиент_ID in "
              "(select ID from Клиенты where Manager_ID=:ScopeUser_2 or Manager_ID=-1)) and "
              "(Фирма_ID in (:ScopeFirm))");
    // Each list of IDs is one list value, bound as lists are.
    const QVariantMap expected = {{"ScopeCreator", QVariantList{3LL, 4LL}}, {"ScopeUser", 5},
                                  {"ScopeUser_2", 5}, {"ScopeFirm", QVariantList{1LL, 2LL}}};
    EXPECT_EQ(orders.values, expected);

    const BoundSql clients = scopeOf(5, {"", false, false, "", "7"}).clientsCondition().render();
    EXPECT_EQ(clients.text, "Клиенты.ID in (:ScopeClient)");
    EXPECT_EQ(clients.values.value("ScopeClient"), QVariantList{7LL});
}

class DataScopeRun : public DbTest {};
KV_INSTANTIATE_DB_TEST(DataScopeRun);

// Both forms of the scope against real orders: the right orders, each once.
TEST_P(DataScopeRun, SelectsTheRightOrdersEachOnce)
{
    kv::test::addSampleOrders(db());
    struct Case {
        ScopeCase scope;
        // The last case shows the firm list ignored under a client limit: it names firm 2, yet
        // returns orders 3 and 6, which the firm 1 case also lists. With limit 3 and own clients,
        // order 4 stays because user 3 manages its client.
        QList<int> orders;
    };
    // The user is 3; see SampleOrders.h for who created which order.
    const Case cases[] = {
        {{"2,4", true, true, "", ""}, {1, 2, 3, 4, 5, 6}},
        {{"2", true, false, "", ""}, {1, 2, 3, 4}},
        {{"2", false, false, "", ""}, {1, 2}},
        {{"", true, true, "", ""}, {1, 2, 3, 4, 6}},
        {{"", true, false, "", ""}, {3, 4}},
        {{"", false, false, "", ""}, {1, 2, 3, 4, 5, 6}},
        {{"2,4", false, false, "2", ""}, {2, 5}},
        {{"", false, false, "1", ""}, {1, 3, 4, 6}},
        {{"", true, true, "", "3"}, {3, 4}},
        {{"", true, false, "", "1"}, {4}},
        {{"", false, false, "2", "2,3"}, {2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        const DataScope scope = scopeOf(3, c.scope);
        // ordersText() is empty or begins with "and", so the list statement must already end
        // inside a where clause.
        Query text(db(), BuildOrdersListQuery(server()) + " " + scope.ordersText() + " order by Заказы.ID");
        EXPECT_EQ(ids(text), c.orders) << scope.ordersText().toStdString();

        Query bound(db());
        OrdersQuery(server()).scope(scope).orderBy(OrdersSort::Number).render().applyTo(bound);
        EXPECT_EQ(ids(bound), c.orders) << bound.text().toStdString();
    }
}

TEST_P(DataScopeRun, ClientsConditionSelectsTheRightClients)
{
    kv::test::addSampleOrders(db());
    struct Case {
        QString managers;
        bool ownClients;
        QString limit;
        // Named managers win over the own-clients flag: with "4" and the flag set, client 1 of
        // user 3 is still left out. A limit of "1,3" replaces both rules, so client 2 drops out.
        QList<int> clients;
    };
    // Clients 1 (managed by 3), 2 (by nobody), 3 (by 4); the user is 3.
    const Case cases[] = {
        {"", false, "", {1, 2, 3}},
        {"4", false, "", {2, 3}},
        {"", true, "", {1, 2}},
        {"4", true, "", {2, 3}},
        {"4", true, "1,3", {1, 3}},
    };
    for (const Case& c : cases) {
        UserScopeSource s;
        s.userId = 3;
        s.clientGroup = c.managers;
        s.onlyOwnClients = c.ownClients;
        s.clientLimit = c.limit;
        const DataScope scope = *DataScope::fromSource(s);
        // ID>0 gives the fragment's leading "and" something to follow and keeps the statement
        // valid when the fragment is empty.
        Query text(db(), "select ID from Клиенты where ID>0 " + scope.clientsText() + " order by ID");
        EXPECT_EQ(ids(text), c.clients) << scope.clientsText().toStdString();

        Query bound(db());
        BoundSql b = SqlCondition::allOf({SqlCondition::text("ID>0"), scope.clientsCondition()}).render();
        b.text = "select ID from Клиенты where " + b.text + " order by ID";
        b.applyTo(bound);
        EXPECT_EQ(ids(bound), c.clients) << b.text.toStdString();
    }
}
