/*
 * Checks the command registry from two sides. The first test walks its entries and confirms that
 * id, window and name lead to one another in both directions, and that undeclared ids and names
 * lead nowhere. The second passes the ids held by the ribbon, rights, settings, quick-access,
 * trash and print tables through one TableCheck, which looks each up in the registry and, where a
 * window is given, compares its owner.
 */
#include "shell/CommandIds.h"
#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kv;

TEST(CommandRegistry, EveryItemIsDeclaredOnceWithItsWindow)
{
    const QRegularExpression windowClass(QStringLiteral("^T[A-Za-z0-9]+Form$"));
    const QRegularExpression objectName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    QSet<QString> declared;
    QSet<QString> mainNames;
    // Steps once per entry from 0, so an id must equal its entry's place in the registry; a gap or
    // a swapped pair fails here.
    std::uint16_t index = 0;
    for (const CommandEntry& e : CommandRegistry()) {
        const std::string what = testing::PrintToString(e.id);
        // Entries stand in index order, each with an owner and a name.
        EXPECT_EQ(e.id.index(), index++) << what;
        EXPECT_TRUE(IsRegistered(e.id)) << what;
        EXPECT_TRUE(windowClass.match(e.window).hasMatch()) << what;
        EXPECT_TRUE(objectName.match(e.name).hasMatch()) << what;
        EXPECT_EQ(CommandName(e.id), e.name.toString());
        EXPECT_EQ(CommandWindow(e.id), e.window.toString());
        // Keyed by window and name; the main window's names are unique.
        const QString key = e.window.toString() + u'|' + e.name.toString();
        // The two patterns above admit no '|' in a window or a name, so two different pairs cannot
        // join into the same key.
        EXPECT_FALSE(declared.contains(key)) << what;
        declared.insert(key);
        if (e.window == kMainWindowClass) {
            EXPECT_FALSE(mainNames.contains(e.name.toString())) << what;
            mainNames.insert(e.name.toString());
        }
        // Closes the circle: looking up the entry's own window and name must give back the id it
        // started from.
        EXPECT_EQ(FindCommand(e.window, e.name), e.id) << what;
    }
    EXPECT_EQ(CommandWindow(cmd::ClientManagerBtn), "TDesktopForm");
    EXPECT_EQ(CommandName(cmd::TOrderForm::AddClientBtn), "AddClientBtn");
    EXPECT_EQ(CommandWindow(cmd::TOrderForm::AddClientBtn), "TOrderForm");
    EXPECT_EQ(FindMainCommand(u"ClientManagerBtn"), cmd::ClientManagerBtn);

    // What the list does not declare has no name and is found nowhere.
    for (const CommandId stray : {CommandId(), CommandId::fromIndex(std::uint16_t(CommandRegistry().size()))}) {
        // Two ids are tried: the default-constructed one and the index one past the last entry,
        // which is the registry's size.
        EXPECT_FALSE(IsRegistered(stray));
        EXPECT_TRUE(CommandName(stray).isEmpty());
        EXPECT_TRUE(CommandWindow(stray).isEmpty());
    }
    EXPECT_EQ(FindMainCommand(u"NoSuchBtn"), std::nullopt);
    // Both names exist, but in the other window: a lookup must not fall back from the order form
    // to the main window, nor the reverse below.
    EXPECT_EQ(FindCommand(u"TOrderForm", u"ClientManagerBtn"), std::nullopt);
    EXPECT_EQ(FindMainCommand(u"AddClientBtn"), std::nullopt);
}

namespace {

// Every id a table names fails the test unless the registry declares it,
// for the window the table expects when it expects one.
class TableCheck {
public:
    void item(CommandId id, const char* table, QStringView window = {})
    {
        // Counts calls before checking anything, so an id that fails is counted too.
        ++m_checked;
        EXPECT_TRUE(IsRegistered(id)) << table << ": " << testing::PrintToString(id);
        // An empty window, the default, means that any owner will do.
        if (!window.isEmpty()) {
            EXPECT_EQ(CommandWindow(id), window.toString()) << table << ": " << testing::PrintToString(id);
        }
    }
    int checked() const { return m_checked; }

private:
    int m_checked = 0;
};

}  // namespace

TEST(CommandRegistry, EveryTableNamesDeclaredItems)
{
    TableCheck check;
    // The ribbon: the main window's own.
    for (const RibbonTabDef& t : MainRibbonTabs())
        check.item(t.tab, "ribbon tab", kMainWindowClass);
    for (const RibbonGroupDef& g : MainRibbonGroups()) {
        check.item(g.tab, "ribbon group", kMainWindowClass);
        if (g.bar)
            check.item(*g.bar, "ribbon bar", kMainWindowClass);
    }
    for (const MainCommandDef& c : MainCommands()) {
        check.item(c.tab, "ribbon row", kMainWindowClass);
        check.item(c.command, "ribbon row", kMainWindowClass);
        if (c.menu)
            check.item(*c.menu, "ribbon row's menu", kMainWindowClass);
    }
    // The rights and the installation.
    for (const RightsRule& rule : RightsRules())
        for (CommandId item : rule.items)
            check.item(item, "rights rule");
    for (CommandId item : InstallationRuleItems())
        check.item(item, "installation rule");
    for (const ContainerRule& rule : RightsContainers()) {
        for (CommandId item : rule.hidden)
            check.item(item, "container", kMainWindowClass);
        // Members are checked without a window, unlike the containers that hide with them, which
        // must belong to the main window.
        for (CommandId item : rule.members)
            check.item(item, "container member");
    }
    for (CommandId page : SettingsPages())
        check.item(page, "settings page", kMainWindowClass);
    // The quick-access bar, the trash view, the print confirmation.
    for (const QuickAccessLink& link : QuickAccessLinks()) {
        check.item(link.command, "quick-access link", kMainWindowClass);
        if (link.option)
            check.item(*link.option, "quick-access option", kMainWindowClass);
    }
    for (CommandId item : TrashViewKeepsState())
        check.item(item, "trash view", kMainWindowClass);
    for (const DialogBoxRight& box : PrintConfirmBoxRights())
        check.item(box.box, "print confirmation", QString(QStringLiteral("T") + kPrintConfirmFormName));
    // Empty tables would run no check at all and pass unnoticed; this requires at least one.
    EXPECT_GT(check.checked(), 0);

    // A table that named a stray id would fail the check.
    EXPECT_NONFATAL_FAILURE(TableCheck().item(CommandId(), "stray"), "stray");
    // This id is declared, but for TOrderForm, so just the window comparison fails. The macro
    // expects exactly one failure and cannot use local variables, hence the temporary TableCheck.
    EXPECT_NONFATAL_FAILURE(TableCheck().item(cmd::TOrderForm::AddClientBtn, "ribbon row", kMainWindowClass),
                            "ribbon row");
}
