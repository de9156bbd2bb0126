#include "shell/CommandRights.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/MainCommands.h"
#include "shell/windows/MessageInformationUnit.h"
#include "support/AllRights.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// What the information dialog showed while work ran (it is answered at once).
struct Shown {
    int count = 0;
    QString title;
    QString text;
};

Shown dialogsDuring(const std::function<void()>& work)
{
    Shown shown;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<TMessageInformation*>(QApplication::activeModalWidget())) {
            ++shown.count;
            shown.title = box->windowTitle();
            shown.text = box->Message->HTMLText();
            box->reject();
        }
    });
    answer.start();
    work();
    return shown;
}

MainCommandDef row(CommandId tab, const char* group, CommandId command, std::optional<CommandId> menu = {})
{
    return {tab, group, menu, command, CommandName(command), "document", "", CommandKind::Large};
}

}  // namespace

class RightsOnTheRibbon : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<test::TestDatabase>(db::Backend::SQLite);
        freshDesk();
    }
    // A main window as at start, on the same database.
    void freshDesk()
    {
        desk.reset();
        ctx.reset();
        runs.clear();
        ctx = std::make_unique<AppContext>();
        test::StartContext(*ctx, *m_db);
        ctx->session().UserID = 1;
        desk = std::make_unique<TDesktopForm>(*ctx);
        onRibbon.clear();
        for (const MainCommandDef& c : MainCommands())
            if (!onRibbon.contains(c.command))
                onRibbon.append(c.command);
        info = new TMessageInformation(desk.get());
        info->AutoClose->setChecked(false);
        ribbon = desk->MainMenu;
        desk->resize(1200, 800);
        desk->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        desk.reset();
        ctx.reset();
    }

    // Puts a command on the ribbon (for the bindings of bindAll).
    QAction* add(const MainCommandDef& def)
    {
        if (!onRibbon.contains(def.command))
            onRibbon.append(def.command);
        return ribbon->addCommand(def);
    }

    // The commands whose rows come with the orders journal, put where the
    // tests need them.
    void addOrderCommands()
    {
        using namespace cmd;
        for (CommandId c : {OrderCreateBtn, OrderDublicateBtn, FilterBtn, RefreshBtn, ContragentBtn, OrderDeleteBtn,
                            TrashFilterBtn, RestoreOrderBtn, CleanTrashBtn})
            add(row(OrdersTab, "Навигация", c));
        add(row(OperationsTab, "Журнал заказов", SetStatusBtn));
        for (CommandId c : {DatabaseConfigBtn, CompactDatabaseBtn, ReserveDatabaseBtn})
            add(row(ManagementTab, "База данных", c, DatabaseSub));
    }

    // Every command on the ribbon bound to a handler that counts its runs.
    void bindAll()
    {
        for (CommandId c : onRibbon)
            desk->BindCommand(c, [this, c] { ++runs[c]; });
    }

    void grant(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys) {
            bool* flag = desk->rights().accessFlag(QString::fromUtf8(key));
            ASSERT_NE(flag, nullptr) << key;
            *flag = true;
        }
    }

    bool shown(const char* name) const { return ribbon->isShown(name); }

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TDesktopForm> desk;
    TMessageInformation* info = nullptr;
    ui::TRibbon* ribbon = nullptr;
    QList<CommandId> onRibbon;
    QHash<CommandId, int> runs;
};

