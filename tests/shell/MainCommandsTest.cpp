/*
 * Checks that the tables behind the main window's ribbon agree with each other. Tabs, groups and
 * commands are walked in that order, and each pass collects the keys that the next one looks up: a
 * group must name a known tab, and a command a known group. A new row that breaks a reference or
 * repeats a key fails here with the command or key printed.
 */
#include "shell/MainCommands.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;

TEST(MainCommands, TheRibbonTableHoldsTogether)
{
    QSet<CommandId> tabs;
    for (const RibbonTabDef& t : MainRibbonTabs()) {
        EXPECT_FALSE(t.caption.isEmpty());
        EXPECT_FALSE(tabs.contains(t.tab)) << testing::PrintToString(t.tab);
        tabs.insert(t.tab);
    }
    QSet<QString> groups;
    QSet<CommandId> bars;
    for (const RibbonGroupDef& g : MainRibbonGroups()) {
        EXPECT_TRUE(tabs.contains(g.tab)) << g.caption.toStdString();
        // The tab is part of the key, so two tabs may each have a group with the same caption.
        const QString key = CommandName(g.tab) + '/' + g.caption;
        EXPECT_FALSE(groups.contains(key)) << key.toStdString();
        groups.insert(key);
        // The bar is optional, but two groups may not share one.
        if (g.bar) {
            EXPECT_FALSE(bars.contains(*g.bar)) << testing::PrintToString(*g.bar);
            bars.insert(*g.bar);
        }
    }
    QSet<QString> places;
    QHash<CommandId, MainCommandDef> first;
    QSet<CommandId> menus;
    for (const MainCommandDef& c : MainCommands()) {
        // A command may stand in several places, once in each, always the
        // same command.
        const QString place = CommandName(c.command) + '|' + CommandName(c.tab) + '|' + c.group + '|'
                              + (c.menu ? CommandName(*c.menu) : QString());
        EXPECT_FALSE(places.contains(place)) << place.toStdString();
        places.insert(place);
        // A repeated command must keep its caption and shortcut, and a repeat may not be a menu.
        if (first.contains(c.command)) {
            EXPECT_EQ(first[c.command].caption, c.caption) << testing::PrintToString(c.command);
            EXPECT_EQ(first[c.command].shortcut, c.shortcut) << testing::PrintToString(c.command);
            EXPECT_NE(c.kind, CommandKind::Menu) << testing::PrintToString(c.command);
        }
        first.insert(c.command, c);
        EXPECT_FALSE(c.caption.trimmed().isEmpty()) << testing::PrintToString(c.command);
        // A separator makes sense only inside a menu and needs no icon, though its caption must
        // still not be blank.
        if (c.kind == CommandKind::Separator) {
            EXPECT_TRUE(c.menu.has_value()) << testing::PrintToString(c.command);
        } else {
            EXPECT_FALSE(c.icon.isEmpty()) << testing::PrintToString(c.command);
        }
        EXPECT_TRUE(groups.contains(CommandName(c.tab) + '/' + c.group)) << testing::PrintToString(c.command);
        if (c.kind == CommandKind::Menu)
            menus.insert(c.command);
        if (c.menu) {
            // The set of menus fills during this same walk, so a menu's row must come before the
            // rows placed in it.
            EXPECT_TRUE(menus.contains(*c.menu)) << testing::PrintToString(c.command);
        }
    }
    EXPECT_TRUE(first.contains(cmd::ClientManagerBtn));
    EXPECT_EQ(MainRibbonTabs().first().caption, "ЗАКАЗЫ");
}
