/*
 * Drives a TDesktopForm over an SQLite test database and checks how its child windows are opened,
 * numbered, placed, activated, coloured and closed. Small form classes play the cards, lists,
 * pickers and orders journal; OpenChildWindow builds them, and the tests read the outcome from the
 * window bar, the object names, the exchange slots and properties.ini. Closing a window only
 * schedules its deletion, so flush has to run before a test can see that it is gone or that its
 * number is free. The fixture makes a new database, context and main window for each test.
 */
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"
#include "ui/StatusPanels.h"
#include "ui/Theme.h"
#include "ui/WindowBar.h"
#include "ui/WindowSize.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;

namespace kv::testing {

class TTestCardForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTestCardForm(AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Карточка клиента"));
        resize(320, 200);
    }
    int activations = 0;
    QString slot6;

protected:
    void FormActivate() override
    {
        ++activations;
        // Take empties the slot as it reads it, so after an activation the text is found here and
        // no longer in the exchange. The slot is looked up by Ref() and not by Tag, because a Tag
        // is given out again after a window is freed.
        slot6 = ctx().exchange().Take(Ref(), 6);
    }
};

class TTestListForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTestListForm(AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Клиенты"));
        resize(500, 300);
        // Holds the base name passed to OpenChildWindow, without the number added to each window.
        // Closing the list closes every picker opened under that base.
        DependentWindows = {QStringLiteral("TestPickerForm")};
    }
    bool busy = false;

protected:
    // False refuses the close. The answer has to be known before any dependent window is closed,
    // or a refused close would still take the pickers away.
    bool FormCloseQuery() override { return !busy; }
};

class TTestPickerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTestPickerForm(AppContext& ctx) : TChildForm(ctx) { setWindowTitle(QStringLiteral("Выбор")); }
};

// A card laid out at its designed size, growing with what it holds.
class TTestFixedCardForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTestFixedCardForm(AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Новый диспетчер"));
        auto* col = new QVBoxLayout(this);
        text = new QLabel(QStringLiteral("ФИО диспетчера:"), this);
        col->addWidget(text);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new QPushButton(QStringLiteral("Создать"), this));
        row->addWidget(new QPushButton(QStringLiteral("Отмена"), this));
        col->addLayout(row);
        // Unlike the plain resize of the other forms, this makes the window one of fixed size: it
        // is never opened maximised, and it starts at 220 by 120 and grows only when its content
        // needs more room.
        ui::SetDesignedSize(this, {220, 120});
    }
    QLabel* text;
};

class TFailingForm : public TChildForm {
    Q_OBJECT

public:
    explicit TFailingForm(AppContext& ctx) : TChildForm(ctx)
    {
        // Thrown after the TChildForm base is complete but before the form itself is, so the
        // opener never receives a pointer and has to undo its own preparations without one.
        throw db::DbError(QStringLiteral("Нет связи с базой данных"));
    }
};

// What the main window drives on the orders journal.
class TTestJournalForm : public TChildForm, public OrdersJournalSurface {
    Q_OBJECT

public:
    explicit TTestJournalForm(AppContext& ctx) : TChildForm(ctx)
    {
        setWindowTitle(QStringLiteral("Журнал заказов"));
        panel = new QWidget(this);
        // Both panels start hidden, so that isHidden() later tells whether the main window has
        // shown them.
        panel->hide();
        label = new QLabel(QStringLiteral("Идет формирование:"), panel);
        bar = new QProgressBar(panel);
        call = new QWidget(this);
        call->hide();
        number = new QLabel(call);
        timer = new QTimer(this);
        timer->setInterval(60000);
    }
    QWidget* ProgressBarPanel() override { return panel; }
    QLabel* PBLabel() override { return label; }
    QProgressBar* PB() override { return bar; }
    QWidget* CallPanel() override { return call; }
    QLabel* CallNumber() override { return number; }
    QTimer* CallPanelTimer() override { return timer; }
    int FilterType() const override { return filterType; }
    void PopupPeriodMenu(const QPoint&) override { ++periodMenus; }
    void ApplyColorScheme(const CurrentColors& c, TColor b) override
    {
        colors = c;
        background = b;
    }

    QWidget* panel;
    QLabel* label;
    QProgressBar* bar;
    QWidget* call;
    QLabel* number;
    QTimer* timer;
    int filterType = 0;
    int periodMenus = 0;
    CurrentColors colors;
    TColor background = 0;
};

}  // namespace kv::testing

using namespace kv::testing;

