#include "ui/BackstageView.h"
#include "ui/Ribbon.h"
#include "ui/WindowBar.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QImage>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::ui;
using namespace kv::cmd;

namespace {

MainCommandDef command(CommandId tab, const char* group, CommandId name, const char* caption,
                       CommandKind kind = CommandKind::Large, std::optional<CommandId> menu = {})
{
    return {tab, group, menu, name, caption, "document", "", kind};
}

class RibbonLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ribbon.addFromTables(
            {{OrdersTab, "ЗАКАЗЫ"}, {EditorsTab, "СПРАВОЧНИКИ"}},
            {{OrdersTab, "Навигация", {}}, {EditorsTab, "Контрагенты", ContractorsBar},
             {EditorsTab, "Редакторы", EditorsBar}},
            {command(OrdersTab, "Навигация", FindBtn, "Найти в журнале"),
             command(EditorsTab, "Контрагенты", ClientManagerBtn, "Клиенты"),
             command(EditorsTab, "Контрагенты", AutoTypeManagerBtn, "Типы транспорта и тарифы"),
             command(EditorsTab, "Редакторы", ExpensesManagerBtn, "Виды расходов", CommandKind::Small),
             command(EditorsTab, "Редакторы", ExportSub, "Экспорт", CommandKind::Menu),
             command(EditorsTab, "Редакторы", RBSCRMBtn, "Обмен", CommandKind::Small, ExportSub)});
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

TEST_F(RibbonLayout, ADropDownStaysUsableWhenTheRibbonWasDisabled)
{
    // The main window disables its ribbon while a window opens.
    ribbon.command("RBSCRMBtn")->setVisible(true);
    ribbon.setEnabled(false);
    EXPECT_FALSE(ribbon.commandButton("ExportSub")->isEnabled());
    ribbon.setEnabled(true);
    EXPECT_TRUE(ribbon.command("ExportSub")->isEnabled());
    EXPECT_TRUE(ribbon.commandButton("ExportSub")->isEnabled());
    EXPECT_TRUE(ribbon.command("ExportSub")->menu()->isEnabled());
}

TEST_F(RibbonLayout, ADropDownsArrowFollowsItsCaption)
{
    ribbon.addCommand(command(EditorsTab, "Редакторы", DocumentReportSub, "Документы за период", CommandKind::Menu));
    ribbon.addCommand(command(EditorsTab, "Редакторы", DocumentDeliveryReportBtn, "Контроль", CommandKind::Small,
                              DocumentReportSub));
    ribbon.command("RBSCRMBtn")->setVisible(true);
    ribbon.command("DocumentDeliveryReportBtn")->setVisible(true);
    test::SettleLayouts();
    struct Case {
        const char* menu;
        const char* text;
    };
    // Under a one-line caption on a line of its own; after a second line.
    for (const Case& c : {Case{"ExportSub", "Экспорт\n▾"}, Case{"DocumentReportSub", "Документы\nза период ▾"}}) {
        SCOPED_TRACE(c.menu);
        QToolButton* button = ribbon.commandButton(c.menu);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
        // It draws its icon and its caption and nothing more: the style adds
        // no arrow of its own over the caption. A plain button of the same
        // look draws the same picture.
        QToolButton twin(button->parentWidget());
        twin.setObjectName(button->objectName());
        twin.setToolButtonStyle(button->toolButtonStyle());
        twin.setIconSize(button->iconSize());
        twin.setIcon(button->icon());
        twin.setText(button->text());
        twin.setAutoRaise(true);
        twin.resize(button->size());
        QImage drawn(button->size(), QImage::Format_ARGB32_Premultiplied);
        QImage plain(button->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        plain.fill(Qt::transparent);
        button->render(&drawn);
        twin.render(&plain);
        EXPECT_TRUE(drawn == plain);
        // The button is as wide as its longest line.
        for (const QString& line : button->text().split('\n'))
            EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width()) << line.toStdString();
        // The action keeps its plain caption for every other road.
        EXPECT_FALSE(ribbon.command(c.menu)->text().contains(QChar(0x25BE)));
    }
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

TEST_F(RibbonLayout, ACommandInTwoPlacesSharesItsAction)
{
    ribbon.addFromTables({{DocumentsTab, "ДОКУМЕНТЫ"}},
                         {{OrdersTab, "Уже подписанные", PrintFormsBar},
                          {DocumentsTab, "Печатные заявки", DocsPrintFormsBar}},
                         {command(OrdersTab, "Уже подписанные", CLT_OrderPrintFormBtn, "Заявка Клиента"),
                          command(DocumentsTab, "Печатные заявки", CLT_OrderPrintFormBtn, "Заявка Клиента"),
                          command(EditorsTab, "Редакторы", OtherDocumentSub, "Документы", CommandKind::Menu),
                          command(EditorsTab, "Редакторы", CLT_OrderPrintFormBtn, "Заявка Клиента",
                                  CommandKind::Small, ExportSub),
                          command(EditorsTab, "Редакторы", CLT_OrderPrintFormBtn, "Заявка Клиента",
                                  CommandKind::Small, OtherDocumentSub)});
    QAction* print = ribbon.command("CLT_OrderPrintFormBtn");
    ASSERT_NE(print, nullptr);
    const QList<QToolButton*> buttons = ribbon.commandButtons("CLT_OrderPrintFormBtn");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.first(), ribbon.commandButton("CLT_OrderPrintFormBtn"));
    EXPECT_EQ(buttons[0]->defaultAction(), print);
    EXPECT_EQ(buttons[1]->defaultAction(), print);
    EXPECT_TRUE(ribbon.command("ExportSub")->menu()->actions().contains(print));
    EXPECT_TRUE(ribbon.command("OtherDocumentSub")->menu()->actions().contains(print));
    // The same place twice adds nothing.
    ribbon.addCommand(command(OrdersTab, "Уже подписанные", CLT_OrderPrintFormBtn, "Заявка Клиента"));
    EXPECT_EQ(ribbon.commandButtons("CLT_OrderPrintFormBtn").size(), 2);

    print->setVisible(true);
    EXPECT_TRUE(ribbon.isGroupShown("PrintFormsBar"));
    EXPECT_TRUE(ribbon.isGroupShown("DocsPrintFormsBar"));
    EXPECT_TRUE(ribbon.isShown("OtherDocumentSub"));
    // One bar hidden outright; the other keeps the command.
    ribbon.setItemHidden("PrintFormsBar", true);
    EXPECT_FALSE(ribbon.isGroupShown("PrintFormsBar"));
    EXPECT_FALSE(ribbon.isShown("PrintFormsBar"));
    EXPECT_TRUE(buttons[0]->isHidden());
    EXPECT_FALSE(buttons[1]->isHidden());
    EXPECT_TRUE(ribbon.isShown("CLT_OrderPrintFormBtn"));
    ribbon.setItemHidden("PrintFormsBar", false);
    EXPECT_FALSE(buttons[0]->isHidden());
    // The command hidden: every place goes.
    print->setVisible(false);
    EXPECT_TRUE(buttons[0]->isHidden());
    EXPECT_TRUE(buttons[1]->isHidden());
    EXPECT_FALSE(ribbon.isShown("OtherDocumentSub"));
}

TEST_F(RibbonLayout, TabsMenusAndGroupsHiddenOutright)
{
    ribbon.command("ClientManagerBtn")->setVisible(true);
    ribbon.command("RBSCRMBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isShown("EditorsTab"));
    EXPECT_TRUE(ribbon.isShown("ExportSub"));
    EXPECT_FALSE(ribbon.isShown("OrdersTab"));
    EXPECT_FALSE(ribbon.isShown("NoSuchItem"));

    ribbon.setItemHidden("ExportSub", true);
    EXPECT_TRUE(ribbon.isItemHidden("ExportSub"));
    EXPECT_FALSE(ribbon.isShown("ExportSub"));
    EXPECT_FALSE(ribbon.isGroupShown("EditorsBar"));
    EXPECT_TRUE(ribbon.command("ExportSub")->isVisible());
    ribbon.setItemHidden("ExportSub", false);
    EXPECT_TRUE(ribbon.isGroupShown("EditorsBar"));

    ribbon.setItemHidden("EditorsTab", true);
    EXPECT_FALSE(ribbon.isTabShown("EditorsTab"));
    EXPECT_FALSE(ribbon.isShown("EditorsTab"));
    // The groups keep their own state; their tab hides them.
    EXPECT_TRUE(ribbon.isShown("ContractorsBar"));
    EXPECT_FALSE(ribbon.isGroupShown("ContractorsBar"));
    EXPECT_TRUE(ribbon.shownTabs().isEmpty());
    ribbon.setItemHidden("EditorsTab", false);
    EXPECT_EQ(ribbon.shownTabs(), QStringList{"EditorsTab"});
}

TEST_F(RibbonLayout, ASeparatorKeepsNoMenuUp)
{
    ribbon.addCommand(command(EditorsTab, "Редакторы", DebitSeparator, "Дебиторская задолженность",
                              CommandKind::Separator, ExportSub));
    QAction* separator = ribbon.command("DebitSeparator");
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(separator->isVisible());
    EXPECT_EQ(separator->text(), "Дебиторская задолженность");
    EXPECT_EQ(ribbon.command("ExportSub")->menu()->actions().size(), 2);
    EXPECT_FALSE(ribbon.isShown("ExportSub"));
    ribbon.command("RBSCRMBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isShown("ExportSub"));
}

TEST_F(RibbonLayout, ManyChangesLayOutOnceAndAnswerAtOnce)
{
    ribbon.beginUpdate();
    ribbon.beginUpdate();
    ribbon.command("ClientManagerBtn")->setVisible(true);
    // Known at once, laid out later.
    EXPECT_TRUE(ribbon.isShown("ContractorsBar"));
    EXPECT_TRUE(ribbon.commandButton("ClientManagerBtn")->isHidden());
    ribbon.endUpdate();
    EXPECT_TRUE(ribbon.commandButton("ClientManagerBtn")->isHidden());
    ribbon.endUpdate();
    EXPECT_FALSE(ribbon.commandButton("ClientManagerBtn")->isHidden());
    EXPECT_TRUE(ribbon.isTabShown("EditorsTab"));
}

TEST_F(RibbonLayout, QuickAccessLinksByName)
{
    // Links in their order, whether their commands exist yet or not.
    ribbon.addQuickAccessLink("OrderCreateBtn");
    ribbon.addQuickAccessLink("FindBtn");
    auto links = [this] { return ribbon.quickAccessBar()->findChildren<QToolButton*>(); };
    ASSERT_EQ(links().size(), 1);
    EXPECT_EQ(links().first()->defaultAction(), ribbon.command("FindBtn"));
    EXPECT_FALSE(ribbon.isQuickAccessShown("FindBtn"));
    ribbon.command("FindBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isQuickAccessShown("FindBtn"));
    EXPECT_FALSE(links().first()->isHidden());

    ribbon.addCommand(command(OrdersTab, "Навигация", OrderCreateBtn, "Создать"));
    ASSERT_EQ(links().size(), 2);
    auto* layout = ribbon.quickAccessBar()->layout();
    EXPECT_EQ(static_cast<QToolButton*>(layout->itemAt(0)->widget())->defaultAction(),
              ribbon.command("OrderCreateBtn"));
    EXPECT_FALSE(ribbon.isQuickAccessShown("OrderCreateBtn"));

    // A link turned off stays off while its command shows; turned on, it
    // shows nothing while its command is hidden.
    ribbon.command("OrderCreateBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isQuickAccessShown("OrderCreateBtn"));
    ribbon.setQuickAccessLinkVisible("OrderCreateBtn", false);
    EXPECT_FALSE(ribbon.isQuickAccessLinkVisible("OrderCreateBtn"));
    EXPECT_FALSE(ribbon.isQuickAccessShown("OrderCreateBtn"));
    EXPECT_TRUE(ribbon.command("OrderCreateBtn")->isVisible());
    ribbon.setQuickAccessLinkVisible("OrderCreateBtn", true);
    ribbon.command("OrderCreateBtn")->setVisible(false);
    EXPECT_TRUE(ribbon.isQuickAccessLinkVisible("OrderCreateBtn"));
    EXPECT_FALSE(ribbon.isQuickAccessShown("OrderCreateBtn"));
    EXPECT_TRUE(static_cast<QToolButton*>(layout->itemAt(0)->widget())->isHidden());
}

TEST(Backstage, APageHiddenBeforeItIsAddedStaysHidden)
{
    TBackstageView view;
    view.setPageVisible("OrderListColumnsSheet", false);
    EXPECT_TRUE(view.isPageHiddenByName("OrderListColumnsSheet"));
    view.addPage("OrderListColumnsSheet", "Набор данных\nв журнале заказов", new QWidget);
    view.addPage("ViewSheet", "Интерфейс", new QWidget);
    EXPECT_FALSE(view.isPageShown("OrderListColumnsSheet"));
    EXPECT_TRUE(view.isPageShown("ViewSheet"));
    // The first page that shows is the current one.
    EXPECT_EQ(view.currentPage(), "ViewSheet");
    view.setPageVisible("OrderListColumnsSheet", true);
    EXPECT_TRUE(view.isPageShown("OrderListColumnsSheet"));
    EXPECT_FALSE(view.isPageHiddenByName("OrderListColumnsSheet"));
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

TEST(WindowBar, ALongCaptionIsCutAtItsEnd)
{
    const QString caption = "Редактирование типа транспорта: Газель 3,5 т с гидробортом и тентом";
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TWindowBar bar;
        bar.resize(1200, 40);
        bar.show();
        QToolButton* b = bar.addButton(3, caption);
        bar.addButton(4, "Клиенты");
        test::SettleLayouts();
        // Its beginning stays, with "…" where it is cut; the whole caption in
        // the tool tip.
        EXPECT_TRUE(b->text().startsWith("Редактирование типа")) << b->text().toStdString();
        EXPECT_TRUE(b->text().endsWith(QChar(0x2026))) << b->text().toStdString();
        EXPECT_EQ(bar.caption(3), caption);
        EXPECT_EQ(b->toolTip(), caption);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), TWindowBar::kMaxTextWidth);
        // The button shows what it holds; a short caption is whole.
        EXPECT_EQ(test::TextFaults(&bar), QStringList()) << points;
        EXPECT_EQ(bar.button(4)->text(), "Клиенты");
    }
}

TEST(WindowBar, AnAmpersandOfACaptionIsShownAsItIs)
{
    TWindowBar bar;
    bar.resize(1200, 40);
    bar.show();
    const QString caption = "ООО \"Рога & Копыта\"";
    QToolButton* b = bar.addButton(2, caption);
    // What the button draws: "&&" is one "&", a lone "&" marks the letter
    // after it and is not drawn.
    QString shown;
    const QString text = b->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    EXPECT_EQ(shown, caption) << text.toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    EXPECT_EQ(bar.caption(2), caption);
    EXPECT_EQ(b->toolTip(), caption);
}

// At the program's font and a larger one, with every command of every tab
// shown: no caption of a button is cut or elided, and the panel is tall
// enough for the buttons of two-line captions.
// The tables are kept and built when the ribbon is first asked about its
// commands, tabs or buttons; what was set before holds.
TEST(RibbonBuild, TheTablesAreBuiltWhenFirstAskedAbout)
{
    TRibbon ribbon;
    ribbon.addFromTables({{OrdersTab, "ЗАКАЗЫ"}, {EditorsTab, "СПРАВОЧНИКИ"}},
                         {{OrdersTab, "Навигация", {}}, {EditorsTab, "Контрагенты", ContractorsBar}},
                         {command(OrdersTab, "Навигация", FindBtn, "Найти в журнале"),
                          command(EditorsTab, "Контрагенты", ClientManagerBtn, "Клиенты")});
    ribbon.addQuickAccessLink("FindBtn");
    ribbon.setItemHidden("ContractorsBar", true);
    ribbon.resize(800, 130);
    ribbon.show();
    EXPECT_TRUE(ribbon.findChildren<QToolButton*>("RibbonLarge").isEmpty());
    EXPECT_TRUE(ribbon.shownTabs().isEmpty());
    QAction* find = ribbon.command("FindBtn");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(ribbon.findChildren<QToolButton*>("RibbonLarge").size(), 2);
    find->setVisible(true);
    ribbon.command("ClientManagerBtn")->setVisible(true);
    EXPECT_TRUE(ribbon.isQuickAccessShown("FindBtn"));
    EXPECT_FALSE(ribbon.isGroupShown("ContractorsBar"));
    EXPECT_EQ(ribbon.shownTabs(), QStringList{"OrdersTab"});
    EXPECT_EQ(ribbon.currentTab(), "OrdersTab");
    ribbon.setItemHidden("ContractorsBar", false);
    EXPECT_EQ(ribbon.shownTabs(), QStringList({"OrdersTab", "EditorsTab"}));
}

TEST(RibbonFonts, EveryCaptionKeepsItsRoomAtTheProgramsFontAndALargerOne)
{
    for (const int points : {9, 12}) {
        const test::AppFontSize font(points);
        TRibbon ribbon;
        ribbon.addFromTables(MainRibbonTabs(), MainRibbonGroups(), MainCommands());
        for (const QString& name : ribbon.commandNames())
            ribbon.command(name)->setVisible(true);
        ribbon.resize(1024, 130);
        ribbon.show();
        for (const QString& tab : ribbon.shownTabs()) {
            ribbon.setCurrentTab(tab);
            test::SettleLayouts();
            // Laid out at the width the ribbon needs (the main window is at
            // least that wide).
            ribbon.resize(std::max(1024, ribbon.minimumSizeHint().width()), ribbon.sizeHint().height());
            test::SettleLayouts();
            for (const QString& name : ribbon.commandNames()) {
                for (QToolButton* b : ribbon.commandButtons(name)) {
                    if (!b->isVisible() || !b->window()->isAncestorOf(b) || !b->isVisibleTo(&ribbon))
                        continue;
                    if (b->parentWidget()->parentWidget() != ribbon.findChild<QStackedWidget*>()->currentWidget()
                        && !ribbon.findChild<QStackedWidget*>()->currentWidget()->isAncestorOf(b))
                        continue;
                    const QString what = tab + " " + name + " " + QString::number(points);
                    for (const QString& line : b->text().split('\n'))
                        EXPECT_LE(b->fontMetrics().horizontalAdvance(line), b->width()) << what.toStdString();
                    EXPECT_GE(b->height(), b->sizeHint().height()) << what.toStdString();
                    // Inside the panel, top to bottom.
                    const QRect inPanel(b->mapTo(ribbon.findChild<QStackedWidget*>(), QPoint(0, 0)), b->size());
                    EXPECT_GE(inPanel.top(), 0) << what.toStdString();
                    EXPECT_LE(inPanel.bottom(), ribbon.findChild<QStackedWidget*>()->height()) << what.toStdString();
                }
            }
        }
    }
}


// A collapsed ribbon (a low screen) shows its tabs only; a click on a tab
// drops that tab's groups down over the windows, a command chosen there runs
// and closes them; the pin button (or a double click on a tab) keeps the
// groups open under the tabs, and collapses them again.
TEST_F(RibbonLayout, ACollapsedRibbonDropsItsGroupsDownAndCanBePinnedOpen)
{
    for (const char* name : {"FindBtn", "ClientManagerBtn", "AutoTypeManagerBtn"})
        ribbon.command(name)->setVisible(true);
    int found = 0;
    QObject::connect(ribbon.command("FindBtn"), &QAction::triggered, [&found] { ++found; });
    ribbon.setPanelsCollapsed(true);
    test::SettleLayouts();
    auto* panel = ribbon.findChild<QStackedWidget*>("RibbonPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(ribbon.droppedPanelShown());
    EXPECT_EQ(ribbon.pinButton()->arrowType(), Qt::DownArrow);
    EXPECT_FALSE(ribbon.pinButton()->toolTip().isEmpty());

    // A click on a tab: its groups drop down, whole, under the tabs.
    QToolButton* orders = nullptr;
    for (QToolButton* b : ribbon.findChildren<QToolButton*>("RibbonTab"))
        if (b->property("tabName").toString() == "OrdersTab")
            orders = b;
    ASSERT_NE(orders, nullptr);
    QTest::mouseClick(orders, Qt::LeftButton);
    test::SettleLayouts();
    EXPECT_TRUE(ribbon.droppedPanelShown());
    EXPECT_EQ(ribbon.currentTab(), "OrdersTab");
    EXPECT_TRUE(panel->isVisible());
    QToolButton* find = ribbon.commandButton("FindBtn");
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(test::TextFaults(panel), QStringList());
    EXPECT_GE(panel->mapToGlobal(QPoint(0, 0)).y(), ribbon.mapToGlobal(QPoint(0, 0)).y() + orders->height());

    // The command runs; the groups close.
    find->click();
    test::SettleLayouts();
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(ribbon.droppedPanelShown());
    EXPECT_FALSE(panel->isVisible());

    // Pinned open: the groups stand under the tabs.
    ribbon.pinButton()->click();
    test::SettleLayouts();
    EXPECT_FALSE(ribbon.panelsCollapsed());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), &ribbon);
    EXPECT_EQ(ribbon.pinButton()->arrowType(), Qt::UpArrow);
    // A click on a tab of a pinned ribbon only changes the tab.
    QTest::mouseClick(orders, Qt::LeftButton);
    EXPECT_FALSE(ribbon.droppedPanelShown());

    // A double click on a tab collapses the groups again.
    QTest::mouseDClick(orders, Qt::LeftButton);
    test::SettleLayouts();
    EXPECT_TRUE(ribbon.panelsCollapsed());
    EXPECT_FALSE(panel->isVisible());
}

// On a window too narrow for every tab, the tabs go on in a second row and
// each caption shows whole; a tab's groups wider than the window scroll
// sideways.
TEST(RibbonFonts, TabsWrapAndGroupsScrollOnANarrowWindow)
{
    const test::AppFontSize font(12);
    TRibbon ribbon;
    ribbon.addFromTables(MainRibbonTabs(), MainRibbonGroups(), MainCommands());
    for (const QString& name : ribbon.commandNames())
        ribbon.command(name)->setVisible(true);
    ribbon.resize(900, ribbon.heightForWidth(900));
    ribbon.show();
    test::SettleLayouts();
    ribbon.resize(900, ribbon.heightForWidth(900));
    test::SettleLayouts();
    const QList<QToolButton*> tabs = ribbon.findChildren<QToolButton*>("RibbonTab");
    int rows = 0;
    int top = -1;
    for (QToolButton* t : tabs) {
        if (!t->isVisible())
            continue;
        EXPECT_GE(t->width(), t->sizeHint().width()) << t->text().toStdString();
        if (t->y() != top) {
            top = t->y();
            ++rows;
        }
    }
    EXPECT_GE(rows, 2);
    EXPECT_EQ(test::TextFaults(&ribbon), QStringList());
    // The current tab's groups: wider than the window, reached by scrolling.
    auto* scroll = qobject_cast<QScrollArea*>(ribbon.findChild<QStackedWidget*>("RibbonPanel")->currentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
}
