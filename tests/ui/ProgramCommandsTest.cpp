// Nothing the program shows does nothing: every command of the ribbon, the
// quick-access bar, the favourites menu and the settings view that shows has
// a handler bound (the registry of the main window knows which), a
// drop-down shows an item that has one, and every heading of the settings
// pages has something under it. With and without the product's web service.
#include "shell/CommandIds.h"
#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "shell/windows/DesktopUnit.h"
#include "support/LayoutCheck.h"
#include "support/ProgramWindows.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/LinkLabel.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// The commands that show without a handler of their own, and what stands for
// one.
QStringList deadCommands(TDesktopForm& desk)
{
    QStringList dead;
    auto check = [&](CommandId id, const QString& where) {
        if (!desk.HasHandler(id))
            dead << where + QStringLiteral(": ") + CommandName(id);
    };
    ui::TRibbon* ribbon = desk.MainMenu;
    // The ribbon: a command shows while it has a handler, a drop-down while
    // one of its items shows (TRibbon::isShown).
    for (const MainCommandDef& c : MainCommands()) {
        const QString name = CommandName(c.command);
        if (c.kind == CommandKind::Separator || !ribbon->isShown(name) || !ribbon->isTabShown(CommandName(c.tab)))
            continue;
        if (c.kind == CommandKind::Menu) {
            bool item = false;
            for (QAction* a : ribbon->command(name)->menu()->actions())
                item = item || (!a->isSeparator() && a->isVisible());
            if (!item)
                dead << QStringLiteral("ribbon: empty drop-down ") + name;
            continue;
        }
        check(c.command, QStringLiteral("ribbon"));
    }
    // The quick-access bar and the favourites menu.
    for (const QuickAccessLink& link : QuickAccessLinks())
        if (ribbon->isQuickAccessShown(CommandName(link.command)) && link.command != cmd::FavoriteSub)
            check(link.command, QStringLiteral("quick access"));
    if (ribbon->isQuickAccessShown(CommandName(cmd::FavoriteSub))) {
        bool item = false;
        for (QAction* a : desk.FavoriteSub->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            item = true;
            if (const std::optional<CommandId> id = FindMainCommand(a->objectName()))
                check(*id, QStringLiteral("favourites"));
        }
        if (!item)
            dead << QStringLiteral("quick access: empty favourites menu");
    }
    // The commands of the settings view.
    for (QPushButton* b : desk.RibbonBackstageView->findChildren<QPushButton*>(QStringLiteral("BackstageCommand"))) {
        if (b->isHidden())
            continue;
        const std::optional<CommandId> id = FindMainCommand(b->property("commandName").toString());
        if (id)
            check(*id, QStringLiteral("settings view"));
        else
            dead << QStringLiteral("settings view: unknown command ") + b->text();
    }
    // The links of the settings pages that run commands.
    desk.BuildSettingsPages();
    for (ui::TLinkLabel* link : desk.RibbonBackstageView->findChildren<ui::TLinkLabel*>()) {
        if (link->isHidden())
            continue;
        // "Условия оплаты" opens a menu of two commands: those must work.
        if (link->objectName() == QStringLiteral("PayCondManagerMenu")) {
            check(cmd::ClientPayCondManagerBtn, QStringLiteral("settings page menu"));
            check(cmd::WorkerPayCondManagerBtn, QStringLiteral("settings page menu"));
            continue;
        }
        if (const std::optional<CommandId> id = FindMainCommand(link->objectName()))
            check(*id, QStringLiteral("settings page link"));
    }
    return dead;
}

// Whether a layout item shows a widget.
bool showsSomething(QLayoutItem* item)
{
    if (QWidget* w = item->widget())
        return !w->isHidden();
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (showsSomething(l->itemAt(i)))
                return true;
    return false;
}

// The headings of the settings pages with nothing shown under them.
QStringList emptyHeadings(TDesktopForm& desk)
{
    QStringList empty;
    desk.BuildSettingsPages();
    for (QWidget* column : desk.RibbonBackstageView->findChildren<QWidget*>(QStringLiteral("SettingsColumn"))) {
        QLayout* l = column->layout();
        if (!l)
            continue;
        for (int i = 0; i < l->count(); ++i) {
            auto* heading = qobject_cast<QLabel*>(l->itemAt(i)->widget());
            if (!heading || !heading->property("settingsHeading").toBool() || heading->isHidden())
                continue;
            bool under = false;
            for (int j = i + 1; j < l->count(); ++j) {
                auto* next = qobject_cast<QLabel*>(l->itemAt(j)->widget());
                if (next && next->property("settingsHeading").toBool())
                    break;
                under = under || showsSomething(l->itemAt(j));
            }
            if (!under)
                empty << heading->text();
        }
    }
    return empty;
}

}  // namespace

TEST(ProgramCommands, EveryCommandThatShowsHasAHandlerAndEveryHeadingSomethingUnderIt)
{
    for (const QString& serviceHost : {QString(), QStringLiteral("127.0.0.1:9")}) {
        SCOPED_TRACE(serviceHost.isEmpty() ? "without the web service" : "with the web service");
        test::TestDatabase tdb(db::Backend::SQLite);
        AppContext ctx;
        test::StartContext(ctx, tdb);
        ctx.env().Settings.serviceHost = serviceHost;
        auto desk = std::make_unique<TDesktopForm>(ctx);
        test::SignInAsTheProgramDoes(*desk);
        desk->show();
        test::SettleLayouts();
        // Something shows at all, else the test proves nothing.
        EXPECT_FALSE(desk->MainMenu->shownTabs().isEmpty());
        EXPECT_EQ(deadCommands(*desk), QStringList());
        EXPECT_EQ(emptyHeadings(*desk), QStringList());
        // The forwarded command of the favourites menu shows only with the
        // window it opens.
        EXPECT_EQ(desk->Command(cmd::FavoritesEditBtn)->isVisible(), desk->HasHandler(cmd::QuickAccessFavoritesBtn));
    }
}