namespace {

// Finishes what a close began. With no event loop running, processEvents alone can leave deferred
// deletions waiting, so they are sent explicitly first, for all objects; the second call then
// handles whatever the deletions posted.
void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class ChildWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        test::StartContext(ctx, *m_db);
        // Commands are refused while UserID is 0, so the fixture signs a user in before the main
        // window is made.
        ctx.session().UserID = 1;
        desk = std::make_unique<TDesktopForm>(ctx);
        desk->resize(1200, 800);
        desk->show();
        // The window gets its fixed size and is shown before a test begins, so that the MDI
        // viewport has its real size when positions are computed from it.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        // One test installs a reporter that refers to a local list. It must not outlive that test,
        // so the reporter is cleared here.
        ui::SetApplicationErrorReporter({});
    }

    template <class T>
    T* open(const QString& name, bool single = false)
    {
        return OpenChildWindow<T>(*desk, {.name = name, .single = single});
    }
    TTestCardForm* card() { return open<TTestCardForm>(QStringLiteral("ClientEditForm")); }
    TTestJournalForm* journal()
    {
        auto* j = open<TTestJournalForm>(QStringLiteral("OrdersListForm"), true);
        // The main window reaches the journal through this pointer. It is set by hand because
        // opening goes through the general template; without it the progress, call and status bar
        // requests would find no journal.
        desk->MDI_OrdersListForm = j;
        return j;
    }
    QString ini(const QString& section, const QString& key)
    {
        // The file is opened afresh for each read, so the value comes from disk and shows what a
        // closed window really stored.
        return IniFile(m_db->dir().file("properties.ini")).readString(section, key);
    }

    // The order matters: members are destroyed in reverse, so the main window goes before the
    // context and the context before the database.
    std::unique_ptr<test::TestDatabase> m_db;
    AppContext ctx;
    std::unique_ptr<TDesktopForm> desk;
};

TEST_F(ChildWindows, NumbersNamesAndButtonsWithGaps)
{
    TTestJournalForm* j = journal();
    EXPECT_EQ(j->Tag, 1);
    EXPECT_EQ(j->objectName(), "OrdersListForm");

    QPointer<TTestCardForm> a = card();
    // Two counts run side by side. The Tag counts all windows, and the journal holds 1, so the
    // first card gets 2; the number in the name counts only the windows of one base, so the same
    // card is ClientEditForm1.
    EXPECT_EQ(a->Tag, 2);
    EXPECT_EQ(a->objectName(), "ClientEditForm1");
    a->SubWindow()->close();
    flush();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(desk->WindowBar->button(2), nullptr);

    TTestCardForm* b = card();
    TTestCardForm* c = card();
    // The freed numbers are filled first: b takes Tag 2 and name 1 again, and only c moves on to
    // Tag 3 and name 2.
    EXPECT_EQ(b->Tag, 2);
    EXPECT_EQ(b->objectName(), "ClientEditForm1");
    EXPECT_EQ(c->Tag, 3);
    EXPECT_EQ(c->objectName(), "ClientEditForm2");

    EXPECT_EQ(desk->WindowBar->count(), 3);
    ASSERT_NE(desk->WindowBar->button(3), nullptr);
    EXPECT_EQ(desk->WindowBar->button(3)->objectName(), "btn3");
    EXPECT_EQ(desk->WindowBar->button(3)->text(), "Карточка клиента");
    EXPECT_EQ(desk->WindowBar->downNumber(), 3);
    EXPECT_EQ(desk->ActiveChild(), c);

    // The first card of the base closes: the next takes its number and name.
    b->SubWindow()->close();
    flush();
    TTestCardForm* d = card();
    EXPECT_EQ(d->Tag, 2);
    EXPECT_EQ(d->objectName(), "ClientEditForm1");
}

TEST_F(ChildWindows, AClosedWindowHoldsItsNumberUntilFreed)
{
    TTestCardForm* a = card();
    a->SubWindow()->close();
    // Not yet freed: the number and the button stay its own.
    TTestCardForm* b = card();
    // Window a still exists and holds 1. Giving 1 out now would leave two windows with one number,
    // and freeing a would then remove the button of the newcomer.
    EXPECT_EQ(b->Tag, 2);
    flush();
    EXPECT_NE(desk->WindowBar->button(2), nullptr);
    EXPECT_EQ(desk->WindowBar->button(1), nullptr);
}

