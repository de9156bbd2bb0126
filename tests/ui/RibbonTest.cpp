#include "ui/Ribbon.h"
#include "ui/WindowBar.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::ui;

namespace {

MainCommandDef command(const char* tab, const char* group, const char* name, const char* caption,
                       CommandKind kind = CommandKind::Large, const char* menu = "")
{
    return {tab, group, menu, name, caption, "document", "", kind};
}

class RibbonLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ribbon.addFromTables(
            {{"OrdersTab", "ЗАКАЗЫ"}, {"EditorsTab", "СПРАВОЧНИКИ"}},
            {{"OrdersTab", "Навигация", ""}, {"EditorsTab", "Контрагенты", "ContractorsBar"},
             {"EditorsTab", "Редакторы", "EditorsBar"}},
            {command("OrdersTab", "Навигация", "FindBtn", "Найти в журнале"),
             command("EditorsTab", "Контрагенты", "ClientManagerBtn", "Клиенты"),
             command("EditorsTab", "Контрагенты", "AutoTypeManagerBtn", "Типы транспорта и тарифы"),
             command("EditorsTab", "Редакторы", "ExpensesManagerBtn", "Виды расходов", CommandKind::Small),
             command("EditorsTab", "Редакторы", "ExportSub", "Экспорт", CommandKind::Menu),
             command("EditorsTab", "Редакторы", "RBSCRMBtn", "Обмен", CommandKind::Small, "ExportSub")});
        ribbon.resize(1000, 130);
        ribbon.show();
    }
    TRibbon ribbon;
};

}  // namespace

TEST_F(RibbonLayout, NothingShowsUntilCommandsAreBound)
{
    EXPECT_TRUE(ribbon.shownTabs().isEmpty());
    EXPECT_EQ(ribbon.currentTab(), "");
    EXPECT_FALSE(ribbon.command("ClientManagerBtn")->isVisible());
    EXPECT_EQ(ribbon.applicationButton()->text(), "ОПЦИИ");
}

TEST_F(RibbonLayout, GroupsAndTabsFollowTheirCommands)
{
    ribbon.command("ClientManagerBtn")->setVisible(true);
    EXPECT_EQ(ribbon.shownTabs(), QStringList{"EditorsTab"});
    EXPECT_EQ(ribbon.currentTab(), "EditorsTab");
    EXPECT_TRUE(ribbon.isGroupShown("EditorsTab", "Контрагенты"));
    EXPECT_TRUE(ribbon.isGroupShown("ContractorsBar"));
    EXPECT_FALSE(ribbon.isGroupShown("EditorsBar"));
    EXPECT_FALSE(ribbon.commandButton("ClientManagerBtn")->isHidden());
    EXPECT_TRUE(ribbon.commandButton("AutoTypeManagerBtn")->isHidden());

    ribbon.command("FindBtn")->setVisible(true);
    EXPECT_EQ(ribbon.shownTabs(), (QStringList{"OrdersTab", "EditorsTab"}));
    // The current tab stays where it is.
    EXPECT_EQ(ribbon.currentTab(), "EditorsTab");
    ribbon.setCurrentTab("OrdersTab");
    EXPECT_EQ(ribbon.currentTab(), "OrdersTab");

    // When the current tab goes, the first shown one takes its place.
    ribbon.command("FindBtn")->setVisible(false);
    EXPECT_EQ(ribbon.currentTab(), "EditorsTab");
}

