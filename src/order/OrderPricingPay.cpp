// The pay half of the order's money: what the performer, the dispatcher and
// the company get, the correction of the client's sum, the currency
// conversion and the cargo insurance, and the debt labels of the payment
// panel. The rates, the time and the sums are in OrderPricing.cpp.
#include "order/OrderPricing.h"

#include "clients/FormulUtil.h"
#include "order/PaymentPanel.h"
#include "platform/db/Database.h"
#include "shell/UserMessages.h"

#include <cmath>

namespace kv {

namespace {

const QString kCalcError = QStringLiteral("Ошибка расчета");
const QString kDispatcherSource = QStringLiteral("Диспетчер");

// The division by 100 twice turns percent into a share and kopecks into roubles, as fromDouble
// takes roubles: 15 % of 1 000,00 is 100000 × 15 / 100 / 100 = 150,00.
Money percentOf(Money m, double percent)
{
    return Money::fromDouble(double(m.kopecks()) * percent / 100.0 / 100.0);
}

}  // namespace

// ---- Pay ---------------------------------------------------------------------------

int OrderPricing::GetFirmIndex() const
{
    // Key 0 holds the rules shared by all firms; otherwise each firm's formulas are looked up
    // under its own number.
    return formulas.CommonRules() ? 0 : in.FirmID;
}

// Copies the formulas of the order's firm into fields that SummChange and CorrectTotalSumm read
// later, so it has to run again after the firm changes and before those two.
void OrderPricing::LoadClientFormulas()
{
    const int firm = GetFirmIndex();
    UseFormula = formulas.UseWorkerSummFormula(firm);
    CashFormula = formulas.Formula(CalcFormula::ClientCash, firm);
    CashlessFormula = formulas.Formula(CalcFormula::ClientCashless, firm);
}

void OrderPricing::LoadDispPercents()
{
    const int index = disp.DispCashMode == 1 ? in.ClientPayType : in.WorkerPayType;
    // One line serves every payment type.
    auto at = [&](const QStringList& list) {
        // A single line wins even when no payment type is chosen (index -1). With several lines,
        // an index outside the list gives 0, which CalcDisp takes as a term that is not used.
        if (list.size() == 1)
            return ParseQuantity(list[0]);
        return index >= 0 && index < list.size() ? ParseQuantity(list[index]) : 0.0;
    };
    DispSumPercent = at(disp.SumPercents);
    DispWorkerPercent = at(disp.WorkerPercents);
    DispProfitPercent = at(disp.ProfitPercents);
}

// A formula counts as failed when it does not parse, when it yields a truth value, or when the
// number is infinite or NaN. An empty message makes the failure silent, which profitCorrection
// relies on.
std::optional<double> OrderPricing::evaluate(const QString& text, const QString& message)
{
    TFormula f;
    f.setText(text);
    if (f.MistakeCode() == 0 && !f.IsBoolean() && std::isfinite(f.FloatResult()))
        return f.FloatResult();
    if (!message.isEmpty())
        m_messages.ShowInformation(kCalcError, message);
    return std::nullopt;
}

// Picks one of four formulas by whether the performer is the company's own and whether he is paid
// in cash, then feeds it the order sum m_summ, not the sum to pay S().
bool OrderPricing::CalcWorker()
{
    if (StopCalc || FixWorkerMoney || !WorkerMoneyEnabled)
        return false;
    Worker_Nal = in.WorkerPayType == kCashPayType;
    const CalcFormula key = OurWorker ? (Worker_Nal ? CalcFormula::OurWorkerCash : CalcFormula::OurWorkerCashless)
                                      : (Worker_Nal ? CalcFormula::OtherWorkerCash : CalcFormula::OtherWorkerCashless);
    const QString text = formulas.Formula(key, GetFirmIndex());
    // Without a rule the performer's sum stays as it is.
    if (text.isEmpty())
        return false;
    const auto r = evaluate(SubstituteFormulaWords(text, {{QStringLiteral("Сумма"), m_summ.toDouble()}}),
                            QStringLiteral("Неверная формула расчета суммы исполнителю."));
    if (!r)
        return false;
    setWorkerMoney(CutKopecks(Money::fromDouble(*r), settings.EnableOrderHideZeros));
    return true;
}

// The performer's sum as a share of the order sum: 30 % of 10 000 gives 3 000. ProfitCalc is
// called explicitly because the setter runs its handler only when the value changes, while the
// profit also depends on the order sum.
void OrderPricing::CalcDriverPercent()
{
    if (StopCalc || FixWorkerMoney || !WorkerMoneyEnabled)
        return;
    setWorkerMoney(CutKopecks(percentOf(m_summ, WorkerPercent), settings.EnableOrderHideZeros));
    ProfitCalc();
}

// The amount the profit rule takes off the given base. It runs while the dispatcher's sum is still
// being worked out, so that sum is not among the words supplied. A failing rule counts as no
// correction, without a message.
Money OrderPricing::profitCorrection(Money base)
{
    // An unchosen payment type (-1) is read as the first one here without altering the input;
    // ProfitCalc writes the 0 back.
    const int ci = std::max(in.ClientPayType, 0), wi = std::max(in.WorkerPayType, 0);
    const QString rule = formulas.Profit(ci, wi, GetFirmIndex());
    if (rule == u"0")
        return Money();
    const QString text = SubstituteFormulaWords(rule, {{QStringLiteral("Сумма"), S().toDouble()},
                                                       {QStringLiteral("Исп"), m_workerMoney.toDouble()},
                                                       {QStringLiteral("Прибыль"), base.toDouble()},
                                                       {QStringLiteral("Бонус"), m_bonusSum.toDouble()}});
    const auto r = evaluate(text, {});
    return r ? Money::fromDouble(*r) : Money();
}

Money OrderPricing::dispatcherProfitBase()
{
    // Refreshes CurExpenProfit, which the next line subtracts, so the base does not use expenses
    // from before the last edit.
    CalcExpenseSums();
    // The dispatcher's own sum is not subtracted, since this base is what his share is taken from.
    // With 10 000 to pay, 7 000 to the performer, a bonus of 200 and expenses of 300 it is 2 500;
    // insurance of 500 paid by the company makes it 2 000, before the correction.
    Money p = S() - m_workerMoney - m_bonusSum - CurSubWorkerSumm - CurExpenProfit;
    if (in.InsuranceShown && Insurer1)
        p -= Insurance;
    return p - profitCorrection(p);
}

// Percent terms come first and the formula is used only when all three are zero. For an order from
// another source, or with an empty or "0" formula, the dispatcher's sum stays as it stands.
void OrderPricing::CalcDisp()
{
    if (StopCalc || !DispMoneyEnabled || in.OrderSource != kDispatcherSource)
        return;
    LoadDispPercents();
    // The terms add up: 5 % of a sum of 10 000 and 10 % of a performer's 7 000 give 500 + 700 = 1
    // 200. This result keeps its kopecks; only the formula branch cuts them.
    if (DispSumPercent != 0 || DispWorkerPercent != 0 || DispProfitPercent != 0) {
        Money r;
        if (DispSumPercent != 0) {
            Money base = S();
            // Insurance paid by the client is part of the sum to pay, so it is taken out before
            // the dispatcher's percent is applied.
            if (in.InsuranceShown && Insurance != Money() && !Insurer1)
                base -= Insurance;
            r = percentOf(base, DispSumPercent);
        }
        if (DispWorkerPercent != 0)
            r += percentOf(m_workerMoney, DispWorkerPercent);
        if (DispProfitPercent != 0)
            r += percentOf(dispatcherProfitBase(), DispProfitPercent);
        setDispMoney(r);
        return;
    }
    const QString text =
        formulas.Formula(disp.Disp_Nal ? CalcFormula::DispCash : CalcFormula::DispCashless, GetFirmIndex());
    if (text.isEmpty() || text == u"0")
        return;
    QString t = SubstituteFormulaWords(
        text, {{QStringLiteral("Сумма"), S().toDouble()}, {QStringLiteral("Исп"), m_workerMoney.toDouble()}});
    // The profit base is worked out only for a formula that names it, because it recalculates the
    // expenses and evaluates the profit rule as well.
    if (t.contains(QStringLiteral("Прибыль")))
        t = SubstituteFormulaWords(t, {{QStringLiteral("Прибыль"), dispatcherProfitBase().toDouble()}});
    const auto r = evaluate(t, QStringLiteral("Неверная формула расчета суммы диспетчеру."));
    if (r)
        setDispMoney(CutKopecks(Money::fromDouble(*r), settings.EnableOrderHideZeros));
}

QString OrderPricing::payTypeName(int index) const
{
    return index >= 0 && index < settings.PayTypes.size() ? settings.PayTypes[index] : QString();
}

// The company's profit is what is left of the sum to pay after the payouts and staff costs, less
// the rule's correction and the expenses. It does nothing while either hold is on, so whoever sets
// a hold must call it after releasing it.
void OrderPricing::ProfitCalc()
{
    if (StopCalc || StopProfit)
        return;
    ShowCalcDetails();
    CalcExpenseSums();
    Money staffCost;
    if (in.StaffShown)
        for (const StaffLine& line : staff)
            staffCost += line.cost;
    // Expenses are left out here and subtracted at the end, so the rule sees the profit before
    // expenses, unlike the base in dispatcherProfitBase.
    const Money p = S() - m_workerMoney - m_dispMoney - m_bonusSum - CurSubWorkerSumm - staffCost;
    if (in.ClientPayType < 0)
        in.ClientPayType = 0;
    if (in.WorkerPayType < 0)
        in.WorkerPayType = 0;
    // Stays zero when the rule is "0" or fails, so the profit is still updated after an error
    // message.
    Money k;
    const QString rule = formulas.Profit(in.ClientPayType, in.WorkerPayType, GetFirmIndex());
    if (rule != u"0") {
        // The profit word receives the magnitude of p, so a loss of 500 enters the rule as 500,
        // while p keeps its sign below. "Расход" also begins the two longer expense words, which
        // stand ahead of it in the list.
        const QString text = SubstituteFormulaWords(
            rule, {{QStringLiteral("Сумма"), S().toDouble()},
                   {QStringLiteral("Исп"), m_workerMoney.toDouble()},
                   {QStringLiteral("Прибыль"), std::fabs(p.toDouble())},
                   {QStringLiteral("Дисп"), m_dispMoney.toDouble()},
                   {QStringLiteral("Субподряд"), CurSubWorkerSumm.toDouble()},
                   {QStringLiteral("Бонус"), m_bonusSum.toDouble()},
                   {QStringLiteral("РасходСНДС"), CurExpenWithNDS.toDouble()},
                   {QStringLiteral("РасходБезНДС"), CurExpenWithoutNDS.toDouble()},
                   {QStringLiteral("Расход"), CurExpenProfit.toDouble()}});
        const auto r = evaluate(text, QStringLiteral("<b>Неверная формула корректировки прибыли</b> для способов "
                                                     "оплаты:<br>Клиент — ") +
                                          payTypeName(in.ClientPayType) + QStringLiteral(";<br>Исполнитель — ") +
                                          payTypeName(in.WorkerPayType) + u'.');
        if (r)
            k = Money::fromDouble(*r);
    }
    // With p = 2 500, a correction of 250 and expenses of 300 the profit is 1 950.
    m_profit = CutKopecks(p - k - CurExpenProfit, settings.EnableOrderHideZeros);
    GetProfitability();
}

void OrderPricing::GetProfitability()
{
    // Profit × 100 / sum in whole kopecks, a half to the even neighbour:
    // 2300 of 4000 is 57,5 % and shows 58 %, which a quotient of doubles
    // (57.49999999999999) would show as 57 %.
    std::int64_t n = 0;
    // A zero order sum leaves 0 %, which also avoids dividing by zero. The divisor is the order
    // sum even while a separate sum to pay is shown.
    if (m_summ != Money()) {
        // The wider type keeps the multiplication by 100 from overflowing 64 bits.
        __int128 num = __int128(m_profit.kopecks()) * 100, den = m_summ.kopecks();
        // Moves the sign into the numerator, so the rounding below can assume a positive divisor.
        if (den < 0) {
            num = -num;
            den = -den;
        }
        __int128 q = num / den, r = num % den;
        if (r < 0)
            r = -r;
        // For 2300 of 4000 the quotient is 57 and the remainder is exactly half, so the odd 57
        // goes to 58; 56,5 would stay 56. The direction comes from num because a quotient of 0 has
        // lost its sign: -0,6 % becomes -1 %.
        if (2 * r > den || (2 * r == den && q % 2 != 0))
            q += num < 0 ? -1 : 1;
        n = std::int64_t(q);
    }
    Profitability = QString::number(n) + u'%';
}

// The correction is applied to the current m_summ and written back to it, so it must start from an
// uncorrected sum: a formula adding 10 % turns 1 000 into 1 100, and a second run into 1 210.
void OrderPricing::CorrectTotalSumm()
{
    // A frozen sum is the user's as it stands.
    if (StopCalc || FixClientMoney || !SummEnabled)
        return;
    QString text = in.ClientPayType == kCashPayType ? CashFormula : CashlessFormula;
    // A missing correction keeps the sum as computed.
    if (text.trimmed().isEmpty())
        text = QStringLiteral("Сумма");
    const auto r = evaluate(SubstituteFormulaWords(text, {{QStringLiteral("Сумма"), m_summ.toDouble()}}),
                            QStringLiteral("Неверная формула корректировки суммы заказа."));
    if (r)
        setSumm(CutKopecks(Money::fromDouble(*r), settings.EnableOrderHideZeros));
}

void OrderPricing::CalcWorkerMust()
{
    DriverMustShown = NalToWorker;
    WorkerCalcPanelShown = !NalToWorker && !FixWorkerMoney;
    // Negative when the order sum is larger than the performer's pay: 7 000 - 10 000 = -3 000.
    // While hidden, the last value remains.
    if (DriverMustShown)
        DriverMust = m_workerMoney - m_summ;
}

// The order matters: the performer's sum comes first because the dispatcher's terms may depend on
// it, and the profit comes last because it subtracts them all. A driver's percent takes precedence
// over the firm's formula.
void OrderPricing::SummChange()
{
    if (WorkerPercent != 0)
        CalcDriverPercent();
    else if (UseFormula)
        CalcWorker();
    CalcDisp();
    if (ClientBonus != 0) {
        setBonusSum(percentOf(m_summ, ClientBonus));
        // The panel is only ever switched on here; a bonus that drops to zero does not hide it.
        if (m_bonusSum != Money() && m_dispMoney == Money())
            BonusPanelShown = true;
    }
    ProfitCalc();
}

// The order sum is not touched, so a change made from within SummChange does not lead back into
// it.
void OrderPricing::WorkerMoneyChange()
{
    CalcDisp();
    ProfitCalc();
}

void OrderPricing::PayTypeChange()
{
    CalcDisp();
    ProfitCalc();
}

void OrderPricing::InsuranceChange()
{
    if (StopCalc)
        return;
    // The profit is held back while CalcSumm runs the setters, then computed once. The earlier
    // value is restored rather than false, so a hold set by a caller survives and the last call
    // then returns at once.
    const bool was = StopProfit;
    StopProfit = true;
    CalcSumm();
    StopProfit = was;
    ProfitCalc();
}

void OrderPricing::ShowClientSumm(bool shown)
{
    ClientSummShown = shown;
    // Each switching on overwrites an earlier sum to pay with the order sum. The field is assigned
    // directly, so the profit is recalculated below in both cases, as S() changes its source.
    if (shown)
        ClientSumm = m_summ;
    ProfitCalc();
}

// ---- Currency and insurance ------------------------------------------------------------

void OrderPricing::ConvertClientCurrency(const QDate& payDay, const RateFetcher& fetch)
{
    if (!settings.AutoConvertCurrency || ClientCurrency == 0 || FixClientMoney)
        return;
    if (const std::optional<Money> sum = ConvertCurrency(m_db, CurrencyName, ClientCurrency, payDay, fetch, m_messages))
        setSumm(*sum);
}

void OrderPricing::ConvertWorkerCurrency(const QDate& payDay, const RateFetcher& fetch)
{
    if (!settings.AutoConvertCurrency || WorkerCurrency == 0 || FixWorkerMoney)
        return;
    if (const std::optional<Money> sum = ConvertCurrency(m_db, CurrencyName, WorkerCurrency, payDay, fetch, m_messages))
        setWorkerMoney(*sum);
}

void OrderPricing::CargoCostChange()
{
    if (StopCalc || ClaimShown)
        return;
    setInsurance(InsuranceSum(CargoCost, Insure, settings.Insure));
}

void OrderPricing::setInsurance(Money m)
{
    // An unchanged sum starts no recalculation.
    if (m == Insurance)
        return;
    Insurance = m;
    InsuranceChange();
}

void OrderPricing::InsurerClick(bool company)
{
    Insurer1 = company;
    InsuranceChange();
}

// Matches any row whose name contains the word stem, in any letter case, and overwrites its client
// amount. No sums are recalculated here.
void OrderPricing::CopyInsuranceSumBtnClick()
{
    for (ExpenseLine& e : expenses)
        if (e.name.toLower().contains(QStringLiteral("страхов")))
            e.client = Insurance;
}

bool OrderPricing::OfferPrevInsurance(const QString& cargo)
{
    // Offered only while no insurance sum is entered, so an existing one is not replaced, and only
    // when the client has a percent and both search keys are filled.
    if (!in.InsuranceShown || Insurance != Money() || Insure == 0 || in.ClientName.isEmpty() || in.AutoType.isEmpty())
        return false;
    const std::optional<PreviousInsurance> prev = FindPreviousInsurance(m_db, in.ClientName, in.AutoType, cargo);
    if (!prev || !m_messages.AskQuestion(kPrevInsuranceTitle, PrevInsuranceQuestion()))
        return false;
    const bool was = StopCalc;
    StopCalc = true;  // the cargo value brings its own insurance sum
    CargoCost = prev->CargoCost;
    StopCalc = was;
    // The payer is set before the sum because setInsurance starts the recalculation, which must
    // already see who pays.
    Insurer1 = prev->Insurer1;
    Insurance = Money();
    setInsurance(prev->Insurance);
    return true;
}

// ---- Payment panel ------------------------------------------------------------------------

OrderPricing::DebtLabels OrderPricing::CheckForMust(int orderId, bool clientPaid, bool workerPaid, bool dispPaid)
{
    const QString cur = settings.CurCurrency();
    DebtLabels l;
    if (!clientPaid)
        l.client = DebtLabel(false, S(), PartialPayments(m_db, orderId, PaySide::Client), cur);
    if (!workerPaid)
        l.worker = DebtLabel(false, m_workerMoney, PartialPayments(m_db, orderId, PaySide::Worker), cur);
    if (!dispPaid)
        l.disp = DebtLabel(false, m_dispMoney, PartialPayments(m_db, orderId, PaySide::Dispatcher), cur);
    return l;
}

}  // namespace kv
