// A user's data-scope limits changed by the administrator while the user
// works reach the user at the next sign-in, in every list and command alike:
// the orders journal opened meanwhile lists the orders the user signed in
// with, and each of them opens; after signing in again the stored limits
// hold everywhere.
#include "admin/RightsProfiles.h"
#include "admin/Users.h"
#include "clients/Clients.h"
#include "journal/OrdersJournal.h"
#include "order/BulkOrders.h"
#include "order/OrderOpening.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "startup/SignIn.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kv;
using kv::db::Query;

namespace {

// Plays two workstations on one test database. The administrator's context, kept for the whole
// test, stores the limits on the user's card, while each sign-in builds a separate context with
// its own connection, session and rights. The database is all they share, so a change can reach
// the user's side only by being read from there. The set-up lays out clients and orders whose
// expected visibility is known, and one check then compares four ways of reaching them against the
// same expected ids.
class ScopeChange : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        admin.db().open(tdb().params());
        admin.env().InternetServer = server();
        // The administrator does not go through the sign-in: the user id is set by hand, and the
        // rights are loaded from the profile that user 1 holds in the database. This must come
        // before the stores below, which are used with this context.
        admin.session().UserID = 1;
        Query s(db(), QStringLiteral("select Status_ID from Пользователи where ID=1"));
        s.open();
        admin.rights().LoadRights(admin.db(), s.integer(QStringLiteral("Status_ID")));
        RightsProfileStore profiles(admin);
        int profile = 0;
        ASSERT_FALSE(profiles.Create(QStringLiteral("Менеджер"), &profile));
        ProfileGrants g;
        g.byKey.insert(QStringLiteral("ACCESS_ORDER_EDIT"), {false, true});
        ASSERT_FALSE(profiles.Save(profile, g, {}));
        UserCard c;
        c.FullName = QStringLiteral("Петров");
        c.Login = QStringLiteral("petrov");
        c.Status_ID = profile;
        ASSERT_FALSE(UserStore(admin).Save(c, QStringLiteral("пароль"), QStringLiteral("пароль"), false).refusal.refused());
        // Save has put the new row's id into the card; the rows below and storeLimits depend on
        // it.
        user = c.ID;
        // Two clients, one of them the user's; orders by the user and by
        // the administrator for each.
        for (const int manager : {user, 1}) {
            Query q(db(), QStringLiteral("insert into Клиенты (Организация, Manager_ID, Активно) values (:O, :M, :A)"));
            q.bind(QStringLiteral("O"), QStringLiteral("Клиент %1").arg(manager))
                .bind(QStringLiteral("M"), manager)
                .bind(QStringLiteral("A"), true)
                .exec();
            clients << int(q.lastInsertId());
        }
        // Gives four orders, in sequence: user for own client, user for the administrator's
        // client, then the administrator for each. The first two form own, so an order counts as
        // own by its creator, even when its client belongs to the administrator. The lists are
        // filled in insertion order and later compared with sorted results, so the ids have to
        // ascend.
        for (const int creator : {user, 1})
            for (const int client : clients) {
                Query q(db());
                q.add(QStringLiteral("insert into Заказы (Клиент_ID, Заказчик_ID, ТипТС_ID, НачалоЗаказа, ОкончаниеЗаказа,"));
                q.add(QStringLiteral("Исполнитель_ID, Автомобиль_ID, Водитель_ID, Источник_ID, Creator_ID, Фирма_ID,"));
                q.add(QStringLiteral("ИспКонтакт_ID, Done, Груз, Создано)"));
                q.add(QStringLiteral("values (:C, 0, 1, :S, :S, 1, 1, 1, 1, :U, 1, 1, :D, 'Груз', :S)"));
                q.bind(QStringLiteral("C"), client)
                    .bind(QStringLiteral("S"), QDateTime(QDate(2024, 6, 1), QTime(10, 0)))
                    .bind(QStringLiteral("U"), creator)
                    .bind(QStringLiteral("D"), false)
                    .exec();
                const int id = int(q.lastInsertId());
                Query m(db(), QStringLiteral("insert into Оплата (Заказ_ID) values (:Z)"));
                m.bind(QStringLiteral("Z"), id).exec();
                orders << id;
                if (creator == user)
                    own << id;
            }
    }
    void TearDown() override
    {
        admin.db().close();
        DbTest::TearDown();
    }

    // The user's own orders and clients only, or no limit.
    void storeLimits(bool ownOnly)
    {
        // The card is loaded afresh so that saving changes nothing but the two limits; the empty
        // passwords passed to Save keep the stored one, with which signIn still has to succeed.
        std::optional<UserCard> c = UserStore(admin).Load(user);
        ASSERT_TRUE(c.has_value());
        c->OnlyOwnOrders = ownOnly;
        c->OnlyOwnClients = ownOnly;
        ASSERT_FALSE(UserStore(admin).Save(*c, QString(), QString(), false).refusal.refused());
    }
    std::unique_ptr<AppContext> signIn()
    {
        auto ctx = std::make_unique<AppContext>();
        ctx->db().open(tdb().params());
        ctx->env().InternetServer = server();
        Workstation ws;
        ws.workstationId = QStringLiteral("scope");
        ws.otherInstanceRunning = [] { return false; };
        SignInService service(ctx->db(), server(), true, ws, nullptr, QStringLiteral("scope"));
        SignInService::Prefill box;
        box.savePasswordVisible = false;
        box.loginTag = true;
        const auto refused = service.SignIn(QStringLiteral("petrov"), QStringLiteral("пароль"), box, ctx->session(), nullptr);
        // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(refused.has_value());
        // Needs the Status_ID that SignIn has just put into the session, so it cannot move above
        // it.
        ctx->rights().LoadRights(ctx->db(), ctx->session().Status_ID);
        return ctx;
    }
    // Builds a new journal on each call, so rows from an earlier check cannot pass for the current
    // answer.
    static QList<int> journal(AppContext& c)
    {
        OrdersJournal j(c);
        j.LoadSettings();
        // Set after LoadSettings, so that nothing read there replaces it.
        j.PageSize = 0;
        j.LoadData();
        QList<int> ids;
        for (int r = 0; r < j.rows.rowCount(); ++r)
            ids << int(j.rows.id(r));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static QList<int> clientList(AppContext& c)
    {
        QList<int> ids;
        for (const ClientListRow& r : ClientStore(c).List())
            ids << r.ID;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // What the user reaches with these limits: the journal, the order
    // window, the commands on selected orders and the client list agree.
    void expectReach(AppContext& c, bool ownOnly, const char* when)
    {
        SCOPED_TRACE(when);
        const QList<int> seen = ownOnly ? own : orders;
        EXPECT_EQ(journal(c), seen) << "orders journal";
        // Goes through all four orders, not just the visible ones, so that an order wrongly opened
        // fails as well as one wrongly refused.
        for (const int id : orders)
            EXPECT_EQ(OrderInUserScope(c, id), seen.contains(id)) << "order " << id;
        QList<int> selected = OrdersInUserScope(c, orders);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, seen) << "selected orders";
        EXPECT_EQ(clientList(c), ownOnly ? QList<int>{clients.first()} : clients) << "client list";
    }

    AppContext admin;
    int user = 0;
    QList<int> clients, orders, own;
};
KV_INSTANTIATE_DB_TEST(ScopeChange);

TEST_P(ScopeChange, ALimitChangedReachesTheUserAtTheNextSignIn)
{
    // With true, the user signs in to 2 orders and 1 client, keeps them after the limits are
    // lifted, and gets 4 orders and 2 clients at the next sign-in. With false the same steps run
    // from 4 orders down to 2.
    for (const bool ownOnly : {true, false}) {
        SCOPED_TRACE(ownOnly ? "widened" : "narrowed");
        storeLimits(ownOnly);
        std::unique_ptr<AppContext> c = signIn();
        expectReach(*c, ownOnly, "signed in");
        storeLimits(!ownOnly);
        expectReach(*c, ownOnly, "changed meanwhile");
        // The new context is signed in before the assignment destroys the old one.
        c = signIn();
        expectReach(*c, !ownOnly, "signed in again");
    }
}

}  // namespace
