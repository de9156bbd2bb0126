/*
 * Turns the window's mode, the company settings, the user's rights and a stored order's state into
 * captions, locks and a state per named control, and holds a save to the same answers. LockStateOf
 * feeds ApplicableLocks, whose locks go with the loaded settings and the rights into
 * OrderControlRules::Make. Make starts with every known control shown and enabled, and each later
 * step can only tighten that, so no step may count on undoing another. GuardEdits then asks the
 * finished rules about each control and copies back from the earlier record what they do not leave
 * open. The control name lists tie these steps together.
 */
#include "order/OrderWindowRules.h"

#include "shell/AppContext.h"
#include "shell/Rights.h"

namespace kv {

namespace {

const QStringList kHeading = {"OrderNumber", "ClientOrder", "OrderState", "GoToDone", "CloseOrder", "CLT_Firm",
                              "WRK_Firm", "WRK_Firm_Panel", "ManagerBtn", "ManagerNameLabel"};
const QStringList kClient = {"ClientName", "ClientFaceCombo", "ClientSearch", "NextSearch", "CltContract"};
const QStringList kType = {"AutoType", "TarifName", "FixTarif", "OpenAutoTypeMenu", "OpenTarifMenu", "TarifChangeBtn"};
const QStringList kPeriod = {"StartDate", "StartTime", "EndDate", "EndTime", "StartTimeTo", "EndTimeTo"};
const QStringList kRoute = {"Load", "Unload", "OpenLoadMenu", "OpenUploadMenu", "RouteEditBtn"};
const QStringList kWorker = {"WorkerName", "AgentCombo", "AutoCombo", "DriverCombo", "WorkerSearch",
                             "NextWorkerSearch", "ALLTC", "SelectAnyTrailerBtn", "TrailerLabel", "WrkContract"};
const QStringList kSource = {"OrderSourceCombo", "SpecCombo", "OpenSourceMenu", "OpenSpecMenu"};
// The order matters: Make takes mid(0, 8), from Gruz to GruzUnload, as the inputs to disable,
// while OpenGruzMenu at index 8 is hidden instead. A new input belongs before the menu, and the
// count has to grow with it.
const QStringList kCargo = {"Gruz", "GruzCnt", "GruzMass", "GruzVol", "GruzComplect", "GruzCond", "GruzLoad",
                            "GruzUnload", "OpenGruzMenu"};
const QStringList kDraft = {"DraftPanel", "LoadFace", "LoadFacePhone", "UnloadFace", "UnloadFacePhone", "DraftSumm",
                            "DraftKM"};
// Read by position too: mid(1, 9) picks KM to WRK_KubSumm, leaving out the panel at index 0 and
// the two HTML views at the end. Inserting or reordering names shifts what the rights and locks
// disable.
const QStringList kValues = {"MileagePanel", "KM", "TN", "KB", "Mileage", "TonnSumm", "KubSumm", "WRK_Mileage",
                             "WRK_TonnSumm", "WRK_KubSumm", "CLT_HTML", "WRK_HTML"};
const QStringList kClientMoney = {"Summ", "ClientSumm", "ClientCurrency", "CurrencyType", "ClientCalcPanel",
                                  "ClientPayType", "ClientPaymentLimit", "ClientPaymentLimitDate", "ClientLimitPlusBtn",
                                  "ClientPayCond", "ClientPayment", "ClientPayDate", "ClientDocsPass",
                                  "ClientDocsPassDate", "ClientDocsPassInfo", "PiecePaymentBtn"};
const QStringList kWorkerMoney = {"WorkerMoney", "WorkerCurrency", "DriverMust", "WorkerCalcPanel", "WorkerPayType",
                                  "WorkerPaymentLimit", "WorkerPaymentLimitDate", "WorkerLimitPlusBtn",
                                  "WorkerPayCond", "WorkerPayment", "WorkerPayDate", "DocsPass", "DocsPassDate",
                                  "DocsPassInfo", "WorkPiecePaymentBtn"};
const QStringList kOtherMoney = {"DispPanel", "DispMoney", "DispCalcPanel", "DispPayment", "DispPayDate",
                                 "DispPiecePaymentBtn", "BonusPanel", "BonusSum", "BonusPayment", "BonusPayDate",
                                 "ProfitPanel", "ProfitCaption", "Profit", "Profitability", "SubSum", "CondSubMenu",
                                 "CalcSubMenu"};
const QStringList kInsurance = {"CargoCost", "Insurance", "Insurer1", "Insurer2", "CopyInsuranceSumBtn",
                                "CargoInsuranceBtn"};
// OrderPage has to stay first, because a preorder hides mid(1), which is everything after it.
// pages() also returns the visible pages in this order.
const QStringList kPages = {"OrderPage", "InfoPage", "ServicePage", "StaffPage", "MultiModalPage",
                            "ExpensesPage", "InsurancePage", "DocPage", "CommentPage", "PaymentPage"};
const QStringList kPageControls = {"InfoGrid", "InfoEditBtn", "ServiceGrid", "StaffGrid", "SubWorkerList",
                                   "AddSubWorkerBtn", "EditSubWorkerBtn", "DelSubWorkerBtn", "PrintWorkerOrderBtn",
                                   "SendWorkerOrderBtn", "PDWorkerOrderBtn", "PDWorkerOrderLogBtn", "Grid",
                                   "ExpenEditBtn", "DocGrid", "DocEditBtn", "Attachments", "AddFileBtn", "RenameBtn",
                                   "DelFileBtn"};
const QStringList kButtons = {"OKBtn", "SaveBtn", "CancelBtn"};

// A subset of kPageControls, named apart so that the order and data locks can disable these
// buttons together. It is not added to Controls(), where the same names would then appear twice.
const QStringList kStageButtons = {"AddSubWorkerBtn", "EditSubWorkerBtn", "DelSubWorkerBtn", "PrintWorkerOrderBtn",
                                   "SendWorkerOrderBtn", "PDWorkerOrderBtn", "PDWorkerOrderLogBtn"};

// A FIELD_ right: without its change half the first list is disabled and the
// second hidden; without its read half the third is hidden.
void field(OrderControlRules& r, const FieldRight& right, const QStringList& disable, const QStringList& hideOnChange,
           const QStringList& hideOnRead)
{
    // The two halves are tested independently. With View but no Change on FIELD_CLT, ClientName
    // stays on screen disabled and ClientSearch disappears; with neither, both are hidden.
    if (!right.Change) {
        r.disable(disable);
        r.hide(hideOnChange);
    }
    if (!right.View)
        r.hide(hideOnRead);
}

}  // namespace

// PreorderFromOrder counts as a preorder here but not as stored, since the preorder it makes does
// not exist yet.
bool IsPreorderMode(OrderWindowMode m)
{
    return m == OrderWindowMode::PreorderFromOrder || m == OrderWindowMode::NewPreorder ||
           m == OrderWindowMode::StoredPreorder;
}

bool IsStoredMode(OrderWindowMode m)
{
    return m == OrderWindowMode::StoredOrder || m == OrderWindowMode::StoredPreorder;
}

// PreorderFromOrder gets the order form's name although IsPreorderMode is true for it, so that
// function cannot replace this test.
QString OrderFormBaseName(OrderWindowMode m)
{
    return m == OrderWindowMode::NewPreorder || m == OrderWindowMode::StoredPreorder ? QStringLiteral("PreorderForm")
                                                                                      : QStringLiteral("OrderForm");
}

// The number is used in the two stored modes and the author for a stored order alone; the other
// modes ignore both arguments.
QString OrderWindowCaption(OrderWindowMode m, const QString& number, const QString& author)
{
    switch (m) {
    case OrderWindowMode::StoredOrder:
        return QStringLiteral("Редактирование заказа  —  ") + number + QStringLiteral("  —  ") + author;
    case OrderWindowMode::Duplicate:
        return QStringLiteral("Дублирование заказа");
    case OrderWindowMode::PreorderFromOrder:
    case OrderWindowMode::NewPreorder:
        return QStringLiteral("Создание предзаказа");
    case OrderWindowMode::StoredPreorder:
        return QStringLiteral("Редактирование предзаказа  —  ") + number;
    // These two modes leave the switch and share the final return. Naming them instead of writing
    // a default lets a compiler warn when a new mode is added without a caption.
    case OrderWindowMode::NewOrder:
    case OrderWindowMode::NewFromPreorder:
        break;
    }
    return QStringLiteral("Создание заказа");
}

// The stored modes get a shorter text without the author. The rest reuse the window caption, and
// the empty author passed there is harmless because those modes do not read it.
QString OrderButtonCaption(OrderWindowMode m, const QString& number)
{
    if (m == OrderWindowMode::StoredOrder)
        return QStringLiteral("Редактирование заказа — ") + number;
    if (m == OrderWindowMode::StoredPreorder)
        return QStringLiteral("Редактирование предзаказа — ") + number;
    return OrderWindowCaption(m, number, {});
}

QString OrderOkCaption(OrderWindowMode m)
{
    return IsStoredMode(m) ? QStringLiteral("Сохранить") : QStringLiteral("Создать");
}

QString OrderHelpPath(OrderWindowMode m, bool viewOnly)
{
    // Tested first, so a stored order opened under a view-only lock gets no help page rather than
    // the editing one.
    if (viewOnly)
        return {};
    if (IsStoredMode(m))
        return QStringLiteral("/help/redaktirovanie_zakaza.html");
    if (m == OrderWindowMode::Duplicate)
        return QStringLiteral("/help/dublirovanie_zakaza.html");
    // New preorders end up here as well: both ways of creating one share the page for creating an
    // order.
    return QStringLiteral("/help/sozdanie_zakaza.html");
}

// The result is a copy, so options changed later do not reach it until it is loaded again. Every
// field of the struct is assigned here; one added to the struct and forgotten here would silently
// keep its default.
OrderWindowSettings LoadOrderWindowSettings(AppContext& ctx)
{
    const SystemOptions& o = ctx.options().system;
    const PersonalOptions& p = ctx.options().personal;
    OrderWindowSettings s;
    // These two come from the user's personal options, all the others from the system options.
    s.MirrorView = p.MirrorView;
    s.ColorFields = p.ColorFields;
    s.ManualOrderNumber = o.ManualOrderNumber;
    s.ClientOrderNumber = o.ClientOrderNumber;
    s.OtherOrderManager = o.OtherOrderManager;
    s.UseOrderState = o.UseOrderState;
    s.EnableSecondFirm = o.EnableSecondFirm;
    s.InsuranceService = o.InsuranceService;
    s.OrderComments = o.OrderComments;
    s.TarificationService = o.TarificationService;
    s.UseTKM = o.UseTKM;
    s.EnableOrderHideZeros = o.EnableOrderHideZeros;
    s.EnableOrderHideCurrency = o.EnableOrderHideCurrency;
    s.ClientSumToPay = o.ClientSumToPay;
    s.DefaultFixTarif = o.DefaultFixTarif;
    s.CopyExpenses = o.CopyExpenses;
    s.CopyWithoutSum = o.CopyWithoutSum;
    s.SmsRequest = o.SmsRequest;
    s.FirstTarif = o.FirstTarif;
    s.SecondTarif = o.SecondTarif;
    return s;
}

// The invoice ID comes from the caller, not from the record. Of the order's end only the date is
// kept, so the hour at which it ends has no effect on the locks.
OrderLockState LockStateOf(const OrderRecord& r, int clientInvoiceId)
{
    OrderLockState s;
    s.closeOrder = r.CloseOrder;
    s.goToDone = r.GoToDone;
    s.endDate = r.End.date();
    s.clientInvoiceId = clientInvoiceId;
    s.clientPaid = r.ClientPayment.on;
    s.workerPaid = r.WorkerPayment.on;
    return s;
}

OrderLocks ApplicableLocks(const OrderLockState& s, const Rights& rights, const QDate& today)
{
    OrderLocks l;
    // No right is consulted here: a closed order is view-only even for a user who holds all of
    // them.
    if (s.closeOrder)
        l.order = l.viewOnly = true;
    if (!rights.ACCESS_ORDER_SUM_EDIT)
        l.money = true;
    if (!rights.ACCESS_ORDER_CHANGE) {
        // An archived order becomes view-only, while one that is merely past its end gets the
        // weaker order lock. The archive test comes first because its result already includes the
        // other.
        if (s.goToDone)
            l.order = l.viewOnly = true;
        else if (s.endDate.isValid() && today >= s.endDate.addDays(1))
            l.order = true;
    }
    // Zero means no invoice. The two rights are checked separately, so a user may lose the sums,
    // the counterparties, both or neither.
    if (s.clientInvoiceId != 0) {
        if (!rights.ACCESS_INVOICE_EDIT)
            l.money = true;
        if (!rights.ACCESS_INVOICE_DATA)
            l.data = true;
    }
    // One paid side is enough: a paid performer locks the client's sums too, as there is a single
    // money lock for the order.
    if ((s.clientPaid || s.workerPaid) && !rights.ACCESS_PAID_EDIT)
        l.money = true;
    return l;
}

// Built once, on the first call. A name missing from this list gets no entry in Make and is
// skipped by the view-only loop; asking about it returns a default ControlState, which means shown
// and editable. New controls that need guarding therefore have to be added to one of the groups.
const QStringList& OrderControlRules::Controls()
{
    static const QStringList all = [] {
        QStringList l;
        for (const QStringList* g : {&kHeading, &kClient, &kType, &kPeriod, &kRoute, &kWorker, &kSource, &kCargo,
                                     &kDraft, &kValues, &kClientMoney, &kWorkerMoney, &kOtherMoney, &kInsurance,
                                     &kPages, &kPageControls, &kButtons})
            l << *g;
        l << QStringLiteral("Freight") << QStringLiteral("AddTime") << QStringLiteral("Comment");
        return l;
    }();
    return all;
}

// Only the visible flag changes, so a hidden control may still be enabled. editable() needs both
// flags, which is why GuardEdits also puts back the values of hidden controls. A name not yet in
// the map is inserted with the default state first.
void OrderControlRules::hide(const QStringList& controls)
{
    for (const QString& c : controls)
        m_states[c].visible = false;
}

void OrderControlRules::disable(const QStringList& controls)
{
    for (const QString& c : controls)
        m_states[c].enabled = false;
}

// A page is listed on its own visible flag alone; whether the controls on it are shown or enabled
// does not matter.
QStringList OrderControlRules::pages() const
{
    QStringList l;
    for (const QString& p : kPages)
        if (visible(p))
            l << p;
    return l;
}

OrderControlRules OrderControlRules::Make(const OrderWindowSettings& s, const Rights& rt, const OrderLocks& locks,
                                          bool preorder)
{
    OrderControlRules r;
    // Each control begins shown, enabled and typable. From here on the code clears visible or
    // enabled, or sets readOnly, and never the reverse, so a control ends up as strict as its
    // strictest rule.
    for (const QString& c : Controls())
        r.m_states.insert(c, ControlState{});

    // The company's settings.
    if (!s.ManualOrderNumber)
        r.hide({"OrderNumber"});
    if (!s.ClientOrderNumber)
        r.hide({"ClientOrder"});
    // With the setting off both controls go. With it on but without the right, the manager's name
    // stays readable and just the button is disabled.
    if (!s.OtherOrderManager)
        r.hide({"ManagerBtn", "ManagerNameLabel"});
    else if (!rt.ACCESS_MANAGER_EDIT)
        r.disable({"ManagerBtn"});
    if (!s.UseOrderState)
        r.hide({"OrderState"});
    if (!s.EnableSecondFirm)
        r.hide({"WRK_Firm_Panel", "WRK_Firm"});
    // Hiding a page does not touch the states of the controls on it. GuardEdits asks about those
    // controls, not about the page.
    if (!s.InsuranceService)
        r.hide({"InsurancePage"});
    if (!s.OrderComments)
        r.hide({"CommentPage"});
    if (!s.TarificationService)
        r.hide({"ServicePage", "StaffPage"});
    // GuardEdits treats the hidden KB as not editable, so its stored value survives a save
    // unchanged while ton-kilometres are in use.
    if (s.UseTKM)
        r.hide({"KB"});
    // A preorder keeps its first page without performer and source, and an order loses the draft
    // fields. As hidden controls are not editable, a save also leaves the matching record fields
    // as they were.
    if (preorder) {
        r.hide({"OrderNumber", "ClientOrder", "WRK_Firm_Panel", "WRK_Firm", "AddTime", "OrderState", "RouteEditBtn",
                "ManagerBtn", "ManagerNameLabel"});
        r.hide(kWorker);
        r.hide(kSource);
        r.hide(kPages.mid(1));
    } else {
        r.hide(kDraft);
    }

    // The rights, in the order of the set-up. A preorder's "Архив" goes by
    // the preorders' own right (the window's mode decides it).
    if (!rt.ACCESS_ORDER_HIDE && !preorder)
        r.hide({"GoToDone"});
    if (!rt.ACCESS_ORDER_CLOSE)
        r.hide({"CloseOrder"});
    if (!rt.ACCESS_EDITOR_EXPEN)
        r.hide({"ExpenEditBtn"});
    field(r, rt.FIELD_EXPEN, {"Grid"}, {}, {"ExpensesPage"});
    if (!rt.ACCESS_EDITOR_DOC)
        r.hide({"DocEditBtn"});
    field(r, rt.FIELD_FILE, {"AddFileBtn", "RenameBtn", "DelFileBtn"}, {}, {"DocPage"});
    if (!rt.ACCESS_EDITOR_INFO)
        r.hide({"InfoEditBtn"});
    field(r, rt.FIELD_INFO, {"InfoGrid"}, {}, {"InfoPage"});
    field(r, rt.FIELD_SUBWRK, {}, {"AddSubWorkerBtn", "EditSubWorkerBtn", "DelSubWorkerBtn"}, {"MultiModalPage"});
    // Both change lists are empty, so the Change half of this right has no effect here; View alone
    // decides whether the three buttons are shown.
    field(r, rt.FIELD_PEACE, {}, {}, {"PiecePaymentBtn", "WorkPiecePaymentBtn", "DispPiecePaymentBtn"});
    // The two firms are locked together with the client when Change is missing, but they are not
    // in the read list and stay visible without View.
    field(r, rt.FIELD_CLT, {"CLT_Firm", "WRK_Firm", "ClientName", "ClientFaceCombo"}, {"ClientSearch", "NextSearch"},
          {"ClientName", "ClientFaceCombo", "ClientSearch", "NextSearch"});
    field(r, rt.FIELD_TTT, {"AutoType", "TarifName", "FixTarif"}, {"OpenAutoTypeMenu", "OpenTarifMenu", "TarifChangeBtn"},
          kType);
    field(r, rt.FIELD_PERIOD, kPeriod, {}, kPeriod);
    field(r, rt.FIELD_ROUTE, {"Load", "Unload"}, {"OpenLoadMenu", "OpenUploadMenu"}, kRoute);
    field(r, rt.FIELD_EXP, {"Freight"}, {}, {"Freight"});
    field(r, rt.FIELD_ADD, {"AddTime"}, {}, {"AddTime"});
    field(r, rt.FIELD_WRK, {"WorkerName", "AgentCombo", "AutoCombo", "DriverCombo", "ALLTC", "SelectAnyTrailerBtn"},
          {"WorkerSearch", "NextWorkerSearch"}, kWorker);
    field(r, rt.FIELD_SRC, {"OrderSourceCombo", "SpecCombo"}, {"OpenSourceMenu", "OpenSpecMenu"}, kSource);
    field(r, rt.FIELD_GOOD, kCargo.mid(0, 8), {"OpenGruzMenu"}, kCargo);
    field(r, rt.FIELD_MEMO, {"Comment"}, {}, {"Comment"});
    // When states are not in use the control is already hidden and the right could add nothing.
    if (s.UseOrderState)
        field(r, rt.FIELD_STATE, {"OrderState"}, {}, {"OrderState"});
    field(r, rt.FIELD_VALUE, kValues.mid(1, 9), {}, kValues);
    // Hiding CondSubMenu does more than remove a menu: GuardEdits uses it as the control for
    // NalToWorker and FixWorkerMoney, so both flags are frozen with it. FIELD_WRK_SUMM hides it
    // too, so changing them needs both rights.
    field(r, rt.FIELD_CASH, {"ClientPayType", "WorkerPayType"}, {"CondSubMenu"}, {"ClientPayType", "WorkerPayType"});
    // CalcSubMenu stands for FixClientMoney in GuardEdits, so without Change that flag keeps its
    // earlier value.
    if (!rt.FIELD_CALC.Change)
        r.hide({"CalcSubMenu"});
    field(r, rt.FIELD_CLT_SUMM, {"Summ", "ClientSumm", "ClientCurrency"}, {"ClientCalcPanel"},
          {"Summ", "ClientSumm", "ClientCurrency", "ClientCalcPanel"});
    field(r, rt.FIELD_CLT_LIMIT, {"ClientPaymentLimit", "ClientPaymentLimitDate", "ClientPayCond"}, {"ClientLimitPlusBtn"},
          {"ClientPaymentLimit", "ClientPaymentLimitDate", "ClientPayCond", "ClientLimitPlusBtn"});
    field(r, rt.FIELD_CLT_PAY, {"ClientPayment", "ClientPayDate"}, {}, {"ClientPayment", "ClientPayDate", "PiecePaymentBtn"});
    field(r, rt.FIELD_CLT_DOC, {"ClientDocsPass", "ClientDocsPassDate", "ClientDocsPassInfo"}, {},
          {"ClientDocsPass", "ClientDocsPassDate", "ClientDocsPassInfo"});
    field(r, rt.FIELD_WRK_SUMM, {"WorkerMoney", "WorkerCurrency", "DriverMust"}, {"CondSubMenu", "WorkerCalcPanel"},
          {"WorkerMoney", "WorkerCurrency", "DriverMust", "WorkerCalcPanel"});
    field(r, rt.FIELD_WRK_LIMIT, {"WorkerPaymentLimit", "WorkerPaymentLimitDate", "WorkerPayCond"}, {"WorkerLimitPlusBtn"},
          {"WorkerPaymentLimit", "WorkerPaymentLimitDate", "WorkerPayCond", "WorkerLimitPlusBtn"});
    field(r, rt.FIELD_WRK_PAY, {"WorkerPayment", "WorkerPayDate"}, {},
          {"WorkerPayment", "WorkerPayDate", "WorkPiecePaymentBtn"});
    field(r, rt.FIELD_WRK_DOC, {"DocsPass", "DocsPassDate", "DocsPassInfo"}, {}, {"DocsPass", "DocsPassDate", "DocsPassInfo"});
    field(r, rt.FIELD_DSP_SUMM, {"DispMoney"}, {"DispCalcPanel"}, {"DispMoney", "DispCalcPanel"});
    if (!rt.FIELD_DSP_SUMM.Change)
        r.hide({"DispCalcPanel"});
    field(r, rt.FIELD_DSP_PAY, {"DispPayment", "DispPayDate"}, {}, {"DispPayment", "DispPayDate", "DispPiecePaymentBtn"});
    field(r, rt.FIELD_BNS_SUMM, {"BonusSum"}, {}, {"BonusSum"});
    field(r, rt.FIELD_BNS_PAY, {"BonusPayment", "BonusPayDate"}, {}, {"BonusPayment", "BonusPayDate"});
    // Both panels stay while a single one of the four read rights is held; what may not be read
    // inside them has been hidden above, control by control.
    if (!rt.FIELD_DSP_SUMM.View && !rt.FIELD_DSP_PAY.View && !rt.FIELD_BNS_SUMM.View && !rt.FIELD_BNS_PAY.View)
        r.hide({"DispPanel", "BonusPanel"});
    if (!rt.FIELD_PROFIT.View)
        r.hide({"ProfitCaption", "Profit"});
    if (!rt.FIELD_PROFITABILITY.View)
        r.hide({"Profitability"});
    if (!rt.FIELD_PROFIT.View && !rt.FIELD_PROFITABILITY.View)
        r.hide({"ProfitPanel"});
    // The dispatcher's sum and the bonus typed only with their input rights
    // (the program still computes them).
    if (!rt.ACCESS_ORDER_DSP_INPUT) {
        r.m_states["DispMoney"].readOnly = true;
        r.hide({"DispCalcPanel"});
    }
    if (!rt.ACCESS_ORDER_BNS_INPUT)
        r.m_states["BonusSum"].readOnly = true;
    // "Ручная правка суммы заказа": the client's and the performer's sums
    // are typed only with it.
    if (!rt.ACCESS_ORDER_CLT_INPUT) {
        // readOnly rather than disabled: keepComputed in GuardEdits ignores readOnly, so a
        // recomputed sum is stored. Disabling the control would make the save put the old sum
        // back.
        r.m_states["Summ"].readOnly = true;
        r.m_states["ClientSumm"].readOnly = true;
        r.hide({"ClientCalcPanel"});
    }
    if (!rt.ACCESS_ORDER_WRK_INPUT) {
        r.m_states["WorkerMoney"].readOnly = true;
        r.hide({"WorkerCalcPanel"});
    }

    // The locks of a stored order.
    if (locks.order) {
        // The comment, the payment and document marks and the file buttons are not named here, so
        // an order that is merely past its end still accepts them if the rights allow. GoToDone
        // and CloseOrder are locked as well.
        r.disable({"CLT_Firm", "WRK_Firm", "OrderNumber", "ClientOrder", "GoToDone", "CloseOrder", "OrderState",
                   "ClientName", "ClientFaceCombo", "CltContract", "AutoType", "TarifName", "FixTarif", "Freight",
                   "AddTime", "WorkerName", "AgentCombo", "AutoCombo", "DriverCombo", "WrkContract", "ALLTC",
                   "SelectAnyTrailerBtn", "OrderSourceCombo", "SpecCombo", "CurrencyType", "ClientCurrency", "Summ",
                   "WorkerCurrency", "WorkerMoney", "DriverMust", "DispMoney", "BonusSum", "Load", "Unload",
                   "ClientSumm", "SubSum", "InfoGrid", "Grid", "ServiceGrid", "StaffGrid", "CargoCost", "Insurance",
                   "Insurer1", "Insurer2", "CopyInsuranceSumBtn"});
        r.disable(kPeriod);
        r.disable(kCargo.mid(0, 8));
        r.disable(kValues.mid(1, 9));
        r.disable(kStageButtons);
        r.hide({"ClientSearch", "NextSearch", "OpenAutoTypeMenu", "OpenTarifMenu", "WorkerSearch", "NextWorkerSearch",
                "OpenSourceMenu", "OpenSpecMenu", "OpenGruzMenu", "OpenLoadMenu", "OpenUploadMenu", "CondSubMenu",
                "CalcSubMenu", "TarifChangeBtn", "ClientCalcPanel", "WorkerCalcPanel", "DispCalcPanel"});
    }
    if (locks.viewOnly) {
        // Nothing is stored from a window in view-only mode: every input
        // is off, and the store buttons are the view-only marker.
        for (const QString& c : Controls())
            if (!kPages.contains(c) && c != u"CancelBtn" && c != u"OKBtn")
                r.m_states[c].enabled = false;
        r.hide({"SaveBtn", "ClientLimitPlusBtn", "WorkerLimitPlusBtn", "PiecePaymentBtn", "WorkPiecePaymentBtn",
                "DispPiecePaymentBtn"});
    }
    if (locks.money) {
        // The services and the staff booked decide the order's sums as the
        // expenses do.
        r.disable({"AutoType", "TarifName", "FixTarif", "Freight", "AddTime", "CurrencyType", "ClientPayType",
                   "WorkerPayType", "ClientCurrency", "Summ", "WorkerCurrency", "WorkerMoney", "DriverMust",
                   "DispMoney", "BonusSum", "ClientSumm", "SubSum", "CargoCost", "Insurance", "Insurer1", "Insurer2",
                   "CopyInsuranceSumBtn", "Grid", "ServiceGrid", "StaffGrid"});
        r.disable(kPeriod);
        r.disable(kValues.mid(1, 9));
        r.hide({"OpenAutoTypeMenu", "OpenTarifMenu", "CondSubMenu", "CalcSubMenu", "ClientCalcPanel",
                "WorkerCalcPanel", "DispCalcPanel"});
    }
    if (locks.data) {
        // The sums are left alone here, so an invoiced order can have its counterparties fixed
        // while its money is still open. The hidden CondSubMenu and CalcSubMenu freeze the
        // calculation flags they stand for.
        r.disable({"CLT_Firm", "WRK_Firm", "OrderNumber", "ClientOrder", "ClientName", "ClientFaceCombo", "WorkerName",
                   "AgentCombo", "AutoCombo", "DriverCombo", "ALLTC", "SelectAnyTrailerBtn", "OrderSourceCombo",
                   "SpecCombo"});
        r.disable(kStageButtons);
        r.hide({"ClientSearch", "NextSearch", "WorkerSearch", "NextWorkerSearch", "OpenLoadMenu", "OpenUploadMenu",
                "CondSubMenu", "CalcSubMenu", "TarifChangeBtn"});
    }
    return r;
}

// ---- The guard of a save ------------------------------------------------------------------

QStringList GuardEdits(const OrderRecord& before, OrderRecord& after, const OrderControlRules& rules)
{
    // Collects the control names for the caller. It stays empty when nothing had to be put back,
    // and `after` is then unchanged.
    QStringList restored;
    // Copies one field back if its control is not editable and the value really differs. An
    // untouched field is therefore never reported, and a control that stands for two fields, such
    // as CurrencyType, is reported once. `member` is a pointer to a field, so one lambda serves
    // fields of different types.
    auto keep = [&](const QString& control, auto member) {
        if (!rules.editable(control) && !(after.*member == before.*member)) {
            after.*member = before.*member;
            if (!restored.contains(control))
                restored << control;
        }
    };
    using R = OrderRecord;
    keep(QStringLiteral("OrderNumber"), &R::OrderNumber);
    keep(QStringLiteral("ClientOrder"), &R::ClientOrder);
    keep(QStringLiteral("OrderState"), &R::OrderState);
    keep(QStringLiteral("GoToDone"), &R::GoToDone);
    keep(QStringLiteral("CloseOrder"), &R::CloseOrder);
    keep(QStringLiteral("CLT_Firm"), &R::Firm);
    keep(QStringLiteral("WRK_Firm"), &R::WRK_Firm);
    keep(QStringLiteral("ClientName"), &R::ClientName);
    keep(QStringLiteral("ClientFaceCombo"), &R::ClientFaceCombo);
    keep(QStringLiteral("CltContract"), &R::CltContractType);
    keep(QStringLiteral("AutoType"), &R::AutoType);
    keep(QStringLiteral("TarifName"), &R::TarifName);
    keep(QStringLiteral("FixTarif"), &R::FixTarif);
    // The date control answers for the whole of Start, and EndDate likewise for End. That is
    // enough because the rules hide and disable kPeriod as a unit, so date and time controls
    // always agree.
    keep(QStringLiteral("StartDate"), &R::Start);
    keep(QStringLiteral("EndDate"), &R::End);
    keep(QStringLiteral("StartTimeTo"), &R::TimeWindows);
    keep(QStringLiteral("StartTimeTo"), &R::StartTimeTo);
    keep(QStringLiteral("EndTimeTo"), &R::EndTimeTo);
    keep(QStringLiteral("AddTime"), &R::AddTimeValue);
    keep(QStringLiteral("Load"), &R::Load);
    keep(QStringLiteral("Unload"), &R::Unload);
    keep(QStringLiteral("Freight"), &R::Freight);
    keep(QStringLiteral("OrderSourceCombo"), &R::OrderSourceCombo);
    keep(QStringLiteral("SpecCombo"), &R::SpecCombo);
    keep(QStringLiteral("WorkerName"), &R::WorkerName);
    keep(QStringLiteral("AgentCombo"), &R::AgentCombo);
    keep(QStringLiteral("AutoCombo"), &R::AutoCombo);
    // The button is asked, not the label: a missing change right and the order and data locks
    // disable the button, whereas the label is disabled in view-only mode alone.
    keep(QStringLiteral("SelectAnyTrailerBtn"), &R::TrailerLabel);
    keep(QStringLiteral("DriverCombo"), &R::DriverCombo);
    keep(QStringLiteral("WrkContract"), &R::WrkContractType);
    keep(QStringLiteral("Gruz"), &R::Gruz);
    keep(QStringLiteral("GruzCnt"), &R::GruzCnt);
    keep(QStringLiteral("GruzMass"), &R::GruzMass);
    keep(QStringLiteral("GruzVol"), &R::GruzVol);
    keep(QStringLiteral("GruzComplect"), &R::GruzComplect);
    keep(QStringLiteral("GruzCond"), &R::GruzCond);
    keep(QStringLiteral("GruzLoad"), &R::GruzLoad);
    keep(QStringLiteral("GruzUnload"), &R::GruzUnload);
    keep(QStringLiteral("Comment"), &R::Comment);

    keep(QStringLiteral("KM"), &R::KM);
    keep(QStringLiteral("TN"), &R::TN);
    keep(QStringLiteral("KB"), &R::KB);
    keep(QStringLiteral("Mileage"), &R::Mileage);
    keep(QStringLiteral("WRK_Mileage"), &R::WRK_Mileage);
    keep(QStringLiteral("TonnSumm"), &R::TonnSumm);
    keep(QStringLiteral("WRK_TonnSumm"), &R::WRK_TonnSumm);
    keep(QStringLiteral("KubSumm"), &R::KubSumm);
    keep(QStringLiteral("WRK_KubSumm"), &R::WRK_KubSumm);
    // The sums the user may not type are still the program's to compute
    // (the save takes the computed ones): they go back only when locked.
    auto keepComputed = [&](const QString& control, auto member) {
        const ControlState c = rules.state(control);
        // Suppose Summ was 1000 and is recomputed to 1200. If it is merely readOnly, 1200 is
        // stored; under the money lock it is disabled and 1000 returns. A sum hidden from the user
        // goes back as well.
        if (!(c.visible && c.enabled) && !(after.*member == before.*member)) {
            after.*member = before.*member;
            if (!restored.contains(control))
                restored << control;
        }
    };
    keepComputed(QStringLiteral("Summ"), &R::Summ);
    keepComputed(QStringLiteral("ClientSumm"), &R::ClientSumm);
    keep(QStringLiteral("ClientPayment"), &R::ClientPayment);
    keep(QStringLiteral("ClientDocsPass"), &R::ClientDocsPass);
    keep(QStringLiteral("ClientDocsPassInfo"), &R::ClientDocsPassInfo);
    keepComputed(QStringLiteral("WorkerMoney"), &R::WorkerMoney);
    keep(QStringLiteral("WorkerPayment"), &R::WorkerPayment);
    keep(QStringLiteral("DocsPass"), &R::DocsPass);
    keep(QStringLiteral("DocsPassInfo"), &R::DocsPassInfo);
    keep(QStringLiteral("DispPayment"), &R::DispPayment);
    keep(QStringLiteral("ClientPayType"), &R::ClientPayType);
    keep(QStringLiteral("WorkerPayType"), &R::WorkerPayType);
    keep(QStringLiteral("CondSubMenu"), &R::NalToWorker);
    keep(QStringLiteral("CondSubMenu"), &R::FixWorkerMoney);
    keep(QStringLiteral("CalcSubMenu"), &R::FixClientMoney);
    keep(QStringLiteral("ClientPaymentLimit"), &R::ClientPaymentLimit);
    keep(QStringLiteral("WorkerPaymentLimit"), &R::WorkerPaymentLimit);
    keep(QStringLiteral("ClientPayCond"), &R::ClientPayCond);
    keep(QStringLiteral("WorkerPayCond"), &R::WorkerPayCond);
    keep(QStringLiteral("BonusPayment"), &R::BonusPayment);
    keep(QStringLiteral("SubSum"), &R::SubSum);
    keep(QStringLiteral("CurrencyType"), &R::Currency_ID);
    keep(QStringLiteral("CurrencyType"), &R::CurrencyType);
    keep(QStringLiteral("ClientCurrency"), &R::ClientCurrency);
    keep(QStringLiteral("WorkerCurrency"), &R::WorkerCurrency);
    keep(QStringLiteral("CargoCost"), &R::CargoCost);
    keep(QStringLiteral("Insurance"), &R::Insurance);
    keep(QStringLiteral("Insurer1"), &R::Insurer1);

    keep(QStringLiteral("LoadFace"), &R::LoadFace);
    keep(QStringLiteral("LoadFacePhone"), &R::LoadFacePhone);
    keep(QStringLiteral("UnloadFace"), &R::UnloadFace);
    keep(QStringLiteral("UnloadFacePhone"), &R::UnloadFacePhone);
    keep(QStringLiteral("DraftKM"), &R::DraftKM);
    keep(QStringLiteral("DraftSumm"), &R::DraftSumm);

    // Sums that follow from others: kept while the sums they follow are.
    auto computed = [&](const char* control) {
        const ControlState c = rules.state(QString::fromUtf8(control));
        return c.visible && c.enabled;
    };
    // One open sum is enough to let all three move. With Summ locked but WorkerMoney open, a new
    // performer's sum has to change the profit, and restoring the old profit would contradict the
    // stored sums.
    if (!computed("Summ") && !computed("WorkerMoney")) {
        for (auto member : {&R::DispMoney, &R::BonusSum, &R::Profit}) {
            if (!(after.*member == before.*member)) {
                after.*member = before.*member;
                // Whichever of the three was put back, it is reported under Profit.
                restored << QStringLiteral("Profit");
            }
        }
    }

    // The rows of the pages.
    auto rows = [&](const QString& control, auto member, auto same) {
        const auto& a = after.*member;
        const auto& b = before.*member;
        bool equal = a.size() == b.size();
        for (qsizetype i = 0; equal && i < a.size(); ++i)
            equal = same(a[i], b[i]);
        if (!rules.editable(control) && !equal) {
            after.*member = b;
            restored << control;
        }
    };
    rows(QStringLiteral("InfoGrid"), &R::Info,
         [](const OrderInfoRow& x, const OrderInfoRow& y) { return x.positionId == y.positionId && x.value == y.value; });
    // Only the fields named in the comparison count; a row that differs in something else is
    // treated as unchanged and is left as it is in `after`.
    rows(QStringLiteral("Grid"), &R::Expenses, [](const OrderExpenseRow& x, const OrderExpenseRow& y) {
        return x.kindId == y.kindId && x.comment == y.comment && x.inInvoice == y.inInvoice && x.client == y.client &&
               x.worker == y.worker;
    });
    // The services decide the sums: locked with them, they stay as read also
    // when a change the lock leaves open (another client or performer) prices
    // them anew.
    rows(QStringLiteral("ServiceGrid"), &R::Services, [](const OrderServiceRow& x, const OrderServiceRow& y) {
        return x.serviceId == y.serviceId && x.fixPrice == y.fixPrice && x.count == y.count && x.client == y.client &&
               x.worker == y.worker;
    });
    // AddFileBtn answers for adding, renaming and deleting alike, because the rules disable the
    // three file buttons together. A new name or source path, or a different number of files, is a
    // change.
    rows(QStringLiteral("AddFileBtn"), &R::Files, [](const OrderFileRow& x, const OrderFileRow& y) {
        return x.name == y.name && x.sourcePath == y.sourcePath;
    });
    return restored;
}

}  // namespace kv