TEST_F(RibbonLayout, ADropDownShowsWhileOneOfItsItemsDoes)
{
    EXPECT_TRUE(ribbon.command("ExportSub")->isVisible());
    EXPECT_FALSE(ribbon.isGroupShown("EditorsBar"));
    ribbon.command("RBSCRMBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isGroupShown("EditorsBar"));
    EXPECT_FALSE(ribbon.commandButton("ExportSub")->isHidden());
    EXPECT_EQ(ribbon.commandButton("ExportSub")->popupMode(), QToolButton::InstantPopup);
    ASSERT_NE(ribbon.command("ExportSub")->menu(), nullptr);
    EXPECT_EQ(ribbon.command("ExportSub")->menu()->actions().size(), 1);
    EXPECT_EQ(ribbon.commandButton("RBSCRMBtn"), nullptr);
    // The drop-down itself hidden by a right hides it whatever its items do.
    ribbon.command("ExportSub")->setVisible(false);
    EXPECT_FALSE(ribbon.isGroupShown("EditorsBar"));
}

TEST_F(RibbonLayout, ButtonsAndCaptions)
{
    ribbon.command("AutoTypeManagerBtn")->setVisible(true);
    ribbon.command("ExpensesManagerBtn")->setVisible(true);
    QToolButton* large = ribbon.commandButton("AutoTypeManagerBtn");
    QToolButton* small = ribbon.commandButton("ExpensesManagerBtn");
    EXPECT_EQ(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(large->text(), "Типы транспорта\nи тарифы");
    EXPECT_EQ(large->iconSize(), QSize(32, 32));
    EXPECT_EQ(small->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(small->text(), "Виды расходов");
    EXPECT_EQ(small->iconSize(), QSize(16, 16));
    EXPECT_FALSE(large->icon().isNull());

    // A command runs its action.
    int runs = 0;
    QObject::connect(ribbon.command("AutoTypeManagerBtn"), &QAction::triggered, [&runs] { ++runs; });
    large->click();
    EXPECT_EQ(runs, 1);
    // Disabled while its window is built.
    ribbon.command("AutoTypeManagerBtn")->setEnabled(false);
    EXPECT_FALSE(large->isEnabled());
}

TEST_F(RibbonLayout, LookFollowsThemeAccentAndIcons)
{
    ribbon.setColorScheme(3);
    EXPECT_EQ(ribbon.colorScheme(), 3);
    ribbon.setAccent(AccentColors(2));
    EXPECT_TRUE(ribbon.styleSheet().contains(TColorToHex(AccentColors(2).Hot)));
    ribbon.setMulticoloured(false);
    EXPECT_FALSE(ribbon.multicoloured());
}

TEST_F(RibbonLayout, QuickAccessBarShowsVisibleCommands)
{
    QAction create("Создать");
    ribbon.addQuickAccess(&create);
    EXPECT_EQ(ribbon.quickAccessBar()->findChildren<QToolButton*>().size(), 1);
    EXPECT_FALSE(ribbon.quickAccessBar()->findChildren<QToolButton*>().first()->isHidden());
    create.setVisible(false);
    EXPECT_TRUE(ribbon.quickAccessBar()->findChildren<QToolButton*>().first()->isHidden());
}

TEST(WindowBar, OneButtonPerWindowOneDown)
{
    TWindowBar bar;
    bar.resize(400, 40);
    bar.show();
    int clicked = 0;
    QObject::connect(&bar, &TWindowBar::buttonClicked, [&clicked](int n) { clicked = n; });
    bar.addButton(1, "Журнал заказов");
    bar.addButton(2, "Клиенты");
    bar.addButton(5, "Карточка клиента");
    EXPECT_EQ(bar.count(), 3);
    EXPECT_EQ(bar.button(2)->objectName(), "btn2");
    EXPECT_EQ(bar.button(2)->property("Tag").toInt(), 2);
    bar.setDown(2);
    EXPECT_EQ(bar.downNumber(), 2);
    bar.setDown(5);
    EXPECT_EQ(bar.downNumber(), 5);
    EXPECT_FALSE(bar.button(2)->isChecked());
    bar.button(1)->click();
    EXPECT_EQ(clicked, 1);
    bar.removeButton(5);
    bar.removeButton(9);
    EXPECT_EQ(bar.count(), 2);
    EXPECT_EQ(bar.button(5), nullptr);
    bar.setDown(5);
    EXPECT_EQ(bar.downNumber(), 1);

    // Buttons that do not fit wrap onto further lines.
    const int oneLine = bar.heightForWidth(2000);
    for (int i = 10; i < 30; ++i)
        bar.addButton(i, QString("Карточка заказа № %1").arg(i));
    EXPECT_GT(bar.layout()->heightForWidth(400), oneLine);
}
