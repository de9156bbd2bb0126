// The order window without its widgets: the record it shows and edits, the
// pricing model that recomputes its money as fields change, its mode, the
// locks and rules of its controls, the state it was filled in (the
// baseline), and its storing. The window TOrderForm shows the record and
// hands every change to a handler here; tests drive the same handlers.
//
//   OrderWindowModel m(ctx, OrderWindowMode::StoredOrder, ctx.messages());
//   m.FillStored(id);          // the order, its heading, the locks
//   m.record.Comment = "...";  // what the user typed
//   m.Store(false, files);     // checks, guard, save; nothing when unchanged
#pragma once

#include "order/OrderLists.h"
#include "order/OrderOpening.h"
#include "order/OrderPricing.h"
#include "order/OrderRecord.h"
#include "order/OrderStore.h"
#include "order/OrderWindowRules.h"
#include "order/PaymentPanel.h"

#include <QHash>

#include <functional>
#include <optional>

namespace kv {

class AppContext;
class OrderFileStore;

// The settings of the checks and the storing, as the run holds them.
OrderOptions LoadOrderOptions(AppContext& ctx);
// Whether two records hold the same order: every value that the storing
// writes, the rows of the pages and the files.
bool SameOrderContent(const OrderRecord& a, const OrderRecord& b);

class OrderWindowModel {
public:
    OrderWindowModel(AppContext& ctx, OrderWindowMode mode, UserMessages& messages);

    AppContext& ctx() const { return m_ctx; }
    UserMessages& messages() const { return m_messages; }

    OrderWindowMode mode;
    OrderWindowSettings settings;
    OrderOptions options;
    OrderRecord record;     // what the window shows
    OrderRecord baseline;   // as the window was filled, or last stored
    OrderPricing pricing;
    OrderLocks locks;
    OrderControlRules rules;
    OrderHeading heading;
    // The order a duplicate or a preorder was made from (never record.ID).
    int sourceOrderId = 0;
    // This window's open-order mark (UseNow), removed when it closes.
    int openMark = 0;
    // The quantities as typed.
    QString KMText, TNText, KBText;
    // What the window keeps of the chosen client, performer and driver.
    std::optional<OrderClientInfo> client;
    std::optional<OrderPerformerInfo> performer;
    std::optional<OrderDriverInfo> driver;
    // Set by the ribbon toggle "Только ставки клиента".
    bool onlyClientTariffs = false;

    bool viewOnly() const { return locks.viewOnly; }
    bool preorder() const { return IsPreorderMode(mode); }
    // The number users see: the typed number, else the ID.
    QString numberText() const { return record.numberText(); }

    // ---- Filling ------------------------------------------------------------
    // A new order or preorder: today's period, the firm, the default
    // performer and source, the first items of the lists.
    void FillNew(const QString& firm);
    // A stored order in the window's mode (stored, duplicate, preorder made
    // from it); false when there is no such order.
    bool FillStored(int orderId, const DuplicateKeys& keys = {});
    // A stored preorder, or a new order made from one; false when there is
    // no such preorder.
    bool FillPreorder(int preorderId);
    // After the filling: the locks of a stored order, the rules of the
    // controls, the pricing model set from the record exactly as stored, and
    // the baseline.
    void Settle();
    // The lists of the window the record's choices live in.
    QStringList TariffItems() const;
    QStringList AgentItems() const;
    QStringList VehicleItems() const;
    QStringList DriverItems() const;
    OrderSourceDetail SourceDetail() const;
    QStringList ContactItems() const;

