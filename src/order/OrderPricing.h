// The order's money without the window: which rates apply to the order (the
// vehicle type or a tariff, the client's and the performer's price lists,
// the driver's own rates, fixed rates and their per-counterparty prices, the
// prices of the services and of the staff), the billable time and the
// client's and the performer's sums, what the performer, the dispatcher and
// the company get, and the correction of the client's sum by the rules of
// its payment type.
//
// The model holds what the order window shows on its payment page (the
// public fields, named as the window names them) and recomputes it as the
// window does: an assignment of a sum through its setter runs that sum's
// change handler, and StopCalc / StopProfit hold the recalculations back
// while a chain of reloads runs, so that they run once, at its end. Money is
// kv::Money throughout: products of a rate and a quantity are rounded to the
// kopeck once, and sums are added in kopecks.
//
//   OrderPricing p(db, settings, CalcFormulaTable::Read(db), messages);
//   p.order = record;            // names, period, quantities, grids
//   p.LoadConditions(); p.LoadPrice(); p.CalcSumm(); p.ProfitCalc();
#pragma once

#include "order/CalcFormulas.h"
#include "order/CurrencyInsurance.h"
#include "platform/db/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;
class UserMessages;
namespace db {
class Database;
}

// The settings of the main window that pricing reads.
struct PricingSettings {
    bool RoundUpHour = false;              // "Округлять до целого часа"
    bool EnableOrderHideZeros = false;     // "Не показывать копейки"
    bool EnableOrderHideCurrency = false;  // "Не указывать валюту"
    bool UseTKM = false;                   // the second extra measure is the tonne-kilometre
    bool TarificationService = false;      // "Дополнительные услуги": staff prices
    bool AutoConvertCurrency = false;      // "Автоматическая конвертация в рубли по курсу ЦБР"
    bool CanReadValues = true;             // the user may read the field group FIELD_VALUE
    QString Currency;                      // the main currency's short name
    QString CurFirstTarif = QStringLiteral("т");
    QString CurSecondTarif = QStringLiteral("м3");
    QString Insure;                        // the default insurance percent, as typed
    int DayForPay = 3;                     // the default term of payment in working days
    QStringList PayTypes;                  // the list of payment types (index 3 is cash)

    // The text after every amount shown: the currency, or "" when hidden.
    QString CurCurrency() const { return EnableOrderHideCurrency ? QString() : Currency; }
};

// The settings as the run holds them: the global settings (Константы: "1"
// is on), the price-book settings and the payment types of the caches, the
// user's right to read the money fields.
PricingSettings LoadPricingSettings(AppContext& ctx);

// The first item of the tariff list: the vehicle type's own rates (hourly
// mode), or no fixed rate (fixed-rate mode).
inline const QString kDefaultTariffItem = QStringLiteral("(по умолчанию)");
inline const QString kNoFixedRateItem = QStringLiteral("(не используется)");
// The first item of the tariff list: the vehicle type's own rates, or no
// fixed rate.
inline const QString& FirstTariffItem(bool fixTarif) { return fixTarif ? kNoFixedRateItem : kDefaultTariffItem; }
// The name of an order's own tariff or fixed rate, before the order's number.
inline const QString kOrderTariffPrefix = QStringLiteral("Тариф по заказу № ");
inline constexpr int kCashPayType = 3;  // index of cash in the list of payment types

// The order's own rate name, and whether a name is one.
QString OrderTariffName(const QString& numberText);
bool IsOrderTariffName(const QString& name);

// Minutes as hours and minutes: 5 -> "0:05", 130 -> "2:10".
QString HoursMinutesText(int minutes);
// A fixed rate's standard time: as hours and minutes up to a day, else whole
// days, " дн. ", the rest in hours to one decimal and " ч." ("1 дн. 1,0 ч.").
QString NormTimeText(int minutes);

