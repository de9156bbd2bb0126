// Which controls of the order window the user may change, by the window's
// mode, the order's state and the user's rights; and the save's guard, which
// puts back what the user may not change whatever road changed it.
#include "order/OrderWindowRules.h"
#include "shell/Rights.h"
#include "support/AllRights.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// The day handed to ApplicableLocks as today, fixed so that no result depends on the clock. End
// dates are set relative to it: 14 May for the ended order, 15 May for the boundary, 18 May where
// a row sets none.
const QDate kToday(2024, 5, 15);

}  // namespace

// Every row starts from default settings, the rights of AllRights() and an end date ahead. Its
// setUp changes what the row is about, the locks and then the rules are computed from that, and
// the three lists are checked against the rules.
TEST(OrderWindowRules, ModesStatesAndRightsDecideWhatIsEditable)
{
    // The rows fill this struct by position, so the order of its members matters: stored and
    // preorder are both bool, and swapping them would still compile but check another mode.
    struct Case {
        const char* what;
        std::function<void(OrderWindowSettings&, Rights&, OrderLockState&)> setUp;
        bool stored = true;
        bool preorder = false;
        QStringList editable;
        QStringList locked;  // shown or not, the user may not change them
        // Checked by visible() alone. A name may stand here and in locked as well, as Comment does
        // when FIELD_MEMO has no View.
        QStringList hidden;
    };
    const QStringList order = {"ClientName", "AutoType", "StartDate", "Load", "WorkerName", "Gruz", "Summ",
                               "WorkerMoney", "Comment", "ClientPayment", "AddFileBtn", "SaveBtn"};
    // The lists are samples: a control that a row does not name is not checked there, and an empty
    // list claims nothing. A new control has to be added to the rows that concern it.
    const QList<Case> cases = {
        {"a new order with every right", [](auto&, auto&, auto&) {}, false, false, order, {}, {"DraftSumm"}},
        {"a stored order with every right", [](auto&, auto&, auto&) {}, true, false, order, {}, {}},
        {"a closed order: view only for everyone", [](auto&, auto&, OrderLockState& s) { s.closeOrder = true; }, true,
         false, {},
         {"ClientName", "AutoType", "StartDate", "Load", "WorkerName", "Gruz", "Summ", "WorkerMoney", "Comment",
          "ClientPayment", "AddFileBtn", "GoToDone", "ClientPayCond", "CargoCost"},
         {"SaveBtn"}},
        {"archived, without ACCESS_ORDER_CHANGE: view only",
         [](auto&, Rights& r, OrderLockState& s) {
             // The lock needs both the mark and the missing right; the next row sets the same
             // mark, keeps the right and expects the whole order list editable.
             s.goToDone = true;
             r.ACCESS_ORDER_CHANGE = false;
         },
         true, false, {}, {"ClientName", "Summ", "Comment", "ClientPayment"}, {"SaveBtn"}},
        {"archived, with ACCESS_ORDER_CHANGE", [](auto&, auto&, OrderLockState& s) { s.goToDone = true; }, true, false,
         order, {}, {}},
        {"ended yesterday, without ACCESS_ORDER_CHANGE: the data locked, the notes and marks not",
         [](auto&, Rights& r, OrderLockState& s) {
             s.endDate = kToday.addDays(-1);
             r.ACCESS_ORDER_CHANGE = false;
         },
         true, false, {"Comment", "ClientPayment", "AddFileBtn", "SaveBtn", "ClientPayCond"},
         {"ClientName", "AutoType", "StartDate", "Load", "WorkerName", "Gruz", "Summ", "WorkerMoney", "ServiceGrid",
          "StaffGrid", "CargoCost", "Insurance", "ClientSumm", "SubSum"}, {}},
        {"ends today: not locked",
         [](auto&, Rights& r, OrderLockState& s) {
             // The boundary of the end-date lock: an order ending on 15 May is still free on 15
             // May, while the row above, ending on the 14th, is locked under the same missing
             // right.
             s.endDate = kToday;
             r.ACCESS_ORDER_CHANGE = false;
         },
         true, false, order, {}, {}},
        {"invoiced, without both invoice rights: money and counterparties locked, route and cargo free",
         [](auto&, Rights& r, OrderLockState& s) {
             s.clientInvoiceId = 7;
             // Both rights are taken here and the sums lock along with the counterparties. The
             // save guard's test takes ACCESS_INVOICE_DATA alone: there the counterparties are put
             // back, but a changed Summ stays.
             r.ACCESS_INVOICE_EDIT = r.ACCESS_INVOICE_DATA = false;
         },
         true, false, {"Load", "Gruz", "Comment", "ClientPayment"},
         {"Summ", "WorkerMoney", "AutoType", "StartDate", "ClientName", "WorkerName", "Grid"}, {}},
        {"paid, without ACCESS_PAID_EDIT: the money locked",
         [](auto&, Rights& r, OrderLockState& s) {
             // The client's mark alone locks the performer's and the dispatcher's money too. The
             // counterparties stay editable, unlike in the invoiced row.
             s.clientPaid = true;
             r.ACCESS_PAID_EDIT = false;
         },
         true, false, {"ClientName", "WorkerName", "Load", "ClientPayment"},
         {"Summ", "WorkerMoney", "DispMoney", "Grid", "Insurance", "ServiceGrid", "StaffGrid"}, {}},
        {"without ACCESS_ORDER_SUM_EDIT", [](auto&, Rights& r, auto&) { r.ACCESS_ORDER_SUM_EDIT = false; }, true, false,
         {"ClientName", "Comment"}, {"Summ", "KM", "CurrencyType"}, {"CalcSubMenu"}},
        {"FIELD_CLT without change, FIELD_MEMO without read",
         [](auto&, Rights& r, auto&) {
             r.FIELD_CLT.Change = false;
             r.FIELD_MEMO.View = false;
         },
         false, false, {"WorkerName"}, {"ClientName", "ClientFaceCombo", "CLT_Firm", "Comment"},
         {"ClientSearch", "Comment"}},
        {"FIELD_FILE without change: no dropped files",
         [](auto&, Rights& r, auto&) { r.FIELD_FILE.Change = false; }, true, false, {"Comment"}, {"AddFileBtn"}, {}},
        {"the dispatcher's sum without its input right is computed, not typed",
         [](auto&, Rights& r, auto&) { r.ACCESS_ORDER_DSP_INPUT = false; }, true, false, {"Summ"}, {"DispMoney"},
         {"DispCalcPanel"}},
        {"statuses on, FIELD_STATE without change",
         [](OrderWindowSettings& s, Rights& r, auto&) {
             s.UseOrderState = true;
             r.FIELD_STATE.Change = false;
         },
         true, false, {}, {"OrderState"}, {}},
        {"statuses off", [](auto&, auto&, auto&) {}, true, false, {}, {}, {"OrderState"}},
        {"a preorder", [](auto&, auto&, auto&) {}, false, true, {"ClientName", "DraftSumm", "LoadFace", "Comment"}, {},
         {"WorkerName", "OrderSourceCombo", "PaymentPage", "InfoPage", "OrderNumber"}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so that a right or a mark changed by one setUp does not leak
        // into the next row.
        OrderWindowSettings settings;
        Rights rights = test::AllRights();
        OrderLockState state;
        state.endDate = kToday.addDays(3);
        c.setUp(settings, rights, state);
        // A new order and a preorder get empty locks whatever the state holds. The preorder flag
        // goes to Make separately, because it decides which controls are shown rather than what is
        // locked.
        const OrderLocks locks = c.stored && !c.preorder ? ApplicableLocks(state, rights, kToday) : OrderLocks{};
        const OrderControlRules rules = OrderControlRules::Make(settings, rights, locks, c.preorder);
        for (const QString& name : c.editable)
            EXPECT_TRUE(rules.editable(name)) << c.what << ": " << name.toStdString() << " should be editable";
        for (const QString& name : c.locked)
            EXPECT_FALSE(rules.editable(name)) << c.what << ": " << name.toStdString() << " should be locked";
        for (const QString& name : c.hidden)
            EXPECT_FALSE(rules.visible(name)) << c.what << ": " << name.toStdString() << " should be hidden";
    }
}

// editable() asks about the user, enabled() about the control. With the input right gone the two
// differ for DispMoney, so code that writes a computed sum must not take a false editable() for a
// disabled control.
TEST(OrderWindowRules, TheProgramStillComputesAReadOnlySum)
{
    Rights rights = test::AllRights();
    rights.ACCESS_ORDER_DSP_INPUT = false;
    const OrderControlRules rules = OrderControlRules::Make({}, rights, {}, false);
    EXPECT_FALSE(rules.editable(QStringLiteral("DispMoney")));
    EXPECT_TRUE(rules.enabled(QStringLiteral("DispMoney")));
}

// The guard works on two records, not on controls, so it does not matter what made the change. It
// corrects the second record in place and returns the names of what it put back.
TEST(OrderWindowRules, TheSaveGuardPutsBackWhatTheUserMayNotChange)
{
    Rights rights = test::AllRights();
    rights.ACCESS_INVOICE_DATA = false;
    OrderLockState state;
    state.endDate = kToday.addDays(1);
    state.clientInvoiceId = 3;
    const OrderControlRules rules = OrderControlRules::Make({}, rights, ApplicableLocks(state, rights, kToday), false);

    OrderRecord before;
    before.ID = 12;
    before.ClientName = QStringLiteral("ООО Ромашка");
    before.WorkerName = QStringLiteral("ИП Петров");
    before.Summ = Money::fromDouble(1000);
    before.Comment = QStringLiteral("старое");
    before.Files = {{QStringLiteral("акт.pdf"), {}}};
    // Starting from a copy makes the assignments below the whole difference between the two
    // records.
    OrderRecord after = before;
    // A slot, a preset or a command changed the counterparties; the user
    // typed the notes and the sum.
    after.ClientName = QStringLiteral("ООО Другая");
    after.WorkerName = QStringLiteral("ИП Сидоров");
    after.Comment = QStringLiteral("новое");
    after.Summ = Money::fromDouble(1200);
    after.Files << OrderFileRow{QStringLiteral("счет.pdf"), QStringLiteral("/tmp/счет.pdf")};

    const QStringList restored = GuardEdits(before, after, rules);
    EXPECT_EQ(after.ClientName, before.ClientName);
    EXPECT_EQ(after.WorkerName, before.WorkerName);
    EXPECT_EQ(after.Comment, QStringLiteral("новое"));
    EXPECT_EQ(after.Summ, Money::fromDouble(1200));
    // The invoice lock does not reach the files: the stored row and the added one both remain.
    EXPECT_EQ(after.Files.size(), 2);
    EXPECT_TRUE(restored.contains(QStringLiteral("ClientName")));
    EXPECT_TRUE(restored.contains(QStringLiteral("WorkerName")));

    // View only: nothing changes.
    state.closeOrder = true;
    // The locks are computed from the state at the time of the call, so the changed mark needs a
    // new ApplicableLocks and new rules; the earlier rules still describe the invoiced order.
    const OrderControlRules closed = OrderControlRules::Make({}, rights, ApplicableLocks(state, rights, kToday), false);
    OrderRecord again = before;
    again.Comment = QStringLiteral("новое");
    again.Summ = Money::fromDouble(5);
    again.DispMoney = Money::fromDouble(7);
    again.Files << OrderFileRow{QStringLiteral("счет.pdf"), QStringLiteral("/tmp/счет.pdf")};
    GuardEdits(before, again, closed);
    EXPECT_EQ(again.Comment, before.Comment);
    EXPECT_EQ(again.Summ, before.Summ);
    EXPECT_EQ(again.DispMoney, before.DispMoney);
    // The added row is dropped again, two back to one, so the guard covers lists as well as single
    // values.
    EXPECT_EQ(again.Files.size(), 1);
}

TEST(OrderWindowRules, CaptionsAndHelpPagesOfTheModes)
{
    // The title joins caption, number and client with a dash between two spaces on either side. An
    // empty part takes its dash with it: StoredPreorder with "7" and no client ends after the 7.
    // The button's caption has single spaces and no client.
    EXPECT_EQ(OrderWindowCaption(OrderWindowMode::StoredOrder, "125", "Иванов"),
              QStringLiteral("Редактирование заказа  —  125  —  Иванов"));
    EXPECT_EQ(OrderButtonCaption(OrderWindowMode::StoredOrder, "125"), QStringLiteral("Редактирование заказа — 125"));
    EXPECT_EQ(OrderWindowCaption(OrderWindowMode::Duplicate, {}, {}), QStringLiteral("Дублирование заказа"));
    EXPECT_EQ(OrderWindowCaption(OrderWindowMode::NewFromPreorder, {}, {}), QStringLiteral("Создание заказа"));
    EXPECT_EQ(OrderWindowCaption(OrderWindowMode::PreorderFromOrder, {}, {}), QStringLiteral("Создание предзаказа"));
    EXPECT_EQ(OrderWindowCaption(OrderWindowMode::StoredPreorder, "7", {}), QStringLiteral("Редактирование предзаказа  —  7"));
    EXPECT_EQ(OrderOkCaption(OrderWindowMode::StoredPreorder), QStringLiteral("Сохранить"));
    EXPECT_EQ(OrderOkCaption(OrderWindowMode::Duplicate), QStringLiteral("Создать"));
    EXPECT_EQ(OrderFormBaseName(OrderWindowMode::NewPreorder), QStringLiteral("PreorderForm"));
    // A preorder made from an order is captioned as a preorder, but its window takes the order's
    // base name; code that finds windows by name must not conclude the mode from the caption.
    EXPECT_EQ(OrderFormBaseName(OrderWindowMode::PreorderFromOrder), QStringLiteral("OrderForm"));
    EXPECT_EQ(OrderHelpPath(OrderWindowMode::Duplicate, false), QStringLiteral("/help/dublirovanie_zakaza.html"));
    EXPECT_EQ(OrderHelpPath(OrderWindowMode::StoredOrder, true), QString());
}
