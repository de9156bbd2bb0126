#include "shell/CommandRights.h"
#include "shell/MainCommands.h"
#include "support/AllRights.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::cmd;

namespace {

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

// Every right of the profile: the ACCESS_ keys and both members of each
// field pair.
QStringList allRights()
{
    QStringList rights;
#define KV_ACCESS_NAME(section, key) rights.append(QStringLiteral(#key));
#define KV_FIELD_NAMES(section, key) rights << QStringLiteral(#key ".View") << QStringLiteral(#key ".Change");
    KV_RIGHTS(KV_ACCESS_NAME, KV_FIELD_NAMES)
#undef KV_ACCESS_NAME
#undef KV_FIELD_NAMES
    return rights;
}

}  // namespace

TEST(CommandRights, EveryRuleHidesWithNoRightAndNothingWithAllRights)
{
    const Rights none;
    const Rights all = test::AllRights();
    const QList<CommandId> items = RightsRuleItems();
    QSet<CommandId> named;
    for (const RightsRule& rule : RightsRules())
        for (CommandId item : rule.items)
            named.insert(item);
    EXPECT_EQ(QSet<CommandId>(items.cbegin(), items.cend()), named);
    EXPECT_EQ(items.size(), named.size());
    for (CommandId item : items) {
        EXPECT_TRUE(HiddenByRights(item, none, kFile)) << testing::PrintToString(item);
        EXPECT_FALSE(HiddenByRights(item, all, kFile)) << testing::PrintToString(item);
        EXPECT_TRUE(CommandAllowed(item, all, kFile)) << testing::PrintToString(item);
    }
    // What no rule names is never hidden by the rights.
    for (const CommandEntry& e : CommandRegistry())
        if (!named.contains(e.id)) {
            EXPECT_FALSE(HiddenByRights(e.id, none, kFile)) << testing::PrintToString(e.id);
        }
    EXPECT_TRUE(CommandAllowed(FindBtn, none, kFile));
}

TEST(CommandRights, EveryRuleNamesKnownRights)
{
    const QStringList known = allRights();
    for (const RightsRule& rule : RightsRules()) {
        EXPECT_FALSE(rule.rights.isEmpty());
        EXPECT_FALSE(rule.items.isEmpty());
        for (const QString& right : rule.rights)
            EXPECT_TRUE(known.contains(right)) << right.toStdString();
    }
}