// Money as the window writes it: whole roubles when kopecks are hidden (cut
// towards zero), else unchanged.
Money CutKopecks(Money m, bool hideZeros);
// A typed amount, whatever the locale: "1 234,50", "1234.5". Nothing when it
// is not one.
std::optional<Money> ParseAmount(const QString& text);
// A typed quantity ("2,5", "2.5", "" = 0); 0 when it is not a number.
double ParseQuantity(const QString& text);
// rate × quantity, rounded to the kopeck (halves away from zero).
Money MulMoney(Money rate, double quantity);
// m × num / den, rounded to the kopeck (halves away from zero).
Money MulDiv(Money m, std::int64_t num, std::int64_t den);

// The rates of the order (all in the base currency), as the window's rate
// fields hold them.
struct OrderRates {
    Money Rent, Tarif, Tonn, Kub;                                   // client: hour, km, unit 1, unit 2
    Money WorkerPrice, WorkerMilePrice, WorkerTonn, WorkerKub;      // performer
    Money Client_FixPrice, Worker_FixPrice;                         // per trip, fixed-rate mode
    int MinTimeValue = 0, ComingTimeValue = 0;                      // client: minimum (or standard), delivery
    int WorkerMinTimeValue = 0, WorkerComingTimeValue = 0;

    friend bool operator==(const OrderRates&, const OrderRates&) = default;
};

// A row of the services grid.
struct ServiceLine {
    int serviceId = 0;
    QString name;
    bool fixPrice = false;  // priced per piece rather than per hour
    double count = 0;
    Money clientPrice, workerPrice;
    Money clientCost, workerCost;  // count × price, as CalcServiceTotals writes them
};

// A row of the staff grid. The period cells are texts as the grid writes
// them: the date, two blanks and the time ("15.05.2024  08:00").
struct StaffLine {
    int staffId = 0;
    QString name;
    QString service;
    QString begin, end;
    bool fixPrice = false;
    double quantity = 0;
    Money price;
    Money cost;
};

// A row of the expenses grid.
struct ExpenseLine {
    QString name;
    Money client, worker;
    int mode = 0;         // ExpenseMode: 0 default, 1 add, 2 subtract, 3 from the profit, 4 none
    bool taxless = false;
};

// What the user chose and typed that pricing reads.
struct PricingInput {
    QString ClientName, WorkerName, AutoType, TarifName, DriverCombo;
    // The row the order points at while TarifName is the name read with it
    // (an order's own rate is found by it: see OrderOwnRateId); 0: none.
    int TarifId = 0;
    bool FixTarif = false;
    QString Load, Unload;  // the route (filled from a fixed rate named after it)
    QString StartDate, StartTime, EndDate, EndTime;  // "dd.MM.yyyy", "HH:mm"
    int AddTimeMinutes = 0;
    bool Freight = false;
    QString KM, TN, KB;       // as typed
    bool KMVisible = true, TNVisible = true, KBVisible = true;
    bool ServicesShown = false;
    bool StaffShown = false;
    bool InsuranceShown = false;
    QString OrderSource;      // "Диспетчер" for an order a dispatcher brought
    int ClientPayType = 0;    // index in the list of payment types; -1 none chosen
    int WorkerPayType = 0;
    int FirmID = 0;           // the order's own firm
    bool CurrencyChosen = false;  // a currency other than the base one is chosen
};

// The dispatcher's terms (from the dispatcher's card).
struct DispatcherTerms {
    bool Disp_Nal = false;
    int DispCashMode = 1;  // 1: by the client's payment type, else the performer's
    QStringList SumPercents, WorkerPercents, ProfitPercents;  // one per payment type
};

// The window's rate summaries and time labels.
struct RateLabels {
    QString CLT_HTML, WRK_HTML;
    QString MinTime, ComingTime;
    QString TimeCondLabel = QStringLiteral("Минимальное");
    bool ComingTimeShown = true;
    bool MileagePanelShown = true;
};

class OrderPricing {
public:
    OrderPricing(db::Database& db, PricingSettings settings, CalcFormulaTable formulas, UserMessages& messages);

    PricingSettings settings;
    CalcFormulaTable formulas;
    PricingInput in;
    OrderRates rates;
    RateLabels labels;
    DispatcherTerms disp;
    QList<ExpenseLine> expenses;
    QList<ServiceLine> services;
    QList<StaffLine> staff;

