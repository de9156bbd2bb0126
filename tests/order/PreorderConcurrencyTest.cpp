// Two windows at one preorder: the second save over the first one since it
// was read is refused and writes nothing (as for orders), also when the
// other save comes between the checks and the storing, and when both save
// at the same moment.
#include "OrderTestSupport.h"

#include "order/OrderValidation.h"

#include <latch>
#include <thread>

using namespace kv;
using kv::test::OrderDbTest;

class PreorderConcurrency : public OrderDbTest {
public:
    int storedPreorder()
    {
        OrderRecord p = sample(1);
        p.DraftMode = true;
        p.OrderSourceCombo.clear();
        stored(p);
        return p.ID;
    }
    OrderRecord loaded(int id, AppContext& c)
    {
        OrderRecord r;
        EXPECT_TRUE(LoadPreorderRecord(c, id, r));
        return r;
    }
    OrderRecord loaded(int id) { return loaded(id, ctx); }
    std::unique_ptr<AppContext> workstation()
    {
        auto c = std::make_unique<AppContext>();
        c->db().open(tdb().params());
        c->session().UserID = 1;
        c->setClock(clock);
        return c;
    }
    QString comment(int id)
    {
        db::Query q(ctx.db(), QStringLiteral("select Заметки from Предзаказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), id).open();
        return q.str(QStringLiteral("Заметки"));
    }
    qlonglong edits() { return scalar(QStringLiteral("select count(*) from Протокол where Действие like 'Редактирование предзаказа%'")); }
};
KV_INSTANTIATE_DB_TEST(PreorderConcurrency);

TEST_P(PreorderConcurrency, ASaveOverAnotherSaveSinceTheLoadIsRefused)
{
    const int id = storedPreorder();
    OrderRecord first = loaded(id);
    OrderRecord second = loaded(id);
    EXPECT_EQ(first.Version, 0);

    first.Comment = QStringLiteral("Правка первого");
    stored(first);
    EXPECT_EQ(first.Version, 1);

    second.Comment = QStringLiteral("Правка второго");
    second.DraftSumm = 12345;
    const OrderSaveResult res = save(second);
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(res.step, 7);
    EXPECT_EQ(dialogs.lastTitle(), QStringLiteral("Одновременный доступ"));
    EXPECT_EQ(dialogs.lastText(), ConcurrentChangeMessage(true).text);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("предзаказ не сохранен")));
    EXPECT_EQ(comment(id), QStringLiteral("Правка первого"));
    EXPECT_EQ(scalar(QStringLiteral("select Версия from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), id}}), 1);
    EXPECT_EQ(edits(), 1);

    // Read again, it saves.
    OrderRecord again = loaded(id);
    again.Comment = QStringLiteral("Правка второго");
    stored(again);
    EXPECT_EQ(again.Version, 2);
    EXPECT_EQ(comment(id), QStringLiteral("Правка второго"));
}

// The other save ends after this one's checks passed: the storing finds the
// version moved on under its lock.
TEST_P(PreorderConcurrency, TheVersionIsCheckedAgainUnderTheSavesLock)
{
    const int id = storedPreorder();
    OrderRecord mine = loaded(id);
    auto elsewhere = workstation();
    OrderRecord theirs = loaded(id, *elsewhere);
    bool versionRead = false;
    bool theirsSaved = false;
    ctx.db().setStatementHook([&](const QString& sql) {
        if (sql.contains(QStringLiteral("select Версия from Предзаказы"))) {
            versionRead = true;
            return;
        }
        // The first statement after the checks' reading of the version.
        if (!versionRead || theirsSaved || ctx.db().transactionDepth() > 0)
            return;
        theirsSaved = true;
        theirs.Comment = QStringLiteral("Их правка");
        FixedAnswers yes(true);
        DatabaseOrderFileStore rows;
        EXPECT_TRUE(SaveOrder(*elsewhere, theirs, options, {yes, rows}).saved());
    });
    mine.Comment = QStringLiteral("Моя правка");
    const OrderSaveResult res = save(mine);
    ctx.db().setStatementHook({});
    ASSERT_TRUE(theirsSaved);
    EXPECT_EQ(res.outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(res.step, 7);
    EXPECT_EQ(dialogs.lastText(), ConcurrentChangeMessage(true).text);
    EXPECT_EQ(comment(id), QStringLiteral("Их правка"));
    EXPECT_EQ(edits(), 1);
}

// Two workstations save one preorder read at one version at the same moment,
// again and again: each time one is stored and the other refused.
TEST_P(PreorderConcurrency, TwoWorkstationsSavingOnePreorderAtOnceStoreOne)
{
    const int id = storedPreorder();
    for (int round = 0; round < 5; ++round) {
        std::latch read(2);
        OrderSaveResult results[2];
        auto save = [&](int w) {
            auto c = workstation();
            OrderRecord mine = loaded(id, *c);
            read.arrive_and_wait();
            mine.Comment = QStringLiteral("Правка %1.%2").arg(round).arg(w);
            FixedAnswers yes(true);
            DatabaseOrderFileStore rows;
            results[w] = SaveOrder(*c, mine, options, {yes, rows});
        };
        std::thread a(save, 0);
        std::thread b(save, 1);
        a.join();
        b.join();
        const int winner = results[0].saved() ? 0 : 1;
        EXPECT_TRUE(results[winner].saved()) << round;
        EXPECT_EQ(results[1 - winner].outcome, OrderSaveResult::Outcome::Refused) << round;
        EXPECT_EQ(comment(id), QStringLiteral("Правка %1.%2").arg(round).arg(winner));
        EXPECT_EQ(edits(), round + 1);
    }
}

// Writes that another way than the window's save makes raise the version as
// well: an order made from the preorder archives it.
TEST_P(PreorderConcurrency, AnOrderMadeFromThePreorderRaisesItsVersion)
{
    const int id = storedPreorder();
    OrderRecord window = loaded(id);
    OrderRecord o = sample(1);
    o.Preorder_ID = id;
    stored(o);
    window.Comment = QStringLiteral("Поздняя правка");
    EXPECT_EQ(save(window).outcome, OrderSaveResult::Outcome::Refused);
    EXPECT_EQ(scalar(QStringLiteral("select Заказ_ID from Предзаказы where ID=:ID"), {{QStringLiteral("ID"), id}}), o.ID);
}