TEST_F(RightsOnTheRibbon, ARefusedCommandIsHiddenAndRefusesEveryOtherRoad)
{
    bindAll();
    QAction* clients = desk->Command(cmd::ClientManagerBtn);
    // Before the rights are applied everything runs as bound.
    clients->trigger();
    EXPECT_EQ(runs[cmd::ClientManagerBtn], 1);
    EXPECT_TRUE(desk->CommandAllowed(cmd::ClientManagerBtn));

    test::GrantAllRights(desk->rights());
    desk->rights().ACCESS_EDITOR_CLT = false;
    desk->ApplyRights();
    EXPECT_TRUE(desk->RightsApplied());
    EXPECT_FALSE(clients->isVisible());
    EXPECT_FALSE(shown("ClientManagerBtn"));
    EXPECT_TRUE(shown("WorkerManagerBtn"));
    EXPECT_FALSE(desk->CommandAllowed(cmd::ClientManagerBtn));

    // Its action reached directly (a shortcut, a forwarded command) and the
    // road of favourites both refuse, with the message, and run nothing.
    Shown s = dialogsDuring([clients] { clients->trigger(); });
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.title, "Ограничение доступа");
    EXPECT_EQ(s.text, "<b>Недостаточно прав</b> для выполнения этой команды.");
    bool ran = true;
    s = dialogsDuring([this, &ran] { ran = desk->RunCommand(cmd::ClientManagerBtn); });
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(runs[cmd::ClientManagerBtn], 1);

    // A granted command runs by every road, without a word.
    s = dialogsDuring([this, &ran] { ran = desk->RunCommand(cmd::WorkerManagerBtn); });
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(runs[cmd::WorkerManagerBtn], 1);
    desk->Command(cmd::WorkerManagerBtn)->trigger();
    EXPECT_EQ(runs[cmd::WorkerManagerBtn], 2);
    // An id the registry lacks names nothing to run.
    EXPECT_FALSE(desk->RunCommand(CommandId()));
    EXPECT_FALSE(desk->CommandAllowed(CommandId()));
    // An unbound command has nothing to run.
    // (A command of the registry that is no row of the ribbon, so bindAll
    // gave it nothing.)
    ribbon->addCommand(row(cmd::OrdersTab, "Навигация", cmd::BlanksDownloadBtn));
    ASSERT_FALSE(desk->HasHandler(cmd::BlanksDownloadBtn));
    EXPECT_FALSE(desk->RunCommand(cmd::BlanksDownloadBtn));
}

TEST_F(RightsOnTheRibbon, AProfileWithNoRows)
{
    for (CommandId page : SettingsPages())
        desk->RibbonBackstageView->addPage(CommandName(page), CommandName(page), new QWidget);
    QAction* partner = desk->RibbonBackstageView->findChild<QAction*>(CommandName(cmd::PartnerBtn));
    ASSERT_NE(partner, nullptr);
    bindAll();
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    // The help materials of the settings view go with the help tab.
    EXPECT_FALSE(partner->isVisible());
    // "ОПЕРАЦИИ" stays for the route planning of "Экспорт", "УПРАВЛЕНИЕ" for
    // the telecom items no right guards; the journal's own commands keep
    // "ЗАКАЗЫ".
    EXPECT_EQ(ribbon->shownTabs(), (QStringList{"OrdersTab", "OperationsTab", "ManagementTab"}));
    for (const char* gone : {"EditorsTab", "AccountsTab", "ReportsTab", "DocumentsTab", "HelpTab"})
        EXPECT_FALSE(ribbon->isTabShown(gone)) << gone;
    EXPECT_FALSE(ribbon->isGroupShown("PrintFormsBar"));
    EXPECT_FALSE(ribbon->isGroupShown("SendBar"));
    EXPECT_FALSE(ribbon->isGroupShown("InfoBar"));
    EXPECT_TRUE(ribbon->isGroupShown("OrdersTab", "Навигация"));
    EXPECT_TRUE(ribbon->isGroupShown("OverviewBar"));
    EXPECT_FALSE(ribbon->isGroupShown("OrderListBar"));
    EXPECT_FALSE(ribbon->isGroupShown("HoldingPaymentBar"));
    EXPECT_FALSE(ribbon->isGroupShown("ExpencesBar"));
    EXPECT_TRUE(ribbon->isGroupShown("TelecomBar"));
    EXPECT_FALSE(ribbon->isGroupShown("DataBaseBar"));
    EXPECT_FALSE(ribbon->isGroupShown("AccessBar"));
    // "Дополнительные услуги" no right guards does not keep "Редакторы".
    EXPECT_TRUE(desk->Command(cmd::ServiceTypeManagerBtn)->isVisible());
    EXPECT_FALSE(ribbon->isGroupShown("EditorsBar"));
    // All five settings pages hidden: the application button goes.
    for (CommandId page : SettingsPages())
        EXPECT_FALSE(desk->RibbonBackstageView->isPageShown(CommandName(page))) << ::testing::PrintToString(page);
    EXPECT_TRUE(desk->RibbonBackstageView->isPageShown("ViewSheet"));
    EXPECT_TRUE(ribbon->applicationButton()->isHidden());
}

