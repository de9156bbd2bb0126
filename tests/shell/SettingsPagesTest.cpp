/*
 * Drives the settings pages of the main window as a user would, and checks what reaches the
 * options, the database, the ribbon and the orders journal. A fixture opens a context and window
 * on a test database, applies settings and rights, and reads stored values back by query. Opening
 * again on the same database plays a restart, so a test changes boxes and fields, saves, reopens
 * and looks for the same state. A substitute journal keeps a column set in the user's settings and
 * counts reloads and stores, and a substitute opener records addresses. Pointers taken from the
 * window end with the next opening.
 */
#include "platform/db/Query.h"
#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/ColumnListPage.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/InputBoxUnit.h"
#include "shell/windows/LongMessageInformationUnit.h"
#include "shell/windows/MessageInformationUnit.h"
#include "shell/windows/MessageQuestionUnit.h"
#include "shell/windows/OrdersJournalSurface.h"
#include "shell/windows/SettingsPages.h"
#include "shell/windows/ShellCommands.h"
#include "support/AllRights.h"
#include "support/CommandPrinter.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/LinkLabel.h"
#include "ui/Ribbon.h"
#include "ui/RowHover.h"
#include "ui/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

namespace {

// Remembers what would have been opened.
class RecordingOpener : public Opener {
public:
    // Answers true so that the calling command takes the file or address as opened and shows no
    // error. The entries stay in call order, and tests compare them by index.
    bool open(const QString& fileOrAddress) override
    {
        opened.append(fileOrAddress);
        return true;
    }
    QStringList opened;
};

// Object names of the pages in the backstage view. One test shuts pages out by right and expects
// the rest of this list to stay open; another measures the texts on each entry.
const QStringList kSettingsPageNames = {"OrderListColumnsSheet", "OrderListSettingsSheet", "ViewSheet", "SystemConfigSheet",
                                        "ReportSettingsSheet", "AdditionalSheet"};

}  // namespace

namespace kv::testing {

// An orders journal that keeps a column set as the journal does: read from
// the user's settings when opened, written back when asked.
class TColumnsJournalForm : public TChildForm, public OrdersJournalSurface {
    Q_OBJECT

public:
    // Fills in the standard set first and then lays the stored settings over it, position by
    // position. A position with nothing usable stored therefore keeps its standard kind,
    // visibility and width.
    explicit TColumnsJournalForm(AppContext& ctx) : TChildForm(ctx)
    {
        panel = new QWidget(this);
        panel->hide();
        label = new QLabel(panel);
        bar = new QProgressBar(panel);
        call = new QWidget(this);
        call->hide();
        number = new QLabel(call);
        timer = new QTimer(this);
        SetDefaultColumns();
        for (int p = 1; p <= 77; ++p) {
            const auto i = std::size_t(p);
            // A kind has to be above 0, while visibility and width also accept 0: a stored 0 there
            // means a hidden column or a width of nothing, not a missing value.
            if (const int kind = ctx.settings().LoadParamValue(QStringLiteral("ColType%1").arg(p)); kind > 0)
                ColType[i] = kind;
            if (const int shown = ctx.settings().LoadParamValue(QStringLiteral("ColShow%1").arg(p)); shown >= 0)
                ColShow[i] = shown == 1;
            if (const int width = ctx.settings().LoadParamValue(QStringLiteral("ColWidth%1").arg(p)); width >= 0)
                ColSize[i] = width;
        }
    }
    QWidget* ProgressBarPanel() override { return panel; }
    QLabel* PBLabel() override { return label; }
    QProgressBar* PB() override { return bar; }
    QWidget* CallPanel() override { return call; }
    QLabel* CallNumber() override { return number; }
    QTimer* CallPanelTimer() override { return timer; }
    int FilterType() const override { return 0; }
    void PopupPeriodMenu(const QPoint&) override {}
    void ApplyColorScheme(const CurrentColors&, TColor) override {}
    // Counted instead of acted on, so a test can tell that closing the settings view or restoring
    // the defaults reloads the journal once.
    void Reload(bool) override { ++reloads; }

    // The list does the copying and is handed this journal, whose arrays it works on;
    // StoreColumnList below goes the opposite way by the same means.
    void LoadColumnList(ColumnList& list) override { list.LoadColumnList(*this); }
    void StoreColumnList(const ColumnList& list) override
    {
        // Lets a test show that a refused user's page never wrote to the journal, which the arrays
        // alone could not show if the same values were written back.
        ++stores;
        list.StoreColumnList(*this);
    }
    // Position p shows kind p, the first 11 are visible and all are 60 wide. Tests lean on these
    // numbers: position 33 holds kind 33 and starts hidden, and so does position 20.
    void SetDefaultColumns() override
    {
        for (int p = 1; p <= 77; ++p) {
            const auto i = std::size_t(p);
            ColType[i] = p;
            ColShow[i] = p <= 11;
            ColSize[i] = 60;
        }
    }
    // Writes three parameters per position, under the names the constructor reads. Visibility goes
    // out as 1 or 0 because the constructor takes a stored value as shown only when it equals 1.
    void SaveColumnSet() override
    {
        for (int p = 1; p <= 77; ++p) {
            const auto i = std::size_t(p);
            ctx().settings().SaveParamValue(QStringLiteral("ColType%1").arg(p), ColType[i]);
            ctx().settings().SaveParamValue(QStringLiteral("ColShow%1").arg(p), ColShow[i] ? 1 : 0);
            ctx().settings().SaveParamValue(QStringLiteral("ColWidth%1").arg(p), ColSize[i]);
        }
    }
    // Gives three functions from a column kind to its title, hint and note. Kind 33 has a title
    // and note of its own, so a test can follow that column by its text after it has been moved.
    ColumnKindTexts ColumnTexts() const override
    {
        return {[](int k) { return k == 33 ? QStringLiteral("Сумма") : QStringLiteral("Столбец %1").arg(k); },
                [](int k) { return QStringLiteral("Подсказка %1").arg(k); },
                [](int k) { return k == 33 ? QStringLiteral("Дата оплаты") : QStringLiteral("—"); }};
    }

    // The index is the position in the grid and the value is the kind shown there. With 78
    // elements the positions 1 to 77 index directly, and element 0 is not used.
    std::array<int, 78> ColType{};
    std::array<bool, 78> ColShow{};
    std::array<int, 78> ColSize{};
    int reloads = 0;
    int stores = 0;

private:
    QWidget* panel;
    QLabel* label;
    QProgressBar* bar;
    QWidget* call;
    QLabel* number;
    QTimer* timer;
};

}  // namespace kv::testing

using kv::testing::TColumnsJournalForm;

