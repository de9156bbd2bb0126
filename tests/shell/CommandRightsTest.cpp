#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;

namespace {

Rights everything()
{
    Rights r;
#define KV_GRANT_ACCESS(section, key) r.key = true;
#define KV_GRANT_FIELD(section, key) r.key = FieldRight{true, true};
    KV_RIGHTS(KV_GRANT_ACCESS, KV_GRANT_FIELD)
#undef KV_GRANT_ACCESS
#undef KV_GRANT_FIELD
    return r;
}

Rights only(std::initializer_list<const char*> keys)
{
    Rights r;
    for (const char* key : keys) {
        const QString k = QString::fromUtf8(key);
        const qsizetype dot = k.indexOf('.');
        if (dot < 0) {
            bool* flag = r.accessFlag(k);
            EXPECT_NE(flag, nullptr) << key;
            if (flag)
                *flag = true;
        } else {
            FieldRight* pair = r.fieldPair(k.left(dot));
            EXPECT_NE(pair, nullptr) << key;
            if (pair)
                (k.mid(dot + 1) == "View" ? pair->View : pair->Change) = true;
        }
    }
    return r;
}

const Installation kFile{false, true};

}  // namespace

TEST(CommandRights, EveryRuleHidesWithNoRightAndNothingWithAllRights)
{
    const Rights none;
    const Rights all = everything();
    const QStringList names = RightsRuleNames();
    EXPECT_GT(names.size(), 200);
    for (const QString& name : names) {
        EXPECT_TRUE(HiddenByRights(name, none, kFile)) << name.toStdString();
        EXPECT_FALSE(HiddenByRights(name, all, kFile)) << name.toStdString();
        EXPECT_TRUE(CommandAllowed(name, all, kFile)) << name.toStdString();
    }
    // What no rule names is never hidden by the rights.
    EXPECT_FALSE(HiddenByRights("FindBtn", none, kFile));
    EXPECT_FALSE(HiddenByRights("MaxoptraBtn", none, kFile));
    EXPECT_TRUE(CommandAllowed("FindBtn", none, kFile));
}