TEST_F(RightsOnTheRibbon, EveryRightShowsEverything)
{
    for (CommandId page : SettingsPages())
        desk->RibbonBackstageView->addPage(CommandName(page), CommandName(page), new QWidget);
    bindAll();
    test::GrantAllRights(desk->rights());
    desk->env().Ati = true;
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    for (const RibbonTabDef& t : MainRibbonTabs())
        EXPECT_TRUE(ribbon->isTabShown(CommandName(t.tab))) << ::testing::PrintToString(t.tab);
    for (const RibbonGroupDef& g : MainRibbonGroups())
        EXPECT_TRUE(ribbon->isGroupShown(CommandName(g.tab), g.caption)) << g.caption.toStdString();
    for (const QString& name : ribbon->commandNames())
        EXPECT_TRUE(ribbon->isShown(name)) << name.toStdString();
    EXPECT_FALSE(ribbon->applicationButton()->isHidden());
}

TEST_F(RightsOnTheRibbon, PrintingWithoutTheSignedRight)
{
    // A print confirmation that had both requests ticked.
    QDialog confirm(desk.get());
    confirm.setObjectName(kPrintConfirmFormName);
    auto* clt = new QCheckBox("Заявка Клиента", &confirm);
    clt->setObjectName(CommandName(cmd::TPrintConfirmForm::CLT));
    auto* wrk = new QCheckBox("Заявка Исполнителю", &confirm);
    wrk->setObjectName(CommandName(cmd::TPrintConfirmForm::WRK));
    clt->setChecked(true);
    wrk->setChecked(true);

    bindAll();
    grant({"ACCESS_ORDER_PRINT"});
    desk->ApplyRights();
    // "Уже подписанные" on "ЗАКАЗЫ" goes; "Печатные заявки" on "ДОКУМЕНТЫ"
    // keeps the client's request.
    EXPECT_FALSE(ribbon->isGroupShown("PrintFormsBar"));
    EXPECT_TRUE(ribbon->isGroupShown("DocsPrintFormsBar"));
    EXPECT_TRUE(ribbon->isTabShown("DocumentsTab"));
    const QList<QToolButton*> buttons = ribbon->commandButtons("CLT_OrderPrintFormBtn");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[0]->isHidden());
    EXPECT_FALSE(buttons[1]->isHidden());
    // The performer's request is never offered, though it was ticked.
    EXPECT_TRUE(clt->isChecked());
    EXPECT_FALSE(clt->isHidden());
    EXPECT_FALSE(wrk->isChecked());
    EXPECT_TRUE(wrk->isHidden());
}

TEST_F(RightsOnTheRibbon, SetStatusStaysWithAnyOfItsThreeRights)
{
    struct Case {
        const char* right;
        bool shown;
    };
    for (const Case& c : {Case{"", false}, Case{"ACCESS_ORDER_HIDE", true}, Case{"ACCESS_ORDER_CLOSE", true},
                          Case{"FIELD_STATE.Change", true}, Case{"FIELD_STATE.View", false}}) {
        SCOPED_TRACE(c.right);
        freshDesk();
        addOrderCommands();
        bindAll();
        const QString right = c.right;
        if (right.startsWith("FIELD_STATE"))
            (right.endsWith("Change") ? desk->rights().FIELD_STATE.Change : desk->rights().FIELD_STATE.View) = true;
        else if (!right.isEmpty())
            grant({c.right});
        desk->ApplyRights();
        EXPECT_EQ(shown("SetStatusBtn"), c.shown);
        EXPECT_EQ(ribbon->isGroupShown("OrderListBar"), c.shown);
    }
}

