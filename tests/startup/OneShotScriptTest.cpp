#include "platform/db/Query.h"
#include "startup/OneShotScript.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class OneShot : public DbTest {};
KV_INSTANTIATE_DB_TEST(OneShot);

TEST_P(OneShot, RunsEveryStatementOrNone)
{
    RunScript(db(), "insert into Константы (Ключ, Значение) values ('a', '1;2');\n"
                    "update Константы set Значение='3' where Ключ='НДС';");
    Query q(db(), "select Значение from Константы where Ключ in ('a', 'НДС') order by Ключ");
    q.open();
    EXPECT_EQ(q.str("Значение"), "1;2");
    q.next();
    EXPECT_EQ(q.str("Значение"), "3");

    EXPECT_THROW(RunScript(db(), "insert into Константы (Ключ, Значение) values ('b', '1');\nselect * from Нет;"),
                 db::DbError);
    Query b(db(), "select count(*) as N from Константы where Ключ='b'");
    b.open();
    EXPECT_EQ(b.integer("N"), 0);
}