// The main window on a test database of either kind, signed in as user 1.
class SettingsDesk : public DbTest {
protected:
    void SetUp() override
    {
        // The base sets up the database first, since the statements below and the window opened at
        // the end both work on it.
        DbTest::SetUp();
        // ST starts at 1 so that the 0 found after SaveUserSetting proves that saving changed it.
        db().exec("update Пользователи set ST=1, PC='PC-01' where ID=1");
        // A user with a journal column shown (else the sign-in sets the
        // boxes of the standard layout).
        db().exec("insert into Настройки (User_ID, Параметр, Значение) values (1, 'ColShow1', 1)");
        open();
    }
    void TearDown() override
    {
        // The window was built on a reference to the context, so it goes first. The context has
        // its own connection to the test database and must be gone before the base takes that
        // down.
        desk.reset();
        ctx.reset();
        DbTest::TearDown();
    }
    // A run of the program up to its sign-in; every command of the ribbon
    // bound to nothing unless the test binds its own.
    void open(const QString& serviceHost = {}, bool bindRibbon = true)
    {
        // The old window must go before its context is replaced below, because it still refers to
        // it.
        desk.reset();
        ctx = std::make_unique<AppContext>();
        // The same database is opened on each call, which is what makes a second open() a restart:
        // whatever the previous run saved is there to be read.
        ctx->db().open(tdb().params());
        ctx->env().InternetServer = server();
        ctx->env().ProgramDir = tdb().dir().path();
        ctx->env().WorkDir = tdb().dir().path();
        ctx->env().Settings.serviceHost = serviceHost;
        // A fixed version, since the support address is expected to carry it as text.
        ctx->env().CurrentVersion = "3.0.0.7";
        // A new recorder for each run, so the list of opened addresses starts empty and indexes
        // count from this opening.
        opener = std::make_shared<RecordingOpener>();
        ctx->setOpener(opener);
        ctx->session().UserID = 1;
        ctx->session().UserFullName = "Администратор";
        ctx->session().WorkstationID = "PC-01";
        desk = std::make_unique<TDesktopForm>(*ctx);
        // The dialogs are created for this window and handed to it as their parent. The pointer is
        // kept because tests read the message text and the state of its box, and it is set anew
        // with each opening.
        info = new TMessageInformation(desk.get());
        new TMessageQuestion(desk.get());
        new TLongMessageInformation(desk.get());
        new TInputBoxForm(desk.get());
        // A bound command counts as having something to run, so its groups and tabs are not hidden
        // as empty. The help test passes false, as it checks which commands BindShellCommands
        // offers by itself.
        if (bindRibbon)
            for (const MainCommandDef& c : MainCommands())
                desk->BindCommand(c.command, [] {});
        desk->resize(1280, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    // What the sign-in does for the settings.
    void signIn(std::initializer_list<const char*> refused = {})
    {
        // Everything is granted first and the refused keys are then cleared; the other way round
        // the refusals would be lost. A key must be the name of an existing right, since the
        // returned flag is written through at once.
        test::GrantAllRights(desk->rights());
        for (const char* key : refused)
            *desk->rights().accessFlag(QString::fromUtf8(key)) = false;
        // Settings are loaded before the ribbon is adjusted, because the quick access bar follows
        // loaded options such as QuickFilter as well as the rights.
        desk->LoadUserSetting();
        desk->ApplyRights();
        desk->ApplyQuickAccessBar();
    }
    // A box of the pages (built when the settings view first opens, or here).
    QCheckBox* box(const QString& name)
    {
        // The pages may not exist yet, and until they are built there is no box to find. The name
        // is the Qt object name, searched in the whole window.
        desk->BuildSettingsPages();
        QCheckBox* b = desk->findChild<QCheckBox*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // A click as the user makes it.
    void click(const QString& name) { box(name)->click(); }
    QString constant(const QString& key)
    {
        Query q(db(), "select Значение from Константы where Ключ=:K");
        q.bind("K", key).open();
        return q.eof() ? "<none>" : q.str("Значение");
    }
    int param(const QString& key)
    {
        // Reads a setting of user 1, the user each run signs in as. A missing row gives -1, which
        // keeps it apart from a stored 0.
        Query q(db(), "select Значение from Настройки where User_ID=1 and Параметр=:P");
        q.bind("P", key).open();
        return q.eof() ? -1 : q.integer("Значение");
    }
    TSettingsPages& pages()
    {
        // Call this again after open() instead of keeping the reference, because the pages belong
        // to the window that open() replaces.
        desk->BuildSettingsPages();
        return *desk->OptionPages;
    }
    TColumnsJournalForm* journal()
    {
        // Opens the substitute journal and enters it in the window's own pointer for the journal,
        // through which the window reaches its columns. Call it before opening the column page,
        // which fills its grid from the journal.
        auto* j = OpenChildWindow<TColumnsJournalForm>(*desk, {.name = "OrdersListForm", .single = true});
        desk->MDI_OrdersListForm = j;
        return j;
    }
    TColumnListPage& columns()
    {
        desk->BuildSettingsPages();
        return *desk->OrderListColumnsSheet;
    }
    QStringList gridTitles()
    {
        // Titles from top to bottom in the present row order. Rows hidden by a search are
        // included.
        QStringList t;
        for (int r = 0; r < columns().Grid->topLevelItemCount(); ++r)
            t.append(columns().Grid->topLevelItem(r)->text(0));
        return t;
    }

    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TDesktopForm> desk;
    std::shared_ptr<RecordingOpener> opener;
    // Not owned here: it points to the dialog created in the latest open().
    TMessageInformation* info = nullptr;
};
KV_INSTANTIATE_DB_TEST(SettingsDesk);

TEST_P(SettingsDesk, ChangesOnThePagesAreFoundAgainAfterARestart)
{
    // The whole round trip: boxes and fields change the options in memory, SaveUserSetting writes
    // them, and a new run has to show them again.
    signIn();
    click("HideZeros");
    click("OrderPriority3");
    click("FastMainMenu");
    click("QuickFilter");
    // One handler serves the accent boxes and takes the chosen one as its argument, so passing the
    // fourth box selects accent 4 despite the handler's name.
    desk->Accent1Click(desk->Accent4);
    click("ConfirmExit");
    click("SameActiveOnly");
    click("ReportMargin5");
    click("OrderData2");
    click("MobileSending");
    click("UseTKM");
    // Emptied first because typing adds to the text already there. Key clicks are used so that the
    // field's own input rules and signals take part.
    pages().DayForPayValue->clear();
    QTest::keyClicks(pages().DayForPayValue, "12");
    // The leading blank belongs to the value. The page puts it directly after a sample amount, so
    // 1000 and " грн" must read "1000 грн" after the restart.
    pages().CurrencyValue->setText(" грн");
    // Typed without clearing, so the ",5" joins what the field already holds and "0,5" is the
    // value expected in the database.
    QTest::keyClicks(pages().Insure, ",5");
    EXPECT_EQ(pages().CurrencyRateSource->text(), "https://www.cbr.ru");
    pages().CurrencyRateSource->clear();
    QTest::keyClicks(pages().CurrencyRateSource, "https://cbr.example.test");
    desk->MY_FAV_LIST = {"+FindBtn", "CRMBtn"};
    // The caches follow the fields at once, before anything is saved, and hold the number 12
    // rather than the text.
    EXPECT_EQ(ctx->caches().DayForPay, 12);
    EXPECT_TRUE(ctx->caches().UseTKM);
    desk->SaveUserSetting();

    // Personal options go to the settings of the user, system ones to the shared constants. A
    // group of boxes is stored as one number: OrderPriority3 gives 3, and Accent4 gives 4.
    EXPECT_EQ(param("HideZeros"), 1);
    EXPECT_EQ(param("OrderPriority"), 3);
    EXPECT_EQ(param("Accent"), 4);
    EXPECT_EQ(constant("ConfirmExit"), "1");
    EXPECT_EQ(constant("SameMode"), "2");
    EXPECT_EQ(constant("ReportMargin"), "5");
    EXPECT_EQ(constant("OrderData"), "11001111111111");
    EXPECT_EQ(constant("DayForPayValue"), "12");
    EXPECT_EQ(constant("Insure"), "0,5");
    EXPECT_EQ(constant("CurrencyRateSource"), "https://cbr.example.test");
    Query u(db(), "select ST, Favorites from Пользователи where ID=1");
    u.open();
    EXPECT_EQ(u.integer("ST"), 0);
    // One favourite to a line, with a line end after the last one too. The plus sign in front of a
    // name is stored with it.
    EXPECT_EQ(u.str("Favorites"), "+FindBtn\r\nCRMBtn\r\n");

    // From here on the window, the pages and the options are new, so what they show can only come
    // from the database.
    open();
    signIn();
    for (const char* on : {"HideZeros", "OrderPriority3", "FastMainMenu", "Accent4", "ConfirmExit", "SameActiveOnly",
                           "ReportMargin5", "OrderData2", "MobileSending", "UseTKM"})
        EXPECT_TRUE(box(on)->isChecked()) << on;
    // The former choices of the groups have to be off, or a group would show two boxes ticked
    // after the restart. QuickFilter was on at first and was clicked off.
    for (const char* off : {"QuickFilter", "OrderPriority1", "Accent1", "SameAll", "ReportMargin3"})
        EXPECT_FALSE(box(off)->isChecked()) << off;
    EXPECT_EQ(pages().DayForPayValue->text(), "12");
    EXPECT_EQ(pages().Insure->text(), "0,5");
    EXPECT_EQ(pages().CurrencyRateSource->text(), "https://cbr.example.test");
    EXPECT_EQ(pages().CurrencyExample->text(), "1000 грн");
    EXPECT_TRUE(pages().SpecialTarifsPanel->isHidden());
    // The link on the ribbon follows the option loaded at sign-in, not just the box on the page.
    EXPECT_FALSE(desk->MainMenu->isQuickAccessLinkVisible("FilterBtn"));
    EXPECT_EQ(desk->SelectedAccent(), 4);
}

TEST_P(SettingsDesk, ThePagesAreBuiltWhenTheViewFirstOpensAndShowTheOptionsOfTheRun)
{
    // Nothing of the pages at start, nor at the sign-in: the options live in
    // the run's options.
    EXPECT_EQ(desk->OptionPages, nullptr);
    // The page is already known to the view by name while its widget is still null, so it can be
    // offered before it is built.
    EXPECT_EQ(desk->ViewSheet, nullptr);
    EXPECT_EQ(desk->RibbonBackstageView->page("SystemConfigSheet"), nullptr);
    EXPECT_TRUE(desk->RibbonBackstageView->hasPage("SystemConfigSheet"));
    // Both rows are put in before signIn(), which is where the settings are read.
    db().exec("insert into Константы (Ключ, Значение) values ('ConfirmExit', '1')");
    db().exec("insert into Настройки (User_ID, Параметр, Значение) values (1, 'Accent', 3)");
    signIn();
    EXPECT_EQ(desk->OptionPages, nullptr);
    // The options work without the pages: the accent paints the ribbon.
    EXPECT_EQ(desk->SelectedAccent(), 3);
    // Compares with the colours of accent 3, to show that painting needs the stored number and not
    // the accent's box.
    EXPECT_EQ(desk->CurHotColor, AccentColors(3).Hot);
    // Changed in memory after the sign-in and not saved. The box can be ticked later only if the
    // pages take their state from the options of the run when they are built, not from the
    // database.
    ctx->options().personal.AutoMaximized = true;

    // The view opens on its pages, which show the options as they are now.
    EXPECT_TRUE(desk->OpenSettingsPage(cmd::SystemConfigSheet));
    ASSERT_TRUE(desk->SettingsPagesBuilt());
    EXPECT_EQ(desk->RibbonBackstageView->page("SystemConfigSheet"), desk->OptionPages->SystemConfigSheet);
    EXPECT_TRUE(desk->OptionPages->SystemConfigSheet->isVisible());
    EXPECT_TRUE(desk->ConfirmExit->isChecked());
    EXPECT_TRUE(desk->AutoMaximized->isChecked());
    EXPECT_TRUE(desk->Accent3->isChecked());
    EXPECT_FALSE(desk->Accent1->isChecked());
    desk->RibbonBackstageViewCloseUp();
    // Built once.
    QWidget* built = desk->OptionPages->SystemConfigSheet;
    // A second opening must give back the same widget. A rebuilt page would leave pointers such as
    // ConfirmExit pointing at boxes that are gone.
    desk->MainMenuApplicationMenuClick();
    EXPECT_EQ(desk->OptionPages->SystemConfigSheet, built);
    desk->RibbonBackstageViewCloseUp();
}

TEST_P(SettingsDesk, AHeadingShowsWhileALinkUnderItHasSomethingToOpen)
{
    signIn();
    // Headings share one object name, so the wanted one is picked by its text.
    QLabel* payments = nullptr;
    for (QLabel* l : pages().SystemConfigSheet->findChildren<QLabel*>("SettingsHeading"))
        if (l->text() == "Способы и условия оплаты")
            payments = l;
    ASSERT_NE(payments, nullptr);
    QStringList documentHeadings;
    // Asks the labels afresh at each call, because binding a command changes which headings are
    // visible.
    auto shownHeadings = [this] {
        QStringList shown;
        for (QLabel* l : pages().ReportSettingsSheet->findChildren<QLabel*>("SettingsHeading"))
            if (!l->isHidden())
                shown << l->text();
        return shown;
    };
    // No window of those links exists yet: the headings go with them.
    EXPECT_TRUE(payments->isHidden());
    for (const char* heading : {"Печатная заявка", "Договор на услуги", "Бланки"})
        EXPECT_FALSE(shownHeadings().contains(heading)) << heading;
    EXPECT_TRUE(shownHeadings().contains("Настройки заявки"));

    // An empty handler is enough: being bound is what counts as having something to open. The
    // heading must appear at once, with no new build of the pages.
    desk->BindCommand(cmd::WorkerPayCondManagerBtn, [] {});
    EXPECT_FALSE(payments->isHidden());
    desk->BindCommand(cmd::ContractTypeEditBtn, [] {});
    EXPECT_TRUE(shownHeadings().contains("Договор на услуги"));
    // Another heading of the same page stays hidden, so a bound link brings back its own heading
    // and not the whole page.
    EXPECT_FALSE(shownHeadings().contains("Печатная заявка"));
}

TEST_P(SettingsDesk, WrongInputIsRefusedAndNothingIsStored)
{
    signIn();
    ASSERT_TRUE(desk->OpenSettingsPage(cmd::SystemConfigSheet));
    QLineEdit* days = pages().DayForPayValue;
    days->selectAll();
    // The field takes the keys one by one: "1" and "2" pass, "x" and "-" are dropped, and "12" is
    // left.
    QTest::keyClicks(days, "1x-2");
    EXPECT_EQ(days->text(), "12");
    // Pasted text the field does not take does not reach it either.
    QApplication::clipboard()->setText("abc");
    // The whole text is selected, so a paste that got through would replace it; the 12 must
    // survive.
    days->selectAll();
    days->paste();
    EXPECT_EQ(days->text(), "12");
    EXPECT_EQ(ctx->options().system.DayForPayValue, "12");
    // Emptied and left: one day.
    days->clear();
    // Clearing a field from code does not raise the signal of leaving it, so it is sent by hand.
    // The handler for it puts in the 1.
    Q_EMIT days->editingFinished();
    EXPECT_EQ(days->text(), "1");
    EXPECT_EQ(ctx->caches().DayForPay, 1);

    QLineEdit* insure = pages().Insure;
    insure->selectAll();
    // The first comma is taken as the decimal sign. The second comma and the percent sign are
    // refused, so "1,2,3%" becomes "1,23".
    QTest::keyClicks(insure, "1,2,3%");
    EXPECT_EQ(insure->text(), "1,23");
    // A font size of 0 is none: leaving the field shows the size in force.
    QLineEdit* font = pages().ReportFontSizeValue;
    font->selectAll();
    QTest::keyClicks(font, "0");
    Q_EMIT font->editingFinished();
    EXPECT_EQ(font->text(), "10");
    // The refused 0 must not stay in the options either, where it would be saved as the font size.
    EXPECT_EQ(ctx->options().system.ReportFontSize, 10);

    // What gets stored is the corrected text of each field, not the keys that were typed.
    desk->SaveUserSetting();
    EXPECT_EQ(constant("DayForPayValue"), "1");
    EXPECT_EQ(constant("Insure"), "1,23");
    EXPECT_EQ(constant("ReportFontSize"), "10");
}

TEST_P(SettingsDesk, BoxesThatShowOrCheckOthers)
{
    signIn();
    // Checking separate numbering checks free numbers; unchecking it leaves
    // them.
    click("SeparateNumber");
    EXPECT_TRUE(box("ManualOrderNumber")->isChecked());
    // This second click unticks the box again. The free numbers it had switched on must stay on,
    // both on the page and in the options.
    click("SeparateNumber");
    EXPECT_TRUE(box("ManualOrderNumber")->isChecked());
    EXPECT_TRUE(ctx->options().system.ManualOrderNumber);

    EXPECT_TRUE(box("SilentClientOrderNumber")->isHidden());
    click("ClientOrderNumber");
    EXPECT_FALSE(box("SilentClientOrderNumber")->isHidden());

    EXPECT_TRUE(pages().CheckWorkersHint->isHidden());
    // Turning the check on reveals its hint and the choice of its mode, which stay out of sight
    // while the check is off.
    click("EnableCheckWorkers");
    EXPECT_FALSE(pages().CheckWorkersHint->isHidden());
    EXPECT_FALSE(box("CheckWorkerMode2")->isHidden());

    click("ShowPaymentLimit");
    EXPECT_FALSE(box("ShowPaymentLimitWhenPaid")->isEnabled());

    EXPECT_FALSE(info->AutoClose->isChecked());
    // One option governs both the short and the long message dialog, so the box has to reach the
    // two of them.
    click("AutoCloseMessage");
    EXPECT_TRUE(info->AutoClose->isChecked());
    EXPECT_TRUE(LongMessageInformation->AutoClose->isChecked());

    // Paging needs the server.
    EXPECT_EQ(box("PageView")->isHidden(), !server());

    // A choice of the auto-complete mode empties the lists for a rebuild.
    ctx->caches().ItemsBase.AddItemToBase("Москва", 1);
    click("SameOff");
    EXPECT_EQ(ctx->caches().ItemsBase.count(1), 0);
    EXPECT_EQ(ctx->options().system.SameMode, 0);

    // A group keeps one box: clicking the chosen one changes nothing.
    click("FontSize2");
    EXPECT_TRUE(box("FontSize2")->isChecked());
    // Ticking the third box releases the second, and the option takes the number of the new one.
    click("FontSize3");
    EXPECT_FALSE(box("FontSize2")->isChecked());
    EXPECT_EQ(ctx->options().personal.GridFontSize, 3);
}

TEST_P(SettingsDesk, DateColumnsOfTheJournal)
{
    Query k(db(), "insert into ВидыДокументов (ВидДока, Активно) values ('Акт сверки', :A)");
    // The two kinds of database write a truth value differently, so the dialect supplies it. The
    // row is added before the pages are built, since the choice lists are expected to offer it.
    k.bind("A", db().dialect().GetBool(true)).exec();
    signIn();
    QComboBox* first = pages().ShowDoc[0];
    EXPECT_EQ(first->currentText(), "(нет)");
    // Index 0 is the entry for no document and a text not found gives -1, so a real find is above
    // 0.
    const int act = first->findText("Акт сверки");
    ASSERT_GT(act, 0);
    first->setCurrentIndex(act);
    // Setting the index from code does not raise activated, which Qt sends for a choice made by
    // the user. Without this line the page would not learn of the choice.
    Q_EMIT first->activated(act);
    EXPECT_EQ(pages().ShowDocTitle[0]->text(), "Акт сверки");
    // Moves the cursor to the end without selecting, so the insert adds to the title instead of
    // replacing it.
    pages().ShowDocTitle[0]->end(false);
    pages().ShowDocTitle[0]->insert(" (дата)");
    desk->SaveUserSetting();
    EXPECT_EQ(constant("ShowDoc1_Name"), "Акт сверки (дата)");
    EXPECT_NE(constant("ShowDoc1_ID"), "");

    open();
    signIn();
    // The choice and the title are stored apart: the list shows the plain document name while the
    // title keeps the added words.
    EXPECT_EQ(pages().ShowDoc[0]->currentText(), "Акт сверки");
    EXPECT_EQ(pages().ShowDocTitle[0]->text(), "Акт сверки (дата)");
    // Choosing the entry for no document must also empty the title and drop the choice from the
    // options.
    Q_EMIT pages().ShowDoc[0]->activated(0);
    EXPECT_EQ(pages().ShowDocTitle[0]->text(), "");
    EXPECT_FALSE(ctx->options().system.ShowDoc[0].chosen());
}

TEST_P(SettingsDesk, PagesFollowTheOptionRights)
{
    struct Case {
        const char* right;
        QStringList hidden;
    };
    // The system right covers two pages, the others one page each. ViewSheet is in none of the
    // lists, so it must stay open in all four cases.
    const QList<Case> cases = {
        {"ACCESS_OPTION_COLUMN", {"OrderListColumnsSheet"}},
        {"ACCESS_OPTION_GRID", {"OrderListSettingsSheet"}},
        {"ACCESS_OPTION_SYSTEM", {"SystemConfigSheet", "ReportSettingsSheet"}},
        {"ACCESS_OPTION_MODULE", {"AdditionalSheet"}},
    };
    for (const Case& c : cases) {
        // A fresh run for each right, so that pages hidden by the case before cannot influence
        // this one.
        open();
        signIn({c.right});
        for (const QString& page : kSettingsPageNames) {
            const bool refused = c.hidden.contains(page);
            EXPECT_EQ(desk->RibbonBackstageView->isPageShown(page), !refused) << c.right << " " << page.toStdString();
            // A page name need not have a command of its own; where none is found, only the
            // visibility is checked.
            const std::optional<CommandId> id = FindMainCommand(page);
            if (id) {
                // No road leads to a refused page.
                EXPECT_EQ(desk->OpenSettingsPage(*id), !refused) << page.toStdString();
                // Closed after each try so that the next page is opened from a closed view, and so
                // that BackstageOpen below tells about the button alone.
                desk->RibbonBackstageViewCloseUp();
            }
        }
        // "Визуальные предпочтения" opens its page only with its right.
        desk->VisualPropertiesBtnClick();
        // One side is made a std::string on purpose: two plain character pointers would be
        // compared by address, not by text.
        EXPECT_EQ(desk->BackstageOpen(), c.right != std::string("ACCESS_OPTION_GRID")) << c.right;
        if (desk->BackstageOpen()) {
            EXPECT_EQ(desk->RibbonBackstageView->currentPage(), "OrderListSettingsSheet");
            desk->RibbonBackstageViewCloseUp();
        }
    }
    // Without the system right nothing of its two pages is written, though
    // the journal's period mode changed.
    open();
    signIn({"ACCESS_OPTION_SYSTEM"});
    // The options are changed in memory, past the refused page. No row may appear in the
    // constants, so saving itself must heed the right and not rely on the page being hidden.
    ctx->options().system.FilterMode = 2;
    ctx->options().system.HeaderData = true;
    desk->SaveUserSetting();
    EXPECT_EQ(constant("FilterMode"), "<none>");
    EXPECT_EQ(constant("HeaderData"), "<none>");
}

TEST_P(SettingsDesk, TextsFitOnEveryPage)
{
    for (const int points : {9, 12}) {
        // Has to be in force before open(), so that the window and its pages are built with this
        // size. It lives until the end of the loop body.
        const test::AppFontSize font(points);
        open();
        signIn();
        // With the boxes that some options show.
        click("EnableCheckWorkers");
        click("ClientOrderNumber");
        for (const QString& page : kSettingsPageNames) {
            desk->RibbonBackstageView->setCurrentPage(page);
            desk->MainMenuApplicationMenuClick();
            // Texts are measured only once the layouts have come to rest; before that the widgets
            // may still have sizes that cut their texts off.
            test::SettleLayouts();
            EXPECT_EQ(test::TextFaults(desk->RibbonBackstageView->page(page)), QStringList())
                << page.toStdString() << " " << points;
            desk->RibbonBackstageViewCloseUp();
        }
    }
}

TEST_P(SettingsDesk, TheFavouritesMenu)
{
    // Only names with a plus sign are put in the menu. FindBtn has none, NoSuchBtn is not a known
    // command and the freight exchange is off, which leaves CRMBtn and MissionBtn.
    ctx->options().MY_FAV_LIST = {"+CRMBtn", "FindBtn", "+ATIOrderGruzBtn", "+NoSuchBtn", "+MissionBtn"};
    desk->LoadFavorites();
    QStringList names;
    for (QAction* a : desk->FavoriteSub->actions())
        names << (a->isSeparator() ? "|" : a->objectName());
    // Without the freight-exchange dictionary its command is not offered.
    EXPECT_EQ(names, QStringList({"CRMBtn", "MissionBtn", "|", "FavoritesEditBtn"}));
    // A command that sits in a submenu gets the submenu's title in front, as its own title would
    // be unclear by itself. CRMBtn stands alone and keeps just its title.
    EXPECT_EQ(desk->GetFavoriteTitle("CLT_CashReportBtn"), "Расчет за период — По клиенту");
    EXPECT_EQ(desk->GetFavoriteTitle("CRMBtn"), "CRM");
    EXPECT_EQ(desk->GetButtonIcon("CRMBtn"), "crm");
    EXPECT_FALSE(desk->GetAccess("ATIOrderGruzBtn"));
    // Access is worked out at the time of asking, so the changed flag counts at once, without
    // loading the menu again.
    ctx->env().Ati = true;
    EXPECT_TRUE(desk->GetAccess("ATIOrderGruzBtn"));

    // A command the rights hide stays linked but does not show.
    signIn({"ACCESS_CRM"});
    EXPECT_FALSE(desk->GetButtonState("CRMBtn"));
    EXPECT_TRUE(desk->GetButtonState("MissionBtn"));
    EXPECT_FALSE(desk->FavoriteSub->actions().first()->isVisible());
    // An empty list: only "Настроить меню".
    ctx->options().MY_FAV_LIST.clear();
    desk->LoadFavorites();
    // The two are the separator and the entry for arranging the menu, which close the menu even
    // when there are no favourites.
    ASSERT_EQ(desk->FavoriteSub->actions().size(), 2);
    EXPECT_EQ(desk->FavoriteSub->actions().last()->text(), "Настроить меню");
    // With no favourites window yet it has nothing to open: it is not
    // offered, and the menu's button goes with it.
    EXPECT_FALSE(desk->HasHandler(cmd::FavoritesEditBtn));
    EXPECT_FALSE(desk->FavoriteSub->actions().last()->isVisible());
    EXPECT_FALSE(desk->MainMenu->isQuickAccessShown("FavoriteSub"));
    // It opens the favourites window once that is bound.
    int opened = 0;
    // The menu entry has no handler of its own; binding this other command is what makes it appear
    // and what it runs.
    EXPECT_TRUE(desk->BindCommand(cmd::QuickAccessFavoritesBtn, [&opened] { ++opened; }) != nullptr);
    EXPECT_TRUE(desk->FavoriteSub->actions().last()->isVisible());
    EXPECT_TRUE(desk->MainMenu->isQuickAccessShown("FavoriteSub"));
    desk->FavoriteSub->actions().last()->trigger();
    EXPECT_EQ(opened, 1);
    desk->BuildSettingsPages();
    auto* link = desk->ViewSheet->findChild<QLabel*>("QuickAccessFavoritesBtn");
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isHidden());
}

TEST_P(SettingsDesk, HelpAndSupportOpenTheServicePages)
{
    // Without a service host the web commands are not offered.
    open({}, false);
    // Takes the place of the empty handlers, which would let the web commands run even though
    // there is no host to build an address from.
    BindShellCommands(*desk);
    signIn();
    EXPECT_FALSE(desk->RunCommand(cmd::SupportBtn));
    EXPECT_FALSE(desk->RunCommand(cmd::WebSiteBtn));
    // The manual beside the program; without it a message says where it was
    // looked for.
    {
        test::ModalAnswerer ok;
        // The command counts as run even though the manual is missing: the message is its result,
        // and nothing is handed to the opener.
        EXPECT_TRUE(desk->RunCommand(cmd::UserGuideBtn));
        EXPECT_EQ(ok.titles, QStringList{"Ошибка"});
    }
    EXPECT_TRUE(info->Message->text().contains("UserManual.pdf"));
    EXPECT_TRUE(opener->opened.isEmpty());
    tdb().dir().write("UserManual.pdf", "%PDF");
    EXPECT_TRUE(desk->RunCommand(cmd::UserGuideBtn));
    EXPECT_EQ(opener->opened, QStringList({tdb().dir().path() + "UserManual.pdf"}));

    open("https://kv.example", false);
    BindShellCommands(*desk);
    signIn();
    // The firm added next must be the only one, so that its name is the one found in the support
    // address.
    db().exec("delete from Фирмы");
    Query f(db(), "insert into Фирмы (Firm, MainFirm, Active) values ('Ромашка & Co', :M, :A)");
    f.bind("M", db().dialect().GetBool(true)).bind("A", db().dialect().GetBool(true)).exec();
    // The firm list is kept in memory, so it has to be read again after the table was changed
    // directly.
    desk->LoadFirmList();
    ctx->settings().SaveConstantValue("EMAIL_1", "boss@firm.example");
    for (CommandId c : {cmd::HelpSearchBtn, cmd::WebSiteBtn, cmd::YouTubeBtn, cmd::SupportBtn, cmd::InfoSupportBtn,
                        cmd::BlanksDownloadBtn})
        EXPECT_TRUE(desk->RunCommand(c)) << ::testing::PrintToString(c);
    ASSERT_EQ(opener->opened.size(), 6);
    EXPECT_EQ(opener->opened[0], "https://kv.example/help/");
    EXPECT_EQ(opener->opened[1], "https://kv.example/");
    EXPECT_EQ(opener->opened[2], "https://kv.example/video/");
    // The firm name is percent-encoded, so its "&" becomes %26 and cannot start a new parameter; a
    // blank becomes %20 and the "@" of the mail address %40. Only the beginning is compared, up to
    // the bracket after the version.
    EXPECT_TRUE(opener->opened[3].startsWith("https://kv.example/support/?firm=%D0%A0%D0%BE%D0%BC%D0%B0%D1%88%D0%BA%D0%B0"
                                             "%20%26%20Co&contactmail=boss%40firm.example&about=3.0.0.7%20%28"))
        << opener->opened[3].toStdString();
    EXPECT_EQ(opener->opened[4], opener->opened[3]);
    EXPECT_EQ(opener->opened[5], "https://kv.example/cloud/kv-blanks.zip");
    // The blanks link of the page "Документы" shows.
    EXPECT_FALSE(pages().ReportSettingsSheet->findChild<QLabel*>("BlanksDownloadBtn")->isHidden());

    // The online question goes to the mail program; an empty one nowhere.
    opener->opened.clear();
    {
        // RunCommand does not return while the input box is open, so the answer has to be prepared
        // beforehand. It fills in the text and presses OK.
        test::ModalAnswerer ask([](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d)) {
                box->InputText->setText("Где отчеты?");
                box->OKBtn->click();
            }
        });
        EXPECT_TRUE(desk->RunCommand(cmd::OnlineHelpBtn));
    }
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].startsWith("mailto:support@kv.example?subject=Kalvaro"));
    {
        test::ModalAnswerer ask([](QDialog* d) {
            if (auto* box = qobject_cast<TInputBoxForm*>(d))
                box->OKBtn->click();
        });
        // OK is pressed with no text. The count of opened addresses must stay at 1, which also
        // shows that the earlier question was not left in the shared box.
        desk->RunCommand(cmd::OnlineHelpBtn);
    }
    EXPECT_EQ(opener->opened.size(), 1);
    // The shared input box is left as others expect it.
    EXPECT_EQ(InputBoxForm->InputText->maxLength(), 50);
    EXPECT_EQ(InputBoxForm->OKBtn->text(), "OK");
}