TEST_F(RightsOnTheRibbon, ServerModeKeepsTheOfficeExchangeInTheLocalBaseMenu)
{
    addOrderCommands();
    bindAll();
    desk->env().InternetServer = true;
    test::GrantAllRights(desk->rights());
    desk->HideUnavailableCommands();
    for (CommandId c : {cmd::DatabaseConfigBtn, cmd::CompactDatabaseBtn, cmd::ReserveDatabaseBtn})
        EXPECT_FALSE(desk->Command(c)->isVisible()) << ::testing::PrintToString(c);
    desk->ApplyRights();
    EXPECT_TRUE(shown("DatabaseSub"));
    EXPECT_TRUE(shown("ImportDataBtn"));
    // Bound again later, a file command stays out in server mode.
    desk->BindCommand(cmd::CompactDatabaseBtn, [] {});
    EXPECT_FALSE(desk->Command(cmd::CompactDatabaseBtn)->isVisible());
    EXPECT_TRUE(desk->CommandAllowed(cmd::CompactDatabaseBtn));

    // Without the office exchange the menu stays for the clearing of the
    // services' passwords, which a server database has too; the bar stays
    // for the import tool.
    freshDesk();
    addOrderCommands();
    bindAll();
    desk->env().InternetServer = true;
    test::GrantAllRights(desk->rights());
    desk->rights().ACCESS_CONTROL_IMPORT = false;
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    EXPECT_TRUE(shown("DatabaseSub"));
    EXPECT_TRUE(shown("ServiceSecretsBtn"));
    EXPECT_TRUE(ribbon->isGroupShown("DataBaseBar"));
    EXPECT_TRUE(shown("ImportToolBtn"));
}

TEST_F(RightsOnTheRibbon, WithoutTheFreightExchangeDictionary)
{
    add(row(cmd::OperationsTab, "Запросы", cmd::ATIOrderGruzBtn, cmd::ExportSub));
    // The unload modes that the 1C exchange window shows in its menu: items
    // without a place in the ribbon.
    QAction* acts = add(row(cmd::OperationsTab, "", cmd::TExchange1CForm::Mode4));
    acts->setCheckable(true);
    QAction* byOrigDate = add(row(cmd::OperationsTab, "", cmd::TExchange1CForm::ByOrigDate));
    bindAll();
    byOrigDate->setVisible(false);
    desk->env().Ati = false;
    desk->HideUnavailableCommands();
    EXPECT_TRUE(acts->isChecked());
    EXPECT_TRUE(byOrigDate->isVisible());
    EXPECT_FALSE(desk->Command(cmd::AtiBtn)->isVisible());
    EXPECT_FALSE(desk->Command(cmd::ATIOrderGruzBtn)->isVisible());
    test::GrantAllRights(desk->rights());
    desk->ApplyRights();
    EXPECT_FALSE(desk->Command(cmd::AtiBtn)->isVisible());
    EXPECT_TRUE(desk->Command(cmd::MaxoptraBtn)->isVisible());
}