TEST_F(ChildWindows, ASingleWindowIsBroughtBackNotOpenedTwice)
{
    QPointer<TTestListForm> ref;
    int reactivated = 0;
    ChildWindowSteps<TTestListForm> steps;
    // Runs only when an existing single window is brought back, not when it is first made, so two
    // calls give a count of 1.
    steps.reactivated = [&reactivated](TTestListForm&) { ++reactivated; };
    TTestListForm* first =
        OpenChildWindow<TTestListForm>(*desk, {.name = "ClientManagerForm", .single = true}, steps, &ref);
    // Takes the activation away from the list, so that the second call has something to bring
    // back.
    TTestCardForm* other = card();
    EXPECT_EQ(desk->ActiveChild(), other);
    TTestListForm* second =
        OpenChildWindow<TTestListForm>(*desk, {.name = "ClientManagerForm", .single = true}, steps, &ref);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ref, first);
    EXPECT_EQ(reactivated, 1);
    EXPECT_EQ(desk->ChildWindows().size(), 2);
    EXPECT_EQ(desk->ActiveChild(), first);
    EXPECT_EQ(desk->WindowBar->downNumber(), first->Tag);

    first->SubWindow()->close();
    flush();
    EXPECT_TRUE(ref.isNull());
}

TEST_F(ChildWindows, CloseAllWindowsClosesEveryWindowOfTheBase)
{
    QPointer<TTestCardForm> c1 = card();
    QPointer<TTestCardForm> c2 = card();
    // This name ends in ClientEditForm1, so a search that matched the base anywhere in a name
    // would close this window too.
    QPointer<TTestCardForm> crm = open<TTestCardForm>("CRMClientEditForm");
    EXPECT_EQ(crm->objectName(), "CRMClientEditForm1");
    // Leaves a gap at number 1. A loop that counted up from 1 and stopped at the first missing
    // name would never reach card 2.
    c1->SubWindow()->close();
    flush();

    // Only card 2 of the base is open.
    desk->CloseAllWindows("ClientEditForm");
    flush();
    EXPECT_TRUE(c2.isNull());
    EXPECT_FALSE(crm.isNull());
}

TEST_F(ChildWindows, CloseAllWindowsLeavesTheWindowsOfALongerBase)
{
    // The pickers of window 1 and of window 12: "SelectDriverForm1" followed
    // by 21 is the name of the first picker of window 12.
    QPointer<TTestPickerForm> own = open<TTestPickerForm>("SelectDriverForm1");
    QPointer<TTestPickerForm> other = open<TTestPickerForm>("SelectDriverForm12");
    QPointer<TTestPickerForm> single = open<TTestPickerForm>("ClientSearchForm1", true);
    // A single window has no number added, so this one is named ClientSearchForm12, just as a
    // second numbered window of the base ClientSearchForm1 would be. The name alone cannot tell
    // the two apart; the base has to be known as well.
    QPointer<TTestPickerForm> otherSingle = open<TTestPickerForm>("ClientSearchForm12", true);
    EXPECT_EQ(other->objectName(), "SelectDriverForm121");

    desk->CloseAllWindows("SelectDriverForm1");
    desk->CloseAllWindows("ClientSearchForm1");
    flush();
    EXPECT_TRUE(own.isNull());
    EXPECT_TRUE(single.isNull());
    EXPECT_FALSE(other.isNull());
    EXPECT_FALSE(otherSingle.isNull());

    desk->CloseAllWindows("SelectDriverForm12");
    desk->CloseAllWindows("ClientSearchForm12");
    flush();
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(otherSingle.isNull());
}

TEST_F(ChildWindows, AWindowClosesTheWindowsItOpened)
{
    QPointer<TTestListForm> list = open<TTestListForm>("ClientManagerForm", true);
    QPointer<TTestPickerForm> p1 = open<TTestPickerForm>("TestPickerForm");
    QPointer<TTestPickerForm> p2 = open<TTestPickerForm>("TestPickerForm");
    // Its base is not among the DependentWindows of the list, so it stays open when the list and
    // both pickers close.
    QPointer<TTestCardForm> other = card();

    // Busy: it refuses, and nothing else closes.
    list->busy = true;
    list->SubWindow()->close();
    flush();
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(p1.isNull());

    list->busy = false;
    list->SubWindow()->close();
    flush();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(p1.isNull());
    EXPECT_TRUE(p2.isNull());
    EXPECT_FALSE(other.isNull());
}

