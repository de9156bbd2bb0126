// The expense kinds window from the ribbon: its tabs list each sort, a kind
// is made and changed in its card (the mode and the tax choice only for the
// kinds of orders), a name taken is refused, "Удалить" archives.
#include "finance/ExpenseKinds.h"
#include "finance/windows/ExpenseEditUnit.h"
#include "finance/windows/ExpensesManagerUnit.h"
#include "finance/windows/FinanceCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "support/AllRights.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/CatalogueList.h"
#include "ui/SearchGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Drives the expense kinds window as a user would, on an SQLite database: a desktop is built with
// all rights, the ribbon command opens the window, and its buttons open cards as further child
// windows. The tests find both windows again through the desktop instead of keeping their own
// list. Clicks that open or close a card are followed by a flush of events, so that the next
// lookup sees the result. Message boxes are answered by a ModalAnswerer set up before the click.
void flushEvents()
{
    // Windows released with deleteLater go away only when these events are delivered, and
    // processEvents alone may leave them pending. A null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void answerYes(QDialog* d)
{
    // A question is answered through its own button; other dialogs are simply accepted.
    if (auto* q = qobject_cast<TMessageQuestion*>(d))
        q->YesBtn->click();
    else
        d->accept();
}

// Takes the text of column 1, where the kind's name stands, from top to bottom. Each row must have
// an item there.
QStringList listTexts(const ui::TSearchGrid* grid)
{
    QStringList l;
    for (int r = 0; r < grid->Grid->rowCount(); ++r)
        l << grid->Grid->item(r, 1)->text();
    return l;
}

}  // namespace

class ExpenseKindWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        ctx.session().UserID = 1;
        // Granted before the desktop exists, so that ApplyRights below already finds the full
        // rights.
        test::GrantAllRights(ctx.rights());
        desk = std::make_unique<TDesktopForm>(ctx);
        // Bound before unavailable commands are hidden; the first test expects this command to be
        // visible.
        BindFinanceCommands(*desk);
        desk->HideUnavailableCommands();
        desk->ApplyRights();
        desk->resize(1200, 800);
        desk->show();
        QApplication::setActiveWindow(desk.get());
        flushEvents();
    }
    // The desktop was built on the context, so it goes first, while the context and the database
    // are still alive.
    void TearDown() override { desk.reset(); }
    TExpensesManagerForm* manager() const
    {
        return qobject_cast<TExpensesManagerForm*>(desk->FindChildWindow(QStringLiteral("ExpensesManagerForm")));
    }
    // Returns the first open card, or null when there is none, which is how the tests see that a
    // card has closed.
    TExpenseEditForm* card() const
    {
        for (TChildForm* c : desk->ChildWindows())
            if (auto* card = qobject_cast<TExpenseEditForm*>(c))
                return card;
        return nullptr;
    }

    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(ExpenseKindWindows, TheRibbonListsEachSortAndTheCardMakesAndChangesKinds)
{
    ASSERT_TRUE(desk->Command(cmd::ExpensesManagerBtn)->isVisible());
    ASSERT_TRUE(desk->RunCommand(cmd::ExpensesManagerBtn));
    TExpensesManagerForm* m = manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Виды расходов"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m->Pager->isTabVisible(i));
    // Later counts are relative to this one, so kinds already in the database do no harm.
    const int orders = m->Body->List->rowCount();

    // A new kind of orders with its mode and tax.
    m->Body->NewBtn->click();
    flushEvents();
    TExpenseEditForm* c = card();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->ExpenseMode->isHidden());
    c->ExpenseName->setText(QStringLiteral("Мойка 'эконом'"));
    c->ExpenseMode->setCurrentIndex(2);
    c->NDS->setCurrentIndex(1);
    c->OKBtn->click();
    flushEvents();
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(m->Body->List->rowCount(), orders + 1);
    EXPECT_TRUE(listTexts(m->Body->List).contains(QStringLiteral("Мойка 'эконом'")));

    // The same name again: refused, the card stays.
    m->Body->NewBtn->click();
    flushEvents();
    c = card();
    ASSERT_NE(c, nullptr);
    c->ExpenseName->setText(QStringLiteral("Мойка 'эконом'"));
    {
        // Must exist before the click, because the message box would otherwise hold up the test;
        // the block limits it to this one click.
        test::ModalAnswerer ok(answerYes);
        c->OKBtn->click();
        EXPECT_EQ(ok.titles, QStringList{"Ошибка создания"});
    }
    EXPECT_NE(card(), nullptr);
    // The refused card has to be closed, or card() could return it in place of the next one.
    c->CancelBtn->click();
    flushEvents();

    // An office item has no mode or tax.
    m->Pager->setCurrentIndex(1);
    EXPECT_EQ(m->Body->List->rowCount(), 0);
    m->Body->NewBtn->click();
    flushEvents();
    c = card();
    ASSERT_NE(c, nullptr);
    // Asks whether the field itself was hidden, whatever the state of the windows around it.
    EXPECT_TRUE(c->ExpenseMode->isHidden());
    c->ExpenseName->setText(QStringLiteral("Канцелярия"));
    c->OKBtn->click();
    flushEvents();
    EXPECT_EQ(listTexts(m->Body->List), QStringList{"Канцелярия"});

    // "Удалить" archives the kind.
    m->Body->List->Grid->setCurrentCell(0, 1);
    {
        test::ModalAnswerer yes(answerYes);
        m->Body->DeleteBtn->click();
        EXPECT_EQ(yes.titles, QStringList{"Подтверждение удаления"});
    }
    EXPECT_EQ(m->Body->List->rowCount(), 0);

    // Opened again for orders only: one tab.
    TExpensesManagerForm::Open(desk->Host(), ExpenseSort::Order);
    // The open window is used again, not a second one made; its tabs and list are changed to suit
    // the request.
    EXPECT_EQ(manager(), m);
    EXPECT_TRUE(m->Pager->isTabVisible(0));
    EXPECT_FALSE(m->Pager->isTabVisible(1));
    EXPECT_EQ(m->Body->List->rowCount(), orders + 1);
}

TEST_F(ExpenseKindWindows, TheWindowAndTheCardFitTheirTextsAtNineAndTwelvePoints)
{
    for (int points : {9, 12}) {
        // Set before the window opens and kept for the whole pass, so that window and card are
        // laid out in this size.
        const test::AppFontSize size(points);
        TExpensesManagerForm* m = TExpensesManagerForm::Open(desk->Host());
        ASSERT_NE(m, nullptr);
        m->Body->NewBtn->click();
        flushEvents();
        for (TChildForm* w : std::initializer_list<TChildForm*>{m, card()}) {
            ASSERT_NE(w, nullptr);
            // Layouts must have taken their final sizes before texts are measured against them.
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(w), QStringList()) << points << " pt";
        }
        // An open window would be used again by Open, so it is closed for the next size to start
        // with a new one.
        m->SubWindow()->close();
        flushEvents();
    }
}