TEST_F(RightsOnTheRibbon, CommandsBoundAfterTheRightsFollowThem)
{
    grant({"ACCESS_EDITOR_WRK", "ACCESS_REPORT_SALARY"});
    desk->HideUnavailableCommands();
    desk->ApplyRights();
    // Nothing bound yet: every container is empty.
    EXPECT_TRUE(ribbon->shownTabs().isEmpty());

    desk->BindCommand(cmd::ClientManagerBtn, [] {});
    EXPECT_FALSE(desk->Command(cmd::ClientManagerBtn)->isVisible());
    EXPECT_FALSE(ribbon->isTabShown("EditorsTab"));
    desk->BindCommand(cmd::WorkerManagerBtn, [] {});
    EXPECT_TRUE(desk->Command(cmd::WorkerManagerBtn)->isVisible());
    EXPECT_TRUE(ribbon->isGroupShown("ContractorsBar"));
    EXPECT_TRUE(ribbon->isTabShown("EditorsTab"));
    // A command no right guards does not bring back a group whose guarded
    // commands are refused.
    desk->BindCommand(cmd::ServiceTypeManagerBtn, [] {});
    EXPECT_FALSE(ribbon->isGroupShown("EditorsBar"));

    // The salary reports alone keep "Журналы" and with it "ОТЧЕТЫ".
    desk->BindCommand(cmd::ManagerSalaryReportBtn, [] {});
    EXPECT_TRUE(shown("ListReportSub"));
    EXPECT_TRUE(ribbon->isTabShown("ReportsTab"));
    desk->BindCommand(cmd::InvoiceReportBtn, [] {});
    EXPECT_FALSE(desk->Command(cmd::InvoiceReportBtn)->isVisible());
}

TEST_F(RightsOnTheRibbon, QuickAccessLinksFollowTheirOptionsAndTheRights)
{
    addOrderCommands();
    bindAll();
    grant({"ACCESS_ORDER_NEW", "ACCESS_ORDER_FILTER"});
    desk->BuildSettingsPages();
    EXPECT_TRUE(desk->QuickFilter->isChecked());
    // A box of the page "Интерфейс".
    EXPECT_TRUE(desk->ViewSheet->isAncestorOf(desk->QuickFilter));
    desk->QuickFilter->setChecked(false);
    desk->ApplyRights();
    desk->ApplyQuickAccessBar();

    EXPECT_TRUE(ribbon->isQuickAccessShown("OrderCreateBtn"));
    EXPECT_TRUE(ribbon->isQuickAccessShown("RefreshBtn"));
    EXPECT_TRUE(ribbon->isQuickAccessShown("ContragentBtn"));
    // Turned off by its option: no link, though the command shows.
    EXPECT_TRUE(desk->Command(cmd::FilterBtn)->isVisible());
    EXPECT_FALSE(ribbon->isQuickAccessShown("FilterBtn"));
    // Turned on, but the right hides the command: no link either.
    EXPECT_TRUE(ribbon->isQuickAccessLinkVisible("OrderDublicateBtn"));
    EXPECT_FALSE(ribbon->isQuickAccessShown("OrderDublicateBtn"));

    // The options are applied again when the settings view closes.
    desk->QuickFilter->setChecked(true);
    desk->QuickRefresh->setChecked(false);
    desk->MainMenuApplicationMenuClick();
    desk->RibbonBackstageViewCloseUp();
    EXPECT_TRUE(ribbon->isQuickAccessShown("FilterBtn"));
    EXPECT_FALSE(ribbon->isQuickAccessShown("RefreshBtn"));
}