    // ---- The window's other fields -------------------------------------
    QDateTime now;  // the current moment (the clock's)
    int TotalTimeValue = 0, WorkerTotalTimeValue = 0, AddTimeValue = 0;
    QString TotalTime;  // the label: billed time with the forwarding hour
    Money Mileage, TonnSumm, KubSumm, WRK_Mileage, WRK_TonnSumm, WRK_KubSumm;
    Money CurExpenSum, CurExpenWorkerSum, CurExpenProfit, CurExpenWithNDS, CurExpenWithoutNDS;
    Money ClientSumm;          // "К ОПЛАТЕ"
    bool ClientSummShown = false;
    Money Insurance;
    bool Insurer1 = true;      // the company pays the insurance; false: the client
    Money CurSubWorkerSumm;
    double ClientBonus = 0;    // percent
    int WorkerPercent = 0;     // the driver's percent of the order sum
    bool OurWorker = false, Worker_Nal = false, NalToWorker = false;
    bool FixClientMoney = false, FixWorkerMoney = false;
    bool UseFormula = false;
    QString CashFormula, CashlessFormula;
    double DispSumPercent = 0, DispWorkerPercent = 0, DispProfitPercent = 0;
    bool StopCalc = false, StopProfit = false;
    bool SummEnabled = true, WorkerMoneyEnabled = true, DispMoneyEnabled = true;
    QString Profitability = QStringLiteral("0%");
    QString CheckText;         // the breakdown of the client's sum
    bool DriverMustShown = false, WorkerCalcPanelShown = true;
    Money DriverMust;
    bool BonusPanelShown = false;

    Money Summ() const { return m_summ; }
    Money WorkerMoney() const { return m_workerMoney; }
    Money DispMoney() const { return m_dispMoney; }
    Money BonusSum() const { return m_bonusSum; }
    Money Profit() const { return m_profit; }
    // The sum to pay: "К ОПЛАТЕ" while shown, else the order sum.
    Money S() const { return ClientSummShown ? ClientSumm : m_summ; }

    // Assignments as the window makes them: each runs its change handler
    // when the value changes.
    void setSumm(Money m);
    void setWorkerMoney(Money m);
    void setDispMoney(Money m);
    void setBonusSum(Money m);
    void setClientSumm(Money m);
    // The sums as an order was stored, set without their change handlers
    // (the window shows a stored order exactly as stored). The expenses, the
    // services and the insurance are set first: a later recalculation then
    // does not add them to a typed sum a second time.
    void RestoreSums(Money summ, Money workerMoney, Money dispMoney, Money bonusSum, Money profit);

    // ---- Rates ------------------------------------------------------------
    void LoadConditions();
    void LoadPrice();
    void LoadTarification();
    void LoadStaffTarifs();
    void ShowTimeConditions();
    // A tariff or fixed rate chosen: the route from a fixed rate's name, the
    // rates, the sums.
    void TarifNameChange();
    // The pricing mode switched (the caller refills the tariff list and sets
    // TarifName to its first item).
    void FixTarifClick();
    // The order priced by hand has no rates: its typed sums may become a
    // fixed rate of its own (see OrderOwnRates.h).
    bool NeedsOrderFixTarif() const;

    // ---- Time and sums ------------------------------------------------------
    void CalcTotal();
    // The client's and the performer's sums from the rates, the expenses and
    // the services, then the dispatcher's and the client's correction. Run
    // twice it gives the same sums: a side without rates keeps its sum as it
    // stands and follows only the change of what is added to it; a frozen
    // sum is left alone.
    void CalcSumm();
    void KMPropertiesChange();
    void TNPropertiesChange();
    void KBPropertiesChange();
    // The kilometres, tonnes and cubic metres shown priced at the rates now
    // read (the three changes above, for the units the order shows).
    void PriceTypedUnits();
    // Mileage ... WRK_KubSumm and Freight edited: the sums and the profit.
    void AmountsChanged();
    void CalcExpenseSums();
    // The totals row of the expenses grid (client, performer).
    QPair<Money, Money> CalcExpensesTotal() const;
    void CalcServiceTotals();
    Money ServiceClientTotal() const { return m_serviceClientTotal; }
    Money ServiceWorkerTotal() const { return m_serviceWorkerTotal; }
    void CalcStaff();
    void ShowCalcDetails();

