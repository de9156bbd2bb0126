// The payment-term wordings: unique without regard to case in each list,
// both lists written with every change, and a change another workstation
// stored meanwhile kept.
#include "order/PayConditions.h"
#include "support/ContextDbTest.h"

#include "platform/db/Query.h"

#include <memory>

using namespace kv;

class PayConditionsTest : public test::ContextDbTest {
protected:
    static void grantAll(AppContext& c) { c.rights().ACCESS_EDITOR_ADV_DEL = true; }
    void grantAll() { grantAll(ctx); }
    std::unique_ptr<AppContext> anotherContext()
    {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->session().UserID = 1;
        return c;
    }
};

TEST_P(PayConditionsTest, WordingsAreCreatedRewordedAndDeleted)
{
    grantAll();
    PayConditionEditor clients(ctx, true);
    const QStringList first = clients.Load();
    EXPECT_TRUE(first.contains(QStringLiteral("предоплата не менее 50%")));
    EXPECT_EQ(clients.Create(QStringLiteral("По факту оказания услуги")).title, QStringLiteral("Ошибка создания"));
    EXPECT_FALSE(clients.Create(QStringLiteral("в течение 5 дней")).refused());
    EXPECT_TRUE(clients.Load().contains(QStringLiteral("в течение 5 дней")));
    // A change of case is a rewording; another wording's text is not.
    EXPECT_FALSE(clients.Rename(QStringLiteral("в течение 5 дней"), QStringLiteral("В течение 5 дней")).refused());
    EXPECT_EQ(clients.Rename(QStringLiteral("В течение 5 дней"), QStringLiteral("ПРЕДОПЛАТА НЕ МЕНЕЕ 50%")).title,
              QStringLiteral("Ошибка редактирования"));
    // The performers' list is kept as it was.
    PayConditionEditor workers(ctx, false);
    EXPECT_TRUE(workers.Load().contains(QStringLiteral("по оригиналам ТТН")));

    // Another workstation adds a wording meanwhile: it stays.
    auto other = anotherContext();
    grantAll(*other);
    EXPECT_FALSE(PayConditionEditor(*other, true).Create(QStringLiteral("с другого места")).refused());
    EXPECT_FALSE(clients.Remove(QStringLiteral("В течение 5 дней")).refused());
    const QStringList now = clients.Load();
    EXPECT_TRUE(now.contains(QStringLiteral("с другого места")));
    EXPECT_FALSE(now.contains(QStringLiteral("В течение 5 дней")));
    EXPECT_EQ(ctx.caches().CLT_PAY_COND, now);

    // Deleting needs its right.
    ctx.rights().ACCESS_EDITOR_ADV_DEL = false;
    EXPECT_TRUE(clients.Remove(QStringLiteral("с другого места")).refused());
}

KV_INSTANTIATE_DB_TEST(PayConditionsTest);
