/*
 * Keeps one order or preorder while its window is open: fills the record, reprices it after an
 * edit and stores it. A Fill method runs first and Settle after it; Settle works out locks and
 * control rules, loads the client, performer and driver, primes the pricing and takes the
 * baseline. An edit is put in the record, and its handler then calls syncInput (record to
 * pricing), a pricing method, and in most cases takeSums (pricing back to record). The sums thus
 * live in both objects, and a value left in only one of them is overwritten by the next copy.
 * Store guards the edits against the baseline, saves, and takes a new baseline.
 */
#include "order/OrderWindowModel.h"

#include "order/CurrencyInsurance.h"
#include "order/OpenOrderMarks.h"
#include "order/OrderChangeLog.h"
#include "order/OrderPages.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <cmath>

namespace kv {

namespace {

// Zero gives an empty field, not "0". Up to 15 significant digits are kept and trailing zeros
// dropped, so 12.50 shows as "12,5". takeSums relies on this form to tell whether a text still
// stands for the number in the record.
QString quantityText(double v)
{
    if (v == 0)
        return {};
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// An invalid date gives an empty text, which is what the pricing input then receives for a missing
// start or end.
QString dateText(const QDateTime& d)
{
    return d.isValid() ? d.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString timeText(const QDateTime& d)
{
    return d.isValid() ? d.time().toString(QStringLiteral("HH:mm")) : QString();
}

// Date and time are parted by two spaces. syncInput passes the staff's begin and end to the
// pricing lines in this form, so a change here changes what the pricing gets.
QString staffCell(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy  HH:mm")) : QString();
}

// Compares by position: the same rows in another order count as different. The size test comes
// first, because the loop indexes both lists by the length of the first.
template <class T, class Same>
bool sameRows(const QList<T>& a, const QList<T>& b, Same same)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

}  // namespace

// Gives a copy, part from the system settings and part from the caches. The window model takes it
// once in its constructor, so a setting changed later does not reach a window already open.
OrderOptions LoadOrderOptions(AppContext& ctx)
{
    const SystemOptions& s = ctx.options().system;
    OrderOptions o;
    o.RequiredOrderTime = s.RequiredOrderTime;
    o.CheckDriverBusy = s.CheckDriverBusy;
    o.EnableCheckDebt = s.EnableCheckDebt;
    o.SeparateNumber = s.SeparateNumber;
    o.ContractType = ctx.caches().ContractType;
    o.Currency = ctx.caches().Currency;
    o.PayTypes = ctx.caches().PAY_TYPE;
    return o;
}

// Stops at the first difference. The macro returns from the function itself, so the return below
// is reached only when the single fields agree. Numbers are compared exactly, without a tolerance.
// A field added to the stored record must be added here too, or a change of that field alone goes
// unnoticed.
bool SameOrderContent(const OrderRecord& a, const OrderRecord& b)
{
    // Every value the storing writes, field by field.
#define KV_SAME(f)        \
    if (!(a.f == b.f)) \
        return false;
    KV_SAME(ID) KV_SAME(DraftMode) KV_SAME(Preorder_ID)
    KV_SAME(OrderNumber) KV_SAME(ClientOrder) KV_SAME(OrderState) KV_SAME(GoToDone) KV_SAME(CloseOrder)
    KV_SAME(Firm) KV_SAME(WRK_Firm) KV_SAME(CoManager_ID)
    KV_SAME(ClientName) KV_SAME(ClientFaceCombo) KV_SAME(AutoType) KV_SAME(TarifName) KV_SAME(FixTarif)
    KV_SAME(Start) KV_SAME(End) KV_SAME(TimeWindows) KV_SAME(StartTimeTo) KV_SAME(EndTimeTo)
    KV_SAME(TotalTimeValue) KV_SAME(AddTimeValue) KV_SAME(Load) KV_SAME(Unload) KV_SAME(Freight)
    KV_SAME(OrderSourceCombo) KV_SAME(SpecCombo)
    KV_SAME(WorkerName) KV_SAME(AgentCombo) KV_SAME(AutoCombo) KV_SAME(TrailerLabel) KV_SAME(DriverCombo)
    KV_SAME(Gruz) KV_SAME(GruzCnt) KV_SAME(GruzMass) KV_SAME(GruzVol) KV_SAME(GruzComplect) KV_SAME(GruzCond)
    KV_SAME(GruzLoad) KV_SAME(GruzUnload) KV_SAME(Comment) KV_SAME(CltContractType) KV_SAME(WrkContractType)
    KV_SAME(Summ) KV_SAME(KM) KV_SAME(TN) KV_SAME(KB) KV_SAME(Mileage) KV_SAME(WRK_Mileage) KV_SAME(TonnSumm)
    KV_SAME(WRK_TonnSumm) KV_SAME(KubSumm) KV_SAME(WRK_KubSumm) KV_SAME(ClientSumm) KV_SAME(ClientSummShown)
    KV_SAME(ClientPayment) KV_SAME(ClientDocsPass) KV_SAME(ClientDocsPassInfo) KV_SAME(WorkerMoney)
    KV_SAME(WorkerPayment) KV_SAME(DocsPass) KV_SAME(DocsPassInfo) KV_SAME(DispMoney) KV_SAME(DispPayment)
    KV_SAME(Profit) KV_SAME(ClientPayType) KV_SAME(WorkerPayType) KV_SAME(NalToWorker) KV_SAME(FixWorkerMoney)
    KV_SAME(FixClientMoney) KV_SAME(ClientPaymentLimit) KV_SAME(WorkerPaymentLimit) KV_SAME(ClientPayCond)
    KV_SAME(WorkerPayCond) KV_SAME(BonusSum) KV_SAME(BonusPayment) KV_SAME(SubSum) KV_SAME(Currency_ID)
    KV_SAME(ClientCurrency) KV_SAME(WorkerCurrency) KV_SAME(CargoCost) KV_SAME(Insurance) KV_SAME(Insurer1)
    KV_SAME(LoadFace) KV_SAME(LoadFacePhone) KV_SAME(UnloadFace) KV_SAME(UnloadFacePhone) KV_SAME(DraftKM)
    KV_SAME(DraftSumm) KV_SAME(Route)
#undef KV_SAME
    return a.RemovedStages == b.RemovedStages && a.RemovedStaff == b.RemovedStaff && sameRows(a.Info, b.Info, [](const OrderInfoRow& x, const OrderInfoRow& y) {
               // The row comparisons leave out what is only shown, such as the name of an expense
               // kind or of a service, which follows from its ID. rowId is compared, so a row
               // deleted and typed again with the same values still counts as a change.
               return x.positionId == y.positionId && x.value == y.value && x.rowId == y.rowId;
           }) &&
           sameRows(a.Expenses, b.Expenses, [](const OrderExpenseRow& x, const OrderExpenseRow& y) {
               return x.kindId == y.kindId && x.comment == y.comment && x.inInvoice == y.inInvoice &&
                      x.client == y.client && x.worker == y.worker && x.rowId == y.rowId;
           }) &&
           sameRows(a.Services, b.Services, [](const OrderServiceRow& x, const OrderServiceRow& y) {
               return x.serviceId == y.serviceId && x.fixPrice == y.fixPrice && x.count == y.count &&
                      x.client == y.client && x.worker == y.worker && x.rowId == y.rowId;
           }) &&
           sameRows(a.Staff, b.Staff, [](const OrderStaffRow& x, const OrderStaffRow& y) {
               // Staff rows are matched by the names of the person and the service; staffId is not
               // compared.
               return x.staffName == y.staffName && x.serviceName == y.serviceName && x.begin == y.begin &&
                      x.end == y.end && x.fixPrice == y.fixPrice && x.workTime == y.workTime && x.cost == y.cost &&
                      x.rowId == y.rowId;
           }) &&
           sameRows(a.Files, b.Files, [](const OrderFileRow& x, const OrderFileRow& y) {
               // Two files differ by name or by the path they were taken from; their contents are
               // not read.
               return x.name == y.name && x.sourcePath == y.sourcePath;
           }) &&
           sameRows(a.Documents, b.Documents, [](const OrderDocumentRow& x, const OrderDocumentRow& y) {
               return x.kindId == y.kindId && x.number == y.number && x.comment == y.comment &&
                      x.delivered == y.delivered && x.deliveredAt == y.deliveredAt && x.rowId == y.rowId;
           });
}

// Reads the settings, options and formulas but leaves the record unfilled: FillNew, FillStored or
// FillPreorder must follow, and then Settle. The expense kinds are read once here because
// syncInput looks up the mode and tax flag of each expense row on every edit.
OrderWindowModel::OrderWindowModel(AppContext& ctx, OrderWindowMode m, UserMessages& messages)
    : mode(m), settings(LoadOrderWindowSettings(ctx)), options(LoadOrderOptions(ctx)),
      pricing(ctx.db(), LoadPricingSettings(ctx), CalcFormulaTable::Read(ctx.db()), messages), m_ctx(ctx),
      m_messages(messages)
{
    pricing.now = ctx.clock().now();
    m_expenseKinds = OrderExpenseKinds(ctx.db());
    m_docActions = OrderDocumentActions(ctx.db());
}

// ---- Filling -----------------------------------------------------------------------------

void OrderWindowModel::setupRecordFlags()
{
    // The whole record is replaced, so this must run before anything is loaded into it. The Shown
    // flags start from the settings; FillStored later widens some of them for values the order
    // already has.
    const Rights& rt = m_ctx.rights();
    record = OrderRecord{};
    record.DraftMode = preorder();
    record.OrderNumberShown = settings.ManualOrderNumber;
    record.ClientOrderShown = settings.ClientOrderNumber;
    record.OrderStateShown = settings.UseOrderState;
    record.CloseOrderShown = true;
    record.WRK_FirmShown = settings.EnableSecondFirm;
    record.CoManagerShown = settings.OtherOrderManager;
    record.InsuranceShown = settings.InsuranceService;
    record.ServicesShown = settings.TarificationService;
    record.SubFirmShown = settings.EnableSecondFirm;
    record.ClientSummShown = settings.ClientSumToPay;
    // The information rows need both the right to view them and an order; a preorder does not show
    // them.
    record.InfoShown = rt.FIELD_INFO.View && !preorder();
}

// Starts a record for the given own firm, with both ends of the period at today's midnight. An
// order also gets the default performer, source and status, which a preorder goes without. Nothing
// is priced until Settle runs.
void OrderWindowModel::FillNew(const QString& firm)
{
    setupRecordFlags();
    const QDate today = m_ctx.clock().now().date();
    record.Firm = firm;
    record.Start = record.End = QDateTime(today, QTime(0, 0));
    record.FixTarif = settings.DefaultFixTarif;
    // FixTarif has to be set first, since it decides which of the two tariff lists the first item
    // comes from.
    record.TarifName = FirstTariffItem(record.FixTarif);
    record.CurrencyType = m_ctx.caches().CurrencyList.value(0);
    if (!preorder()) {
        record.WorkerName = OrderPerformerNames(m_ctx.db()).defaultName;
        record.OrderSourceCombo = OrderSourceNames(m_ctx.db()).defaultName;
        // The second list is offered for two sources only, the dispatcher and the advertisement.
        // SourceChanged applies the same test when the user picks another source.
        record.SpecOffered = record.OrderSourceCombo == kDispatcherSourceName || record.OrderSourceCombo == kAdvertSourceName;
        if (record.InfoShown)
            record.Info = NewOrderInfoRows(m_ctx.db());
        if (settings.UseOrderState)
            record.OrderState = m_ctx.caches().DefaultOrderState;
    }
}

// An order priced at the vehicle type's own rates (or at no fixed rate)
// points at no tariff: the list shows its first item, and the rates are read
// by it, as for a new order.
void OrderWindowModel::showFirstTariffItem()
{
    if (record.TarifName.isEmpty())
        record.TarifName = FirstTariffItem(record.FixTarif);
}

// Loads a stored order, and in the Duplicate and PreorderFromOrder modes turns it into a new
// record. False means the order could not be loaded; the previous record is already gone by then,
// so the window cannot go on with it.
bool OrderWindowModel::FillStored(int orderId, const DuplicateKeys& keys)
{
    setupRecordFlags();
    if (!LoadOrderRecord(m_ctx, orderId, record, options))
        return false;
    showFirstTariffItem();
    heading = ReadOrderHeading(m_ctx.db(), orderId);
    // The sum is shown when the setting asks for it or when the stored order has one, so that
    // switching the setting off does not hide money already entered.
    record.SubFirmShown = record.SubFirmShown || record.SubSum != Money();
    // Values of fields the settings hide stay as stored: a typed number, the
    // client's number; "Закрыть" is written once it is set or touched.
    record.OrderNumberShown = record.OrderNumberShown || !record.OrderNumber.isEmpty();
    record.ClientOrderShown = record.ClientOrderShown || !record.ClientOrder.isEmpty();
    record.CloseOrderShown = record.CloseOrder;
    // The texts are filled beside the numbers because pricing works with the texts as typed. They
    // must follow the load, or they would show the quantities of the record before it.
    KMText = quantityText(record.KM);
    TNText = quantityText(record.TN);
    KBText = quantityText(record.KB);
    if (mode == OrderWindowMode::Duplicate) {
        sourceOrderId = orderId;
        PrepareDuplicate(record, settings, m_ctx.clock().now().date(), keys);
        // The copy has no part in the payment documents of its source. Left in place, the heading
        // would tie the new order to invoices that hold the old one.
        heading.clientInvoiceId = heading.workerInvoiceId = 0;
    } else if (mode == OrderWindowMode::PreorderFromOrder) {
        sourceOrderId = orderId;
        OrderIntoPreorder(record, m_ctx.rights().FIELD_INFO.View);
        // The kilometres of a preorder are kept in DraftKM, so the text is written again from
        // there after the conversion.
        KMText = quantityText(record.DraftKM);
    }
    return true;
}

bool OrderWindowModel::FillPreorder(int preorderId)
{
    setupRecordFlags();
    // The load works on a copy, so a failure leaves the record with its flags only and not half
    // filled.
    OrderRecord r = record;
    if (!LoadPreorderRecord(m_ctx, preorderId, r))
        return false;
    record = r;
    showFirstTariffItem();
    if (mode == OrderWindowMode::NewFromPreorder) {
        // From here the record is an order: the defaults FillNew gives to an order are set first,
        // and PreorderIntoOrder then works on the record that has them. A default set after that
        // call would overwrite what it wrote.
        record.DraftMode = false;
        record.WorkerName = OrderPerformerNames(m_ctx.db()).defaultName;
        record.OrderSourceCombo = OrderSourceNames(m_ctx.db()).defaultName;
        record.SpecOffered = record.OrderSourceCombo == kDispatcherSourceName || record.OrderSourceCombo == kAdvertSourceName;
        record.CurrencyType = m_ctx.caches().CurrencyList.value(0);
        if (record.InfoShown)
            record.Info = NewOrderInfoRows(m_ctx.db());
        // A new order like any other: the default status chosen.
        if (settings.UseOrderState)
            record.OrderState = m_ctx.caches().DefaultOrderState;
        PreorderIntoOrder(record, preorderId, record.InfoShown);
        KMText = quantityText(record.KM);
    } else {
        KMText = quantityText(record.DraftKM);
    }
    return true;
}

// Runs once after a Fill method. The order of steps matters: locks are needed for the rules, the
// rules and the loaded client, performer and driver for syncInput, and the pricing must have its
// rates before the stored sums are put back. The baseline comes last.
void OrderWindowModel::Settle()
{
    const QDate today = m_ctx.clock().now().date();
    // Only a stored order can be locked. A duplicate or a preorder starts with empty locks, even
    // when the order it came from is closed to changes.
    locks = mode == OrderWindowMode::StoredOrder
                ? ApplicableLocks(LockStateOf(record, heading.clientInvoiceId), m_ctx.rights(), today)
                : OrderLocks{};
    rules = OrderControlRules::Make(settings, m_ctx.rights(), locks, preorder());
    // "Архив" and "Закрыть" belong to a stored order ("Архив" to a stored
    // preorder with its right); the order's own rate to an order.
    if (mode != OrderWindowMode::StoredOrder)
        rules.hide({QStringLiteral("CloseOrder")});
    if (mode == OrderWindowMode::StoredPreorder) {
        if (!m_ctx.rights().ACCESS_ORDER_PREORDER_HIDE)
            rules.hide({QStringLiteral("GoToDone")});
    } else if (mode != OrderWindowMode::StoredOrder) {
        rules.hide({QStringLiteral("GoToDone")});
    }
    if (preorder())
        rules.hide({QStringLiteral("TarifChangeBtn")});
    // Store and QuickStore look at this flag again, so a view-only order is refused there as well
    // as in the controls.
    record.ReadOnly = locks.viewOnly;
    loadClientInfo();
    loadPerformerInfo();
    loadDriverInfo();
    loadDispatcher();

    // The change log compares with the grids as shown: the expense kinds and
    // the services the order has not taken are in them from the start.
    record.ExpenseKindsShown.clear();
    if (!preorder())
        for (const ExpenseKindRow& k : ActiveExpenseKinds(m_ctx.db()))
            record.ExpenseKindsShown.append({k.kindId, k.name, {}, false, Money(), Money(), 0});
    // The grid gets a row for each active service, taken or not. Store rebuilds the same list
    // after a save.
    if (record.ServicesShown)
        record.Services = ServiceGridRows(ActiveServices(m_ctx.db()), record.Services);
    // Taken after the grids are completed and before the pricing touches the record. Earlier, the
    // rows added above would show up in the change log as edits; later, recalculated sums could
    // pass for the stored ones.
    if (record.stored() && !preorder())
        record.memory.reference = MakeChangeSnapshot(record, options);
    syncInput();
    // StopCalc stays set until the stored sums are back, so that loading conditions, prices and
    // rates does not replace what the order was saved with.
    pricing.StopCalc = true;
    pricing.LoadConditions();
    pricing.LoadPrice();
    pricing.LoadTarification();
    prepareServices();
    pricing.LoadStaffTarifs();
    // syncInput does not carry these amounts and times, so they are copied by hand. Without this
    // the first takeSums would write the pricing's own values over the stored ones.
    pricing.Mileage = record.Mileage;
    pricing.TonnSumm = record.TonnSumm;
    pricing.KubSumm = record.KubSumm;
    pricing.WRK_Mileage = record.WRK_Mileage;
    pricing.WRK_TonnSumm = record.WRK_TonnSumm;
    pricing.WRK_KubSumm = record.WRK_KubSumm;
    pricing.TotalTimeValue = record.TotalTimeValue;
    pricing.AddTimeValue = record.AddTimeValue;
    // Freight adds 60 minutes to the time shown but not to the value kept: a stored 120 is shown
    // as the text for 180, while TotalTimeValue remains 120.
    pricing.TotalTime = HoursMinutesText(record.TotalTimeValue + (record.Freight ? 60 : 0));
    // The stages' sums leave the profit; a stored order's profit is shown as
    // stored, and recomputed with them from here on.
    pricing.CurSubWorkerSumm = Money();
    if (mode == OrderWindowMode::StoredOrder)
        for (const OrderStage& st : LoadOrderStages(m_ctx.db(), record.ID))
            pricing.CurSubWorkerSumm += st.sum;
    // The five sums are put back as stored instead of being computed, so opening an old order does
    // not change its money when rates have changed since.
    pricing.RestoreSums(record.Summ, record.WorkerMoney, record.DispMoney, record.BonusSum, record.Profit);
    // The bonus panel opens only when there is a bonus and no dispatcher's sum; with both present
    // it stays closed.
    pricing.BonusPanelShown = record.DispMoney == Money() && record.BonusSum != Money();
    pricing.GetProfitability();
    pricing.CalcWorkerMust();
    pricing.StopCalc = false;
    // A duplicate is a new order, so its typed quantities are priced again at the present rates.
    // This needs StopCalc released above.
    if (mode == OrderWindowMode::Duplicate)
        CalcByTariffs();
    if (mode == OrderWindowMode::NewFromPreorder || mode == OrderWindowMode::StoredPreorder) {
        pricing.CalcTotal();
        takeSums();
    }
    // Taken at the very end, so that the grid rows and sums put in by this method belong to the
    // starting state and do not count as the user's edits.
    baseline = record;
}

// Looks among the cached own firms and gives the first with exactly this name, or 0 when there is
// none.
int OrderWindowModel::firmId(const QString& name) const
{
    for (const OwnFirms::Firm& f : m_ctx.caches().Firms.firms)
        if (f.name == name)
            return f.id;
    return 0;
}

// A stored order's client, performer and driver are those it points at while
// the field shows the name read with it (inactive ones too; the driver only
// under the performer read with him); a name the user chose is looked up
// among the active ones.
void OrderWindowModel::loadClientInfo()
{
    const int kept = record.kept(record.Links.client, record.ClientName);
    client = kept != 0 ? OrderClientById(m_ctx.db(), kept) : OrderClientByName(m_ctx, record.ClientName);
}

void OrderWindowModel::loadPerformerInfo()
{
    const int kept = record.kept(record.Links.worker, record.WorkerName);
    performer = kept != 0 ? OrderPerformerById(m_ctx.db(), kept) : OrderPerformerByName(m_ctx.db(), record.WorkerName);
}

void OrderWindowModel::loadDriverInfo()
{
    // The link to the driver holds only under the performer it was read with, which is why
    // PerformerChanged calls this again after loading the new performer.
    const int kept = record.keptOfWorker(record.Links.driver, record.DriverCombo);
    driver = kept != 0 ? OrderDriverById(m_ctx.db(), kept) : OrderDriverByName(m_ctx.db(), record.DriverCombo);
}

void OrderWindowModel::loadDispatcher()
{
    // The terms are cleared first, so a source other than the dispatcher, or a name that is not
    // found, leaves no percentages of the previous dispatcher behind.
    pricing.disp = DispatcherTerms{};
    if (record.OrderSourceCombo != kDispatcherSourceName)
        return;
    if (const std::optional<OrderDispatcherTerms> t = OrderDispatcherByName(m_ctx.db(), record.SpecCombo)) {
        pricing.disp.Disp_Nal = t->nal;
        pricing.disp.DispCashMode = t->cashMode;
        pricing.disp.SumPercents = t->sumPercents;
        pricing.disp.WorkerPercents = t->workerPercents;
        pricing.disp.ProfitPercents = t->profitPercents;
    }
}

QStringList OrderWindowModel::TariffItems() const
{
    TariffListRequest r;
    r.fixTarif = record.FixTarif;
    r.autoType = record.AutoType;
    r.current = record.TarifName;
    r.onlyClientTariffs = onlyClientTariffs;
    // 0 stands for no client found under the name in the record; the other list methods pass 0 for
    // a missing performer in the same way.
    r.clientId = client ? client->id : 0;
    return OrderTariffItems(m_ctx.db(), r);
}

QStringList OrderWindowModel::ContactItems() const
{
    return client ? OrderContactNames(m_ctx.db(), client->id) : QStringList();
}

QStringList OrderWindowModel::AgentItems() const
{
    return OrderAgentNames(m_ctx.db(), performer ? performer->id : 0);
}

QStringList OrderWindowModel::VehicleItems() const
{
    return OrderVehicleEntries(m_ctx.db(), performer ? performer->id : 0);
}

QStringList OrderWindowModel::DriverItems() const
{
    // Drivers are listed for a performer together with a vehicle, so the list stays empty until
    // both are chosen.
    if (!performer || record.AutoCombo.isEmpty())
        return {};
    return OrderDriverNames(m_ctx.db(), performer->id, record.AutoCombo);
}

OrderSourceDetail OrderWindowModel::SourceDetail() const
{
    return OrderSourceDetailList(m_ctx.db(), record.OrderSourceCombo);
}

// ---- Pricing and the record ------------------------------------------------------------------

void OrderWindowModel::syncInput()
{
    // Copies the record, the quantity texts and the loaded client, performer and driver into the
    // pricing. Whatever a handler changes must be in those before the call. The order's main sums,
    // the mileage and the tonne and cubic metre amounts are not copied: handlers set them in the
    // pricing directly.
    PricingInput& in = pricing.in;
    in.ClientName = record.ClientName;
    in.WorkerName = record.WorkerName;
    in.AutoType = record.AutoType;
    in.TarifName = record.TarifName;
    // Gives the tariff's ID while the field shows the name read with the order, so the pricing
    // need not rely on the name alone; another name gives 0.
    in.TarifId = record.kept(record.Links.tariff, record.TarifName);
    in.DriverCombo = record.DriverCombo;
    in.FixTarif = record.FixTarif;
    in.Load = record.Load.value(0);
    in.Unload = record.Unload.value(0);
    in.StartDate = dateText(record.Start);
    in.StartTime = timeText(record.Start);
    in.EndDate = dateText(record.End);
    in.EndTime = timeText(record.End);
    in.AddTimeMinutes = record.AddTimeValue;
    in.Freight = record.Freight;
    in.KM = KMText;
    in.TN = TNText;
    in.KB = KBText;
    // Quantities count as visible only when their panel is shown and the tariff is not a fixed
    // one; each then also needs its own control to be visible.
    const bool values = rules.visible(QStringLiteral("MileagePanel")) && !record.FixTarif;
    in.KMVisible = values && rules.visible(QStringLiteral("KM"));
    in.TNVisible = values && rules.visible(QStringLiteral("TN"));
    in.KBVisible = values && rules.visible(QStringLiteral("KB"));
    in.ServicesShown = record.ServicesShown;
    in.StaffShown = record.ServicesShown;
    in.InsuranceShown = record.InsuranceShown;
    in.OrderSource = record.OrderSourceCombo;
    in.ClientPayType = record.ClientPayType;
    in.WorkerPayType = record.WorkerPayType;
    in.FirmID = firmId(record.Firm);
    // Currency 1 is the default in the references of an order, so only a higher ID counts as a
    // currency chosen by the user.
    in.CurrencyChosen = record.Currency_ID > 1;

    pricing.expenses.clear();
    for (const OrderExpenseRow& e : record.Expenses) {
        // A kind missing from the list read by the constructor gives a default mode and tax flag
        // instead of an error.
        const OrderExpenseKind kind = m_expenseKinds.value(e.kindId);
        pricing.expenses.append({e.kindName, e.client, e.worker, kind.mode, kind.taxless});
    }
    pricing.services.clear();
    for (const OrderServiceRow& s : record.Services) {
        ServiceLine l;
        l.serviceId = s.serviceId;
        l.name = s.serviceName;
        l.fixPrice = s.fixPrice;
        l.count = s.count;
        l.clientCost = s.client;
        l.workerCost = s.worker;
        l.clientPrice = shownPrice(s.clientPrice, s.client, s.count);
        l.workerPrice = shownPrice(s.workerPrice, s.worker, s.count);
        pricing.services.append(l);
    }
    pricing.staff.clear();
    for (const OrderStaffRow& s : record.Staff) {
        StaffLine l;
        l.staffId = s.staffId;
        l.name = s.staffName;
        l.service = s.serviceName;
        l.begin = staffCell(s.begin);
        l.end = staffCell(s.end);
        l.fixPrice = s.fixPrice;
        l.quantity = s.workTime;
        l.cost = s.cost;
        // The price of a staff row is worked out from its cost: 900 for a quantity of 3 gives 300.
        // A zero quantity leaves the price at its default and avoids dividing by zero.
        if (s.workTime != 0)
            l.price = Money::fromDouble(s.cost.toDouble() / s.workTime);
        pricing.staff.append(l);
    }
    pricing.FixClientMoney = record.FixClientMoney;
    pricing.FixWorkerMoney = record.FixWorkerMoney;
    pricing.NalToWorker = record.NalToWorker;
    pricing.Insurance = record.Insurance;
    pricing.Insurer1 = record.Insurer1;
    pricing.CargoCost = record.CargoCost;
    pricing.ClientSumm = record.ClientSumm;
    pricing.ClientSummShown = record.ClientSummShown;
    pricing.ClientCurrency = record.ClientCurrency;
    pricing.WorkerCurrency = record.WorkerCurrency;
    pricing.CurrencyName = record.CurrencyType;
    pricing.ClientBonus = client ? client->bonus : 0;
    pricing.Insure = client ? client->insure : 0;
    pricing.OurWorker = performer && performer->our;
    pricing.WorkerPercent = driver ? driver->percent : 0;
    pricing.SummEnabled = rules.enabled(QStringLiteral("Summ"));
    pricing.WorkerMoneyEnabled = rules.enabled(QStringLiteral("WorkerMoney"));
    pricing.DispMoneyEnabled = rules.enabled(QStringLiteral("DispMoney"));
    pricing.now = m_ctx.clock().now();
}

// The way back from syncInput: after a pricing method has run, its results replace those in the
// record. A sum changed only in the record before this call is lost.
void OrderWindowModel::takeSums()
{
    record.Summ = pricing.Summ();
    record.WorkerMoney = pricing.WorkerMoney();
    record.DispMoney = pricing.DispMoney();
    record.BonusSum = pricing.BonusSum();
    record.Profit = pricing.Profit();
    record.Mileage = pricing.Mileage;
    record.TonnSumm = pricing.TonnSumm;
    record.KubSumm = pricing.KubSumm;
    record.WRK_Mileage = pricing.WRK_Mileage;
    record.WRK_TonnSumm = pricing.WRK_TonnSumm;
    record.WRK_KubSumm = pricing.WRK_KubSumm;
    record.ClientSumm = pricing.ClientSumm;
    record.ClientSummShown = pricing.ClientSummShown;
    record.TotalTimeValue = pricing.TotalTimeValue;
    record.Insurance = pricing.Insurance;
    record.Insurer1 = pricing.Insurer1;
    record.CargoCost = pricing.CargoCost;
    record.FixClientMoney = pricing.FixClientMoney;
    record.FixWorkerMoney = pricing.FixWorkerMoney;
    record.NalToWorker = pricing.NalToWorker;
    // Quantities as typed or as the handlers wrote them ("0" for an empty
    // field) are kept as texts; the record holds the number the text reads
    // as, whichever of them changed it (a stored number written the same way
    // stays as it is).
    auto quantity = [](QString& text, const QString& now, double& value) {
        text = now;
        // The number changes only when the text really means another one. With 12.5 stored, "12,5"
        // matches as text and "12,50" reads as the same number, so both leave it alone, while "13"
        // sets 13. Reading the text back each time could alter the last digits of a stored number
        // and make an untouched order look changed.
        if (quantityText(value) != text && ParseQuantity(text) != value)
            value = ParseQuantity(text);
    };
    quantity(KMText, pricing.in.KM, record.KM);
    quantity(TNText, pricing.in.TN, record.TN);
    quantity(KBText, pricing.in.KB, record.KB);
    // A fixed rate named after its route fills the route.
    if (pricing.in.Load != record.Load.value(0)) {
        // Only the first loading point is replaced and further ones stay: with points A and C, a
        // rate that gives B leaves B and C. An empty list gets its first entry, as index 0 does
        // not exist yet.
        if (record.Load.isEmpty())
            record.Load << pricing.in.Load;
        else
            record.Load[0] = pricing.in.Load;
    }
    if (pricing.in.Unload != record.Unload.value(0)) {
        if (record.Unload.isEmpty())
            record.Unload << pricing.in.Unload;
        else
            record.Unload[0] = pricing.in.Unload;
    }
}

// ---- Changes ----------------------------------------------------------------------------------

void OrderWindowModel::ClientChanged()
{
    // The client must be loaded before syncInput, which passes the client's bonus and insurance
    // terms to the pricing.
    loadClientInfo();
    record.ClientCardPayCond = client ? client->payCond : QString();
    // Payment terms already in the order are replaced only when the client's card has some; an
    // empty card leaves them.
    if (client && !client->payCond.isEmpty())
        record.ClientPayCond = client->payCond;
    syncInput();
    // StopProfit is held while the separate parts change, and the profit is computed once at the
    // end from the finished sums.
    pricing.StopProfit = true;
    pricing.LoadConditions();
    pricing.LoadPrice();
    pricing.LoadTarification();
    pricing.LoadStaffTarifs();
    pricing.CalcServiceTotals();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    // The services grid shows and stores the prices the sums now count.
    takeServices();
    takeSums();
}

void OrderWindowModel::ContactChanged() {}  // the contact person changes no money

void OrderWindowModel::VehicleTypeChanged()
{
    syncInput();
    // Both stops are set, as the rates change before the quantities are priced by them. StopCalc
    // is released before CalcSumm so that the sum is computed, and StopProfit only after it.
    pricing.StopCalc = pricing.StopProfit = true;
    pricing.LoadConditions();
    pricing.LoadPrice();
    pricing.LoadTarification();
    pricing.CalcServiceTotals();
    pricing.CalcTotal();
    // The kilometres, tonnes and cubic metres typed are priced at the new
    // type's rates.
    pricing.PriceTypedUnits();
    pricing.CalcServiceTotals();
    pricing.StopCalc = false;
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeServices();
    takeSums();
}

void OrderWindowModel::TariffChanged()
{
    syncInput();
    pricing.TarifNameChange();
    takeServices();
    takeSums();
}

void OrderWindowModel::FixTarifChanged()
{
    syncInput();
    pricing.FixTarifClick();
    takeServices();
    takeSums();
}

void OrderWindowModel::PerformerChanged()
{
    loadPerformerInfo();
    record.WorkerCardPayCond = performer ? performer->payCond : QString();
    if (performer && !performer->payCond.isEmpty())
        record.WorkerPayCond = performer->payCond;
    loadDriverInfo();
    syncInput();
    pricing.StopProfit = true;
    pricing.LoadPrice();
    pricing.LoadTarification();
    pricing.LoadStaffTarifs();
    pricing.CalcServiceTotals();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeServices();
    takeSums();
}

void OrderWindowModel::AgentChanged() {}

void OrderWindowModel::VehicleChanged() {}

void OrderWindowModel::DriverChanged()
{
    loadDriverInfo();
    syncInput();
    pricing.StopProfit = true;
    pricing.LoadPrice();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeSums();
}

void OrderWindowModel::SourceChanged()
{
    record.SpecOffered = record.OrderSourceCombo == kDispatcherSourceName || record.OrderSourceCombo == kAdvertSourceName;
    // A source without a second list must not keep the dispatcher or advertisement chosen for the
    // previous one.
    if (!record.SpecOffered)
        record.SpecCombo.clear();
    // Goes on even when the detail is empty: loadDispatcher then clears the terms, and the
    // dispatcher's sum is computed without them.
    SpecChanged();
}

void OrderWindowModel::SpecChanged()
{
    loadDispatcher();
    syncInput();
    pricing.CalcDisp();
    pricing.ProfitCalc();
    takeSums();
}

void OrderWindowModel::PeriodChanged()
{
    syncInput();
    pricing.StopProfit = true;
    // The total time comes first, since the sum may depend on it; the profit follows once both are
    // done.
    pricing.CalcTotal();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeSums();
}

void OrderWindowModel::QuantityChanged(char which)
{
    syncInput();
    // 'K' stands for the KM field and 'T' for TN; other letters are taken as KB.
    if (which == 'K')
        pricing.KMPropertiesChange();
    else if (which == 'T')
        pricing.TNPropertiesChange();
    else
        pricing.KBPropertiesChange();
    takeSums();
}

void OrderWindowModel::AmountsChanged()
{
    syncInput();
    // The six amounts were typed into the record and syncInput does not carry them. Without these
    // lines takeSums would put the pricing's old amounts back over the typed ones.
    pricing.Mileage = record.Mileage;
    pricing.TonnSumm = record.TonnSumm;
    pricing.KubSumm = record.KubSumm;
    pricing.WRK_Mileage = record.WRK_Mileage;
    pricing.WRK_TonnSumm = record.WRK_TonnSumm;
    pricing.WRK_KubSumm = record.WRK_KubSumm;
    pricing.AmountsChanged();
    takeSums();
}

void OrderWindowModel::FreightChanged()
{
    syncInput();
    pricing.AmountsChanged();
    takeSums();
}

void OrderWindowModel::ExpensesChanged()
{
    OwnFixTarif();
    syncInput();
    pricing.AmountsChanged();
    takeSums();
}

void OrderWindowModel::StaffChanged()
{
    syncInput();
    pricing.LoadStaffTarifs();
    pricing.CalcStaff();
    // The pricing lines were built by syncInput from the same rows in the same order, so the index
    // joins them. The computed hours and costs must be in the record before the second syncInput,
    // which builds the lines anew from it.
    for (int i = 0; i < record.Staff.size() && i < pricing.staff.size(); ++i) {
        record.Staff[i].workTime = pricing.staff[i].quantity;
        record.Staff[i].cost = pricing.staff[i].cost;
    }
    // The staff's hours are the quantities of their services.
    takeServices();
    syncInput();
    pricing.AmountsChanged();
    takeSums();
}

bool OrderWindowModel::MayTypeSum(const QString& control) const
{
    // WorkerMoney has its own freeze; the other controls asked about here, the client's sums,
    // share FixClientMoney. A sum that is not frozen must still be editable by the rules.
    const bool frozen = control == u"WorkerMoney" ? record.FixWorkerMoney : record.FixClientMoney;
    return !frozen && rules.editable(control);
}

void OrderWindowModel::SummTyped(Money m)
{
    syncInput();
    // When typing is not allowed the new value is dropped, and takeSums below puts the pricing's
    // sum back into the record.
    if (MayTypeSum(QStringLiteral("Summ")))
        pricing.setSumm(m);
    takeSums();
}

void OrderWindowModel::ClientSummTyped(Money m)
{
    syncInput();
    if (MayTypeSum(QStringLiteral("ClientSumm")))
        pricing.setClientSumm(m);
    takeSums();
}

void OrderWindowModel::WorkerMoneyTyped(Money m)
{
    syncInput();
    if (MayTypeSum(QStringLiteral("WorkerMoney")))
        pricing.setWorkerMoney(m);
    takeSums();
}

void OrderWindowModel::DispMoneyTyped(Money m)
{
    syncInput();
    pricing.setDispMoney(m);
    takeSums();
}

void OrderWindowModel::BonusTyped(Money m)
{
    syncInput();
    pricing.setBonusSum(m);
    takeSums();
}

void OrderWindowModel::PayTypeChanged()
{
    syncInput();
    pricing.PayTypeChange();
    takeSums();
}

void OrderWindowModel::FirmChanged()
{
    // The performer side follows the client side's own firm, replacing a different firm chosen
    // there before.
    record.WRK_Firm = record.Firm;
    syncInput();
    // The formulas of the client's sum are the firm's own (unless common).
    pricing.LoadClientFormulas();
    pricing.PayTypeChange();
    takeSums();
}

void OrderWindowModel::CurrencyChanged()
{
    // Only passes the currency on and copies the present sums back; no recalculation is asked for
    // here.
    syncInput();
    takeSums();
}

void OrderWindowModel::CargoCostTyped(Money m)
{
    syncInput();
    // Must come after syncInput, which would otherwise set the old cost from the record over the
    // typed one.
    pricing.CargoCost = m;
    pricing.CargoCostChange();
    takeSums();
}

void OrderWindowModel::InsuranceTyped(Money m)
{
    syncInput();
    pricing.setInsurance(m);
    takeSums();
}

void OrderWindowModel::InsurerClicked(bool company)
{
    syncInput();
    pricing.InsurerClick(company);
    takeSums();
}

// Puts the record's insurance sum in the client column of the expense kinds whose name contains
// "страхов" in either case. The pricing gets the new rows, but the order's sums are not
// recalculated here.
void OrderWindowModel::CopyInsuranceSum()
{
    // Every insurance kind the expenses grid lists, taken by the order or not.
    for (const ExpenseKindRow& k : ActiveExpenseKinds(m_ctx.db()))
        if (k.name.toLower().contains(QStringLiteral("страхов")))
            ExpenseRowOf(record.Expenses, k).client = record.Insurance;
    syncInput();
}

bool OrderWindowModel::OfferPrevInsurance()
{
    if (!record.InsuranceShown || !rules.editable(QStringLiteral("Insurance")))
        return false;
    syncInput();
    // False leaves the record's sums as they were; only an accepted offer is copied back.
    if (!pricing.OfferPrevInsurance(record.Gruz))
        return false;
    takeSums();
    return true;
}

// Prices the typed quantities at the loaded rates and then sums up once. Settle also uses it for a
// duplicate.
void OrderWindowModel::CalcByTariffs()
{
    syncInput();
    pricing.StopProfit = true;
    pricing.PriceTypedUnits();
    pricing.CalcSumm();
    pricing.StopProfit = false;
    pricing.ProfitCalc();
    takeSums();
}

void OrderWindowModel::CalcByFormulas()
{
    syncInput();
    pricing.CalcWorker();
    pricing.CalcDisp();
    takeSums();
}

void OrderWindowModel::DriverPercent()
{
    syncInput();
    pricing.CalcDriverPercent();
    takeSums();
}

void OrderWindowModel::DispPercent()
{
    syncInput();
    pricing.CalcDisp();
    takeSums();
}

void OrderWindowModel::ShowClientSumm(bool shown)
{
    syncInput();
    pricing.ShowClientSumm(shown);
    takeSums();
}

void OrderWindowModel::FreezeClient(bool frozen)
{
    // The flag goes into the record first and syncInput passes it on. Set only in the pricing, it
    // would be undone by the next syncInput.
    record.FixClientMoney = frozen;
    syncInput();
}

void OrderWindowModel::FreezeWorker(bool frozen)
{
    record.FixWorkerMoney = frozen;
    syncInput();
    pricing.CalcWorkerMust();
}

void OrderWindowModel::SetNalToWorker(bool on)
{
    record.NalToWorker = on;
    syncInput();
    pricing.CalcWorkerMust();
}

// ---- Storing ----------------------------------------------------------------------------------

OrderWindowModel::StoreOutcome OrderWindowModel::Store(bool keepOpen, OrderFileStore& files,
                                                       const std::function<void()>& progress)
{
    // Several ways out leave stored false: a record closed to changes, an unchanged order and a
    // save that was refused. The baseline is renewed only after a successful save, so after a
    // refusal the edits still count as such.
    StoreOutcome out;
    if (viewOnly() || record.ReadOnly)
        return out;
    // A sum the user may not type is the one the program computed, however
    // it reached the record.
    if (rules.state(QStringLiteral("Summ")).readOnly)
        record.Summ = pricing.Summ();
    if (rules.state(QStringLiteral("ClientSumm")).readOnly)
        record.ClientSumm = pricing.ClientSumm;
    if (rules.state(QStringLiteral("WorkerMoney")).readOnly)
        record.WorkerMoney = pricing.WorkerMoney();
    out.guarded = GuardEdits(baseline, record, rules);
    // Stages are removed only with the right to change them.
    if (!rules.editable(QStringLiteral("DelSubWorkerBtn")))
        record.RemovedStages = baseline.RemovedStages;
    if (!rules.editable(QStringLiteral("StaffGrid")))
        record.RemovedStaff = baseline.RemovedStaff;
    // Asked only of a stored order: a new one is saved even when nothing was typed. It runs after
    // the guards, so an edit they took back does not cause a save.
    if (record.stored() && !Changed()) {
        out.unchanged = true;
        return out;
    }
    // Read before SaveOrder, because a successful first save makes the record a stored one and the
    // question could no longer be answered.
    const bool wasStored = record.stored();
    // The grid's prices of the services the save leaves out (not taken).
    const QList<OrderServiceRow> shownServices = record.Services;
    out.result = SaveOrder(m_ctx, record, options, {m_messages, files, keepOpen, progress});
    if (!out.result.saved())
        return out;
    out.stored = true;
    // The mark held so far is replaced only when the save gave a new one; otherwise Closed still
    // has the old mark to release.
    if (out.result.openMark > 0)
        openMark = out.result.openMark;
    if (!wasStored) {
        mode = preorder() ? OrderWindowMode::StoredPreorder : OrderWindowMode::StoredOrder;
        if (!preorder())
            heading = ReadOrderHeading(m_ctx.db(), record.ID);
    }
    // The save may have changed the quantities, so the texts are written again, with the
    // preorder's kilometres from DraftKM.
    KMText = quantityText(record.DraftMode ? record.DraftKM : record.KM);
    TNText = quantityText(record.TN);
    KBText = quantityText(record.KB);
    // These removals are now carried out. Kept, they would be handed to the next save again and be
    // part of the new baseline.
    record.RemovedStages.clear();
    record.RemovedStaff.clear();
    // The save keeps only the services taken; the grid shows every one.
    if (record.ServicesShown) {
        record.Services = ServiceGridRows(ActiveServices(m_ctx.db()), record.Services);
        // A service not taken keeps the price it showed (the rates'), so
        // that a quantity typed next is priced as before the save.
        for (OrderServiceRow& row : record.Services) {
            // A row with an ID was saved and has its own prices; only the rows added back for
            // services not taken need the earlier ones.
            if (row.rowId > 0)
                continue;
            for (const OrderServiceRow& shown : shownServices)
                if (shown.serviceId == row.serviceId) {
                    row.clientPrice = shown.clientPrice;
                    row.workerPrice = shown.workerPrice;
                    break;
                }
        }
        // The grid again holds rows the save left out, so the snapshot is taken anew; the next
        // change log would otherwise compare against a different set of rows.
        record.memory.reference = MakeChangeSnapshot(record, options);
    }
    baseline = record;
    return out;
}

// Makes sure the order has an ID while the window stays open. A stored one gives true at once; a
// preorder or a view-only record gives false.
bool OrderWindowModel::QuickStore()
{
    if (record.stored())
        return true;
    // The save stands last in the condition, so it runs only when none of the earlier reasons to
    // refuse applies.
    if (viewOnly() || record.ReadOnly || preorder() || !QuickSaveOrder(m_ctx, record, options, m_messages).saved())
        return false;
    mode = OrderWindowMode::StoredOrder;
    heading = ReadOrderHeading(m_ctx.db(), record.ID);
    try {
        openMark = UseNow(m_ctx, record.ID);
    } catch (const db::DbError&) {
        // The mark only warns others; the order itself is stored.
    }
    return true;
}

// Marks a stored order as open and logs the viewing; in other modes there is nothing to mark.
// Unlike in QuickStore, a database error from the mark is passed on to the caller.
void OrderWindowModel::MarkOpen()
{
    if (mode != OrderWindowMode::StoredOrder || !record.stored())
        return;
    openMark = UseNow(m_ctx, record.ID);
    m_ctx.SaveToLog(QStringLiteral("Просмотр заказа № ") + numberText());
}

// Releases the mark and resets it to 0, so that a second call does not release the same mark
// again.
void OrderWindowModel::Closed()
{
    NoUseNowMark(m_ctx, openMark);
    openMark = 0;
}

}  // namespace kv