    // ---- Pay ------------------------------------------------------------------
    int GetFirmIndex() const;
    void LoadClientFormulas();
    void LoadDispPercents();
    // The performer's sum by the formula of the order's firm; false when it
    // was not computed (frozen, no formula, a formula at fault).
    bool CalcWorker();
    void CalcDriverPercent();
    void CalcDisp();
    void ProfitCalc();
    void GetProfitability();
    void CorrectTotalSumm();
    void CalcWorkerMust();
    void SummChange();
    void WorkerMoneyChange();
    void PayTypeChange();  // the client's or the performer's payment type changed
    // Insurance sum or payer changed: the sums and the profit. (The order's
    // own fixed rate that the typed sums may then need is made by
    // CreateOrderFixTarif, which never stores the order itself.)
    void InsuranceChange();
    // "Сумма к оплате" switched on or off: while on, the sum to pay starts
    // as the order sum.
    void ShowClientSumm(bool shown);

    // ---- Currency and insurance ----------------------------------------------
    QString CurrencyName;          // the chosen currency (in.CurrencyChosen: not the base one)
    double ClientCurrency = 0, WorkerCurrency = 0;  // the amounts in that currency
    Money CargoCost;
    double Insure = 0;             // the client's insurance percent
    bool ClaimShown = false;       // an insurance application is shown: the sum is its own
    // The payment day of a side changed while a foreign currency is chosen
    // and the payment is ticked: the base-currency sum at that day's rate
    // (when AutoConvertCurrency is on and an amount is typed). A rate that
    // cannot be had leaves the sum as it was; the user is told.
    void ConvertClientCurrency(const QDate& payDay, const RateFetcher& fetch);
    void ConvertWorkerCurrency(const QDate& payDay, const RateFetcher& fetch);
    // The cargo value changed: the insurance sum by the client's percent or
    // the default one, unless an application is shown.
    void CargoCostChange();
    void setInsurance(Money m);
    // One of the two payer boxes clicked: company (Insurer1) or client.
    void InsurerClick(bool company);
    // "Внести в расходы": the insurance sum into the client's column of every
    // insurance expense row.
    void CopyInsuranceSumBtnClick();
    // The client, the vehicle type or the cargo changed: offers the latest
    // such order's insurance (asks first). True when it was taken.
    bool OfferPrevInsurance(const QString& cargo);

    // ---- Payment panel -----------------------------------------------------------
    struct DebtLabels {
        QString client, worker, disp;
    };
    // The debt labels of a stored order after its partial payments: the
    // client's is tested and shown on the sum to pay.
    DebtLabels CheckForMust(int orderId, bool clientPaid, bool workerPaid, bool dispPaid);

private:
    // Evaluates a substituted formula; the message (title "Ошибка расчета")
    // when it fails and message is not empty.
    std::optional<double> evaluate(const QString& text, const QString& message);
    Money profitCorrection(Money base);   // K of CalcDisp, 0 on a fault
    Money dispatcherProfitBase();
    QString payTypeName(int index) const;
    bool nothingToPrice() const;
    bool tariffItemZero() const;
    // With tonne-kilometres and both the distance and the tonnage given: the
    // cubic-metre sums hold km × t, the distance and tonnage sums none, and
    // true. False (nothing changed but an empty field made "0") otherwise.
    bool tonKilometres();

    db::Database& m_db;
    UserMessages& m_messages;
    Money m_summ, m_workerMoney, m_dispMoney, m_bonusSum, m_profit;
    // What the last recalculation added to each side's sum (expenses and
    // services) and the client's sum as it left it: a recalculation takes
    // the additions out of a sum that has no rates before it adds them again.
    Money m_clientAdded, m_workerAdded, m_clientSettled;
    Money m_serviceClientTotal, m_serviceWorkerTotal;
};

}  // namespace kv
