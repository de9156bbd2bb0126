// The order's time, sums, expenses, services and staff, and the text that
// shows how the sums were made.
#include "order/OrderPricing.h"

#include "clients/FixedRates.h"
#include "clients/FormulUtil.h"
#include "order/OrderLookups.h"
#include "order/OrderPricingSupport.h"
#include "order/PaymentPanel.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"

#include <cmath>

namespace kv {

using db::Query;
using namespace pricing;

// ---- Time and sums ------------------------------------------------------------------

void OrderPricing::CalcTotal()
{
    // A moment that does not parse falls back to now, and a start after the end makes both now.
    // That gives 0 minutes, so the minimum times below decide the result.
    QDateTime start = now, end = now;
    if (const QDateTime s = parseMoment(in.StartDate, in.StartTime); s.isValid())
        start = s;
    if (const QDateTime e = parseMoment(in.EndDate, in.EndTime); e.isValid())
        end = e;
    if (start > end)
        start = end = now;
    int m = minutesBetween(start, end);
    // A length one minute short of a full ten counts as the ten: 08:00 to 23:59 is 959 minutes and
    // becomes 960.
    if ((m + 1) % 10 == 0)
        m += 1;
    auto roundUp = [&](int p) { return settings.RoundUpHour && p % 60 != 0 ? p / 60 * 60 + 60 : p; };

    // The minimum applies to the work alone and the coming time is added on top; rounding covers
    // both, but not the additional minutes. With RoundUpHour, a minimum of 120 and a coming time
    // of 30, 95 minutes of work give 120 + 30 = 150, rounded to 180.
    int p = roundUp(std::max(m, rates.MinTimeValue) + rates.ComingTimeValue);
    TotalTimeValue = p;
    AddTimeValue = in.AddTimeMinutes;
    // The freight hour enters only the displayed text. TotalTimeValue stays without it, and
    // CalcSumm and ShowCalcDetails add the 60 minutes themselves, so adding it to the field as
    // well would charge it twice.
    if (in.Freight)
        p += 60;
    TotalTimeValue += AddTimeValue;
    p += AddTimeValue;
    TotalTime = HoursMinutesText(p);

    const int q = roundUp(std::max(m, rates.WorkerMinTimeValue) + rates.WorkerComingTimeValue);
    WorkerTotalTimeValue = q + AddTimeValue;
}

// When this is true CalcSumm stops and leaves the present sums as they are instead of writing
// zeros. Under a fixed tariff just the two fixed prices count, whatever the other rates hold.
bool OrderPricing::nothingToPrice() const
{
    const Money z;
    if (in.FixTarif)
        return rates.Client_FixPrice == z && rates.Worker_FixPrice == z;
    return rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z && rates.WorkerPrice == z &&
           rates.WorkerMilePrice == z && rates.WorkerTonn == z && rates.WorkerKub == z && !UseFormula;
}

// Builds the sums in layers: the base from fixed prices or rates, then expenses, then services,
// each layer adding to the sum stored before it. FixClientMoney and FixWorkerMoney keep their side
// out of these layers. Service totals are taken as they stand, so after a change to the services
// CalcServiceTotals has to run first.
void OrderPricing::CalcSumm()
{
    if (StopCalc || in.CurrencyChosen)
        return;
    // Comes before the test below so that the times are current even when there is nothing to
    // price.
    CalcTotal();
    if (nothingToPrice())
        return;
    const bool hide = settings.EnableOrderHideZeros;
    const Money z;
    if (in.FixTarif) {
        if (!FixClientMoney && SummEnabled)
            setSumm(CutKopecks(rates.Client_FixPrice, hide));
        if (!FixWorkerMoney && WorkerMoneyEnabled)
            setWorkerMoney(CutKopecks(rates.Worker_FixPrice, hide));
    } else {
        if (!FixClientMoney && SummEnabled &&
            !(rates.Rent == z && Mileage == z && TonnSumm == z && KubSumm == z)) {
            // Rent is a price per hour while t is in minutes: 90 minutes plus the freight hour are
            // 150, and a rent of 600 gives 600 * 150 / 60 = 1500.
            const int t = TotalTimeValue + (in.Freight ? 60 : 0);
            setSumm(CutKopecks(Mileage + MulDiv(rates.Rent, t, 60) + TonnSumm + KubSumm, hide));
        }
        if (!FixWorkerMoney && WorkerMoneyEnabled) {
            // The first basis that applies wins: the formula, then the percent, then the time and
            // quantity rates. The client's base sum is already set at this point, still without
            // expenses and services.
            if (UseFormula) {
                CalcWorker();
            } else if (WorkerPercent != 0) {
                CalcDriverPercent();
            } else if (!(rates.WorkerPrice == z && rates.WorkerMilePrice == z && rates.WorkerTonn == z &&
                         rates.WorkerKub == z)) {
                const int t = WorkerTotalTimeValue + (in.Freight ? 60 : 0);
                setWorkerMoney(
                    CutKopecks(WRK_Mileage + MulDiv(rates.WorkerPrice, t, 60) + WRK_TonnSumm + WRK_KubSumm, hide));
            }
        }
    }
    CalcExpenseSums();
    // Expenses join only a sum that is not zero; the services below are added without that test.
    if (!FixClientMoney && SummEnabled && m_summ != z)
        setSumm(CutKopecks(m_summ + CurExpenSum, hide));
    if (!FixWorkerMoney && WorkerMoneyEnabled && m_workerMoney != z)
        setWorkerMoney(CutKopecks(m_workerMoney + CurExpenWorkerSum, hide));
    if (in.ServicesShown) {
        if (!FixClientMoney && SummEnabled)
            setSumm(CutKopecks(m_summ + m_serviceClientTotal, hide));
        if (!FixWorkerMoney && WorkerMoneyEnabled)
            setWorkerMoney(CutKopecks(m_workerMoney + m_serviceWorkerTotal, hide));
    }
    CalcDisp();
    CorrectTotalSumm();
    if (NalToWorker)
        CalcWorkerMust();
}

// Prices the order by tonne-kilometres and returns true, or returns false so that the caller
// prices its own quantity alone. The product is charged at the Kub rates: 100 km with 5 t are 500
// units, at a rate of 2 that is 1000.
bool OrderPricing::tonKilometres()
{
    if (!settings.UseTKM)
        return false;
    if (in.KM.isEmpty())
        in.KM = QStringLiteral("0");
    if (in.TN.isEmpty())
        in.TN = QStringLiteral("0");
    const double km = ParseQuantity(in.KM);
    const double t = ParseQuantity(in.TN);
    if (km == 0 || t == 0)
        return false;
    // Distance and tonnage are already in the product, so their separate amounts are cleared to
    // keep CalcSumm from charging them again.
    Mileage = WRK_Mileage = TonnSumm = WRK_TonnSumm = Money();
    KubSumm = MulMoney(rates.Kub, km * t);
    WRK_KubSumm = MulMoney(rates.WorkerKub, km * t);
    AmountsChanged();
    return true;
}

void OrderPricing::KMPropertiesChange()
{
    if (in.KM.isEmpty())
        in.KM = QStringLiteral("0");
    // On true the sums and the profit are already recalculated, so nothing more is done here.
    if (tonKilometres())
        return;
    const double km = ParseQuantity(in.KM);
    Mileage = MulMoney(rates.Tarif, km);
    WRK_Mileage = MulMoney(rates.WorkerMilePrice, km);
    AmountsChanged();
}

void OrderPricing::TNPropertiesChange()
{
    if (in.TN.isEmpty())
        in.TN = QStringLiteral("0");
    if (tonKilometres())
        return;
    const double t = ParseQuantity(in.TN);
    TonnSumm = MulMoney(rates.Tonn, t);
    WRK_TonnSumm = MulMoney(rates.WorkerTonn, t);
    AmountsChanged();
}

void OrderPricing::KBPropertiesChange()
{
    if (in.KB.isEmpty())
        in.KB = QStringLiteral("0");
    const double m3 = ParseQuantity(in.KB);
    KubSumm = MulMoney(rates.Kub, m3);
    WRK_KubSumm = MulMoney(rates.WorkerKub, m3);
    AmountsChanged();
}

void OrderPricing::AmountsChanged()
{
    // StopProfit is held while the sums change, and ProfitCalc is called once they are complete.
    // Restoring the earlier value instead of false keeps the flag up for a caller that had set it.
    const bool was = StopProfit;
    StopProfit = true;
    CalcSumm();
    StopProfit = was;
    ProfitCalc();
}

// Starts from zero on each call, so CalcSumm and ShowCalcDetails can both call it without doubling
// anything. The mode decides which side carries a row; the split by tax ignores the mode and adds
// both amounts. A mode 2 row of 100 and 40 lowers the two sides by 100 and 40, yet raises its tax
// total by 140.
void OrderPricing::CalcExpenseSums()
{
    CurExpenSum = CurExpenWorkerSum = CurExpenProfit = CurExpenWithNDS = CurExpenWithoutNDS = Money();
    const Money z;
    for (const ExpenseLine& e : expenses) {
        // While Insurance is set, rows named as insurance stay out of the mode split, because the
        // amount is added once after the loop. They still count in the tax totals.
        const bool insuranceRow = Insurance != z && e.name.toLower().contains(QStringLiteral("страхов"));
        if (!insuranceRow) {
            switch (e.mode) {
            case 0:
                CurExpenSum += e.client;
                (OurWorker ? CurExpenProfit : CurExpenWorkerSum) += e.worker;
                break;
            case 1:
                CurExpenSum += e.client;
                CurExpenWorkerSum += e.worker;
                break;
            case 2:
                CurExpenSum -= e.client;
                CurExpenWorkerSum -= e.worker;
                break;
            case 3:
                CurExpenProfit += e.client + e.worker;
                break;
            default:
                break;
            }
        }
        (e.taxless ? CurExpenWithoutNDS : CurExpenWithNDS) += e.client + e.worker;
    }
    if (Insurance != z) {
        if (Insurer1) {
            CurExpenProfit += Insurance;
        } else {
            CurExpenSum += Insurance;
            CurExpenProfit += Insurance;
        }
    }
}

// Plain column totals of the expense rows: mode, insurance and tax play no part, so they can
// differ from CurExpenSum and CurExpenWorkerSum.
QPair<Money, Money> OrderPricing::CalcExpensesTotal() const
{
    Money c, w;
    for (const ExpenseLine& e : expenses) {
        c += e.client;
        w += e.worker;
    }
    return {CutKopecks(c, settings.EnableOrderHideZeros), CutKopecks(w, settings.EnableOrderHideZeros)};
}

// Each line's cost is worked out before adding, so the totals match the costs in the rows. While
// services are hidden the old totals remain, which does no harm to the sums since their readers
// test ServicesShown too.
void OrderPricing::CalcServiceTotals()
{
    if (!in.ServicesShown)
        return;
    Money c, w;
    for (ServiceLine& s : services) {
        s.clientCost = MulMoney(s.clientPrice, s.count);
        s.workerCost = MulMoney(s.workerPrice, s.count);
        c += s.clientCost;
        w += s.workerCost;
    }
    m_serviceClientTotal = CutKopecks(c, settings.EnableOrderHideZeros);
    m_serviceWorkerTotal = CutKopecks(w, settings.EnableOrderHideZeros);
}

// Works from staff hours to service counts to service totals to order sums; each step reads what
// the one before wrote, so the order must stay.
void OrderPricing::CalcStaff()
{
    for (StaffLine& line : staff) {
        if (line.fixPrice) {
            line.quantity = 1;
        } else if (!line.begin.trimmed().isEmpty() && !line.end.trimmed().isEmpty()) {
            // The text is cut by position: ten characters of date, two blanks, then five of time.
            // Another spacing would shift the time and the cell would fall back to now.
            auto cell = [&](const QString& text) {
                const QDateTime t = parseMoment(text.left(10), text.mid(12, 5));
                return t.isValid() ? t : now;
            };
            QDateTime b = cell(line.begin), e = cell(line.end);
            if (b > e)
                b = e = now;
            // Hours to one decimal, halves to even: minutes / 6 tenths.
            const qint64 minutes = b.secsTo(e) / 60;
            // 63 minutes are 10 tenths with 3 left over, and the even 10 stays, giving 1.0 hour;
            // 69 minutes are 11 tenths with 3 left over, and the odd 11 goes up, giving 1.2.
            qint64 tenths = minutes / 6;
            const qint64 rest = minutes % 6;
            if (rest > 3 || (rest == 3 && tenths % 2 != 0))
                ++tenths;
            line.quantity = double(tenths) / 10.0;
        }
        line.cost = MulMoney(line.price, line.quantity);
    }
    // A service takes the summed quantities of the staff lines bearing its name, a fixed-price
    // line counting as 1. A sum of 0 leaves the count as it was. Rounding to tenths removes the
    // floating-point residue of the addition.
    for (ServiceLine& s : services) {
        double sum = 0;
        for (const StaffLine& line : staff)
            if (line.service == s.name && line.quantity != 0)
                sum += line.quantity;
        if (sum != 0)
            s.count = std::round(sum * 10.0) / 10.0;
    }
    const bool was = StopProfit;
    StopProfit = true;
    CalcServiceTotals();
    CalcSumm();
    StopProfit = was;
    ProfitCalc();
}

// Writes at most two lines of detail and a total. Here n is the number of lines written and a the
// running total, which also takes in amounts that got no line. The total is added up again from
// rates and quantities, not read from m_summ.
void OrderPricing::ShowCalcDetails()
{
    CheckText.clear();
    int n = 0;
    Money a;
    const QString cur = settings.CurCurrency();
    const Money z;
    if (in.FixTarif) {
        if (rates.Client_FixPrice != z) {
            CheckText = QStringLiteral("1 рейс  х  ") + floatText(rates.Client_FixPrice) + cur + QStringLiteral("  =  ") +
                        floatText(rates.Client_FixPrice) + cur;
            a = rates.Client_FixPrice;
            n = 1;
        }
    } else {
        const int t = TotalTimeValue + (in.Freight ? 60 : 0);
        const double km = ParseQuantity(in.KM), tn = ParseQuantity(in.TN), kb = ParseQuantity(in.KB);
        if (rates.Rent != z && t != 0) {
            const Money cost = MulDiv(rates.Rent, t, 60);
            CheckText = numberText(t / 60.0, 2) + QStringLiteral(" ч  х  ") + floatText(rates.Rent) + cur +
                        QStringLiteral("  =  ") + floatText(cost) + cur;
            a = cost;
            n = 1;
        }
        if (rates.Tarif != z && km != 0) {
            const Money cost = MulMoney(rates.Tarif, km);
            if (n > 0)
                CheckText += QStringLiteral("<br>");
            CheckText += numberText(km, 10) + QStringLiteral(" км  х  ") + floatText(rates.Tarif) + cur +
                         QStringLiteral("  =  ") + floatText(cost) + cur;
            a += cost;
            n = n > 0 ? 2 : 1;
        }
        // The amount joins the total before the line limit is tested, so a third or fourth
        // component is still in the total although it is not shown.
        auto unit = [&](Money rate, double qty, const QString& name) {
            if (rate == z || qty == 0)
                return;
            const Money cost = MulMoney(rate, qty);
            a += cost;
            if (n < 2) {
                if (n == 1)
                    CheckText += QStringLiteral("<br>");
                CheckText += numberText(qty, 10) + u' ' + name + QStringLiteral("  х  ") + floatText(rate) + cur +
                             QStringLiteral("  =  ") + floatText(cost) + cur;
                ++n;
            }
        };
        unit(rates.Tonn, tn, settings.CurFirstTarif);
        unit(rates.Kub, kb, settings.CurSecondTarif);
    }
    const Money s = in.ServicesShown ? m_serviceClientTotal : Money();
    if (s != z && n == 1) {
        CheckText += QStringLiteral("<br>Услуги  =  ") + floatText(s) + cur;
        n = 2;
    }
    a += s;
    // Refreshed here because CalcSumm can return before it reaches the expenses.
    CalcExpenseSums();
    if (CurExpenSum != z && n == 1) {
        CheckText += QStringLiteral("<br>Расходы  =  ") + floatText(CurExpenSum) + cur;
        ++n;
    }
    a += CurExpenSum;
    // After one rate line, services have taken the second line and left no room for expenses. That
    // line is cut at its break and rewritten for both: services of 500 and expenses of 200 show as
    // 700.
    if (s != z && CurExpenSum != z && n == 2) {
        const int br = CheckText.lastIndexOf(QStringLiteral("<br>"));
        CheckText = CheckText.left(br) + QStringLiteral("<br>Услуги, расходы  =  ") + floatText(s + CurExpenSum) + cur;
    }
    if (a != z) {
        // The extra break stands in for the absent second line, so the total sits on the third
        // line with one detail line or two.
        if (n == 1)
            CheckText += QStringLiteral("<br>");
        CheckText += QStringLiteral("<br><B>ИТОГО  =  ") + floatText(a) + cur + QStringLiteral("</B>");
    }
}

}  // namespace kv
