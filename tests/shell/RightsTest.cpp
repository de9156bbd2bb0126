/*
 * Checks how LoadRights turns a profile's rows of Полномочия into the flags of Rights, on the
 * database the fixture supplies. A test first writes rows through add, then loads one profile and
 * compares flags. ACCESS_ flags are expected to follow the Изменение column, while FIELD_ rights
 * carry separate View and Change parts.
 */
#include "platform/db/Query.h"
#include "shell/Rights.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class RightsTest : public DbTest {
protected:
    // Rows are only added, never replaced, so a second call with the same profile and key leaves
    // two rows for the load to settle.
    void add(int profile, const char* key, bool read, bool change)
    {
        Query q(db(), "insert into Полномочия (Status_ID, Поле, Чтение, Изменение) values (:S, :K, :R, :C)");
        q.bind("S", profile).bind("K", key).bind("R", db().dialect().GetBool(read))
            .bind("C", db().dialect().GetBool(change)).exec();
    }
};
KV_INSTANTIATE_DB_TEST(RightsTest);

TEST_P(RightsTest, TheAdministratorHasEverything)
{
    // No rows are added here: profile 1 is expected to hold these rights without the test granting
    // them.
    Rights r;
    r.LoadRights(db(), 1);
    EXPECT_TRUE(r.ACCESS_ORDER_NEW);
    EXPECT_TRUE(r.ATI_GRUZ_ADD);
    EXPECT_TRUE(r.ACCESS_1C);
    EXPECT_TRUE(r.FIELD_CLT.View);
    EXPECT_TRUE(r.FIELD_CLT.Change);
    EXPECT_TRUE(r.FIELD_CALC.Change);
    // Even with full rights this part stays false, as does FIELD_PROFIT.Change below: FIELD_CALC
    // is granted through Change alone, FIELD_PROFIT through View alone.
    EXPECT_FALSE(r.FIELD_CALC.View);
    EXPECT_TRUE(r.FIELD_PROFIT.View);
    EXPECT_FALSE(r.FIELD_PROFIT.Change);
}

TEST_P(RightsTest, RowsOfAProfile)
{
    add(2, "ACCESS_ORDER_EDIT", false, true);
    // Sets just the flag that FIELD_CALC ignores, so both its parts must stay false; the
    // FIELD_PROFIT row does the same with Изменение.
    add(2, "FIELD_CALC", true, false);
    add(2, "FIELD_PROFIT", false, true);
    add(2, "FIELD_WRK", true, false);
    add(2, "access_order_new", false, true);  // another letter case grants nothing
    add(2, "UNKNOWN_KEY", true, true);
    add(2, "ACCESS_CRM", false, true);
    add(2, "ACCESS_CRM", false, false);        // the later row decides
    // The reverse order of the ACCESS_CRM pair: false then true must end granted, which rules out
    // "any refusal wins" as well as "first row wins".
    add(2, "ACCESS_BUSY", false, false);
    add(2, "ACCESS_BUSY", false, true);
    add(3, "ACCESS_ORDER_NEW", false, true);   // another profile
    Rights r;
    r.ACCESS_ORDER_DEL = true;  // a fresh load starts from nothing
    r.LoadRights(db(), 2);
    EXPECT_TRUE(r.ACCESS_ORDER_EDIT);
    EXPECT_FALSE(r.ACCESS_ORDER_NEW);
    EXPECT_FALSE(r.ACCESS_ORDER_DEL);
    EXPECT_FALSE(r.FIELD_CALC.View);
    EXPECT_FALSE(r.FIELD_CALC.Change);
    EXPECT_FALSE(r.FIELD_PROFIT.View);
    EXPECT_FALSE(r.FIELD_PROFIT.Change);
    EXPECT_TRUE(r.FIELD_WRK.View);
    EXPECT_FALSE(r.FIELD_WRK.Change);
    EXPECT_FALSE(r.ACCESS_CRM);
    EXPECT_TRUE(r.ACCESS_BUSY);
    EXPECT_TRUE(r.granted("ACCESS_BUSY"));
    // The row for this key has both flags set, yet a key that Rights does not know is answered
    // with false.
    EXPECT_FALSE(r.granted("UNKNOWN_KEY"));
}