TEST_F(RightsOnTheRibbon, TheTrashViewAndTheWayBack)
{
    addOrderCommands();
    bindAll();
    test::GrantAllRights(desk->rights());
    desk->rights().ACCESS_EDITOR_TLR = false;
    desk->ApplyRights();
    QAction* restore = desk->Command(cmd::RestoreOrderBtn);
    QAction* trash = desk->Command(cmd::TrashFilterBtn);
    restore->setEnabled(false);
    trash->setText("Корзина");
    // A download is running: the update check is disabled.
    desk->Command(cmd::CheckUpdateBtn)->setEnabled(false);

    desk->SetTrashMenuState(false);
    QSet<QString> keep;
    for (CommandId c : TrashViewKeepsState())
        keep.insert(CommandName(c));
    for (const QString& name : ribbon->commandNames()) {
        if (!keep.contains(name)) {
            EXPECT_FALSE(ribbon->command(name)->isEnabled()) << name.toStdString();
        }
    }
    for (CommandId c : {cmd::FindBtn, cmd::RefreshBtn, cmd::OrderDeleteBtn, cmd::CleanTrashBtn})
        EXPECT_TRUE(desk->Command(c)->isEnabled()) << ::testing::PrintToString(c);
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_EQ(trash->text(), "Выйти из корзины");
    EXPECT_TRUE(trash->isEnabled());
    // Only the state changes: what the rights hid stays hidden.
    EXPECT_FALSE(desk->Command(cmd::TrailerManagerBtn)->isVisible());
    EXPECT_TRUE(desk->Command(cmd::ClientManagerBtn)->isVisible());
    // A disabled command runs by no road.
    EXPECT_FALSE(desk->RunCommand(cmd::ClientManagerBtn));
    EXPECT_EQ(runs[cmd::ClientManagerBtn], 0);
    // Told twice, the record of the states before stays.
    desk->SetTrashMenuState(false);

    desk->SetTrashMenuState(true);
    EXPECT_FALSE(restore->isEnabled());
    EXPECT_EQ(trash->text(), "Корзина");
    EXPECT_TRUE(desk->Command(cmd::ClientManagerBtn)->isEnabled());
    EXPECT_TRUE(desk->Command(cmd::FilterBtn)->isEnabled());
    EXPECT_FALSE(desk->Command(cmd::CheckUpdateBtn)->isEnabled());
    EXPECT_FALSE(desk->Command(cmd::TrailerManagerBtn)->isVisible());
    EXPECT_TRUE(desk->RunCommand(cmd::ClientManagerBtn));

    // Leaving a trash that was never entered changes no state.
    desk->SetTrashMenuState(true);
    EXPECT_FALSE(desk->Command(cmd::CheckUpdateBtn)->isEnabled());
    EXPECT_EQ(trash->text(), "Корзина");
}

TEST_F(RightsOnTheRibbon, TheTrashViewDisablesTheCommandsTheJournalMenuBorrowsToo)
{
    addOrderCommands();
    bindAll();
    test::GrantAllRights(desk->rights());
    // Commands of the main window that only the journal's menu shows.
    const CommandId lent[] = {cmd::WorkerPDBySelOrdersBtn, cmd::SubFirmPDBySelOrdersBtn,
                              cmd::TOrdersListForm::WayListByOrderBtn};
    for (CommandId c : lent) {
        desk->PageCommand(c, QStringLiteral("Команда"));
        desk->BindCommand(c, [this, c] { ++runs[c]; });
    }
    // A link of the settings view keeps its state.
    QAction* link = desk->Command(cmd::PaymentTypeEditBtn);
    ASSERT_NE(link, nullptr);
    const bool linkEnabled = link->isEnabled();
    desk->ApplyRights();

    desk->SetTrashMenuState(false);
    for (CommandId c : lent) {
        EXPECT_FALSE(desk->Command(c)->isEnabled()) << ::testing::PrintToString(c);
        EXPECT_FALSE(desk->RunCommand(c)) << ::testing::PrintToString(c);
        desk->Command(c)->trigger();
        EXPECT_EQ(runs[c], 0) << ::testing::PrintToString(c);
    }
    EXPECT_EQ(link->isEnabled(), linkEnabled);

    desk->SetTrashMenuState(true);
    for (CommandId c : lent) {
        EXPECT_TRUE(desk->Command(c)->isEnabled()) << ::testing::PrintToString(c);
        EXPECT_TRUE(desk->RunCommand(c)) << ::testing::PrintToString(c);
    }
    EXPECT_EQ(link->isEnabled(), linkEnabled);
}