TEST_P(SettingsDesk, TheFirmAndBlankMenusOfTheStatusBar)
{
    db().exec("delete from Фирмы");
    db().exec("delete from SMS where ServiceAddress='ORDER_BLANK'");
    // Added in reverse alphabetical order, so that the order found in the menu shows sorting and
    // not the order of entry.
    for (const char* name : {"Бета", "Альфа"}) {
        Query f(db(), "insert into Фирмы (Firm, FirmFullName, MainFirm, Active) values (:F, :N, :M, :A)");
        f.bind("F", name).bind("N", QString("ООО «%1»").arg(name)).bind("M", db().dialect().GetBool(false));
        f.bind("A", db().dialect().GetBool(true)).exec();
    }
    Query b(db(), "insert into SMS (ServiceAddress, ServiceLogin, CLT_MSG, WRK_MSG) values ('ORDER_BLANK', "
                  "'Срочная', 'Срочная_Клт', 'Срочная_Исп')");
    b.exec();
    signIn();
    desk->LoadFirmList();
    desk->LoadBlanks();
    QStringList firms;
    for (QAction* a : desk->FirmMenu->actions())
        if (!a->isSeparator())
            firms << a->text();
    EXPECT_EQ(firms, QStringList({"Все фирмы", "Альфа", "Бета"}));
    EXPECT_EQ(desk->StatusBar->panelText(5), "Все фирмы");
    // The index counts the separator, which the list of names above leaves out: 0 is the entry for
    // all firms, 1 the separator, 2 and 3 the firms.
    desk->FirmMenu->actions().at(2)->trigger();  // Альфа
    EXPECT_EQ(desk->StatusBar->panelText(5), "Альфа");
    EXPECT_EQ(ctx->caches().Firms.CurrentFirm, "Альфа");

    // The blank menu comes with the group of printed requests.
    QStringList kinds;
    for (QAction* a : desk->BlankMenu->actions())
        kinds << a->text();
    EXPECT_EQ(kinds, QStringList({"Основной", "Срочная"}));
    EXPECT_EQ(desk->StatusBar->panelText(4), "Основной");
    desk->BlankMenu->actions().at(1)->trigger();
    EXPECT_EQ(desk->StatusBar->panelText(4), "Срочная");
    // The choice also switches the name of the client's blank, taken from the CLT_MSG column of
    // the stored row.
    EXPECT_EQ(ctx->caches().Blanks.CLT_BLANK, "Срочная_Клт");

    // Several firms at once once the option is ticked.
    click("MultySelection");
    // The firms are clicked in the order 3, 2 while the panel must name them in menu order, so its
    // text does not depend on the order of the clicks.
    desk->FirmMenu->actions().at(3)->trigger();  // Бета
    desk->FirmMenu->actions().at(2)->trigger();  // Альфа
    EXPECT_EQ(desk->StatusBar->panelText(5), "Альфа | Бета");

    // A firm stored elsewhere in this run rebuilds the menu.
    Query g(db(), "insert into Фирмы (Firm, MainFirm, Active) values ('Гамма', :M, :A)");
    g.bind("M", db().dialect().GetBool(true)).bind("A", db().dialect().GetBool(true)).exec();
    // The insert above went past the program, so the menu learns of it only through this notice.
    // Five actions are expected: all firms, the separator and three firms. Гамма alone is marked
    // as main firm, and it becomes the current one.
    ctx->notices().post({"Фирмы", 0, Change::Kind::Created});
    EXPECT_EQ(desk->FirmMenu->actions().size(), 5);
    EXPECT_EQ(desk->StatusBar->panelText(5), "Гамма");
}