TEST_F(ChildWindows, GeometryIsKeptPerWindowClass)
{
    TTestCardForm* w = card();
    QMdiSubWindow* sub = w->SubWindow();
    // No stored geometry: the designed size, centred in the free area.
    EXPECT_EQ(w->size(), QSize(320, 200));
    // The size of 320 by 200 is that of the form, while centring uses the larger frame around it.
    EXPECT_EQ(sub->pos(), CentredPosition(desk->mdiArea()->viewport()->size(), sub->size()));
    EXPECT_NE(sub->pos(), QPoint(0, 0));

    // These are frame measures, and the same four numbers are stored and later restored. Storing
    // the size of the form instead would make the window shrink by its frame at each reopening.
    sub->setGeometry(40, 30, 500, 350);
    sub->close();
    flush();
    EXPECT_EQ(ini("TTestCardForm", "Left"), "40");
    EXPECT_EQ(ini("TTestCardForm", "Top"), "30");
    EXPECT_EQ(ini("TTestCardForm", "Height"), "350");
    EXPECT_EQ(ini("TTestCardForm", "Width"), "500");

    w = card();
    EXPECT_EQ(w->SubWindow()->geometry(), QRect(40, 30, 500, 350));
    w->SubWindow()->close();
    flush();

    // Height and Width of 0 keep the designed size.
    IniFile f(m_db->dir().file("properties.ini"));
    f.writeInteger("TTestCardForm", "Left", 10);
    f.writeInteger("TTestCardForm", "Top", 20);
    // Position and size are judged separately: Left and Top still apply, while the zeros give the
    // designed 320 by 200.
    f.writeInteger("TTestCardForm", "Height", 0);
    f.writeInteger("TTestCardForm", "Width", 0);
    w = card();
    EXPECT_EQ(w->SubWindow()->pos(), QPoint(10, 20));
    EXPECT_EQ(w->size(), QSize(320, 200));

    // Closed maximised: the stored geometry stays.
    w->SubWindow()->showMaximized();
    w->SubWindow()->close();
    flush();
    EXPECT_EQ(ini("TTestCardForm", "Left"), "10");
    EXPECT_EQ(ini("TTestCardForm", "Height"), "0");
}

TEST_F(ChildWindows, MaximisedWindowsAndTheAutoMaximizedOption)
{
    TTestCardForm* a = card();
    a->SubWindow()->showMaximized();
    // The previous window was maximised: so is the next.
    TTestCardForm* b = card();
    EXPECT_TRUE(b->SubWindow()->isMaximized());
    a->SubWindow()->close();
    b->SubWindow()->close();
    flush();

    // Closed in the normal state once the other became active: stored.
    const QString stored = ini("TTestCardForm", "Left");
    EXPECT_NE(stored, "");

    // MaxWinState remembers that the previous window was maximised. It is cleared so that only the
    // option can be what maximises the next card.
    desk->MaxWinState = false;
    ctx.options().personal.AutoMaximized = true;
    TTestCardForm* c = card();
    EXPECT_TRUE(c->SubWindow()->isMaximized());
    c->SubWindow()->showNormal();
    // Moved to a place of its own, so that an unwanted write would change the stored Left and be
    // noticed.
    c->SubWindow()->setGeometry(5, 6, 300, 300);
    c->SubWindow()->close();
    flush();
    // With the option geometry is never written.
    EXPECT_EQ(ini("TTestCardForm", "Left"), stored);
}