TEST(CommandRights, SingleRightsPairsAndTriples)
{
    struct Case {
        CommandId item;
        std::initializer_list<const char*> granted;
        bool hidden;
    };
    const Case cases[] = {
        {ClientManagerBtn, {"ACCESS_EDITOR_CLT"}, false},
        {ClientManagerBtn, {"ACCESS_EDITOR_CLT_EDIT"}, true},
        {TOrderForm::CustomerCardBtn, {}, true},
        {OrderDeleteMenu, {"ACCESS_ORDER_DEL"}, false},
        {CleanTrashBtn, {"ACCESS_ORDER_DEL"}, true},
        // Both print rights refused hide the print bars; either keeps them.
        {DocsPrintFormsBar, {"ACCESS_ORDER_PRINT"}, false},
        {DocsPrintFormsBar, {"ACCESS_ORDER_PRINT_WRK"}, false},
        {DocsPrintFormsBar, {}, true},
        {OrderPrintBtn, {"ACCESS_ORDER_PRINT_WRK"}, false},
        // The signed bar needs the signed right as well.
        {PrintFormsBar, {"ACCESS_ORDER_PRINT"}, true},
        {PrintFormsBar, {"ACCESS_ORDER_PRINT", "ACCESS_ORDER_SIGNED"}, false},
        {PrintFormsBar, {"ACCESS_ORDER_SIGNED"}, true},
        {CLT_OrderPrintFormBtn, {"ACCESS_ORDER_PRINT_WRK"}, true},
        // Any of three keeps "Присвоить статус".
        {SetStatusBtn, {}, true},
        {SetStatusBtn, {"ACCESS_ORDER_HIDE"}, false},
        {SetStatusBtn, {"ACCESS_ORDER_CLOSE"}, false},
        {SetStatusBtn, {"FIELD_STATE.Change"}, false},
        {SetStatusBtn, {"FIELD_STATE.View"}, true},
        // The documents of orders follow the read right of the control group.
        {DocumentsApplyBtn, {"FIELD_CONTROL.View"}, false},
        {TOrdersListForm::OrderDocumentsPopupBtn, {"FIELD_CONTROL.Change"}, true},
        {ExpencesBar, {"ACCESS_OPERATION_TRANSEXPEN"}, false},
        {ExpencesBar, {}, true},
        {PD5Btn, {"ACCESS_ACT_PAYMENT_WRK"}, false},
        {PDWorkerBar, {"ACCESS_PD_WRK_LOG"}, false},
        {WRK_PDPackBtn, {"ACCESS_PD_WRK_LOG"}, true},
        {HelpTab, {"ACCESS_MENU_HELP"}, false},
        {PartnerBtn, {}, true},
        {OrderListColumnsSheet, {"ACCESS_OPTION_GRID"}, true},
        {OrderListSettingsSheet, {"ACCESS_OPTION_GRID"}, false},
        {AtiBtn, {"ACCESS_CONTROL_FIRM"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HiddenByRights(c.item, only(c.granted), kFile), c.hidden) << testing::PrintToString(c.item);
}

TEST(CommandRights, TheFreightExchangeRightCountsOnlyWithItsDictionary)
{
    const Rights none;
    const Installation noAti{false, false};
    EXPECT_TRUE(HiddenByRights(TOrderForm::ATIGruzBtn, none, kFile));
    EXPECT_FALSE(HiddenByRights(TOrderForm::ATIGruzBtn, none, noAti));
    EXPECT_FALSE(HiddenByRights(ATIOrderGruzBtn, only({"ATI_GRUZ_ADD"}), kFile));
    // Without the dictionary the installation leaves them out anyway.
    EXPECT_TRUE(HiddenByInstallation(TOrderForm::ATIGruzBtn, noAti));
    EXPECT_FALSE(CommandAllowed(TOrderForm::ATIGruzBtn, test::AllRights(), noAti));
    // The freight-exchange service also needs the firms right.
    EXPECT_TRUE(HiddenByRights(AtiBtn, only({"ATI_GRUZ_ADD"}), kFile));
}

TEST(CommandRights, WhatTheInstallationLeavesOut)
{
    const Installation server{true, true};
    const Installation fileNoAti{false, false};
    const QList<CommandId> fileCommands = {CompactDatabaseBtn, ReserveDatabaseBtn, DatabaseConfigBtn};
    for (CommandId item : fileCommands) {
        EXPECT_TRUE(HiddenByInstallation(item, server)) << testing::PrintToString(item);
        EXPECT_FALSE(HiddenByInstallation(item, kFile)) << testing::PrintToString(item);
        EXPECT_FALSE(CommandAllowed(item, test::AllRights(), server)) << testing::PrintToString(item);
    }
    EXPECT_FALSE(HiddenByInstallation(ImportDataBtn, server));
    const QList<CommandId> freightExchange = {ATIOrderGruzBtn,          AtiBtn,
                                              TOrderForm::ATIGruzBtn,   TOrderForm::ATISeparator,
                                              TOrderForm::ClientAtiInfoBtn, TOrderForm::WorkerAtiInfoBtn};
    for (CommandId item : freightExchange) {
        EXPECT_TRUE(HiddenByInstallation(item, fileNoAti)) << testing::PrintToString(item);
        EXPECT_FALSE(HiddenByInstallation(item, server)) << testing::PrintToString(item);
    }
    // The installation rules name exactly these; nothing else of the
    // registry is left out by the installation.
    EXPECT_EQ(InstallationRuleItems(), fileCommands + freightExchange);
    const Installation bare{true, false};
    for (const CommandEntry& e : CommandRegistry())
        EXPECT_EQ(HiddenByInstallation(e.id, bare), InstallationRuleItems().contains(e.id))
            << testing::PrintToString(e.id);
}

TEST(CommandRights, AProfileWithNoRowsLeavesTheseContainers)
{
    // Every item of the main window present and bound; an empty profile.
    const Rights none;
    const QSet<CommandId> gone =
        HiddenContainers([&none](CommandId member) { return !HiddenByRights(member, none, kFile); });
    for (CommandId tab : {EditorsTab, AccountsTab, ReportsTab, DocumentsTab})
        EXPECT_TRUE(gone.contains(tab)) << testing::PrintToString(tab);
    // "ОПЕРАЦИИ" keeps the route planning and the EDO export, "УПРАВЛЕНИЕ"
    // the telecom items no right guards.
    EXPECT_FALSE(gone.contains(OperationsTab));
    EXPECT_FALSE(gone.contains(ExportSub));
    EXPECT_FALSE(gone.contains(ManagementTab));
    EXPECT_FALSE(gone.contains(TelecomBar));
    for (CommandId bar : {SendBar, InfoBar, OrderListBar, HoldingPaymentBar, EditorsBar, ListReportSub,
                          SelectionReportSub, SelectAllBtn})
        EXPECT_TRUE(gone.contains(bar)) << testing::PrintToString(bar);
    EXPECT_TRUE(gone.contains(ApplicationButton));
    EXPECT_TRUE(gone.contains(OrdersListSeparator));

    // With every right nothing goes.
    const Rights all = test::AllRights();
    EXPECT_TRUE(HiddenContainers([&all](CommandId m) { return !HiddenByRights(m, all, kFile); }).isEmpty());
}

TEST(CommandRights, ContainersFollowTheirMembersInOrder)
{
    // Only the route planning shows in "Экспорт": the menu, its bar and its
    // tab stay; without it they all go, one after another, though the menu
    // and its bar would show by themselves (the ribbon keeps a menu up while
    // an item of it shows, and an unnamed item may).
    QSet<CommandId> shown{MaxoptraBtn, ExportSub, OverviewBar};
    auto gone = HiddenContainers([&shown](CommandId m) { return shown.contains(m); });
    EXPECT_FALSE(gone.contains(ExportSub));
    EXPECT_FALSE(gone.contains(OverviewBar));
    EXPECT_FALSE(gone.contains(OperationsTab));
    shown = {ExportSub, OverviewBar};
    gone = HiddenContainers([&shown](CommandId m) { return shown.contains(m); });
    EXPECT_TRUE(gone.contains(ExportSub));
    EXPECT_TRUE(gone.contains(OverviewBar));
    EXPECT_TRUE(gone.contains(OperationsTab));
    // One settings page keeps the application button; the journal pages'
    // separator needs one of its two.
    shown = {AdditionalSheet};
    gone = HiddenContainers([&shown](CommandId m) { return shown.contains(m); });
    EXPECT_FALSE(gone.contains(ApplicationButton));
    EXPECT_TRUE(gone.contains(OrdersListSeparator));
}

TEST(CommandRights, EveryGrantedCommandKeepsItsContainer)
{
    // Whichever single right a profile grants, a command of the ribbon that
    // the right shows keeps its bar or menu up: a granted command never sits
    // unreachable in a container hidden for want of other rights.
    QHash<QString, CommandId> barOfGroup;
    for (const RibbonGroupDef& g : MainRibbonGroups())
        if (g.bar)
            barOfGroup.insert(CommandName(g.tab) + '/' + g.caption, *g.bar);
    QSet<CommandId> containers;
    for (const ContainerRule& rule : RightsContainers())
        containers.insert(rule.hidden.first());
    const QList<CommandId> guarded = RightsRuleItems();

    // Every guarded ribbon command that stands in a container the rules
    // test, and the container it stands in.
    QList<std::pair<CommandId, CommandId>> placed;
    for (const MainCommandDef& c : MainCommands()) {
        const std::optional<CommandId> container =
            c.menu ? c.menu : barOfGroup.value(CommandName(c.tab) + '/' + c.group, CommandId());
        if (container && containers.contains(*container) && c.kind != CommandKind::Separator
            && guarded.contains(c.command))
            placed.append({c.command, *container});
    }
    ASSERT_FALSE(placed.isEmpty());

    QSet<CommandId> shownBySomeRight;
    for (const QString& right : allRights()) {
        const Rights r = only({right.toUtf8().constData()});
        const QSet<CommandId> gone =
            HiddenContainers([&r](CommandId m) { return !HiddenByRights(m, r, kFile); });
        for (const auto& [command, container] : placed) {
            if (HiddenByRights(command, r, kFile))
                continue;
            shownBySomeRight.insert(command);
            EXPECT_FALSE(gone.contains(container)) << testing::PrintToString(command) << " in "
                                                   << testing::PrintToString(container) << " with "
                                                   << right.toStdString();
        }
    }
    // Each of them is shown by some single right.
    for (const auto& [command, container] : placed)
        EXPECT_TRUE(shownBySomeRight.contains(command)) << testing::PrintToString(command);
}

TEST(CommandRights, QuickAccessLinksTrashViewAndPrintConfirmation)
{
    QList<CommandId> links;
    QList<CommandId> options;
    for (const QuickAccessLink& l : QuickAccessLinks()) {
        links.append(l.command);
        options.append(l.option.value_or(CommandId()));
    }
    EXPECT_EQ(links, (QList<CommandId>{OrderCreateBtn, OrderDublicateBtn, FilterBtn, ContragentBtn, RefreshBtn,
                                       FavoriteSub}));
    EXPECT_EQ(options, (QList<CommandId>{QuickOrderCreate, QuickOrderDublicate, QuickFilter, QuickContragent,
                                         QuickRefresh, CommandId()}));
    EXPECT_EQ(TrashViewKeepsState(),
              (QList<CommandId>{DeleteFilterLBtn, OrderDeleteMenu, TrashFilterBtn, RestoreOrderBtn, CleanTrashBtn,
                                FindBtn, OrderPropertiesBtn, OrderDeleteBtn, RefreshBtn}));
    ASSERT_EQ(PrintConfirmBoxRights().size(), 2);
    EXPECT_EQ(PrintConfirmBoxRights()[0].box, TPrintConfirmForm::CLT);
    EXPECT_EQ(PrintConfirmBoxRights()[1].box, TPrintConfirmForm::WRK);
    EXPECT_EQ(CommandName(PrintConfirmBoxRights()[1].box), "WRK");
    EXPECT_EQ(PrintConfirmBoxRights()[1].right, "ACCESS_ORDER_PRINT_WRK");
}