TEST_P(SettingsDesk, AQuickMainMenuFollowsTheMouse)
{
    signIn();
    // The tab buttons share an object name and are told apart by their tabName property.
    auto tabButton = [this](const QString& name) -> QToolButton* {
        for (QToolButton* b : desk->MainMenu->findChildren<QToolButton*>("RibbonTab"))
            if (b->property("tabName") == name)
                return b;
        return nullptr;
    };
    QToolButton* reports = tabButton("ReportsTab");
    ASSERT_NE(reports, nullptr);
    QEvent enter(QEvent::Enter);
    // The event is sent directly and handled before the call returns, so no real pointer is
    // needed. Without the option, entering a tab must not switch to it; with it, the same event
    // must.
    QCoreApplication::sendEvent(reports, &enter);
    EXPECT_NE(desk->MainMenu->currentTab(), "ReportsTab");
    click("FastMainMenu");
    QCoreApplication::sendEvent(reports, &enter);
    EXPECT_EQ(desk->MainMenu->currentTab(), "ReportsTab");
}

TEST_P(SettingsDesk, TheColumnPageArrangesTheJournalsColumns)
{
    signIn();
    TColumnsJournalForm* j = journal();
    // The view opens on the column set after the sign-in.
    desk->SettingsViewOnColumnSet();
    desk->MainMenuApplicationMenuClick();
    ASSERT_EQ(desk->RibbonBackstageView->currentPage(), "OrderListColumnsSheet");
    QTreeWidget* grid = columns().Grid;
    ASSERT_EQ(grid->topLevelItemCount(), 77);
    // Rows count from 0 and positions from 1, so row 32 is position 33, which holds kind 33 in the
    // standard set.
    QTreeWidgetItem* sum = grid->topLevelItem(32);
    EXPECT_EQ(sum->text(0), "Сумма");
    EXPECT_EQ(sum->toolTip(0), "Подсказка 33");
    EXPECT_EQ(sum->text(1), "Дата оплаты");
    EXPECT_EQ(sum->checkState(2), Qt::Unchecked);
    EXPECT_FALSE(sum->font(0).bold());
    // Bold type follows the tick: the first column is shown as standard, column 33 is not.
    EXPECT_TRUE(grid->topLevelItem(0)->font(0).bold());

    // "Сумма" dragged to the first row and ticked; the number unticked by a
    // double click on its title; a right click on its note ticks it again
    // and a second one unticks it; a double click on the box column and a
    // right click outside the rows change nothing.
    columns().MoveRow(32, 0);
    grid->topLevelItem(0)->setCheckState(2, Qt::Checked);
    EXPECT_TRUE(grid->topLevelItem(0)->font(1).bold());
    QTreeWidgetItem* number = grid->topLevelItem(1);
    Q_EMIT grid->itemDoubleClicked(number, 0);
    EXPECT_EQ(number->checkState(2), Qt::Unchecked);
    EXPECT_FALSE(number->font(0).bold());
    // A point inside the note column at the height of the row, in viewport coordinates, since the
    // page has to find the row and column from the position alone.
    const QPoint onNote(grid->columnViewportPosition(1) + 5, grid->visualItemRect(number).center().y());
    Q_EMIT grid->customContextMenuRequested(onNote);
    EXPECT_EQ(number->checkState(2), Qt::Checked);
    Q_EMIT grid->customContextMenuRequested(onNote);
    Q_EMIT grid->itemDoubleClicked(number, 2);
    Q_EMIT grid->customContextMenuRequested(QPoint(5, grid->viewport()->height() + 50));
    // The right click ticked it, the second one unticked it, and the last two signals must have
    // left it alone.
    EXPECT_EQ(number->checkState(2), Qt::Unchecked);
    // The row under the pointer shows in the accent's light colour; over a
    // title or note the cursor tells that the row can be dragged.
    auto moveTo = [grid](const QPoint& p) {
        // A move with no button held, sent to the viewport because that is the widget in which a
        // tree view receives its mouse events.
        QMouseEvent e(QEvent::MouseMove, p, grid->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &e);
    };
    QTreeWidgetItem* third = grid->topLevelItem(2);
    const int y = grid->visualItemRect(third).center().y();
    moveTo({grid->columnViewportPosition(0) + 5, y});
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(ui::RowUnderMouse(grid), 2);
    const QRect thirdRect = grid->visualItemRect(third);
    // Reads one pixel near the right edge of the painted row, so the colour is checked as the user
    // sees it and not just as a setting.
    EXPECT_EQ(grid->viewport()->grab().toImage().pixelColor(thirdRect.right() - 2, thirdRect.center().y()),
              QColor(TColorRed(desk->CurLiteColor), TColorGreen(desk->CurLiteColor), TColorBlue(desk->CurLiteColor)));
    moveTo({grid->columnViewportPosition(2) + 5, grid->visualItemRect(number).center().y()});
    EXPECT_EQ(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ui::RowUnderMouse(grid), grid->indexOfTopLevelItem(number));
    EXPECT_EQ(number->checkState(2), Qt::Unchecked);
    // Nothing reaches the journal before the view closes.
    EXPECT_EQ(j->ColType[1], 1);
    desk->RibbonBackstageViewCloseUp();
    // The moved column now holds position 1 and is shown, and the former first one is at position
    // 2 and hidden, as it was unticked. Both changes cost a single reload.
    EXPECT_EQ(j->ColType[1], 33);
    EXPECT_TRUE(j->ColShow[1]);
    EXPECT_EQ(j->ColType[2], 1);
    EXPECT_FALSE(j->ColShow[2]);
    EXPECT_EQ(j->reloads, 1);

    // Stored at exit, found again after a restart.
    desk->SaveUserSetting();
    EXPECT_EQ(param("ColType1"), 33);
    EXPECT_EQ(param("ColShow2"), 0);
    open();
    signIn();
    // A new journal reads the saved set as it is created, so it must be there before the page is
    // opened.
    journal();
    EXPECT_TRUE(desk->OpenSettingsPage(cmd::OrderListColumnsSheet));
    EXPECT_EQ(gridTitles().mid(0, 3), (QStringList{"Сумма", "Столбец 1", "Столбец 2"}));
    EXPECT_EQ(columns().Grid->topLevelItem(1)->checkState(2), Qt::Unchecked);
}

