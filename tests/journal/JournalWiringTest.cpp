// What the main window tells the journal: the firm chosen in the status
// bar's firm menu thins the journal to that firm's orders.
#include "SampleOrders.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/SearchByKeywordUnit.h"
#include "journal/windows/TotalUnit.h"
#include "shell/CommandIds.h"
#include "shell/windows/DesktopUnit.h"
#include "support/AllRights.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::DbTest;

namespace {

// Runs the main window over a database of sample orders and checks that choices made outside the
// journal's grid reach the journal: the firm menu, the period menu, the settings view and the
// keyword search. The fixture opens the database and adds the orders, then each test builds the
// window, binds the journal commands before opening the journal, triggers an action and lets the
// event queue settle before reading the result. Results are read at two levels, the journal's
// loaded rows and the grid's shown rows, because the search hides rows in the grid without
// removing them from the journal.
void wiringSettle()
{
    // Deferred deletions are sent explicitly because processEvents, called outside a running event
    // loop, does not carry them out; a window closed with deleteLater would otherwise linger into
    // the next check.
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
        // The fixed time keeps results that depend on the current date the same on every run.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
        kv::test::addSampleOrders(ctx.db());
    }
    void TearDown() override
    {
        // The window was built on ctx and its database, so it goes before the connection closes.
        desk.reset();
        ctx.db().close();
        DbTest::TearDown();
    }
    AppContext ctx;
    // Declared after ctx so that it is also destroyed before ctx, which the window refers to.
    std::unique_ptr<TDesktopForm> desk;
};
KV_INSTANTIATE_DB_TEST(JournalWiring);

TEST_P(JournalWiring, TheFirmMenuThinsTheJournalToTheFirmsOrders)
{
    desk = std::make_unique<TDesktopForm>(ctx);
    BindJournalCommands(*desk);
    desk->resize(1200, 800);
    desk->show();
    // Fills the firm menu that the test searches below.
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
    // An action's data holds the firm's ID, with 0 for all firms. Separators and plain items have
    // no data, which also reads as 0, hence the test for checkable ones.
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
    // The full count is taken with all firms chosen explicitly, so it does not depend on which
    // firm was in force at the start.
    chooseAll();
    const int all = j->Journal().rows.rowCount();
    item->trigger();
    wiringSettle();
    const int shown = j->Journal().rows.rowCount();
    // Without at least one row the loop below would pass without checking anything; the strict
    // comparison after it proves that other firms' orders were left out.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    for (int r = 0; r < shown; ++r) {
        db::Query q(ctx.db(), QStringLiteral("select Фирма_ID from Заказы where ID=:ID"));
        // The firm is read from the database by order ID, independently of what the journal holds.
        q.bind(QStringLiteral("ID"), j->Journal().rows.id(r)).open();
        EXPECT_EQ(q.integer(QStringLiteral("Фирма_ID")), second);
    }
    // "Все фирмы" again.
    chooseAll();
    EXPECT_EQ(j->Journal().rows.rowCount(), all);
}

}  // namespace