TEST_F(ChildWindows, ACardOpensAtItsOwnSizeAndItsFrameHoldsIt)
{
    // After a maximised window, and with the option of maximised windows: a
    // card is never maximised, and its frame offers no maximising.
    TTestCardForm* a = card();
    a->SubWindow()->showMaximized();
    auto* fixed = open<TTestFixedCardForm>(QStringLiteral("DispEditForm"));
    flush();
    // Opening the fixed card has not cleared the memory of the maximised state, so a later window
    // that may grow still follows it.
    EXPECT_TRUE(desk->MaxWinState);
    EXPECT_TRUE(fixed->FixedSize());
    EXPECT_FALSE(fixed->SubWindow()->isMaximized());
    EXPECT_FALSE(fixed->SubWindow()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(fixed->size(), QSize(220, 120));
    EXPECT_TRUE(fixed->SubWindow()->rect().contains(fixed->geometry()));
    fixed->SubWindow()->close();
    ctx.options().personal.AutoMaximized = true;
    fixed = open<TTestFixedCardForm>(QStringLiteral("DispEditForm"));
    flush();
    EXPECT_FALSE(fixed->SubWindow()->isMaximized());
    // A window that may grow still follows the option.
    EXPECT_TRUE(card()->SubWindow()->isMaximized());
    ctx.options().personal.AutoMaximized = false;

    // A card that needs more room than designed (a longer text, a larger
    // font) grows, and its frame with it: nothing of it is cut.
    fixed->SubWindow()->showNormal();
    fixed->text->setText(QStringLiteral("ФИО диспетчера, как его пишут в договоре и в заявках:"));
    flush();
    EXPECT_GT(fixed->width(), 220);
    EXPECT_TRUE(fixed->SubWindow()->rect().contains(fixed->geometry()));
    // The frame is exactly as large as the content asks for, so it neither cuts the longer text
    // nor leaves spare room around it.
    EXPECT_EQ(fixed->SubWindow()->size(), fixed->SubWindow()->minimumSizeHint());
}

TEST_F(ChildWindows, AResultForAClosedWindowIsNotTakenByItsSuccessor)
{
    auto* input = new TInputBoxForm(desk.get());
    input->Exchange = &ctx.exchange();
    QPointer<TTestCardForm> a = card();
    input->InputLabel->setText("Название группы:");
    input->InputText->setText("Постоянные");
    // The dialog keeps the reference of the window that asked, together with the slot number.
    // After a is freed, b gets the same Tag 1, so a result addressed by number would land in the
    // wrong window; the reference tells them apart.
    input->Wnd = a->Ref();
    input->Prm = 6;

    a->SubWindow()->close();
    flush();
    TTestCardForm* b = card();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(b->Tag, 1);
    input->OKBtnClick();
    EXPECT_EQ(input->Tag, 1);
    EXPECT_EQ(desk->ParamExchange.Get(b->Ref(), 6), "");

    // Its own dialog's result reaches the window when it is activated again.
    input->Wnd = b->Ref();
    input->Prm = 6;
    input->OKBtnClick();
    EXPECT_EQ(desk->ParamExchange.Get(b->Ref(), 6), "Постоянные");
    // Opening c takes the activation from b, so that the button call below is a real change of
    // window and runs FormActivate, which empties the slot.
    TTestCardForm* c = card();
    EXPECT_EQ(desk->ActiveChild(), c);
    desk->ActivateWindowButton(b->Tag);
    EXPECT_EQ(b->slot6, "Постоянные");
    EXPECT_EQ(desk->ParamExchange.Get(b->Ref(), 6), "");
    EXPECT_GE(b->activations, 2);
}

TEST_F(ChildWindows, AnErrorWhileOpeningLeavesTheMainWindowUsable)
{
    QAction command("Клиенты");
    // Everything that opening changes must be restored by the time the exception leaves it, so the
    // state of the main window, the command and the cursor is checked before flush. Only the
    // half-made window may wait for its deferred deletion.
    auto check = [&] {
        EXPECT_TRUE(desk->isEnabled());
        EXPECT_TRUE(desk->updatesEnabled());
        EXPECT_TRUE(command.isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        flush();
        EXPECT_TRUE(desk->ChildWindows().isEmpty());
        EXPECT_EQ(desk->WindowBar->count(), 0);
    };

    // A loader fails after the window button exists.
    ChildWindowSteps<TTestCardForm> failingLoad;
    failingLoad.load = [](TTestCardForm&) { throw db::DbError("Нет связи с базой данных"); };
    EXPECT_THROW(OpenChildWindow<TTestCardForm>(*desk, {.name = "ClientEditForm", .command = &command}, failingLoad),
                 db::DbError);
    check();

    // Before the button.
    ChildWindowSteps<TTestCardForm> failingPrepare;
    // The prepare step runs before the window has a button and the load step after it. The two
    // failures therefore need different amounts of undoing, yet both must end with an empty window
    // bar.
    failingPrepare.prepare = [](TTestCardForm&) { throw std::runtime_error("сбой"); };
    EXPECT_THROW(OpenChildWindow<TTestCardForm>(*desk, {.name = "ClientEditForm", .command = &command},
                                                failingPrepare),
                 std::runtime_error);
    check();

    // The window itself cannot be made.
    EXPECT_THROW(OpenChildWindow<TFailingForm>(*desk, {.name = "FailingForm", .command = &command}), db::DbError);
    check();

    // The protocol goes on as before.
    TTestCardForm* w = card();
    // The failed attempts have used up no numbers: both the Tag and the name start from 1.
    EXPECT_EQ(w->Tag, 1);
    EXPECT_EQ(w->objectName(), "ClientEditForm1");
}

TEST_F(ChildWindows, ARibbonCommandShowsItsErrorAndTheProgramGoesOn)
{
    QStringList shown;
    ui::SetApplicationErrorReporter([&shown](const QString& m) { shown.append(m); });
    QAction* a = desk->BindCommand(cmd::ClientManagerBtn, [this] {
        ChildWindowSteps<TTestListForm> steps;
        // The error has to be caught before it leaves the bound handler, because an exception must
        // not travel through a Qt signal. Its text goes to the reporter instead.
        steps.load = [](TTestListForm&) { throw db::DbError("Таблица недоступна"); };
        OpenChildWindow<TTestListForm>(*desk, {.name = "ClientManagerForm", .single = true,
                                               .command = desk->Command(cmd::ClientManagerBtn)},
                                       steps);
    });
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(shown, QStringList{"Таблица недоступна"});
    EXPECT_TRUE(desk->isEnabled());
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(desk->updatesEnabled());
}

TEST_F(ChildWindows, ASecondClickWhileAWindowOpensOpensNothing)
{
    int runs = 0;
    QAction* a = desk->BindCommand(cmd::ClientManagerBtn, [this, &runs] {
        ++runs;
        ChildWindowSteps<TTestListForm> steps;
        // The user clicks again while the window is being built and while
        // its lists load (a loader's question lets clicks through).
        steps.prepare = [this](TTestListForm&) { desk->Command(cmd::ClientManagerBtn)->trigger(); };
        // This click gets through and raises runs to 2. The nested call finds the single window
        // and only brings it back without running load, which would otherwise click again without
        // end.
        steps.load = [this](TTestListForm&) { desk->Command(cmd::ClientManagerBtn)->trigger(); };
        OpenChildWindow<TTestListForm>(
            *desk, {.name = "ClientManagerForm", .single = true, .command = desk->Command(cmd::ClientManagerBtn)},
            steps);
    });
    a->trigger();
    // The click while it was built did nothing; the one while it loaded
    // found the window there.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(desk->ChildWindows().size(), 1);
    EXPECT_TRUE(a->isEnabled());
}

TEST_F(ChildWindows, NothingRunsBeforeTheSignIn)
{
    int runs = 0;
    // Records the titles of modal windows, so an empty list shows that the refused commands raised
    // no message either.
    test::ModalAnswerer any;
    QAction* a = desk->BindCommand(cmd::ClientManagerBtn, [&runs] { ++runs; });
    ctx.session().UserID = 0;
    a->trigger();
    EXPECT_FALSE(desk->RunCommand(cmd::ClientManagerBtn));
    EXPECT_FALSE(desk->CommandAllowed(cmd::ClientManagerBtn));
    desk->MainMenuApplicationMenuClick();
    EXPECT_FALSE(desk->BackstageOpen());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(any.titles.isEmpty());

    ctx.session().UserID = 1;
    a->trigger();
    EXPECT_TRUE(desk->RunCommand(cmd::ClientManagerBtn));
    // One run from the trigger and one from RunCommand; the refused attempts added none.
    EXPECT_EQ(runs, 2);
}

TEST_F(ChildWindows, CommandsShowOnceBound)
{
    ui::TRibbon* ribbon = desk->MainMenu;
    EXPECT_FALSE(ribbon->isTabShown("EditorsTab"));
    EXPECT_FALSE(ribbon->command("ClientManagerBtn")->isVisible());
    // Nothing to bind: an id the registry lacks, an item of a window the
    // ribbon does not hold.
    EXPECT_EQ(desk->BindCommand(CommandId(), [] {}), nullptr);
    EXPECT_EQ(desk->BindCommand(CommandId::fromIndex(0xFFF0), [] {}), nullptr);
    EXPECT_EQ(desk->BindCommand(cmd::TOrderForm::AddClientBtn, [] {}), nullptr);

    int runs = 0;
    desk->BindCommand(cmd::ClientManagerBtn, [&runs] { ++runs; });
    EXPECT_TRUE(ribbon->isTabShown("EditorsTab"));
    EXPECT_TRUE(ribbon->isGroupShown("EditorsTab", "Контрагенты"));
    EXPECT_TRUE(ribbon->isGroupShown("ContractorsBar"));
    // A group appears only with a bound command of its own. The tab is already visible because of
    // the other group.
    EXPECT_FALSE(ribbon->isGroupShown("EditorsTab", "Редакторы"));
    ribbon->command("ClientManagerBtn")->trigger();
    EXPECT_EQ(runs, 1);
    // A right that hides it hides the group and the tab again.
    ribbon->command("ClientManagerBtn")->setVisible(false);
    EXPECT_FALSE(ribbon->isTabShown("EditorsTab"));
}

TEST_F(ChildWindows, WindowBarButtonsBringTheirWindowsToTheFront)
{
    TTestCardForm* a = card();
    TTestCardForm* b = card();
    EXPECT_EQ(desk->ActiveChild(), b);
    desk->WindowBar->button(a->Tag)->click();
    EXPECT_EQ(desk->ActiveChild(), a);
    EXPECT_EQ(desk->WindowBar->downNumber(), a->Tag);
    // Again on the active window: nothing changes.
    desk->ActivateWindowButton(a->Tag);
    EXPECT_EQ(desk->ActiveChild(), a);
    EXPECT_EQ(a->Tag, 1);
    EXPECT_EQ(b->Tag, 2);
    // Harmless calls.
    desk->SetActive(0);
    // Numbers start at 1, so 0 names no window, and 77 has no button. Both calls must leave the
    // two existing buttons alone.
    desk->DeleteBtn(0);
    desk->DeleteBtn(77);
    EXPECT_EQ(desk->WindowBar->count(), 2);
}

TEST_F(ChildWindows, TheJournalFillsTheFreeAreaAndIsNeverCentred)
{
    TTestJournalForm* j = journal();
    desk->VisualUpdate();
    EXPECT_EQ(j->SubWindow()->geometry(), QRect(QPoint(0, 0), desk->mdiArea()->viewport()->size()));
    card();
    // The journal is not the active window now, yet it must follow the new size of the free area.
    desk->resize(1300, 850);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->SubWindow()->geometry(), QRect(QPoint(0, 0), desk->mdiArea()->viewport()->size()));
}

TEST_F(ChildWindows, StatusBarZonesReachTheJournal)
{
    TTestJournalForm* j = journal();
    desk->StatusBarMouseDown(300, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(j->periodMenus, 1);
    desk->StatusBarMouseMove(300);
    EXPECT_EQ(desk->StatusBar->toolTip(), "Быстрый фильтр");

    MainCommandDef cancel{cmd::OrdersTab, "Навигация", {}, cmd::DeleteFilterLBtn, "Отменить фильтр", "search", "",
                          CommandKind::Small};
    // BindCommand gives nothing for a command that the ribbon does not hold, so this one is added
    // before it is bound.
    desk->MainMenu->addCommand(cancel);
    int cancelled = 0;
    desk->BindCommand(cmd::DeleteFilterLBtn, [&cancelled] { ++cancelled; });
    j->filterType = 5;
    desk->StatusBarMouseMove(495);
    EXPECT_EQ(desk->StatusBar->toolTip(), "Отменить фильтр (ESC)");
    desk->StatusBarMouseDown(495, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    // Still 1 from the first click: the click at 495 ran the cancel command and did not open the
    // period menu as well.
    EXPECT_EQ(j->periodMenus, 1);

    // Outside the zones nothing.
    desk->StatusBarMouseDown(264, QPoint(10, 10), Qt::LeftButton);
    desk->StatusBarMouseMove(264);
    EXPECT_EQ(desk->StatusBar->toolTip(), "");
    // The print zone shows its hint only when its panel has text.
    desk->StatusBarMouseMove(700);
    EXPECT_EQ(desk->StatusBar->toolTip(), "");
    desk->StatusBar->setPanelText(4, "Заявка");
    desk->StatusBarMouseMove(700);
    EXPECT_EQ(desk->StatusBar->toolTip(), "Тип печатной заявки");
    // Far beyond the 1200 pixels of the main window: the last zone still answers there.
    desk->StatusBarMouseMove(3000);
    EXPECT_EQ(desk->StatusBar->toolTip(), "Выбрать фирму");
}

TEST_F(ChildWindows, ProgressPanelAndCallNoticeOnTheJournal)
{
    // Without the journal: nothing happens, nothing fails.
    desk->StartProgressBar(3, "Идет формирование:");
    desk->NextProgressBarAction();
    desk->HideProgressBarAction();
    desk->ShowCallPanel("+79161234567");

    TTestJournalForm* j = journal();
    desk->StartProgressBar(3, "Формирование счетов:");
    EXPECT_FALSE(j->panel->isHidden());
    EXPECT_EQ(j->label->text(), "Формирование счетов:");
    EXPECT_EQ(j->bar->maximum(), 3);
    EXPECT_EQ(j->bar->value(), 0);
    desk->NextProgressBarAction();
    desk->NextProgressBarAction();
    EXPECT_FALSE(j->panel->isHidden());
    // The third step of three reaches the maximum and hides the panel; after two it was still
    // shown.
    desk->NextProgressBarAction();
    EXPECT_TRUE(j->panel->isHidden());

    desk->StartProgressBar(10, "Формирование:");
    desk->NextProgressBarAction();
    // Ending early fills the bar first, so it goes from 1 to 10 before the panel is hidden.
    desk->HideProgressBarAction();
    EXPECT_EQ(j->bar->value(), 10);
    EXPECT_TRUE(j->panel->isHidden());

    desk->ShowCallPanel("+7 (916) 123-45-67");
    // The number has 18 characters: the first 14 are kept and three dots are added, 17 in all.
    EXPECT_EQ(j->number->text(), "+7 (916) 123-4...");
    EXPECT_FALSE(j->call->isHidden());
    EXPECT_TRUE(j->timer->isActive());
}

TEST_F(ChildWindows, AccentRepaintsOpenWindowsTheJournalAndTheDialogs)
{
    auto* info = new TMessageInformation(desk.get());
    // Every test that uses the accent or colour scheme items calls this before touching them.
    desk->BuildSettingsPages();
    TTestJournalForm* j = journal();
    TTestCardForm* a = card();
    const QString blueHot = TColorToHex(AccentColors(1).Hot);
    const QString greenHot = TColorToHex(AccentColors(2).Hot);
    EXPECT_TRUE(a->styleSheet().contains(blueHot));

    desk->Accent1Click(desk->Accent2);
    EXPECT_EQ(desk->CurHotColor, AccentColors(2).Hot);
    EXPECT_EQ(desk->CurDownColor, AccentColors(2).Down);
    EXPECT_EQ(desk->CurSuperColor, AccentColors(2).Super);
    EXPECT_TRUE(a->styleSheet().contains(greenHot));
    EXPECT_EQ(j->colors, AccentColors(2));
    EXPECT_EQ(j->background, clWhite);
    // QColor::name() gives lower-case hex digits, so the case of the style sheet must not decide
    // the match.
    EXPECT_TRUE(info->MessageIcon->styleSheet().contains(ui::ToQColor(AccentColors(2).Down).name(), Qt::CaseInsensitive));
    // Exactly one accent ticked.
    EXPECT_FALSE(desk->Accent1->isChecked());
    EXPECT_TRUE(desk->Accent2->isChecked());
    TTestCardForm* b = card();
    EXPECT_TRUE(b->styleSheet().contains(greenHot));

    // Back to blue: the open windows follow too.
    desk->Accent1Click(desk->Accent1);
    EXPECT_TRUE(a->styleSheet().contains(blueHot));
    EXPECT_FALSE(a->styleSheet().contains(greenHot));
    EXPECT_TRUE(b->styleSheet().contains(blueHot));
    EXPECT_EQ(j->colors, AccentColors(1));

    // The ticked one clicked again stays the only ticked one.
    desk->Accent1->setChecked(false);
    desk->Accent1Click(desk->Accent1);
    EXPECT_TRUE(desk->Accent1->isChecked());
    EXPECT_EQ(int(desk->Accent2->isChecked() + desk->Accent3->isChecked() + desk->Accent4->isChecked()
                  + desk->Accent5->isChecked()),
              0);
}

TEST_F(ChildWindows, NoAccentTickedGivesTheBlueColours)
{
    desk->BuildSettingsPages();
    // Accent 4 is chosen first, so that the blue found below is a real fallback and not just the
    // starting state.
    desk->Accent1Click(desk->Accent4);
    EXPECT_EQ(desk->SelectedAccent(), 4);
    // None chosen (a stored accent the program does not know).
    ctx.options().personal.Accent = 0;
    desk->ApplyColorScheme();
    EXPECT_EQ(desk->CurHotColor, AccentColors(1).Hot);
    EXPECT_EQ(desk->SelectedAccent(), 1);
}

TEST_F(ChildWindows, ThemeIconsAndBackground)
{
    desk->BuildSettingsPages();
    desk->ColorScheme1Click(desk->ColorScheme3);
    EXPECT_EQ(desk->MainMenu->colorScheme(), 3);
    EXPECT_FALSE(desk->ColorScheme2->isChecked());
    EXPECT_EQ(desk->SelectedColorScheme(), 3);

    desk->ColorButtons->setChecked(false);
    // The check box is changed from code here, so the scheme is applied by hand to carry its state
    // to the ribbon.
    desk->ApplyColorScheme();
    EXPECT_FALSE(desk->MainMenu->multicoloured());

    // The background reaches the journal when the settings view closes.
    TTestJournalForm* j = journal();
    desk->ApplyColorScheme();
    desk->MainMenuApplicationMenuClick();
    EXPECT_TRUE(desk->BackstageOpen());
    EXPECT_FALSE(desk->WindowBar->isVisible());
    EXPECT_FALSE(desk->MainMenu->isVisible());
    desk->SetBackgroundColor(RgbToTColor(0xF0, 0xF0, 0xE0));
    // The new colour is only held while the settings view is open; the journal keeps white until
    // the view closes.
    EXPECT_EQ(j->background, clWhite);
    desk->RibbonBackstageViewCloseUp();
    EXPECT_FALSE(desk->BackstageOpen());
    EXPECT_TRUE(desk->WindowBar->isVisible());
    EXPECT_EQ(j->background, RgbToTColor(0xF0, 0xF0, 0xE0));
}

#include "ChildWindowTest.moc"