    // ---- Changes made in the window (the record is already changed) -------
    void ClientChanged();
    void ContactChanged();
    void VehicleTypeChanged();
    void TariffChanged();
    void FixTarifChanged();
    void PerformerChanged();
    void AgentChanged();
    void VehicleChanged();
    void DriverChanged();
    void SourceChanged();
    void SpecChanged();
    void PeriodChanged();
    void QuantityChanged(char which);  // 'K' km, 'T' tonnes, 'B' cubic metres
    void AmountsChanged();             // one of the six tariff sums typed
    void FreightChanged();
    // An amount of the expenses page typed: the sums and the profit.
    void ExpensesChanged();
    // A row of the staff page changed: the members' prices from their rates,
    // their costs, then the sums.
    void StaffChanged();
    // The services grid (record.Services, one row per active service):
    // "Ставка" ticked or cleared (a tick on a quantity of 0 makes it 1: the
    // prices from the rates), a quantity typed (the prices stay), a service
    // emptied by name (quantity and prices 0). Each runs the order's own
    // rate for typed sums first, then the costs, the sums and the profit.
    void ServiceTicked(int row, bool on);
    void ServiceCountTyped(int row, double count);
    void CleanService(const QString& title);
    // The services catalogue changed: the grid's rows follow it (what is
    // typed stays; the order counts as changed only by what is typed).
    void ServicesCatalogueChanged();
    // The information positions' catalogue changed: the rows follow it (a
    // position added shows empty, a renamed one under its new name, a
    // deleted one goes); the values typed stay.
    void InfoCatalogueChanged();
    // The expense kinds changed in their catalogue: the modes and tax marks
    // the sums go by are read again.
    void ExpenseKindsChanged();
    // The stages listed changed (one edited, added or taken out): their
    // total is what the profit leaves to the subcontractors.
    void StagesChanged(Money total);
    // A staff member picked for the order: booked with the service he
    // performs, his price from his rates.
    void StaffAdded(int staffId, const QString& name, const QString& service);
    // An amount typed into an order priced by hand: its typed sums become
    // the order's own fixed rate (a stored order only; see OrderOwnRate.h).
    // True when the rate was made: the tariff fields changed.
    bool OwnFixTarif();
    // A client or performer sum typed is taken only while it is not frozen
    // and the user may type it ("Ручная правка суммы заказа").
    bool MayTypeSum(const QString& control) const;
    void SummTyped(Money m);
    void ClientSummTyped(Money m);
    void WorkerMoneyTyped(Money m);
    void DispMoneyTyped(Money m);
    void BonusTyped(Money m);
    void PayTypeChanged();
    // The order's own firm chosen (record.Firm): the firm's formulas of the
    // client's sum, the same firm on the performer's side, then the sums as
    // after a payment type change.
    void FirmChanged();
    void CurrencyChanged();
    void CargoCostTyped(Money m);
    void InsuranceTyped(Money m);
    void InsurerClicked(bool company);
    void CopyInsuranceSum();
    // The cargo left: an earlier order's insurance of the client, vehicle
    // type and cargo is offered (asked first); true when it was taken.
    bool OfferPrevInsurance();
    // The calculation menu and the conditions menu.
    void CalcByTariffs();
    void CalcByFormulas();
    void DriverPercent();
    void DispPercent();
    void ShowClientSumm(bool shown);
    void FreezeClient(bool frozen);
    void FreezeWorker(bool frozen);
    void SetNalToWorker(bool on);

    // ---- Payment panel ------------------------------------------------------------
    // "Оплачено" clicked: today's date, and for a foreign currency the base
    // sum at the day's rate (rateOfDay gives it, or nothing when it cannot
    // be had: the user is told and the sum stays).
    using RateOfDay = std::function<std::optional<double>(const QString& currency, const QDate& day)>;
    void PaymentClicked(PaySide side, bool on, const RateOfDay& rateOfDay);
    void BonusPaymentClicked(bool on);
    // The payment day changed while paid in a foreign currency.
    void PayDateChanged(PaySide side, const QDate& day, const RateOfDay& rateOfDay);
    // "Срок" clicked: the due date from the terms.
    void DueClicked(PaySide side, bool on);
    // "+": the counterparty's term added to the date in the field; by the
    // program (a received document that starts the term) the term runs from
    // the order's invoice when the counterparty counts it so.
    void AddDueTerm(PaySide side, bool byProgram = false);
    // The debt labels after the partial payments (a stored order).
    OrderPricing::DebtLabels DebtLabels();

    // ---- Storing ------------------------------------------------------------------
    // Whether the record differs from the baseline.
    bool Changed() const { return !SameOrderContent(record, baseline); }
    // Stores the record (nothing in view-only mode, nothing when unchanged):
    // the values the user may not change go back to the baseline, the
    // checks run, the order is stored; the window's mode becomes the stored
    // one. A new order kept open is marked as open.
    struct StoreOutcome {
        bool stored = false;     // the database holds the record now
        bool unchanged = false;  // nothing to store
        OrderSaveResult result;
        QStringList guarded;     // controls whose values were put back
    };
    StoreOutcome Store(bool keepOpen, OrderFileStore& files, const std::function<void()>& progress = {});
    // A command that needs the order's ID (the part-payment lists): a new
    // order is stored in its minimal form first (QuickSaveOrder) and the
    // window goes on as the stored order's, marked as open; what was typed
    // is stored by the window's next save. False while it is not stored.
    bool QuickStore();
    // A stored order opened for editing is marked as open by the user.
    void MarkOpen();
    // The window closes: its own mark goes.
    void Closed();

private:
    // The price a service row shows: its own, else the one its cost gives
    // (a stored row keeps only its cost).
    static Money shownPrice(Money price, Money cost, double count);
    void setupRecordFlags();
    void showFirstTariffItem();
    // The services grid's rows from the stored ones, their prices from the
    // rates where the order has none of its own yet.
    void prepareServices();
    void takeServices();
    void syncInput();
    void takeSums();
    void loadClientInfo();
    void loadPerformerInfo();
    void loadDriverInfo();
    void loadDispatcher();
    int firmId(const QString& name) const;
    QList<DueDocumentRow> dueDocuments() const;

    AppContext& m_ctx;
    UserMessages& m_messages;
    QHash<int, OrderExpenseKind> m_expenseKinds;
    QHash<int, QString> m_docActions;
};

}  // namespace kv
