/*
 * Checks when posted changes reach a listener: at once outside a transaction, after the outermost
 * commit inside one, and after the last resume while suspended. A Listener gathers what the signal
 * delivers, and the tests compare its list with the constants they posted. The last test checks
 * the parts that an AppContext hands out.
 */
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ChangeNotifier.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct Listener {
    QList<Change> seen;
    explicit Listener(ChangeNotifier& n)
    {
        // The lambda holds this and the connection has no receiver object to end it, so the
        // Listener must stay in place while the notifier can still emit.
        QObject::connect(&n, &ChangeNotifier::changed, [this](const Change& c) { seen.append(c); });
    }
};

const Change kOrder5{QStringLiteral("Заказы"), 5, Change::Kind::Changed};
const Change kOrder6{QStringLiteral("Заказы"), 6, Change::Kind::Created};
const Change kClient2{QStringLiteral("Клиенты"), 2, Change::Kind::Deleted};

}  // namespace

class ChangeNotices : public test::DbTest {};
KV_INSTANTIATE_DB_TEST(ChangeNotices);

TEST_P(ChangeNotices, DeliveredOnlyOnceTheChangeIsStored)
{
    ChangeNotifier notices(&db());
    Listener l(notices);

    // Outside a transaction: at once.
    notices.post(kOrder5);
    EXPECT_EQ(l.seen, QList<Change>{kOrder5});
    l.seen.clear();

    // Inside: after the outermost commit, not at a save point's release.
    {
        db::Transaction outer(db());
        notices.post(kOrder6);
        {
            db::Transaction inner(db());
            notices.post(kClient2);
            inner.commit();
        }
        EXPECT_TRUE(l.seen.isEmpty());
        outer.commit();
    }
    EXPECT_EQ(l.seen, (QList<Change>{kOrder6, kClient2}));
    l.seen.clear();

    // A rolled-back transaction announces nothing, and an inner level
    // rolled back takes its own notices with it.
    {
        db::Transaction outer(db());
        notices.post(kOrder5);
        {
            // Leaves its scope without a commit, so it rolls back and kClient2 goes, while kOrder5
            // of the outer level is still delivered.
            db::Transaction inner(db());
            notices.post(kClient2);
        }
        outer.commit();
    }
    EXPECT_EQ(l.seen, QList<Change>{kOrder5});
    l.seen.clear();
    {
        db::Transaction t(db());
        notices.post(kOrder6);
    }
    EXPECT_TRUE(l.seen.isEmpty());
    // Nothing is left over for a later commit.
    {
        db::Transaction t(db());
        t.commit();
    }
    EXPECT_TRUE(l.seen.isEmpty());
}

TEST(ChangeNoticesBulk, GatheredWhileSuspendedAndDeliveredOnce)
{
    ChangeNotifier notices;
    Listener l(notices);
    notices.suspend();
    // Suspensions nest: the first resume below delivers nothing, the second delivers all.
    notices.suspend();
    notices.post(kOrder5);
    notices.post(kOrder5);
    notices.post(kOrder6);
    notices.resume();
    EXPECT_TRUE(l.seen.isEmpty());
    notices.resume();
    EXPECT_EQ(l.seen, (QList<Change>{kOrder5, kOrder6}));
    // An unmatched resume changes nothing.
    notices.resume();
    // Delivered at once, taking the list from 2 to 3.
    notices.post(kClient2);
    EXPECT_EQ(l.seen.size(), 3);
}

TEST(ChangeNoticesBulk, ANotifierGoneBeforeTheCommitIsNotCalled)
{
    test::TestDatabase t(db::Backend::SQLite);
    db::Transaction tr(t.db());
    {
        // Dies with its notice still pending, so the commit must not call it.
        ChangeNotifier notices(&t.db());
        notices.post(kOrder5);
    }
    tr.commit();
    SUCCEED();
}

TEST(AppContext, GivesOneOfEachAndReplaceableClockAndOpener)
{
    AppContext ctx;
    EXPECT_EQ(&ctx.settings(), &ctx.settings());
    EXPECT_FALSE(ctx.opener().open(QStringLiteral("/tmp/x.pdf")));
    const QDateTime at(QDate(2025, 3, 14), QTime(9, 30));
    ctx.setClock(std::make_shared<FixedClock>(at));
    EXPECT_EQ(ctx.clock().now(), at);
    EXPECT_EQ(ctx.clock().today(), at.date());
    // A null clock brings back a working one.
    ctx.setClock(nullptr);
    EXPECT_NE(ctx.clock().now(), at);
    EXPECT_EQ(ctx.caches().PAY_TYPE, PayTypeNames());
}
