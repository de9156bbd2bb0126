// What the main window tells the journal: the firm chosen in the status
// bar's firm menu thins the journal to that firm's orders.
#include "SampleOrders.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "shell/windows/DesktopUnit.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::DbTest;

namespace {

void wiringSettle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class JournalWiring : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ctx.db().open(tdb().params());
        ctx.env().InternetServer = server();
        ctx.env().WorkDir = tdb().dir().path();
        ctx.session().UserID = 1;
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        kv::test::addSampleOrders(ctx.db());
    }
    void TearDown() override
    {
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(JournalWiring);

TEST_P(JournalWiring, TheFirmMenuThinsTheJournalToTheFirmsOrders)
{
    desk = std::make_unique<TDesktopForm>(ctx);
    BindJournalCommands(*desk);
    desk->resize(1200, 800);
    desk->show();
    desk->LoadFirmList();
    wiringSettle();
    TOrdersListForm* j = OpenOrdersJournal(*desk);
    wiringSettle();
    ASSERT_NE(j, nullptr);
    // The firm's item of the menu, as the user clicks it.
    db::Query f(ctx.db(), QStringLiteral("select ID from Фирмы where Firm='Вторая'"));
    f.open();
    const int second = f.integer(QStringLiteral("ID"));
    QAction* item = nullptr;
    for (QAction* a : desk->FirmMenu->actions())
        if (a->isCheckable() && a->data().toInt() == second)
            item = a;
    ASSERT_NE(item, nullptr);
    auto chooseAll = [&] {
        for (QAction* a : desk->FirmMenu->actions())
            if (a->isCheckable() && a->data().toInt() == 0)
                a->trigger();
        wiringSettle();
    };
    chooseAll();
    const int all = j->Journal().rows.rowCount();
    item->trigger();
    wiringSettle();
    const int shown = j->Journal().rows.rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    for (int r = 0; r < shown; ++r) {
        db::Query q(ctx.db(), QStringLiteral("select Фирма_ID from Заказы where ID=:ID"));
        q.bind(QStringLiteral("ID"), j->Journal().rows.id(r)).open();
        EXPECT_EQ(q.integer(QStringLiteral("Фирма_ID")), second);
    }
    // "Все фирмы" again.
    chooseAll();
    EXPECT_EQ(j->Journal().rows.rowCount(), all);
}

}  // namespace
