#include "shell/MainCommands.h"
#include "support/QtPrinters.h"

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
    QSet<QString> menus;
    for (const MainCommandDef& c : MainCommands()) {
        EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
        names.insert(c.name);
        EXPECT_FALSE(c.caption.trimmed().isEmpty()) << c.name.toStdString();
        EXPECT_FALSE(c.icon.isEmpty()) << c.name.toStdString();
        EXPECT_TRUE(groups.contains(c.tab + '/' + c.group)) << c.name.toStdString();
        if (c.kind == CommandKind::Menu)
            menus.insert(c.name);
        if (!c.menu.isEmpty())
            EXPECT_TRUE(menus.contains(c.menu)) << c.name.toStdString();
    }
    EXPECT_TRUE(names.contains("ClientManagerBtn"));
    EXPECT_EQ(MainRibbonTabs().first().caption, "ЗАКАЗЫ");
}