TEST(CommandRights, SingleRightsPairsAndTriples)
{
    struct Case {
        const char* item;
        std::initializer_list<const char*> granted;
        bool hidden;
    };
    const Case cases[] = {
        {"ClientManagerBtn", {"ACCESS_EDITOR_CLT"}, false},
        {"ClientManagerBtn", {"ACCESS_EDITOR_CLT_EDIT"}, true},
        {"CustomerCardBtn", {}, true},
        {"OrderDeleteMenu", {"ACCESS_ORDER_DEL"}, false},
        {"CleanTrashBtn", {"ACCESS_ORDER_DEL"}, true},
        // Both print rights refused hide the print bars; either keeps them.
        {"DocsPrintFormsBar", {"ACCESS_ORDER_PRINT"}, false},
        {"DocsPrintFormsBar", {"ACCESS_ORDER_PRINT_WRK"}, false},
        {"DocsPrintFormsBar", {}, true},
        {"OrderPrintBtn", {"ACCESS_ORDER_PRINT_WRK"}, false},
        // The signed bar needs the signed right as well.
        {"PrintFormsBar", {"ACCESS_ORDER_PRINT"}, true},
        {"PrintFormsBar", {"ACCESS_ORDER_PRINT", "ACCESS_ORDER_SIGNED"}, false},
        {"PrintFormsBar", {"ACCESS_ORDER_SIGNED"}, true},
        {"CLT_OrderPrintFormBtn", {"ACCESS_ORDER_PRINT_WRK"}, true},
        // Any of three keeps "Присвоить статус".
        {"SetStatusBtn", {}, true},
        {"SetStatusBtn", {"ACCESS_ORDER_HIDE"}, false},
        {"SetStatusBtn", {"ACCESS_ORDER_CLOSE"}, false},
        {"SetStatusBtn", {"FIELD_STATE.Change"}, false},
        {"SetStatusBtn", {"FIELD_STATE.View"}, true},
        // The documents of orders follow the read right of the control group.
        {"DocumentsApplyBtn", {"FIELD_CONTROL.View"}, false},
        {"OrderDocumentsPopupBtn", {"FIELD_CONTROL.Change"}, true},
        {"ExpencesBar", {"ACCESS_OPERATION_TRANSEXPEN"}, false},
        {"ExpencesBar", {}, true},
        {"PD5Btn", {"ACCESS_ACT_PAYMENT_WRK"}, false},
        {"PDWorkerBar", {"ACCESS_PD_WRK_LOG"}, false},
        {"WRK_PDPackBtn", {"ACCESS_PD_WRK_LOG"}, true},
        {"HelpTab", {"ACCESS_MENU_HELP"}, false},
        {"PartnerBtn", {}, true},
        {"OrderListColumnsSheet", {"ACCESS_OPTION_GRID"}, true},
        {"OrderListSettingsSheet", {"ACCESS_OPTION_GRID"}, false},
        {"AtiBtn", {"ACCESS_CONTROL_FIRM"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HiddenByRights(c.item, only(c.granted), kFile), c.hidden) << c.item;
}

TEST(CommandRights, TheFreightExchangeRightCountsOnlyWithItsDictionary)
{
    const Rights none;
    const Installation noAti{false, false};
    EXPECT_TRUE(HiddenByRights("ATIGruzBtn", none, kFile));
    EXPECT_FALSE(HiddenByRights("ATIGruzBtn", none, noAti));
    EXPECT_FALSE(HiddenByRights("ATIOrderGruzBtn", only({"ATI_GRUZ_ADD"}), kFile));
    // Without the dictionary the installation leaves them out anyway.
    EXPECT_TRUE(HiddenByInstallation("ATIGruzBtn", noAti));
    EXPECT_FALSE(CommandAllowed("ATIGruzBtn", everything(), noAti));
    // The freight-exchange service also needs the firms right.
    EXPECT_TRUE(HiddenByRights("AtiBtn", only({"ATI_GRUZ_ADD"}), kFile));
}

TEST(CommandRights, WhatTheInstallationLeavesOut)
{
    const Installation server{true, true};
    const Installation fileNoAti{false, false};
    for (const char* name : {"CompactDatabaseBtn", "ReserveDatabaseBtn", "DatabaseConfigBtn"}) {
        EXPECT_TRUE(HiddenByInstallation(name, server)) << name;
        EXPECT_FALSE(HiddenByInstallation(name, kFile)) << name;
        EXPECT_FALSE(CommandAllowed(name, everything(), server)) << name;
    }
    EXPECT_FALSE(HiddenByInstallation("ImportDataBtn", server));
    for (const char* name :
         {"ATIOrderGruzBtn", "AtiBtn", "ATIGruzBtn", "ATISeparator", "ClientAtiInfoBtn", "WorkerAtiInfoBtn"}) {
        EXPECT_TRUE(HiddenByInstallation(name, fileNoAti)) << name;
        EXPECT_FALSE(HiddenByInstallation(name, server)) << name;
    }
    EXPECT_EQ(InstallationRuleNames().size(), 9);
}

TEST(CommandRights, AProfileWithNoRowsLeavesTheseContainers)
{
    // Every item of the main window present and bound; an empty profile.
    const Rights none;
    const QSet<QString> gone = HiddenContainers(
        [&none](const QString& member) { return !HiddenByRights(member, none, kFile); });
    for (const char* tab : {"EditorsTab", "AccountsTab", "ReportsTab", "DocumentsTab"})
        EXPECT_TRUE(gone.contains(tab)) << tab;
    // "ОПЕРАЦИИ" keeps the route planning and the EDO export, "УПРАВЛЕНИЕ"
    // the telecom items no right guards.
    EXPECT_FALSE(gone.contains("OperationsTab"));
    EXPECT_FALSE(gone.contains("ExportSub"));
    EXPECT_FALSE(gone.contains("ManagementTab"));
    EXPECT_FALSE(gone.contains("TelecomBar"));
    for (const char* bar : {"SendBar", "InfoBar", "OrderListBar", "HoldingPaymentBar", "EditorsBar",
                            "ListReportSub", "SelectionReportSub", "SelectAllBtn"})
        EXPECT_TRUE(gone.contains(bar)) << bar;
    EXPECT_TRUE(gone.contains(kApplicationButtonItem));
    EXPECT_TRUE(gone.contains("OrdersListSeparator"));

    // With every right nothing goes.
    const Rights all = everything();
    EXPECT_TRUE(HiddenContainers([&all](const QString& m) { return !HiddenByRights(m, all, kFile); }).isEmpty());
}

TEST(CommandRights, ContainersFollowTheirMembersInOrder)
{
    // Only the route planning shows in "Экспорт": the menu, its bar and its
    // tab stay; without it they all go, one after another, though the menu
    // and its bar would show by themselves (the ribbon keeps a menu up while
    // an item of it shows, and an unnamed item may).
    QSet<QString> shown{"MaxoptraBtn", "ExportSub", "OverviewBar"};
    auto gone = HiddenContainers([&shown](const QString& m) { return shown.contains(m); });
    EXPECT_FALSE(gone.contains("ExportSub"));
    EXPECT_FALSE(gone.contains("OverviewBar"));
    EXPECT_FALSE(gone.contains("OperationsTab"));
    shown = {"ExportSub", "OverviewBar"};
    gone = HiddenContainers([&shown](const QString& m) { return shown.contains(m); });
    EXPECT_TRUE(gone.contains("ExportSub"));
    EXPECT_TRUE(gone.contains("OverviewBar"));
    EXPECT_TRUE(gone.contains("OperationsTab"));
    // One settings page keeps the application button; the journal pages'
    // separator needs one of its two.
    shown = {"AdditionalSheet"};
    gone = HiddenContainers([&shown](const QString& m) { return shown.contains(m); });
    EXPECT_FALSE(gone.contains(kApplicationButtonItem));
    EXPECT_TRUE(gone.contains("OrdersListSeparator"));
}

TEST(CommandRights, EveryGrantedCommandKeepsItsContainer)
{
    // Whichever single right a profile grants, a command of the ribbon that
    // the right shows keeps its bar or menu up: a granted command never sits
    // unreachable in a container hidden for want of other rights.
    QHash<QString, QString> barOfGroup;
    for (const RibbonGroupDef& g : MainRibbonGroups())
        if (!g.name.isEmpty())
            barOfGroup.insert(g.tab + '/' + g.caption, g.name);
    QSet<QString> containers;
    for (const ContainerRule& rule : RightsContainers())
        containers.insert(rule.hidden.first());
    QStringList rights;
#define KV_ACCESS_NAME(section, key) rights.append(QStringLiteral(#key));
#define KV_FIELD_NAMES(section, key) rights << QStringLiteral(#key ".View") << QStringLiteral(#key ".Change");
    KV_RIGHTS(KV_ACCESS_NAME, KV_FIELD_NAMES)
#undef KV_ACCESS_NAME
#undef KV_FIELD_NAMES
    EXPECT_EQ(rights.size(), 184 + 2 * 34);

    int checked = 0;
    for (const QString& right : rights) {
        const Rights r = only({right.toUtf8().constData()});
        const QSet<QString> gone =
            HiddenContainers([&r](const QString& m) { return !HiddenByRights(m, r, kFile); });
        for (const MainCommandDef& c : MainCommands()) {
            const QString container = c.menu.isEmpty() ? barOfGroup.value(c.tab + '/' + c.group) : c.menu;
            if (!containers.contains(container) || c.kind == CommandKind::Separator
                || !RightsRuleNames().contains(c.name) || HiddenByRights(c.name, r, kFile))
                continue;
            ++checked;
            EXPECT_FALSE(gone.contains(container))
                << c.name.toStdString() << " in " << container.toStdString() << " with " << right.toStdString();
        }
    }
    EXPECT_GT(checked, 60);
}

TEST(CommandRights, QuickAccessLinksTrashViewAndPrintConfirmation)
{
    QStringList links;
    QStringList options;
    for (const QuickAccessLink& l : QuickAccessLinks()) {
        links.append(l.command);
        options.append(l.option);
    }
    EXPECT_EQ(links, (QStringList{"OrderCreateBtn", "OrderDublicateBtn", "FilterBtn", "ContragentBtn", "RefreshBtn",
                                  "FavoriteSub"}));
    EXPECT_EQ(options, (QStringList{"QuickOrderCreate", "QuickOrderDublicate", "QuickFilter", "QuickContragent",
                                    "QuickRefresh", ""}));
    EXPECT_EQ(TrashViewKeepsState().size(), 9);
    EXPECT_TRUE(TrashViewKeepsState().contains("RestoreOrderBtn"));
    EXPECT_FALSE(TrashViewKeepsState().contains("FilterBtn"));
    ASSERT_EQ(PrintConfirmBoxRights().size(), 2);
    EXPECT_EQ(PrintConfirmBoxRights()[1].box, "WRK");
    EXPECT_EQ(PrintConfirmBoxRights()[1].right, "ACCESS_ORDER_PRINT_WRK");
}
