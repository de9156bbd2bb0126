/*
 * Answers, for a single item id, whether the user's rights or the installation leave it out, and,
 * for groups, which containers end up empty. The literal rows are turned once, on first use, into
 * rules and an index from item to rules, and the single-item queries read those. HiddenByRights
 * and HiddenByInstallation are independent tests that CommandAllowed joins. HiddenContainers is a
 * second stage: it asks the caller's predicate about members and carries its own results upward
 * from menu to bar to tab. Rights and installation are passed in and not kept, so a change in
 * either counts at the next query.
 */
#include "shell/CommandRights.h"

#include <QHash>

namespace kv {

namespace {

// The rights of a row as written in the table: the keys separated by blanks.
struct RightsRow {
    // Keys in one string are alternatives: a single granted key satisfies the row. Demands that
    // must hold together go into separate rows naming the same item.
    const char* rights;
    QList<CommandId> items;
    // Such a row is passed over when there is no dictionary, so its refused right then hides
    // nothing by itself; noAtiHides() covers the three items concerned.
    bool onlyWithAti = false;
};

// An item may stand in several rows and must pass them all. PrintFormsBar stands in the row of the
// two print rights and in that of ACCESS_ORDER_SIGNED, so it needs one of the print rights and the
// signed right as well. An item in no row, such as RefreshBtn, is not subject to rights.
const QList<RightsRow>& rightsRows()
{
    using namespace cmd;
    // A row may name a menu or a bar directly; it then goes by the row's rights and not by what
    // its buttons do. ExpencesBar carries the keys of both expense buttons, so it stays while
    // either is granted. A new button with a key of its own would need that key added to the bar's
    // row too.
    static const QList<RightsRow> rows = {
        // Orders.
        {"ACCESS_ORDER_NEW", {OrderCreateBtn, CreateOrderByPreorderBtn}},
        {"ACCESS_ORDER_EDIT", {OrderEditBtn, OrderPaymentBtn}},
        {"ACCESS_ORDER_PREORDER", {PreorderBtn, PreorderCopyBtn}},
        {"ACCESS_ORDER_PREORDER_NEW", {TPreorderForm::NewPreorderBtn}},
        {"ACCESS_ORDER_PREORDER_EDIT", {TPreorderForm::EditPreorderBtn}},
        {"ACCESS_ORDER_PREORDER_HIDE", {TPreorderForm::ArchivePreorderBtn}},
        {"ACCESS_ORDER_PREORDER_DEL", {TPreorderForm::DeletePreorderBtn}},
        {"ACCESS_ORDER_FILTER", {FilterBtn, DeleteFilterLBtn, ContragentBtn, SelectionToolBtn}},
        {"ACCESS_ORDER_RATE", {TOrderForm::TarifSearchBtn, TOrderForm::OnlyClientTarif}},
        {"ACCESS_ORDER_COPY", {OrderDublicateBtn}},
        {"ACCESS_ORDER_DEL", {OrderDeleteBtn, OrderDeleteMenu}},
        {"ACCESS_TRASH_EMPTY", {CleanTrashBtn}},
        {"ACCESS_ORDER_PRINT", {CLT_OrderPrintFormBtn}},
        {"ACCESS_ORDER_PRINT_WRK", {WRK_OrderPrintFormBtn}},
        {"ACCESS_ORDER_PRINT ACCESS_ORDER_PRINT_WRK", {PrintFormsBar, OrderPrintBtn, DocsPrintFormsBar}},
        {"ACCESS_ORDER_SIGNED", {PrintFormsBar}},
        {"ACCESS_ORDER_SEND", {CLT_SendOrderPrintFormBtn, WRK_SendOrderPrintFormBtn, MailSendBtn}},
        {"ACCESS_ORDER_SMS", {SMSSendBtn}},
        {"ACCESS_CRM", {CRMBtn, CallBtn}},
        {"ACCESS_BUSY", {WorkersBusyListBtn}},
        {"ATI_GRUZ_ADD", {TOrderForm::ATISeparator, TOrderForm::ATIGruzBtn, ATIOrderGruzBtn}, true},
        {"FIELD_CONTROL.View", {DocumentsApplyBtn, TOrdersListForm::OrderDocumentsPopupBtn}},
        {"ACCESS_ORDER_HIDE FIELD_STATE.Change ACCESS_ORDER_CLOSE", {SetStatusBtn}},

        // Operations.
        {"ACCESS_OPERATION_TOTAL", {TotalCalcBtn}},
        {"ACCESS_OPERATION_PAYMENT", {SetPaymentBtn}},
        {"ACCESS_OPERATION_CLT", {CLT_SetPiecePaymentBtn}},
        {"ACCESS_OPERATION_WRK", {WRK_SetPiecePaymentBtn}},
        {"ACCESS_OPERATION_DSP", {DSP_SetPiecePaymentBtn}},
        {"ACCESS_OPERATION_EXPEN", {OfficeExpencesBtn}},
        {"ACCESS_OPERATION_TRANSEXPEN", {TransportExpencesBtn}},
        {"ACCESS_OPERATION_EXPEN ACCESS_OPERATION_TRANSEXPEN", {ExpencesBar}},
        {"ACCESS_OPERATION_TRANSEXPEN_NEW", {TTransportExpensesForm::NewTransExpenseBtn}},
        {"ACCESS_OPERATION_TRANSEXPEN_EDIT", {TTransportExpensesForm::EditTransExpenseBtn}},
        {"ACCESS_OPERATION_TRANSEXPEN_DEL", {TTransportExpensesForm::DeleteTransExpenseBtn}},
        {"ACCESS_GLOBAL_SEARCH", {GlobalSearchBtn}},

        // Catalogues.
        {"ACCESS_EDITOR_CLT", {ClientManagerBtn, TOrderForm::AddClientBtn, TOrderForm::RunClientManagerBtn,
             TOrderForm::ClientCardBtn, TOrderForm::AddClientFaceBtn, TOrderForm::CustomerCardBtn}},
        {"ACCESS_EDITOR_WRK", {WorkerManagerBtn, TOrderForm::AddWorkerBtn, TOrderForm::RunWorkerManagerBtn,
             TOrderForm::WorkerCardBtn}},
        {"ACCESS_EDITOR_TRP", {TransportManagerBtn, TOrderForm::AddAutoBtn, TOrderForm::RunTransportManagerBtn,
             TOrderForm::AutoCardBtn}},
        {"ACCESS_EDITOR_TLR", {TrailerManagerBtn, TOrderForm::AddTrailerBtn, TOrderForm::RunTrailerManagerBtn,
             TOrderForm::TrailerCardBtn}},
        {"ACCESS_EDITOR_DRV", {DriverManagerBtn, TOrderForm::AddDriverBtn, TOrderForm::RunDriverManagerBtn,
             TOrderForm::DriverCardBtn}},
        {"ACCESS_EDITOR_TTT", {AutoTypeManagerBtn, TOrderForm::NewAutoTypeBtn, TOrderForm::RunAutoTypeManagerBtn,
             TOrderForm::AutoTypeCardBtn}},
        {"ACCESS_EDITOR_FIX", {FixTarifManagerBtn, TOrderForm::AddTarifBtn, TOrderForm::TarifCardBtn}},
        {"ACCESS_EDITOR_EXPEN", {ExpensesManagerBtn}},
        {"ACCESS_EDITOR_DOC", {DocumentManagerBtn}},
        {"ACCESS_EDITOR_INFO", {InfoPositionsManagerBtn}},
        {"ACCESS_EDITOR_CAT", {GroupManagerBtn}},
        {"ACCESS_EDITOR_SRC", {SourceManagerBtn, TOrderForm::RunSourceManagerBtn}},
        {"ACCESS_EDITOR_ADV", {AdvManagerBtn}},
        {"ACCESS_EDITOR_DSP", {DispManagerBtn}},
        {"ACCESS_EDITOR_STATE", {StateManagerBtn}},

        // Management.
        // The exchange with the outside CRM creates user accounts.
        {"ACCESS_CONTROL_USER", {UserManagerBtn, RBSCRMBtn}},
        {"ACCESS_CONTROL_STATUS", {StatusManagerBtn}},
        {"ACCESS_CONTROL_ACTION", {ProtocolBtn}},
        {"ACCESS_CONTROL_FIRM", {FirmManagerBtn, AtiBtn}},
        {"ACCESS_CONTROL_FORMULA", {FormulaBtn}},
        {"ACCESS_CONTROL_SMS", {SMSServiceManagerBtn, SMSTemplateManagerBtn}},
        {"ACCESS_CONTROL_SMS_LIST", {NotificationManagerBtn}},
        {"ACCESS_CONTROL_SMS_LOG", {SMSLogFormBtn}},
        {"ACCESS_CONTROL_IMPORT", {ImportDataBtn}},
        {"ACCESS_CONTROL_MAIL", {PostaSettingsBtn, MailSenderBtn, TPreorderForm::OfferWorkerBtn, SentLogBtn,
             MailTemplateManagerBtn}},
        {"ACCESS_CONTROL_SYSTEM", {DataBaseBar, DatabaseConfigBtn, CompactDatabaseBtn, ReserveDatabaseBtn,
             ServiceSecretsBtn}},

        // Accounting.
        {"ACCESS_PD_CLT", {PDPackBtn, PD0Btn, PD1Btn, PD2Btn, PD3Btn, TOrdersListForm::InvoiceBySelOrdersBtn,
             PDBySelOrdersBtn}},
        {"ACCESS_PD_CLT_LOG", {PDManagerBtn, PDManagerByOrderBtn, TOrdersListForm::PDLogByOrderBtn}},
        {"ACCESS_INVOICE_REG", {PD4Btn, TPDLogForm::GetInvoiceReestrBtn,
             TOrdersListForm::InvoiceRegisterBySelOrdersBtn}},
        {"ACCESS_ACT_PAYMENT ACCESS_ACT_PAYMENT_WRK", {PD5Btn}},
        {"ACCESS_PD_WRK", {WRK_PDPackBtn, WorkerPDBySelOrdersBtn, TOrdersListForm::WorkerInvoiceBySelOrdersBtn}},
        {"ACCESS_PD_WRK_LOG", {WRK_PDManagerBtn, WorkerPDLogByOrderBtn}},
        {"ACCESS_PD_WRK ACCESS_PD_WRK_LOG", {PDWorkerBar}},
        {"ACCESS_CALENDAR", {PayCalendarBtn}},
        {"ACCESS_PD_SETTINGS", {PDSettingsBtn}},
        {"ACCESS_1C", {Exchange1CBtn}},

        // Reports.
        {"ACCESS_REPORT_CALC", {CLT_CashReportBtn, WRK_CashReportBtn, DSP_CashReportBtn, CashReportSub}},
        {"ACCESS_REPORT_DETAIL", {CLT_DetailInfoReportBtn, WRK_DetailInfoReportBtn, DetailInfoReportSub,
             TPDLogForm::PDClientDetailInfoReportBtn}},
        {"ACCESS_REPORT_CREDIT", {DebitReportBtn, CreditReportBtn, DispCreditReportBtn, DebitSeparator,
             CreditSeparator, DebitCreditReportSub}},
        {"ACCESS_REPORT_PAYMENT", {CLT_PeriodPaymentReportBtn, WRK_PeriodPaymentReportBtn,
             DSP_PeriodPaymentReportBtn, PeriodPaymentReportSub}},
        {"ACCESS_REPORT_PIECE", {CLT_PiecePaymentBtn, WRK_PiecePaymentBtn, DSP_PiecePaymentBtn,
             ALLCLT_PiecePaymentBtn, ALLWRK_PiecePaymentBtn, ALLDSP_PiecePaymentBtn, PiecePaymentSub}},
        {"ACCESS_REPORT_MYSTAT", {MyStatisticBtn}},
        {"ACCESS_REPORT_INFO", {OrderInfoReportBtn}},
        {"ACCESS_REPORT_SUMM", {FinanceOrderReportBtn}},
        {"ACCESS_REPORT_CONSTRUCTOR", {ReportConstructorBtn}},
        {"ACCESS_REPORT_COMMON", {CommonSelectionReportBtn}},
        {"ACCESS_REPORT_FINANCE", {FinancialSelectionReportBtn}},
        {"ACCESS_REPORT_TRUST", {CommonAtiReportBtn}},
        {"ACCESS_REPORT_DOC", {DocumentsExistReportBtn, DocumentsPassReportBtn}},
        {"ACCESS_REPORT_TOTAL", {TotalSelectionReportBtn}},
        {"ACCESS_REPORT_SUBWRK", {SubworkersReportBtn}},
        {"ACCESS_REPORT_EMPTY", {EmptyWayBtn}},
        {"ACCESS_REPORT_STAFF", {StaffReportBtn}},
        {"ACCESS_REPORT_MONTH", {TotalMonthBookReportBtn}},
        {"ACCESS_REPORT_WORK", {DriverWorkSummReportBtn}},
        {"ACCESS_REPORT_WEEK", {WeekProfitExpenseReportBtn}},
        {"ACCESS_REPORT_SALARY", {ManagerSalaryReportBtn, SalaryDetailReportBtn}},
        {"ACCESS_REPORT_STATISTIC", {DriverStatisticReport}},
        {"ACCESS_REPORT_DAILY", {DailyProfitReportBtn}},
        {"ACCESS_REPORT_ACTIVITY", {ClientActivityReportBtn, ClientDinamicReportBtn, WorkerDinamicReportBtn}},
        {"ACCESS_REPORT_INVOICE", {InvoiceReportBtn, TPDLogForm::PDInvoiceReportBtn, PeriodPaymentsReportBtn,
             PlanPaymentReportBtn, UserPlanPaymentReportBtn}},
        {"ACCESS_REPORT_EXPEN", {CLT_ExpenceReportBtn, WRK_ExpenceReportBtn, FinanceTransportReportBtn,
             ExpenceProfitabilityReportBtn, ExpenceReportSub}},
        {"ACCESS_REPORT_CONTROL", {DocumentDeliveryReportBtn}},
        {"ACCESS_REPORT_DOCLIST", {CLT_DocumentListReportBtn}},
        {"ACCESS_REPORT_ATTACH", {AttachmentReportBtn}},

        // Documents.
        {"ACCESS_CONTRACT_CLT", {CLT_ContractBtn}},
        {"ACCESS_CONTRACT_WRK", {WRK_ContractBtn}},
        {"ACCESS_DOC_ENVELOPE", {CLT_EnvelopeBtn, WRK_EnvelopeBtn}},
        {"ACCESS_DOC_WAYLIST", {WayListBtn, WayListManagerBtn, TOrdersListForm::WayListByOrderBtn}},
        {"ACCESS_DOC_TN", {WayDocumentBtn}},
        {"ACCESS_DOC_TTN", {GoodsWayDocumentlBtn}},
        {"ACCESS_DOC_PROXY", {ProxyDocumentBtn, ProxySplitter, ProxyListBtn}},
        {"ACCESS_DOC_TRAVEL", {TripOrderDocumentBtn, TripTicketBtn, ServiceJobToTripBtn}},
        {"ACCESS_DOC_RECEIPT", {FreightReceiptBtn, CargoNoteBtn, CargoMissionBtn}},

        // Options and help.
        {"ACCESS_OPTION_COLUMN", {OrderListColumnsSheet, TOrdersListForm::OrdersListSettingsBtn}},
        {"ACCESS_OPTION_GRID", {OrderListSettingsSheet, TOrdersListForm::VisualPropertiesBtn}},
        {"ACCESS_OPTION_SYSTEM", {SystemConfigSheet, ReportSettingsSheet}},
        {"ACCESS_OPTION_MODULE", {AdditionalSheet}},
        {"ACCESS_MENU_HELP", {HelpTab, InfoSupportBtn, OpenUserHelpBtn, PartnerBtn}},
    };
    return rows;
}

// These three also stand under ACCESS_CONTROL_SYSTEM, but server mode hides them even from a user
// who holds that right. DataBaseBar and ServiceSecretsBtn are not listed, so they remain a matter
// of rights alone.
const QList<CommandId>& serverHides()
{
    using namespace cmd;
    static const QList<CommandId> items = {CompactDatabaseBtn, ReserveDatabaseBtn, DatabaseConfigBtn};
    return items;
}

// The first four also have a rights row. ClientAtiInfoBtn and WorkerAtiInfoBtn have none, so for
// them this list alone decides.
const QList<CommandId>& noAtiHides()
{
    using namespace cmd;
    static const QList<CommandId> items = {ATIOrderGruzBtn,
                                           AtiBtn,
                                           TOrderForm::ATIGruzBtn,
                                           TOrderForm::ATISeparator,
                                           TOrderForm::ClientAtiInfoBtn,
                                           TOrderForm::WorkerAtiInfoBtn};
    return items;
}

// In this order: a container's test comes after every container among its
// members.
const QList<ContainerRule>& containerRows()
{
    using namespace cmd;
    // HiddenContainers makes one pass, so a row placed too early would miss the removal of a
    // member: were OverviewBar tested before ExportSub, an emptied ExportSub would still count as
    // showing and keep the bar. Members such as ExpencesBar, PDWorkerBar, DataBaseBar and
    // DocsPrintFormsBar have no row here; they go by their rights row, which reaches this table
    // through the caller's predicate.
    static const QList<ContainerRule> rows = {
        {{SendBar}, {CLT_SendOrderPrintFormBtn, WRK_SendOrderPrintFormBtn, SMSSendBtn, MailSendBtn}},
        {{InfoBar}, {CRMBtn, CallBtn, WorkersBusyListBtn, PreorderBtn}},
        {{OrderListBar}, {DocumentsApplyBtn, TotalCalcBtn, SetPaymentBtn, SetStatusBtn}},
        {{HoldingPaymentBar}, {CLT_SetPiecePaymentBtn, WRK_SetPiecePaymentBtn, DSP_SetPiecePaymentBtn}},
        {{ExportSub}, {ATIOrderGruzBtn, MaxoptraBtn, SendXMLDocBtn, RouteOnMapBtn, UnloadsToMapBtn, RBSCRMBtn, SovcombankBtn}},
        {{OverviewBar}, {GlobalSearchBtn, ExportSub}},
        {{OperationsTab}, {OrderListBar, HoldingPaymentBar, ExpencesBar, OverviewBar}},
        {{ContractorsBar}, {ClientManagerBtn, WorkerManagerBtn, TransportManagerBtn, TrailerManagerBtn,
             DriverManagerBtn}},
        {{TarifEditorsBar}, {AutoTypeManagerBtn, FixTarifManagerBtn}},
        {{EditorsBar}, {ExpensesManagerBtn, DocumentManagerBtn, InfoPositionsManagerBtn, GroupManagerBtn}},
        {{OrderSourceBar}, {SourceManagerBtn, AdvManagerBtn, DispManagerBtn, StateManagerBtn}},
        {{EditorsTab}, {ContractorsBar, TarifEditorsBar, EditorsBar, OrderSourceBar}},
        {{AccessBar}, {UserManagerBtn, StatusManagerBtn, ProtocolBtn}},
        {{AccountingBar}, {FirmManagerBtn, FormulaBtn}},
        {{DatabaseSub}, {ImportDataBtn, DatabaseConfigBtn, CompactDatabaseBtn, ReserveDatabaseBtn, ServiceSecretsBtn}},
        {{TelecomBar}, {SMSServiceManagerBtn, NotificationManagerBtn, SMSTemplateManagerBtn, SMSLogFormBtn,
             PostaSettingsBtn, MailSenderBtn, MailTemplateManagerBtn, SentLogBtn, WialonBtn, CallSettingsBtn,
             InsuranceListBtn, AtiBtn}},
        {{ManagementTab}, {AccessBar, AccountingBar, TelecomBar, DataBaseBar}},
        {{PDClientBar}, {PDPackBtn, PD0Btn, PD2Btn, PD3Btn, PD4Btn, PD1Btn, PDManagerBtn, PDBySelOrdersBtn,
             PDManagerByOrderBtn}},
        {{PDServiceBar}, {PayCalendarBtn, PD5Btn, PDSettingsBtn, Exchange1CBtn}},
        {{AccountsTab}, {PDClientBar, PDWorkerBar, PDServiceBar}},
        {{MainReportsBar}, {CashReportSub, DetailInfoReportSub, DebitCreditReportSub, PeriodPaymentReportSub,
             PiecePaymentSub, OrderInfoReportBtn, FinanceOrderReportBtn, MyStatisticBtn}},
        // Every journal that a right guards keeps the menu: a profile with the
        // salary, daily or driver statistics reports alone still reaches them.
        {{ListReportSub}, {TotalMonthBookReportBtn, DriverWorkSummReportBtn, WeekProfitExpenseReportBtn,
             ClientActivityReportBtn, InvoiceReportBtn, ManagerSalaryReportBtn, SalaryDetailReportBtn,
             DailyProfitReportBtn, ClientDinamicReportBtn, WorkerDinamicReportBtn, DriverStatisticReport,
             PlanPaymentReportBtn, UserPlanPaymentReportBtn, PeriodPaymentsReportBtn}},
        {{DocumentReportSub}, {DocumentDeliveryReportBtn, CLT_DocumentListReportBtn}},
        {{SelectionReportSub, SelectAllBtn}, {ReportConstructorBtn, CommonSelectionReportBtn,
             FinancialSelectionReportBtn, DocumentsExistReportBtn, TotalSelectionReportBtn,
             CLT_DocumentListReportBtn, DocumentDeliveryReportBtn, DocumentsPassReportBtn, CommonAtiReportBtn,
             AttachmentReportBtn, SubworkersReportBtn, StaffReportBtn, EmptyWayBtn}},
        {{RegisterReportsBar}, {SelectionReportSub, ListReportSub, ExpenceReportSub, DocumentReportSub}},
        {{ReportsTab}, {MainReportsBar, RegisterReportsBar}},
        {{DocsContractsBar}, {CLT_ContractBtn, WRK_ContractBtn}},
        // The freight receipts keep the menu as well as the trip documents and
        // the envelopes do.
        {{OtherDocumentSub}, {TripOrderDocumentBtn, TripTicketBtn, ServiceJobToTripBtn, CLT_EnvelopeBtn,
             WRK_EnvelopeBtn, FreightReceiptBtn, CargoNoteBtn, CargoMissionBtn}},
        {{DocsTransportBar}, {WayListBtn, WayListManagerBtn, WayDocumentBtn, GoodsWayDocumentlBtn,
             ProxyDocumentBtn, OtherDocumentSub}},
        {{DocumentsTab}, {DocsPrintFormsBar, DocsContractsBar, DocsTransportBar}},
        {{ApplicationButton}, {OrderListColumnsSheet, OrderListSettingsSheet, SystemConfigSheet,
             ReportSettingsSheet, AdditionalSheet}},
        {{OrdersListSeparator}, {OrderListColumnsSheet, OrderListSettingsSheet}},
    };
    return rows;
}

// Everything derived from the literal rows, kept together so that it is built in one step and
// cannot get out of step with them.
struct Tables {
    // Same order as rightsRows(); the numbers in byItem are positions in this list, so it must not
    // be reordered or cut after the index is built.
    QList<RightsRule> rules;
    QHash<CommandId, QList<qsizetype>> byItem;   // rules by index
    // A separate list because a QHash has no dependable order; it holds an item once, at its first
    // appearance in the rows.
    QList<CommandId> rightsItems;
    QSet<CommandId> server;
    QSet<CommandId> noAti;
};

// The reference stays valid until the static is destroyed at program exit, and the content does
// not change after the first call, so callers may hold on to references into it.
const Tables& tables()
{
    // A local static is initialised once, even when several threads arrive together, and the
    // lambda lets the whole structure be filled before it becomes const.
    static const Tables t = [] {
        Tables t;
        // A single key gives a list of one. SkipEmptyParts keeps a doubled or trailing blank from
        // producing an empty key. A row without any key would hide its items from everybody, since
        // nothing in it could be granted.
        for (const RightsRow& row : rightsRows())
            t.rules.append({QString::fromUtf8(row.rights).split(u' ', Qt::SkipEmptyParts), row.items, row.onlyWithAti});
        // Counted by index because the index itself is stored. PrintFormsBar, for example, is in
        // the rows at 14 and 15, so byItem maps it to {14, 15} while rightsItems receives it once.
        for (qsizetype i = 0; i < t.rules.size(); ++i) {
            for (CommandId item : t.rules[i].items) {
                // This test must come before the append to byItem below: operator[] creates the
                // entry, after which the item would look already known and would be missing from
                // rightsItems.
                if (!t.byItem.contains(item))
                    t.rightsItems.append(item);
                t.byItem[item].append(i);
            }
        }
        // Taking begin and end from two calls works because serverHides() returns a reference to
        // one static list; if it returned by value, the iterators would belong to different lists.
        // The same holds for noAtiHides().
        t.server = QSet<CommandId>(serverHides().cbegin(), serverHides().cend());
        t.noAti = QSet<CommandId>(noAtiHides().cbegin(), noAtiHides().cend());
        return t;
    }();
    return t;
}

// One right of a rule: "ACCESS_ORDER_NEW" or "FIELD_STATE.Change".
bool rightGranted(const Rights& rights, const QString& right)
{
    // For "FIELD_STATE.Change" the dot is at 11, so left(11) gives the field "FIELD_STATE" and
    // mid(12) the member "Change". A key without a dot is asked for as it stands.
    const qsizetype dot = right.indexOf(u'.');
    if (dot < 0)
        return rights.granted(right);
    // A field without a pair counts as refused, so an unknown field name hides the items of its
    // row unless another key there is granted.
    const FieldRight* pair = rights.fieldPair(right.left(dot));
    if (!pair)
        return false;
    // Only the exact word "View" selects View; any other suffix, including a different spelling or
    // case, is read as Change.
    return right.mid(dot + 1) == u"View" ? pair->View : pair->Change;
}

}  // namespace

// The two halves do not affect each other, and an item in neither set is not hidden here. AtiBtn
// goes without the dictionary even when ACCESS_CONTROL_FIRM is granted.
bool HiddenByInstallation(CommandId item, const Installation& installation)
{
    const Tables& t = tables();
    return (installation.InternetServer && t.server.contains(item)) || (!installation.Ati && t.noAti.contains(item));
}

bool HiddenByRights(CommandId item, const Rights& rights, const Installation& installation)
{
    const Tables& t = tables();
    // An item without a rule is open to everyone, so a new command that needs protection must be
    // added to rightsRows(); nothing here reports that it has been forgotten.
    const auto it = t.byItem.constFind(item);
    if (it == t.byItem.constEnd())
        return false;
    // The rows are joined by "and": the first one with no granted key settles the answer, and the
    // item is shown only after all of them have passed.
    for (qsizetype i : *it) {
        const RightsRule& rule = t.rules[i];
        // A skipped row counts as passed. Without the dictionary ATIOrderGruzBtn therefore gets
        // false from this function, and it is HiddenByInstallation that keeps it away.
        if (rule.onlyWithAti && !installation.Ati)
            continue;
        bool anyGranted = false;
        // The keys are joined by "or", and once one is granted the rest are not looked up.
        // SetStatusBtn shows with FIELD_STATE.Change alone, even if ACCESS_ORDER_HIDE and
        // ACCESS_ORDER_CLOSE are refused.
        for (const QString& right : rule.rights)
            anyGranted = anyGranted || rightGranted(rights, right);
        if (!anyGranted)
            return true;
    }
    return false;
}

// Rights are not consulted when the installation has already ruled the item out. The answer
// ignores emptiness: SendBar has no rule of its own and is allowed here even if all its buttons
// are refused, which is what HiddenContainers finds out.
bool CommandAllowed(CommandId item, const Rights& rights, const Installation& installation)
{
    return !HiddenByInstallation(item, installation) && !HiddenByRights(item, rights, installation);
}

const QList<RightsRule>& RightsRules()
{
    return tables().rules;
}

// Returned by value, so a caller may change its copy without touching the shared table.
QList<CommandId> RightsRuleItems()
{
    return tables().rightsItems;
}

// Builds a new list on each call, 3 server items followed by 6 exchange items, with none in both.
// Iterators must come from one stored result, not from two calls.
QList<CommandId> InstallationRuleItems()
{
    return serverHides() + noAtiHides();
}

// The same five ids are the members of ApplicationButton in containerRows(), so a page added here
// has to be added there too, or the button could go while that page still shows.
const QList<CommandId>& SettingsPages()
{
    using namespace cmd;
    static const QList<CommandId> pages = {OrderListColumnsSheet, OrderListSettingsSheet, SystemConfigSheet,
                                           ReportSettingsSheet, AdditionalSheet};
    return pages;
}

// The order of the rows is part of the contract: whoever walks them without HiddenContainers must
// also go from first to last.
const QList<ContainerRule>& RightsContainers()
{
    return containerRows();
}

// The predicate is also asked about containers that are still in place, and must say true for
// them: OperationsTab stays for OrderListBar only if shown(OrderListBar) is true. CommandAllowed
// does so for a container without a rule. An empty std::function throws when it is called.
QSet<CommandId> HiddenContainers(const std::function<bool(CommandId)>& shown)
{
    // Both the result and the memory of the pass: later rows look here first to learn that a
    // member container has gone.
    QSet<CommandId> hidden;
    for (const ContainerRule& rule : RightsContainers()) {
        bool any = false;
        // The predicate is not called for a member already in hidden, nor after one showing member
        // is found, so it must not rely on being asked about every member. If GlobalSearchBtn is
        // refused and ExportSub went earlier, no member of OverviewBar is left and the bar goes as
        // well.
        for (CommandId member : rule.members)
            any = any || (!hidden.contains(member) && shown(member));
        // A rule with an empty member list would end here too and hide its container. All ids in
        // rule.hidden go together, as SelectAllBtn does with SelectionReportSub.
        if (!any)
            for (CommandId item : rule.hidden)
                hidden.insert(item);
    }
    return hidden;
}

const QList<QuickAccessLink>& QuickAccessLinks()
{
    using namespace cmd;
    // The option is a separate matter from rights: OrderCreateBtn still has its ACCESS_ORDER_NEW
    // row, so a ticked box does not by itself allow the command. Code that reads option must test
    // it first, because FavoriteSub has none.
    static const QList<QuickAccessLink> links = {
        {OrderCreateBtn, QuickOrderCreate},
        {OrderDublicateBtn, QuickOrderDublicate},
        {FilterBtn, QuickFilter},
        {ContragentBtn, QuickContragent},
        {RefreshBtn, QuickRefresh},
        {FavoriteSub, std::nullopt},
    };
    return links;
}

// Being listed grants nothing. CleanTrashBtn, OrderDeleteBtn, OrderDeleteMenu and DeleteFilterLBtn
// still have their rights rows, while RestoreOrderBtn and TrashFilterBtn have none.
const QList<CommandId>& TrashViewKeepsState()
{
    using namespace cmd;
    static const QList<CommandId> items = {DeleteFilterLBtn, OrderDeleteMenu, TrashFilterBtn,
                                           RestoreOrderBtn, CleanTrashBtn, FindBtn,
                                           OrderPropertiesBtn, OrderDeleteBtn, RefreshBtn};
    return items;
}

const QList<DialogBoxRight>& PrintConfirmBoxRights()
{
    using namespace cmd;
    // Each box has one plain key, not a blank-separated list. The keys match those of
    // CLT_OrderPrintFormBtn and WRK_OrderPrintFormBtn. OrderPrintBtn passes with either key, so
    // the button can be allowed while one of the boxes is refused.
    static const QList<DialogBoxRight> boxes = {
        {TPrintConfirmForm::CLT, QStringLiteral("ACCESS_ORDER_PRINT")},
        {TPrintConfirmForm::WRK, QStringLiteral("ACCESS_ORDER_PRINT_WRK")},
    };
    return boxes;
}

}  // namespace kv
