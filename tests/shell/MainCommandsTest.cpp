#include "shell/MainCommands.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;

TEST(MainCommands, TheRibbonTableHoldsTogether)
{
    QSet<QString> tabs;
    for (const RibbonTabDef& t : MainRibbonTabs()) {
        EXPECT_FALSE(t.caption.isEmpty());
        EXPECT_FALSE(tabs.contains(t.name)) << t.name.toStdString();
        tabs.insert(t.name);
    }
    QSet<QString> groups;
    for (const RibbonGroupDef& g : MainRibbonGroups()) {
        EXPECT_TRUE(tabs.contains(g.tab)) << g.caption.toStdString();
        const QString key = g.tab + '/' + g.caption;
        EXPECT_FALSE(groups.contains(key)) << key.toStdString();
        groups.insert(key);
    }
    QSet<QString> names;
    QSet<QString> places;
    QHash<QString, MainCommandDef> first;
    QSet<QString> menus;
    for (const MainCommandDef& c : MainCommands()) {
        // A command may stand in several places, once in each, always the
        // same command.
        const QString place = c.name + '|' + c.tab + '|' + c.group + '|' + c.menu;
        EXPECT_FALSE(places.contains(place)) << place.toStdString();
        places.insert(place);
        if (first.contains(c.name)) {
            EXPECT_EQ(first[c.name].caption, c.caption) << c.name.toStdString();
            EXPECT_EQ(first[c.name].shortcut, c.shortcut) << c.name.toStdString();
            EXPECT_NE(c.kind, CommandKind::Menu) << c.name.toStdString();
        }
        first.insert(c.name, c);
        names.insert(c.name);
        EXPECT_FALSE(c.caption.trimmed().isEmpty()) << c.name.toStdString();
        if (c.kind == CommandKind::Separator) {
            EXPECT_FALSE(c.menu.isEmpty()) << c.name.toStdString();
        } else {
            EXPECT_FALSE(c.icon.isEmpty()) << c.name.toStdString();
        }
        EXPECT_TRUE(groups.contains(c.tab + '/' + c.group)) << c.name.toStdString();
        if (c.kind == CommandKind::Menu)
            menus.insert(c.name);
        if (!c.menu.isEmpty()) {
            EXPECT_TRUE(menus.contains(c.menu)) << c.name.toStdString();
        }
    }
    EXPECT_TRUE(names.contains("ClientManagerBtn"));
    EXPECT_EQ(MainRibbonTabs().first().caption, "ЗАКАЗЫ");
}