namespace {

// Adds full rights and menu lookup to the wiring fixture. Its tests stand in several unnamed
// namespace blocks, which are one and the same namespace within a source file.
class JournalOptions : public JournalWiring {
protected:
    TOrdersListForm* openJournal()
    {
        // Rights are granted before the window is built, so they are in place when the commands
        // are bound and the journal opens.
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        BindJournalCommands(*desk);
        desk->resize(1200, 800);
        desk->show();
        wiringSettle();
        TOrdersListForm* j = OpenOrdersJournal(*desk);
        wiringSettle();
        return j;
    }
    QAction* item(QMenu* menu, CommandId id)
    {
        // Menu items carry the command's name as object name; the result is null when the menu has
        // no such item, so callers check it first.
        return menu->findChild<QAction*>(CommandName(id));
    }
};
KV_INSTANTIATE_DB_TEST(JournalOptions);

TEST_P(JournalOptions, ThePeriodMenuTheFilterWindowAndTheSettingsShareTheArchiveScope)
{
    TOrdersListForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    j->M1BtnClick(3);  // March 2024: orders 1, 4 (active) and 6 (archived), 7 in the trash
    wiringSettle();
    QAction* archive = item(j->PeriodPopupMenu, cmd::TOrdersListForm::PeriodOrderStatus2);
    QAction* all = item(j->PeriodPopupMenu, cmd::TOrdersListForm::PeriodOrderStatus0);
    ASSERT_NE(archive, nullptr);
    ASSERT_NE(all, nullptr);
    archive->trigger();
    wiringSettle();
    EXPECT_EQ(ctx.options().system.FilterMode, 2) << "the settings page shows the same state";
    // The scope narrows the month already chosen: mode 2 leaves only order 6, mode 0 gives 1, 4
    // and 6, and mode 1 gives 1 and 4. Order 7 in the trash counts in none of them.
    ASSERT_EQ(j->Journal().rows.rowCount(), 1);
    EXPECT_EQ(j->Journal().rows.id(0), 6);
    all->trigger();
    wiringSettle();
    EXPECT_EQ(j->Journal().rows.rowCount(), 3);
    // The settings view changes it back to "Активные": the journal follows
    // when the view closes, its menu too.
    desk->MainMenuApplicationMenuClick();
    wiringSettle();
    ASSERT_TRUE(desk->BackstageOpen());
    ctx.options().system.FilterMode = 1;  // as the page's box "Активные" leaves it
    // Closing the view is what hands the changed options to the journal; writing the option alone
    // is not the step under test.
    desk->RibbonBackstageViewCloseUp();
    wiringSettle();
    EXPECT_TRUE(item(j->PeriodPopupMenu, cmd::TOrdersListForm::PeriodOrderStatus1)->isChecked());
    EXPECT_EQ(j->Journal().rows.rowCount(), 2);
}

TEST_P(JournalOptions, OptionsOfTheSettingsViewTakeEffectWhenItCloses)
{
    TOrdersListForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    desk->MainMenuApplicationMenuClick();
    wiringSettle();
    ASSERT_TRUE(desk->BackstageOpen());
    // As the page's boxes "Крупный" and "Статусы заказов" leave them.
    ctx.options().personal.GridFontSize = 3;
    ctx.options().system.UseOrderState = true;
    desk->RibbonBackstageViewCloseUp();
    wiringSettle();
    // The journal has its own settings object, apart from ctx.options(), so these checks show that
    // the values were carried over. The font check shows that they reached the grid too: size 3
    // becomes 12 points.
    EXPECT_EQ(j->Journal().settings().GridFontSize, 3);
    EXPECT_TRUE(j->Journal().settings().UseOrderState);
    EXPECT_EQ(j->Grid->font().pointSize(), 12);
}

TEST_P(JournalOptions, TheColumnMenuFitsTheColumnsToTheWindowAndOpensTheVisualOptions)
{
    TOrdersListForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    QAction* fit = item(j->AutoSizeColPopupMenu, cmd::TOrdersListForm::AutoSizeAllCols2Btn);
    ASSERT_NE(fit, nullptr);
    ASSERT_NE(item(j->AutoSizeColPopupMenu, cmd::TOrdersListForm::VisualPropertiesBtn), nullptr);
    fit->trigger();
    wiringSettle();
    int total = 0;
    for (int c = 1; c < j->Grid->model()->columnCount(); ++c)
        if (!j->Grid->isColumnHidden(c))
            total += j->Grid->columnWidth(c);
    // Column 0 is left out of the sum, so its width is taken off the viewport when it is shown.
    // With a viewport of 1000 pixels and column 0 hidden, a sum from 975 to 1025 passes.
    const int width = j->Grid->viewport()->width() - (j->Grid->isColumnHidden(0) ? 0 : j->Grid->columnWidth(0));
    EXPECT_NEAR(total, width, 25);
}

}  // namespace

namespace {

TEST_P(JournalOptions, RowsASearchHidesCountForNoCommandAndNoTotal)
{
    TOrdersListForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    TSearchByKeywordForm* search = OpenSearchByKeyword(*desk);
    ASSERT_NE(search, nullptr);
    wiringSettle();
    search->OnlyCursor->setChecked(false);
    search->SearchWord->setText(QStringLiteral("альфа"));
    search->ApplyBtn->click();
    wiringSettle();
    ASSERT_TRUE(j->Grid->Thinned());
    ASSERT_EQ(j->Grid->ShownRows().size(), 1);
    // "Select all" takes the rows shown only.
    j->Grid->selectAll();
    EXPECT_EQ(j->Grid->SelectedIDs(), QList<qint64>{2});
    // With nothing selected the totals fall back to the rows shown, so the count must be 1, not
    // the number of orders loaded.
    j->Grid->ClearSelection();
    j->TotalCalc();
    wiringSettle();
    TTotalForm* totals = nullptr;
    for (TChildForm* w : desk->ChildWindows())
        if (auto* t = qobject_cast<TTotalForm*>(w))
            totals = t;
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->OrderCountLabel->text(), QStringLiteral("Количество заказов:  1"));
}

}  // namespace

namespace {

TEST_P(JournalOptions, TheCurrentOrderIsNoneWhileASearchHidesItsRow)
{
    TOrdersListForm* j = openJournal();
    ASSERT_NE(j, nullptr);
    // The cursor on an order the search then hides.
    int other = -1;
    for (int r = 0; r < j->Journal().rows.rowCount(); ++r)
        if (j->Journal().rows.id(r) != 2)
            other = r;
    ASSERT_GE(other, 0);
    j->Grid->SelectRow(other);
    // Remembered before the search, since the grid stops reporting this order once its row is
    // hidden.
    const qint64 hidden = j->Grid->CurrentID();
    ASSERT_NE(hidden, 2);
    TSearchByKeywordForm* search = OpenSearchByKeyword(*desk);
    ASSERT_NE(search, nullptr);
    wiringSettle();
    search->OnlyCursor->setChecked(false);
    search->SearchWord->setText(QStringLiteral("альфа"));
    search->ApplyBtn->click();
    wiringSettle();
    ASSERT_EQ(j->Grid->ShownRows().size(), 1);
    // The row number is still valid here because hiding a row does not renumber the others.
    ASSERT_TRUE(j->Grid->isRowHidden(other));
    // Commands on the current order must not reach the order nobody sees.
    EXPECT_NE(j->Grid->CurrentID(), hidden);
    EXPECT_NE(JournalCurrentOrder(*desk), hidden);
    // The rows shown and selected still make a selection for the commands
    // on the selected orders, the cursor left where it was.
    j->Grid->selectAll();
    // A refusal would come as a modal message: closed at once.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    EXPECT_EQ(JournalSelectedOrders(*desk), QList<qint64>{2});
}

}  // namespace