TEST_P(SettingsDesk, TheColumnPageSearchesAndResets)
{
    signIn();
    TColumnsJournalForm* j = journal();
    // Position 20 is hidden in the standard set. Showing it gives the reset below something to
    // undo.
    j->ColShow[20] = true;
    desk->OrdersListSettingsBtnClick();
    ASSERT_TRUE(desk->BackstageOpen());
    ASSERT_EQ(desk->RibbonBackstageView->currentPage(), "OrderListColumnsSheet");
    QTreeWidget* grid = columns().Grid;

    columns().FieldSearch->setFocus();
    // The search ignores case: "сум" finds "Сумма". Rows that do not match are hidden and not
    // removed, so row numbers stay as they were.
    columns().FieldSearch->setText("сум");
    QStringList shown;
    for (int r = 0; r < grid->topLevelItemCount(); ++r)
        if (!grid->topLevelItem(r)->isHidden())
            shown.append(grid->topLevelItem(r)->text(0));
    EXPECT_EQ(shown, QStringList{"Сумма"});
    // The box ticked in the found row; leaving the search shows all again.
    grid->topLevelItem(32)->setCheckState(2, Qt::Checked);
    EXPECT_FALSE(columns().SearchTimer->isActive());
    // The handler is called directly instead of waiting for the timer. It empties the search field
    // and brings the hidden rows back.
    columns().SearchTimerTimer();
    EXPECT_EQ(columns().FieldSearch->text(), "");
    for (int r = 0; r < grid->topLevelItemCount(); ++r)
        EXPECT_FALSE(grid->topLevelItem(r)->isHidden()) << r;

    // "Сброс настроек" answered "Нет" keeps the grid; "Да" puts the
    // standard set into it.
    columns().MoveRow(32, 0);
    {
        test::ModalAnswerer no([](QDialog* d) { d->reject(); });
        Q_EMIT columns().DefaultGridSettingsBtn->clicked();
        EXPECT_EQ(no.titles, QStringList{"Сброс настроек журнала заказов"});
    }
    EXPECT_EQ(gridTitles().first(), "Сумма");
    {
        test::ModalAnswerer yes([](QDialog* d) {
            if (auto* q = qobject_cast<TMessageQuestion*>(d))
                q->YesBtn->click();
        });
        Q_EMIT columns().DefaultGridSettingsBtn->clicked();
    }
    EXPECT_EQ(gridTitles().first(), "Столбец 1");
    // Row 19 is position 20, ticked through the journal, and row 32 is the column ticked during
    // the search. The standard set clears both.
    EXPECT_EQ(grid->topLevelItem(19)->checkState(2), Qt::Unchecked);
    EXPECT_EQ(grid->topLevelItem(32)->checkState(2), Qt::Unchecked);
    desk->RibbonBackstageViewCloseUp();
    // The reset changed the grid alone; the journal gets the standard set here, with the closing
    // of the view.
    EXPECT_EQ(j->ColType[1], 1);
    EXPECT_FALSE(j->ColShow[20]);

    // "По умолчанию" of the journal's menu: the standard layout and set in
    // the journal at once, and the journal reloaded.
    j->ColType[1] = 2;
    j->ColType[2] = 1;
    click("HideZeros");
    // Noted beforehand because closing the view has already reloaded the journal; one more reload
    // is expected.
    const int reloads = j->reloads;
    desk->OrderListDefaultBtnClick();
    EXPECT_EQ(j->ColType[1], 1);
    EXPECT_EQ(j->ColType[2], 2);
    EXPECT_FALSE(box("HideZeros")->isChecked());
    EXPECT_FALSE(ctx->options().personal.HideZeros);
    EXPECT_EQ(j->reloads, reloads + 1);
}

TEST_P(SettingsDesk, WithoutTheColumnRightTheSetIsNeverStored)
{
    signIn({"ACCESS_OPTION_COLUMN"});
    TColumnsJournalForm* j = journal();
    // The view opens on the first page the user sees.
    desk->SettingsViewOnColumnSet();
    desk->MainMenuApplicationMenuClick();
    EXPECT_EQ(desk->RibbonBackstageView->currentPage(), "OrderListSettingsSheet");
    desk->RibbonBackstageViewCloseUp();
    desk->OrdersListSettingsBtnClick();
    EXPECT_FALSE(desk->BackstageOpen());
    // Closing the view must not hand the page's list to the journal when the right is missing.
    EXPECT_EQ(j->stores, 0);
    desk->SaveUserSetting();
    // -1 means no row at all, so saving wrote no column set, not even the standard one.
    EXPECT_EQ(param("ColType1"), -1);
}

#include "SettingsPagesTest.moc"
