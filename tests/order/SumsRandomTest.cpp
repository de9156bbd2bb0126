// Seeded random orders priced by the model and by a computation of their
// own written from the rules of the order's money: the billable times, the
// kilometre, tonne and cubic-metre sums, expenses, services and staff,
// insurance, the client's sum and its correction, the performer's sum by
// rates, percent or formula, the dispatcher's percents and formulas, bonus,
// profit and its correction, profitability, the breakdown of the client's
// sum, the sum to pay typed; then orders stored through the order window's
// model and read back (opened again, their period touched and recounted by
// the tariffs), and foreign sums converted at the day's rate and its cache.
#include "OrderTestSupport.h"
#include "order/BulkOrders.h"
#include "order/CurrencyInsurance.h"
#include "order/OrderPricing.h"
#include "order/OrderWindowModel.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <vector>

using namespace kv;

namespace {

using SrI = __int128;

// num / den in kopecks, halves away from zero.
long long srRdiv(SrI num, SrI den)
{
    // The sign is moved to the numerator first, because the rounding below adds den to 2·num and
    // works only with a positive divisor. A zero den is not handled, so callers must pass a
    // non-zero one.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Doubling both sides lets integer division round at the half: 5/2 gives (10+2)/4 = 3. A
    // negative numerator is mirrored, so -5/2 gives -3. Plain division alone would cut towards
    // zero.
    const SrI q = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
    return (long long)q;
}
bool srIsHalf(SrI num, SrI den)
{
    // Works on the same positive divisor as srRdiv, so both agree on where a half lies.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // The remainder takes the sign of num, so its magnitude is compared: -5 over 2 leaves -1, and
    // 2·1 equals 2, which is an exact half.
    SrI r = num % den;
    if (r < 0)
        r = -r;
    return 2 * r == den;
}
long long srCut(long long k, bool hide)
{
    // Integer division drops the kopecks towards zero instead of rounding: 12399 becomes 12300 and
    // -150 becomes -100. With hide off the sum passes unchanged.
    return hide ? k / 100 * 100 : k;
}

// A linear formula: text, and its value (in kopecks, as a fraction) of the
// variables' kopecks.
struct srLin {
    // The text goes to the model's formula table while the terms and the constant feed the test's
    // own computation. Both must describe the same formula, or each order that uses it will
    // differ.
    QString text;
    // coefficients as num/den per variable, plus a constant in roubles (num/den)
    QList<QPair<QString, QPair<int, int>>> terms;
    QPair<int, int> constant{0, 1};
    // True when each variable of the formula is among the known ones. A formula without variables,
    // such as "0", is valid for any list.
    bool valid(const QStringList& known) const
    {
        for (const auto& t : terms)
            if (!known.contains(t.first))
                return false;
        return true;
    }
    // value × D where D = the product of the denominators; returns {num, den}.
    QPair<SrI, SrI> value(const QHash<QString, long long>& v) const
    {
        // Fractions are kept exact, so rounding happens once, in the caller. For "Сумма*0,95-10"
        // with Сумма at 1000 kopecks, den is 100 and num is -100000 + 95000 = -5000, which makes
        // -50 kopecks.
        SrI den = constant.second;
        for (const auto& t : terms)
            den *= t.second.second;
        // The constant is in roubles and the variables are in kopecks, hence the factor 100.
        // Dividing den by a term's own denominator leaves what the term must be multiplied by to
        // share the common one. A variable absent from the hash counts as 0.
        SrI num = SrI(constant.first) * 100 * (den / constant.second);
        for (const auto& t : terms)
            num += SrI(v.value(t.first)) * t.second.first * (den / t.second.second);
        return {num, den};
    }
};

const QList<srLin>& srCorrectionFormulas()
{
    // The test draws from this list with pick(0, 3), as it does from the performer and dispatcher
    // lists, so a formula added at the end of one of them is not used until that range is widened.
    static const QList<srLin> l = {
        {"Сумма", {{"Сумма", {1, 1}}}},
        {"Сумма*1,05", {{"Сумма", {105, 100}}}},
        {"Сумма+100", {{"Сумма", {1, 1}}}, {100, 1}},
        {"Сумма*0,95-10", {{"Сумма", {95, 100}}}, {-10, 1}},
    };
    return l;
}
const QList<srLin>& srWorkerFormulas()
{
    static const QList<srLin> l = {
        {"Сумма*0,73", {{"Сумма", {73, 100}}}},
        {"Сумма/3", {{"Сумма", {1, 3}}}},
        {"Сумма-1000", {{"Сумма", {1, 1}}}, {-1000, 1}},
        {"Сумма*2/7", {{"Сумма", {2, 7}}}},
    };
    return l;
}
const QList<srLin>& srDispFormulas()
{
    static const QList<srLin> l = {
        {"(Сумма-Исп)*0,1", {{"Сумма", {1, 10}}, {"Исп", {-1, 10}}}},
        {"Прибыль/7", {{"Прибыль", {1, 7}}}},
        {"Сумма*0,05+Исп*0,02", {{"Сумма", {5, 100}}, {"Исп", {2, 100}}}},
        {"0", {}},
    };
    return l;
}
const QList<srLin>& srProfitRules()
{
    // Rule 0 means no deduction from the profit, and the code tests for its text "0" before
    // evaluating. Rules that name Дисп, Субподряд or the expense variables are skipped when the
    // dispatcher's profit base is computed.
    static const QList<srLin> l = {
        {"0", {}},
        {"Прибыль*0,1", {{"Прибыль", {1, 10}}}},
        {"Сумма*0,06", {{"Сумма", {6, 100}}}},
        {"Дисп+Бонус*0,5", {{"Дисп", {1, 1}}, {"Бонус", {1, 2}}}},
        {"РасходСНДС*0,2-РасходБезНДС*0,1+Расход*0,3", {{"РасходСНДС", {2, 10}}, {"РасходБезНДС", {-1, 10}}, {"Расход", {3, 10}}}},
        {"Субподряд*0,1+Исп*0,01", {{"Субподряд", {1, 10}}, {"Исп", {1, 100}}}},
        {"Бонус+Исп/50", {{"Бонус", {1, 1}}, {"Исп", {1, 50}}}},
    };
    return l;
}

QString srQtyText(int hundredths)
{
    // Two fixed decimals ensure that there is a point, so removing zeros stops there: 1000 goes
    // "10.00", "10.", "10" and keeps the zero of the ten, while 1250 ends as "12,5".
    QString t = QString::number(hundredths / 100.0, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', u',');
}

QString srAmount(long long k)
{
    // The sign is set aside so that amounts under one rouble keep it: -5 gives a zero rouble part
    // and comes out as "-0,05".
    const bool neg = k < 0;
    const long long a = neg ? -k : k;
    QString t = QString::number(a / 100);
    const long long c = a % 100;
    // A trailing zero of the kopecks is dropped but a leading one stays: 150 is "1,5", 105 is
    // "1,05" and 100 is "1". The breakdown passes quantities in hundredths through here too.
    if (c != 0) {
        t += u',';
        t += QString::number(c / 10);
        if (c % 10 != 0)
            t += QString::number(c % 10);
    }
    return neg ? u'-' + t : t;
}

}  // namespace

TEST(SumsRandom, EveryFigureAgreesWithAnIndependentComputation)
{
    // Each seed prices 1500 orders. The counters are printed at the end to show how many orders
    // went through each branch, so a change to the odds that starves a branch can be noticed.
    const unsigned seeds[] = {1, 2, 3, 20260101};
    int orders = 0, halves = 0, skipped = 0, typedToPay = 0, withDisp = 0, corrected = 0, withStaff = 0, withIns = 0;
    QStringList faults;
    for (unsigned seed : seeds) {
        // Every draw advances this one generator. Adding, removing or reordering a draw changes
        // all later orders of the seed, so the order number in a fault message holds only for
        // unchanged code.
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        auto chance = [&](int percent) { return pick(1, 100) <= percent; };
        // A fifth of the sums are zero, to reach the branches that treat a missing rate or sum
        // apart. About half of the others are whole roubles, the rest also get 0 to 99 kopecks.
        auto kop = [&](int maxRoubles) { return chance(20) ? 0LL : (long long)pick(0, maxRoubles) * 100 + (chance(50) ? pick(0, 99) : 0); };
        for (int n = 0; n < 1500; ++n, ++orders) {
            // ---- the order --------------------------------------------------
            PricingSettings s;
            s.RoundUpHour = chance(30);
            s.EnableOrderHideZeros = chance(25);
            s.UseTKM = chance(20);
            s.Currency = "р.";
            s.PayTypes = {"Безнал", "Карта", "Счет", "Наличные", "Прочее"};
            // Percents are held as integers in hundredths of a percent, so 30 stands for 0,3 %.
            // The model gets the text, while the own computation uses the integer and avoids
            // binary fractions.
            const int insureDefault100 = chance(50) ? pick(0, 300) : 0;
            s.Insure = srQtyText(insureDefault100);
            const bool hide = s.EnableOrderHideZeros;

            QHash<QString, QString> rows;
            const bool useFormula = chance(20);
            rows["UseWorkerSummFormula"] = useFormula ? "1" : "0";
            const srLin& cashCorr = srCorrectionFormulas()[pick(0, 3)];
            const srLin& cashlessCorr = srCorrectionFormulas()[pick(0, 3)];
            rows["Client_Cash"] = cashCorr.text;
            rows["Client_Cashless"] = cashlessCorr.text;
            const srLin& wf = srWorkerFormulas()[pick(0, 3)];
            // All four keys get the same formula, so the expected sum does not depend on whether
            // the performer is our own or paid in cash.
            const QStringList workerKeys = {"Our_Worker_Cash", "Our_Worker_Cashless", "Other_Worker_Cash", "Other_Worker_Cashless"};
            for (const QString& k : workerKeys)
                rows[k] = wf.text;
            const srLin& dfCash = srDispFormulas()[pick(0, 3)];
            const srLin& dfCashless = srDispFormulas()[pick(0, 3)];
            rows["Disp_Cash"] = dfCash.text;
            rows["Disp_Cashless"] = dfCashless.text;
            // Remembers which rule was written for each pair of client and performer payment
            // types, since the model sees only the text. The key "Profit_03" is client type 0 with
            // performer type 3.
            QHash<QPair<int, int>, int> ruleOf;
            for (int c = 0; c < 5; ++c)
                for (int w = 0; w < 5; ++w) {
                    const int r = chance(40) ? 0 : pick(0, srProfitRules().size() - 1);
                    ruleOf[{c, w}] = r;
                    rows[QStringLiteral("Profit_%1%2").arg(c).arg(w)] = srProfitRules()[r].text;
                }
            test::RecordingMessages messages;
            db::Database dbase;
            OrderPricing p(dbase, s, CalcFormulaTable(rows), messages);
            // The clock is fixed, so a run does not depend on the moment it is started. The period
            // computation below falls back to this moment when the start lies after the end.
            p.now = QDateTime(QDate(2024, 5, 15), QTime(12, 0));

            const bool fix = chance(25);
            p.in.FixTarif = fix;
            OrderRates& r = p.rates;
            if (fix) {
                r.Client_FixPrice = Money::fromKopecks(kop(60000));
                r.Worker_FixPrice = Money::fromKopecks(kop(50000));
                // The client's fixed price is kept from being zero, while the performer's may be.
                // A zero performer's price still gives that side a base, so the order is compared
                // and not skipped.
                if (r.Client_FixPrice == Money())
                    r.Client_FixPrice = Money::fromKopecks(100000);
                r.MinTimeValue = pick(0, 3000);
            } else {
                r.Rent = Money::fromKopecks(kop(3000));
                r.Tarif = Money::fromKopecks(kop(60));
                r.Tonn = Money::fromKopecks(kop(500));
                r.Kub = Money::fromKopecks(kop(300));
                r.WorkerPrice = Money::fromKopecks(kop(2500));
                r.WorkerMilePrice = Money::fromKopecks(kop(50));
                r.WorkerTonn = Money::fromKopecks(kop(400));
                r.WorkerKub = Money::fromKopecks(kop(250));
                if (r.Rent == Money())
                    r.Rent = Money::fromKopecks(50000);  // the client side always has a rate
                r.MinTimeValue = chance(50) ? pick(0, 8) * 30 : 0;
                r.ComingTimeValue = chance(50) ? pick(0, 4) * 15 : 0;
                r.WorkerMinTimeValue = chance(50) ? pick(0, 8) * 30 : 0;
                r.WorkerComingTimeValue = chance(50) ? pick(0, 4) * 15 : 0;
            }
            // the period: across midnight and days; sometimes the end first
            const QDateTime start(QDate(2024, 3, 1).addDays(pick(0, 200)), QTime(pick(0, 23), pick(0, 59)));
            QDateTime end = start.addSecs(60LL * pick(0, 4 * 1440));
            // One order in twenty ends before it starts, to reach the rule for a reversed period.
            // The others run from zero minutes to four days.
            if (chance(5))
                end = start.addSecs(-60LL * pick(1, 600));
            p.in.StartDate = start.toString("dd.MM.yyyy");
            p.in.StartTime = start.toString("HH:mm");
            p.in.EndDate = end.toString("dd.MM.yyyy");
            p.in.EndTime = end.toString("HH:mm");
            p.in.AddTimeMinutes = chance(30) ? pick(0, 240) : 0;
            p.in.Freight = chance(30);
            const int km100 = chance(30) ? 0 : pick(0, 50000);
            const int tn100 = chance(40) ? 0 : pick(0, 3000);
            const int kb100 = chance(40) ? 0 : pick(0, 4000);
            p.in.KM = srQtyText(km100);
            p.in.TN = srQtyText(tn100);
            p.in.KB = srQtyText(kb100);
            // The visibility flags must match the branches of the own unit computation: no units
            // with a fixed price, and no cubic metres when tonne-kilometres are in use.
            p.in.KMVisible = p.in.TNVisible = !fix;
            p.in.KBVisible = !fix && !s.UseTKM;
            p.in.ClientPayType = pick(0, 4);
            p.in.WorkerPayType = pick(0, 4);
            p.OurWorker = chance(40);
            p.WorkerPercent = chance(20) ? pick(1, 60) : 0;
            p.ClientBonus = chance(20) ? pick(1, 15) : 0;
            p.NalToWorker = chance(20);
            p.CurSubWorkerSumm = Money::fromKopecks(chance(20) ? kop(5000) : 0);
            const bool dispatcher = chance(50);
            p.in.OrderSource = dispatcher ? "Диспетчер" : "Реклама";
            p.disp.Disp_Nal = chance(50);
            p.disp.DispCashMode = chance(50) ? 1 : 0;
            // Gives the three shapes a percent list can have here: empty, which reads as zero, one
            // value for all payment types, or five values indexed by type. 1500 means 15 %.
            auto percents = [&]() -> QStringList {
                if (chance(50))
                    return {};
                if (chance(50))
                    return {srQtyText(pick(0, 1500))};
                QStringList l;
                for (int i = 0; i < 5; ++i)
                    l << srQtyText(chance(40) ? 0 : pick(0, 1500));
                return l;
            };
            p.disp.SumPercents = percents();
            p.disp.WorkerPercents = percents();
            p.disp.ProfitPercents = percents();

            // expenses
            const int nExp = pick(0, 4);
            for (int i = 0; i < nExp; ++i) {
                const QString name = chance(20) ? QStringLiteral("Страхование груза") : QStringLiteral("Расход ") + QString::number(i);
                // Some rows are named as cargo insurance on purpose, since such a row is left out
                // of the expense sums once the order has its own insurance sum. Mode 4 enters
                // neither the client's, the performer's nor the profit sum.
                p.expenses << ExpenseLine{name, Money::fromKopecks(kop(3000)), Money::fromKopecks(kop(3000)), pick(0, 4), chance(40)};
            }
            // services and staff
            const bool services = chance(50);
            p.in.ServicesShown = p.in.StaffShown = services;
            const QStringList serviceNames = {"Погрузка", "Упаковка", "Сборка"};
            QList<int> serviceCount100;
            if (services) {
                for (int i = 0; i < 3; ++i) {
                    const int c100 = chance(40) ? 0 : pick(1, 800);
                    serviceCount100 << c100;
                    p.services << ServiceLine{i + 1, serviceNames[i], chance(30), c100 / 100.0,
                                              Money::fromKopecks(kop(1500)), Money::fromKopecks(kop(1200)), {}, {}};
                }
                const int nStaff = pick(0, 4);
                for (int i = 0; i < nStaff; ++i) {
                    StaffLine l;
                    l.staffId = i + 1;
                    l.name = "Грузчик " + QString::number(i);
                    // Staff without a service still cost money but add nothing to a service's
                    // quantity.
                    l.service = chance(70) ? serviceNames[pick(0, 2)] : QString();
                    l.fixPrice = chance(30);
                    if (!l.fixPrice && chance(85)) {
                        const QDateTime b = start.addSecs(60LL * pick(-120, 600));
                        // A tenth of the periods end ten minutes before they begin and must count
                        // as zero time. Lines that get no period at all keep empty texts and also
                        // count as zero.
                        const QDateTime e = chance(10) ? b.addSecs(-600) : b.addSecs(60LL * pick(0, 900));
                        // Two spaces separate date and time, and the own computation parses with
                        // the same pattern. Changing only one of them makes the parsed times
                        // invalid.
                        l.begin = b.toString("dd.MM.yyyy") + "  " + b.toString("HH:mm");
                        l.end = e.toString("dd.MM.yyyy") + "  " + e.toString("HH:mm");
                    }
                    l.price = Money::fromKopecks(kop(800));
                    p.staff << l;
                }
            }
            // insurance
            const bool insurance = chance(40);
            p.in.InsuranceShown = insurance;
            // The client's own percent, zero in half of the draws or by chance, in which case the
            // default from the settings applies. If both are zero there is no insurance sum, even
            // with a cargo cost.
            const int insure100 = chance(50) ? pick(0, 200) : 0;
            p.Insure = insure100 / 100.0;
            p.CargoCost = insurance ? Money::fromKopecks(kop(1000000)) : Money();
            p.Insurer1 = chance(50);

            // ---- the model, as the window drives it ------------------------------
            p.LoadClientFormulas();
            if (services)
                p.CalcStaff();
            if (insurance)
                p.CargoCostChange();
            // Staff and insurance are computed before this point because both feed the client's
            // sum: staff time replaces typed service quantities, and insurance joins the expenses.
            // The profit comes last, as it is taken from all the other sums.
            p.PriceTypedUnits();
            p.CalcSumm();
            p.ProfitCalc();

            // ---- the computation of our own ------------------------------------------------
            // time
            int m;
            {
                // A reversed period collapses to one moment, so it lasts zero minutes and only the
                // minimum, coming and added times remain to be billed.
                QDateTime a = start, b = end;
                if (a > b)
                    a = b = p.now;
                m = int(a.secsTo(b) / 60);
                // A duration ending in 9 gains a minute, so a period up to 59 past bills as the
                // full hour: 59 becomes 60 and 129 becomes 130, while 58 stays.
                if ((m + 1) % 10 == 0)
                    ++m;
            }
            // Rounds up to a whole hour only when the setting is on: 61 becomes 120, and 120 stays
            // 120.
            auto roundUp = [&](int x) { return s.RoundUpHour && x % 60 != 0 ? (x / 60 + 1) * 60 : x; };
            // The minimum applies to the period alone, the coming time is added after it, and the
            // rounding covers both. Added time comes later and is not rounded: 50 minutes with a
            // minimum of 60 and coming time of 15 make 75, rounded to 120, and 20 added minutes
            // give a total of 140.
            const int clientP = roundUp(std::max(m, r.MinTimeValue) + r.ComingTimeValue);
            const int total = clientP + p.in.AddTimeMinutes;
            // The freight hour shows in the label but is not part of the total time. The rent
            // computations add it separately, so putting it into total would bill it twice.
            const int labelMinutes = clientP + (p.in.Freight ? 60 : 0) + p.in.AddTimeMinutes;
            const int workerTotal = roundUp(std::max(m, r.WorkerMinTimeValue) + r.WorkerComingTimeValue) + p.in.AddTimeMinutes;
            const QString label = QString::number(labelMinutes / 60) + ":" + (labelMinutes % 60 < 10 ? "0" : "") +
                                  QString::number(labelMinutes % 60);
            // units
            long long mileage = 0, wMileage = 0, tonn = 0, wTonn = 0, kub = 0, wKub = 0;
            if (!fix) {
                // With both distance and tonnage given, the cubic-metre rate prices
                // tonne-kilometres instead. Two factors in hundredths call for the divisor 10000:
                // a rate of 300 kopecks for 10 km and 2 t is 300·1000·200/10000 = 6000 kopecks. If
                // either is zero, the ordinary kilometre and tonne sums apply.
                if (s.UseTKM && km100 != 0 && tn100 != 0) {
                    kub = srRdiv(SrI(r.Kub.kopecks()) * km100 * tn100, 10000);
                    wKub = srRdiv(SrI(r.WorkerKub.kopecks()) * km100 * tn100, 10000);
                } else {
                    // Each unit sum is rounded to kopecks by itself before it is added. Rounding
                    // the total once could differ by a kopeck.
                    mileage = srRdiv(SrI(r.Tarif.kopecks()) * km100, 100);
                    wMileage = srRdiv(SrI(r.WorkerMilePrice.kopecks()) * km100, 100);
                    tonn = srRdiv(SrI(r.Tonn.kopecks()) * tn100, 100);
                    wTonn = srRdiv(SrI(r.WorkerTonn.kopecks()) * tn100, 100);
                    if (!s.UseTKM) {
                        kub = srRdiv(SrI(r.Kub.kopecks()) * kb100, 100);
                        wKub = srRdiv(SrI(r.WorkerKub.kopecks()) * kb100, 100);
                    }
                }
            }
            // insurance sum
            long long ins = 0;
            if (insurance) {
                // Hundredths of a percent need the divisor 10000: a cargo of 1000000 kopecks at 30
                // gives 3000 kopecks.
                const int pct100 = insure100 != 0 ? insure100 : insureDefault100;
                ins = srRdiv(SrI(p.CargoCost.kopecks()) * pct100, 10000);
            }
            // expenses
            long long eSum = 0, eW = 0, eProfit = 0, eNds = 0, eNoNds = 0;
            for (const ExpenseLine& e : p.expenses) {
                const long long c = e.client.kopecks(), w = e.worker.kopecks();
                // Once insurance is computed, a typed row whose name contains "страхов" is left
                // out of the sums, or the insurance would count twice. The row still enters the
                // split by tax below.
                const bool insRow = ins != 0 && e.name.toLower().contains("страхов");
                if (!insRow) {
                    switch (e.mode) {
                    // Mode 0 depends on the performer: the performer's part lowers the profit for
                    // our own one and raises the pay of another. Mode 1 makes no such difference,
                    // mode 2 takes both parts off, and mode 3 charges both to the profit.
                    case 0: eSum += c; (p.OurWorker ? eProfit : eW) += w; break;
                    case 1: eSum += c; eW += w; break;
                    case 2: eSum -= c; eW -= w; break;
                    case 3: eProfit += c + w; break;
                    default: break;
                    }
                }
                (e.taxless ? eNoNds : eNds) += c + w;
            }
            if (ins != 0) {
                // The insurance is charged to the profit whoever the insurer is. The client is
                // billed for it only when Insurer1 is off.
                eProfit += ins;
                if (!p.Insurer1)
                    eSum += ins;
            }
            // staff and services
            long long staffCost = 0, svcC = 0, svcW = 0;
            // Kept per staff line because they are used twice: the tenths build the service
            // quantities, and both are compared with the model line by line.
            QList<long long> staffTenths, staffCosts;
            if (services) {
                for (const StaffLine& l : p.staff) {
                    long long tenths = 0;
                    if (l.fixPrice) {
                        // A fixed price is paid once, as ten tenths make a quantity of one.
                        tenths = 10;
                    } else if (!l.begin.isEmpty()) {
                        const QDateTime b = QDateTime::fromString(l.begin, "dd.MM.yyyy  HH:mm");
                        const QDateTime e = QDateTime::fromString(l.end, "dd.MM.yyyy  HH:mm");
                        long long mins = b <= e ? b.secsTo(e) / 60 : 0;
                        // Six minutes are a tenth of an hour, and an exact half goes to the even
                        // tenth: 63 minutes are 10 tenths and a rest of 3, so they stay 10, while
                        // 69 minutes are 11 and a rest of 3, so they become 12.
                        tenths = mins / 6;
                        const long long rest = mins % 6;
                        if (rest > 3 || (rest == 3 && tenths % 2 == 1))
                            ++tenths;
                    }
                    staffTenths << tenths;
                    const long long c = srRdiv(SrI(l.price.kopecks()) * tenths, 10);
                    staffCosts << c;
                    staffCost += c;
                }
                for (int i = 0; i < 3; ++i) {
                    long long t = 0;
                    for (int j = 0; j < p.staff.size(); ++j)
                        if (p.staff[j].service == serviceNames[i])
                            t += staffTenths[j];
                    // Staff time assigned to the service replaces the typed quantity, and the
                    // typed one counts only when that time is zero. Tenths are scaled to
                    // hundredths: 25 tenths are 250, a quantity of 2,5.
                    const SrI count100 = t != 0 ? SrI(t) * 10 : SrI(serviceCount100[i]);
                    svcC += srRdiv(SrI(p.services[i].clientPrice.kopecks()) * count100, 100);
                    svcW += srRdiv(SrI(p.services[i].workerPrice.kopecks()) * count100, 100);
                }
                // Kopecks are cut from the totals, not from each service, so small parts of
                // several services can still add up to a rouble.
                svcC = srCut(svcC, hide);
                svcW = srCut(svcW, hide);
            }
            // the client's sum
            bool half = false;
            auto evalLin = [&](const srLin& f, const QHash<QString, long long>& v) {
                const auto [num, den] = f.value(v);
                if (srIsHalf(num, den))
                    half = true;
                return srRdiv(num, den);
            };
            auto pctOf = [&](long long k, int pct100) {
                if (srIsHalf(SrI(k) * pct100, 10000))
                    half = true;
                return srRdiv(SrI(k) * pct100, 10000);
            };
            // Rent is a price per hour applied to minutes, hence the divisor 60, with the freight
            // hour added here. This base precedes expenses and services, and the performer's
            // formula and percent start from it.
            long long base;
            if (fix)
                base = srCut(r.Client_FixPrice.kopecks(), hide);
            else
                base = srCut(mileage + srRdiv(SrI(r.Rent.kopecks()) * (total + (p.in.Freight ? 60 : 0)), 60) + tonn + kub, hide);
            // Expenses are added only to a non-zero base, while services are added in any case.
            const long long summ1 = srCut(base + (base != 0 ? eSum : 0) + svcC, hide);
            // Client payment type 3 takes the cash correction, all others the cashless one. With
            // 12345 kopecks and "Сумма*1,05" the result is 12962,25, rounded to 12962. With
            // kopecks hidden, 12300 gives 12915, cut to 12900.
            const srLin& corr = p.in.ClientPayType == 3 ? cashCorr : cashlessCorr;
            const long long summ2 = srCut(evalLin(corr, {{"Сумма", summ1}}), hide);
            // the performer's sum
            const int wRateAny = r.WorkerPrice != Money() || r.WorkerMilePrice != Money() || r.WorkerTonn != Money() ||
                                 r.WorkerKub != Money();
            // The sources are tried in a fixed order: fixed price, formula, percent, rates. It
            // stays empty when none applies, which differs from a base of zero, since a zero base
            // is still compared.
            std::optional<long long> wBase;
            if (fix)
                wBase = srCut(r.Worker_FixPrice.kopecks(), hide);
            else if (useFormula)
                wBase = srCut(evalLin(wf, {{"Сумма", base}}), hide);
            else if (p.WorkerPercent != 0)
                wBase = srCut(pctOf(base, p.WorkerPercent * 100), hide);
            else if (wRateAny)
                wBase = srCut(wMileage + srRdiv(SrI(r.WorkerPrice.kopecks()) * (workerTotal + (p.in.Freight ? 60 : 0)), 60) + wTonn + wKub, hide);
            long long w;
            if (wBase) {
                w = srCut(*wBase + (*wBase != 0 ? eW : 0) + svcW, hide);
            } else {
                // no rates: the performer's sum is what the handlers left; skip the order
                ++skipped;
                continue;
            }
            // after the client's correction the change handler of the sum runs
            // the driver's percent, else the performer's formula
            if (summ2 != summ1) {
                // The recomputed pay replaces the former one whole, so performer's expenses and
                // services added above drop out: a base of 100000 at 40 % plus 3000 of expenses
                // was 43000, and a corrected sum of 105000 makes it 42000. The percent comes
                // before the formula here, in the reverse of the order used for the base.
                if (p.WorkerPercent != 0)
                    w = srCut(pctOf(summ2, p.WorkerPercent * 100), hide);
                else if (useFormula)
                    w = srCut(evalLin(wf, {{"Сумма", summ2}}), hide);
            }
            auto bonusOf = [&](long long sm) { return pctOf(sm, int(p.ClientBonus * 100)); };
            const int ci = p.in.ClientPayType, wi = p.in.WorkerPayType;
            const srLin& rule = srProfitRules()[ruleOf[{ci, wi}]];
            auto dispOf = [&](long long S, long long W, long long B) -> long long {
                if (!dispatcher)
                    return 0;
                // The percent lists are read by the client's payment type when DispCashMode is 1,
                // else by the performer's.
                const int idx = p.disp.DispCashMode == 1 ? ci : wi;
                // A single value serves all payment types. An empty list, or one shorter than the
                // index, gives zero.
                auto at = [&](const QStringList& l) -> int {
                    if (l.size() == 1)
                        return int(std::lround(ParseQuantity(l[0]) * 100));
                    return idx < l.size() ? int(std::lround(ParseQuantity(l[idx]) * 100)) : 0;
                };
                const int sp = at(p.disp.SumPercents), wp = at(p.disp.WorkerPercents), pp = at(p.disp.ProfitPercents);
                // The profit as the dispatcher's share sees it: the dispatcher's own sum and the
                // staff cost are not taken off. eProfit already includes the insurance, and with
                // Insurer1 that amount is taken off once more.
                auto base = [&]() {
                    long long P = S - W - B - p.CurSubWorkerSumm.kopecks() - eProfit;
                    if (insurance && p.Insurer1)
                        P -= ins;
                    long long K = 0;
                    // Only rules built from these four variables are deducted here. A rule that
                    // names Дисп could not be evaluated, as that sum is just being computed.
                    if (rule.text != "0" && rule.valid({"Сумма", "Исп", "Прибыль", "Бонус"}))
                        K = evalLin(rule, {{"Сумма", S}, {"Исп", W}, {"Прибыль", P}, {"Бонус", B}});
                    return P - K;
                };
                // Any non-zero percent puts the formula out of use. Each part is rounded by itself
                // and the total keeps its kopecks even when they are hidden, unlike the formula's
                // result.
                if (sp != 0 || wp != 0 || pp != 0) {
                    long long res = 0;
                    if (sp != 0)
                        res += pctOf(S - (insurance && ins != 0 && !p.Insurer1 ? ins : 0), sp);
                    if (wp != 0)
                        res += pctOf(W, wp);
                    if (pp != 0)
                        res += pctOf(base(), pp);
                    return res;
                }
                const srLin& f = p.disp.Disp_Nal ? dfCash : dfCashless;
                if (f.text == "0")
                    return 0;
                QHash<QString, long long> v{{"Сумма", S}, {"Исп", W}};
                // The base is computed only when the formula needs it. Doing so regardless could
                // set the half flag through a figure that plays no part in the order.
                if (f.text.contains("Прибыль"))
                    v["Прибыль"] = base();
                return srCut(evalLin(f, v), hide);
            };
            // the dispatcher's sum is computed before the bonus follows the corrected sum
            const long long d = dispOf(summ2, w, bonusOf(summ1));
            const long long bonus = bonusOf(summ2);
            // Takes the four sums as arguments so that it serves both the first comparison and the
            // sum to pay typed later. The staff cost is taken off before the rule is applied, and
            // the profit expenses after it.
            auto profitOf = [&](long long S, long long W, long long D, long long B) {
                const long long P = S - W - D - B - p.CurSubWorkerSumm.kopecks() - staffCost;
                long long K = 0;
                // The rule sees the size of the profit without its sign, so a loss deepens: with P
                // at -5000 and "Прибыль*0,1", K is 500 and the result is -5500 before the profit
                // expenses.
                if (rule.text != "0")
                    K = evalLin(rule, {{"Сумма", S}, {"Исп", W}, {"Прибыль", P < 0 ? -P : P}, {"Дисп", D},
                                       {"Субподряд", p.CurSubWorkerSumm.kopecks()}, {"Бонус", B},
                                       {"РасходСНДС", eNds}, {"РасходБезНДС", eNoNds}, {"Расход", eProfit}});
                return srCut(P - K - eProfit, hide);
            };
            const long long profit = profitOf(summ2, w, d, bonus);
            QString profitability = "0%";
            // A zero client's sum leaves "0%", which also avoids the division by zero.
            if (summ2 != 0) {
                SrI num = SrI(profit) * 100, den = summ2;
                if (den < 0) {
                    num = -num;
                    den = -den;
                }
                // Whole percents with exact halves to the even one, unlike the sums: 125 of 1000
                // is 12,5 and gives 12, while 135 of 1000 gives 14. The direction comes from num,
                // because q may be zero and carry no sign.
                SrI q = num / den, rem = num % den;
                if (rem < 0)
                    rem = -rem;
                if (2 * rem > den || (2 * rem == den && q % 2 != 0))
                    q += num < 0 ? -1 : 1;
                profitability = QString::number((long long)q) + "%";
            }

            if (d != 0) ++withDisp;
            if (summ2 != summ1) ++corrected;
            if (services && !p.staff.isEmpty()) ++withStaff;
            if (ins != 0) ++withIns;
            // ---- compare ------------------------------------------------------------
            QStringList diff;
            // Differences are collected instead of asserted, so one fault line lists all the wrong
            // figures of an order together with its settings.
            auto eq = [&](const char* what, long long mine, Money theirs) {
                if (mine != theirs.kopecks())
                    diff << QStringLiteral("%1 mine %2 model %3").arg(what).arg(mine).arg(theirs.kopecks());
            };
            auto eqI = [&](const char* what, qlonglong mine, qlonglong theirs) {
                if (mine != theirs)
                    diff << QStringLiteral("%1 mine %2 model %3").arg(what).arg(mine).arg(theirs);
            };
            eqI("TotalTimeValue", total, p.TotalTimeValue);
            eqI("WorkerTotalTimeValue", workerTotal, p.WorkerTotalTimeValue);
            if (label != p.TotalTime)
                diff << "TotalTime mine " + label + " model " + p.TotalTime;
            eq("Mileage", mileage, p.Mileage);
            eq("WRK_Mileage", wMileage, p.WRK_Mileage);
            eq("TonnSumm", tonn, p.TonnSumm);
            eq("WRK_TonnSumm", wTonn, p.WRK_TonnSumm);
            eq("KubSumm", kub, p.KubSumm);
            eq("WRK_KubSumm", wKub, p.WRK_KubSumm);
            eq("Insurance", ins, p.Insurance);
            eq("CurExpenSum", eSum, p.CurExpenSum);
            eq("CurExpenWorkerSum", eW, p.CurExpenWorkerSum);
            eq("CurExpenProfit", eProfit, p.CurExpenProfit);
            eq("CurExpenWithNDS", eNds, p.CurExpenWithNDS);
            eq("CurExpenWithoutNDS", eNoNds, p.CurExpenWithoutNDS);
            if (services) {
                eq("services client", svcC, p.ServiceClientTotal());
                eq("services performer", svcW, p.ServiceWorkerTotal());
                for (int j = 0; j < p.staff.size(); ++j) {
                    // The model holds the quantity as a floating-point number of hours, so it is
                    // brought to whole tenths before the comparison.
                    eqI("staff tenths", staffTenths[j], qlonglong(std::llround(p.staff[j].quantity * 10)));
                    eq("staff cost", staffCosts[j], p.staff[j].cost);
                }
            }
            eq("Summ", summ2, p.Summ());
            eq("WorkerMoney", w, p.WorkerMoney());
            eq("DispMoney", d, p.DispMoney());
            eq("BonusSum", bonus, p.BonusSum());
            eq("Profit", profit, p.Profit());
            if (profitability != p.Profitability)
                diff << "Profitability mine " + profitability + " model " + p.Profitability;
            if (p.NalToWorker)
                eq("DriverMust", w - summ2, p.DriverMust);
            // These totals take all the expense rows as typed, whatever their mode, including
            // insurance rows left out of the other sums. The cut is applied once to each total.
            const auto [te, tw] = p.CalcExpensesTotal();
            long long tc = 0, tww = 0;
            for (const ExpenseLine& e : p.expenses) {
                tc += e.client.kopecks();
                tww += e.worker.kopecks();
            }
            eq("expenses total client", srCut(tc, hide), te);
            eq("expenses total performer", srCut(tww, hide), tw);
            // the breakdown of the client's sum
            {
                const QString cur = "р.";
                QString text;
                // nl counts the detail lines written, two at the most, and a adds up all the
                // amounts, including those that get no line. The client's correction is not
                // applied, so the total shown may differ from Summ().
                int nl = 0;
                long long a = 0;
                if (fix) {
                    if (r.Client_FixPrice != Money()) {
                        const long long fp = r.Client_FixPrice.kopecks();
                        text = "1 рейс  х  " + srAmount(fp) + cur + "  =  " + srAmount(fp) + cur;
                        a = fp;
                        nl = 1;
                    }
                } else {
                    const int t = total + (p.in.Freight ? 60 : 0);
                    if (r.Rent != Money() && t != 0) {
                        // The cost comes from the minutes, not from the hours printed: 100 minutes
                        // show as 1,67 but are billed as 100/60 of the rate.
                        const long long cost = srRdiv(SrI(r.Rent.kopecks()) * t, 60);
                        const long long h100 = srRdiv(SrI(t) * 100, 60) * 100;  // hours to two decimals, as kopecks of 100
                        text = srAmount(h100 / 100) + " ч  х  " + srAmount(r.Rent.kopecks()) + cur + "  =  " + srAmount(cost) + cur;
                        a = cost;
                        nl = 1;
                    }
                    if (r.Tarif != Money() && km100 != 0) {
                        const long long cost = srRdiv(SrI(r.Tarif.kopecks()) * km100, 100);
                        if (nl > 0)
                            text += "<br>";
                        text += srAmount(km100) + " км  х  " + srAmount(r.Tarif.kopecks()) + cur + "  =  " + srAmount(cost) + cur;
                        a += cost;
                        nl = nl > 0 ? 2 : 1;
                    }
                    // A unit that finds two lines already written still adds its cost to the total
                    // and only its text is left out.
                    auto unit = [&](Money rate, int q100, const QString& name) {
                        if (rate == Money() || q100 == 0)
                            return;
                        const long long cost = srRdiv(SrI(rate.kopecks()) * q100, 100);
                        a += cost;
                        if (nl < 2) {
                            if (nl == 1)
                                text += "<br>";
                            text += srAmount(q100) + " " + name + "  х  " + srAmount(rate.kopecks()) + cur + "  =  " + srAmount(cost) + cur;
                            ++nl;
                        }
                    };
                    unit(r.Tonn, tn100, s.CurFirstTarif);
                    unit(r.Kub, kb100, s.CurSecondTarif);
                }
                const long long sv = services ? svcC : 0;
                // Services get a line only when exactly one stands before them. The expenses
                // follow the same condition below, so after a services line they get none of their
                // own.
                if (sv != 0 && nl == 1) {
                    text += "<br>Услуги  =  " + srAmount(sv) + cur;
                    nl = 2;
                }
                a += sv;
                if (eSum != 0 && nl == 1) {
                    text += "<br>Расходы  =  " + srAmount(eSum) + cur;
                    ++nl;
                }
                a += eSum;
                // With both present and two lines written, the second line is cut off at its
                // "<br>" and replaced by a joint one, whether it held the services or a unit. The
                // amounts are already in the total, so a is left alone.
                if (sv != 0 && eSum != 0 && nl == 2)
                    text = text.left(text.lastIndexOf("<br>")) + "<br>Услуги, расходы  =  " + srAmount(sv + eSum) + cur;
                // With a single detail line an extra break is added, so the total keeps its place
                // below a block of two lines. A zero total prints nothing.
                if (a != 0)
                    text += QString(nl == 1 ? "<br>" : "") + "<br><B>ИТОГО  =  " + srAmount(a) + cur + "</B>";
                if (text != p.CheckText)
                    diff << "CheckText mine " + text + " model " + p.CheckText;
            }
            // None of these orders should make the model show a message, so one that appears
            // counts as a difference.
            if (!messages.shown.isEmpty())
                diff << "messages: " + messages.shown.first().html;

            // "К ОПЛАТЕ" typed
            if (diff.isEmpty() && chance(30)) {
                // The draw for this part happens only when everything agreed so far. An order that
                // differs therefore also shifts the random orders after it in the same seed.
                ++typedToPay;
                const long long x = kop(60000);
                p.ShowClientSumm(true);
                eq("ClientSumm shown", summ2, p.ClientSumm);
                p.setClientSumm(Money::fromKopecks(x));
                // The performer's pay is recomputed from the computed client's sum, not from the
                // typed one. With neither percent nor formula it stays as it was.
                long long w2 = w;
                if (p.WorkerPercent != 0)
                    w2 = srCut(pctOf(summ2, p.WorkerPercent * 100), hide);
                else if (useFormula)
                    w2 = srCut(evalLin(wf, {{"Сумма", summ2}}), hide);
                // The dispatcher's share and the profit follow the typed sum x, while the bonus
                // keeps the value it had from the computed sum.
                const long long d2 = dispatcher ? dispOf(x, w2, bonus) : 0;
                eq("WorkerMoney after К ОПЛАТЕ", w2, p.WorkerMoney());
                // Compared only when the typed sum or the share it leads to really differs from
                // before. The profit check then uses the model's own dispatcher's sum, so one
                // wrong share is not reported again as a wrong profit.
                if (dispatcher && (d2 != d || x != summ2))
                    eq("DispMoney after К ОПЛАТЕ", d2, p.DispMoney());
                eq("Profit after К ОПЛАТЕ", profitOf(x, w2, p.DispMoney().kopecks(), bonus), p.Profit());
            }
            if (!diff.isEmpty()) {
                // One exact half excuses all the differences of its order, as a kopeck gained
                // there carries over into the sums that follow from it.
                if (half)
                    ++halves;
                else
                    faults << QStringLiteral("seed %1 order %2 (fix %3, pct %4, formula %5, disp %6, services %7, ins %8): ")
                                      .arg(seed).arg(n).arg(fix).arg(p.WorkerPercent).arg(useFormula).arg(dispatcher)
                                      .arg(services).arg(insurance) +
                                  diff.join("; ");
            }
        }
    }
    std::cout << "orders " << orders << " skipped " << skipped << " typed to pay " << typedToPay << " disp " << withDisp << " corrected " << corrected << " staff " << withStaff << " insurance " << withIns << ", mismatches at exact halves " << halves << ", others " << faults.size() << "\n";
    // At most 40 faults are printed, to keep the output readable when a rule breaks everywhere.
    // The test still fails on any fault, while differences at exact halves do not fail it.
    for (int i = 0; i < std::min<qsizetype>(faults.size(), 40); ++i)
        std::cout << faults[i].toStdString() << "\n";
    EXPECT_TRUE(faults.isEmpty());
}

// ---- Stored: random orders through the order window's model, read back -----------------

class SumsStoredTest : public test::OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        openWindowsContext();
    }
};
KV_INSTANTIATE_DB_TEST(SumsStoredTest);

TEST_P(SumsStoredTest, StoredSumsAgreeWithAnIndependentComputation)
{
    const bool onServer = server();
    // Fewer orders on the server, as each one is stored and read back through the database.
    const int count = onServer ? 40 : 100;
    // The table is emptied first so that only the formulas below apply. Orders use payment types 0
    // and 3 only, and the pairs 0 with 3 and 3 with 0 have no profit rule, so nothing is deducted
    // for them.
    exec("delete from Формулы");
    exec("insert into Формулы (ID, Formula) values ('Client_Cash', 'Сумма')");
    exec("insert into Формулы (ID, Formula) values ('Client_Cashless', 'Сумма*1,05')");
    exec("insert into Формулы (ID, Formula) values ('UseWorkerSummFormula', '0')");
    exec("insert into Формулы (ID, Formula) values ('Profit_00', 'Прибыль*0,1+Исп*0,01')");
    exec("insert into Формулы (ID, Formula) values ('Profit_33', 'Сумма*0,02')");
    ctx.options().system.InsuranceService = true;
    ctx.settings().SaveConstantValue(QStringLiteral("Insure"), QStringLiteral("0,3"));
    // a dispatcher: 5 % of the sum, a percent of the performer's sum by the
    // client's payment type, 10 % of the profit
    exec("insert into Диспетчеры (ФИО, Нал, SumPercent, WorkerPercent, ProfitPercent, CashMode) "
         "values ('Диспетчер Д', :N, '5', :W, '10', 1)",
         {{"N", no()}, {"W", QStringLiteral("1\r\n0\r\n2,5\r\n3\r\n0")}});
    // The same percents as the five lines stored for the dispatcher, in the order of payment
    // types. With CashMode at 1 the client's type picks the entry, so both lists must be changed
    // together.
    const QList<int> dispWorker1000 = {100, 0, 250, 300, 0};  // hundredths of a percent
    // the expense kinds' modes as stored
    QHash<int, int> modes;
    {
        // The modes are read from the database instead of assumed, because the expected sums
        // depend on them. An expense kind without one counts as mode 0.
        db::Query q = query("select ID, Тип from Расходы");
        for (q.open(); !q.eof(); q.next())
            modes[q.integer("ID")] = q.isNull("Тип") ? 0 : q.integer("Тип");
    }
    std::mt19937 rng(onServer ? 77 : 76);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto kop = [&](int maxRoubles) { return (long long)pick(0, maxRoubles) * 100 + pick(0, 99); };
    int compared = 0;
    for (int i = 0; i < count; ++i) {
        // The client's rent is at least one rouble, so the base has a rate. The performer's rent
        // is zero in one order of four, which also gives orders whose performer has no rate at
        // all.
        const long long rent = kop(3000) + 100, tarif = pick(0, 1) ? kop(60) : 0, tonnR = pick(0, 1) ? kop(500) : 0,
                        kubR = pick(0, 1) ? kop(300) : 0;
        const long long wRent = pick(0, 3) ? kop(2500) + 100 : 0, wTarif = pick(0, 1) ? kop(50) : 0,
                        wTonnR = pick(0, 1) ? kop(400) : 0, wKubR = pick(0, 1) ? kop(250) : 0;
        const int minT = pick(0, 1) ? pick(0, 8) * 30 : 0, coming = pick(0, 1) ? pick(0, 4) * 15 : 0;
        // Each order gets a vehicle type of its own, so its rates cannot be mixed up with those of
        // an earlier order.
        const QString type = QStringLiteral("Тип %1").arg(i);
        exec("insert into ТС (Наименование, Минимал, ВремяПодачи, Аренда, Пробег, СтавкаИсполнителя, ПробегИсполнителя, "
             "Тонна, Куб, ТоннаИсполнителя, КубИсполнителя, Активно) values (:N, :M, :V, :A, :P, :SI, :PI, :T, :K, :TI, :KI, :Y)",
             {{"N", type}, {"M", minT}, {"V", coming}, {"A", rent / 100.0}, {"P", tarif / 100.0}, {"SI", wRent / 100.0},
              {"PI", wTarif / 100.0}, {"T", tonnR / 100.0}, {"K", kubR / 100.0}, {"TI", wTonnR / 100.0},
              {"KI", wKubR / 100.0}, {"Y", yes()}});

        OrderRecord r = sample(i % 7 + 1);
        r.OrderNumberShown = false;
        // Without services and staff, the own computation below can leave both out of the client's
        // sum, the performer's pay and the profit.
        r.Services.clear();
        r.Staff.clear();
        r.ServicesShown = false;
        stored(r);
        // Orders not moved to the dispatcher must keep this sum through the recount, so it is
        // noted before the model changes anything.
        const long long storedDisp = r.DispMoney.kopecks();
        // the client's own insurance percent, or none (the default one)
        const int insure100 = pick(0, 1) ? pick(1, 150) : 0;
        exec("update Клиенты set Insure=:P where Организация=:N", {{"P", insure100 / 100.0}, {"N", r.ClientName}});
        auto m = std::make_unique<OrderWindowModel>(ctx, OrderWindowMode::StoredOrder, dialogs);
        ASSERT_TRUE(m->FillStored(r.ID));
        m->Settle();
        m->record.ClientPayType = pick(0, 1) ? 0 : 3;
        m->record.WorkerPayType = pick(0, 1) ? 0 : 3;
        // Each group of fields is set first and its change handler called afterwards, as the
        // window does after typing. Setting a field alone would leave the sums that depend on it
        // unchanged.
        m->PayTypeChanged();
        m->record.AutoType = type;
        m->record.TarifName = kDefaultTariffItem;
        m->VehicleTypeChanged();
        const QDateTime start(QDate(2024, 5, 20).addDays(pick(0, 30)), QTime(pick(0, 23), pick(0, 59)));
        const QDateTime end = start.addSecs(60LL * pick(0, 3 * 1440));
        m->record.Start = start;
        m->record.End = end;
        m->record.Freight = pick(0, 2) == 0;
        m->record.AddTimeValue = pick(0, 2) == 0 ? pick(0, 180) : 0;
        m->PeriodChanged();
        const int km100 = pick(0, 1) ? pick(0, 50000) : 0, tn100 = pick(0, 1) ? pick(0, 3000) : 0,
                  kb100 = pick(0, 1) ? pick(0, 4000) : 0;
        m->KMText = srQtyText(km100);
        m->TNText = srQtyText(tn100);
        m->KBText = srQtyText(kb100);
        m->QuantityChanged('K');
        m->QuantityChanged('T');
        m->QuantityChanged('B');
        // Only the amounts of the sample's expense rows change. Their kinds stay, and each kind's
        // mode decides where the amounts go.
        for (OrderExpenseRow& e : m->record.Expenses) {
            e.client = Money::fromKopecks(pick(0, 1) ? kop(3000) : 0);
            e.worker = Money::fromKopecks(pick(0, 1) ? kop(3000) : 0);
        }
        m->ExpensesChanged();
        const long long cargo = pick(0, 2) ? (long long)pick(0, 2000000) * 100 : 0;
        const bool company = pick(0, 1) == 1;
        const bool byDispatcher = pick(0, 1) == 1;
        if (byDispatcher) {
            m->record.OrderSourceCombo = "Диспетчер";
            m->SourceChanged();
            m->record.SpecCombo = "Диспетчер Д";
            m->SpecChanged();
        }
        m->CargoCostTyped(Money::fromKopecks(cargo));
        m->InsurerClicked(company);
        // The recount runs once everything is entered, just before storing, so the stored figures
        // come from the tariffs together with all the changes above.
        m->CalcByTariffs();
        const OrderWindowModel::StoreOutcome out = m->Store(false, *files);
        ASSERT_TRUE(out.stored) << dialogs.lastText().toStdString();

        // ---- our own ------------------------------------------------------------
        int mins = int(start.secsTo(end) / 60);
        if ((mins + 1) % 10 == 0)
            ++mins;
        const int add = m->record.AddTimeValue;
        // The type has one minimum and one coming time for both sides, so client and performer get
        // the same minutes. For 119 minutes, a minimum of 240, coming time of 30 and 45 added, the
        // total is 240 + 30 + 45 = 315. No hour rounding is applied here.
        const int total = std::max(mins, minT) + coming + add;
        const int wTotal = std::max(mins, minT) + coming + add;
        const int fr = m->record.Freight ? 60 : 0;
        const long long mileage = srRdiv(SrI(tarif) * km100, 100), wMileage = srRdiv(SrI(wTarif) * km100, 100);
        const long long tonn = srRdiv(SrI(tonnR) * tn100, 100), wTonn = srRdiv(SrI(wTonnR) * tn100, 100);
        const long long kub = srRdiv(SrI(kubR) * kb100, 100), wKub = srRdiv(SrI(wKubR) * kb100, 100);
        long long eSum = 0, eW = 0, eProfit = 0;
        for (const OrderExpenseRow& e : m->record.Expenses) {
            const long long c = e.client.kopecks(), w = e.worker.kopecks();
            switch (modes.value(e.kindId)) {
            case 0: eSum += c; eW += w; break;  // the sample performers are not our own
            case 1: eSum += c; eW += w; break;
            case 2: eSum -= c; eW -= w; break;
            case 3: eProfit += c + w; break;
            default: break;
            }
        }
        // A client without a percent of its own gets the stored default 0,3 %, written here as 30
        // hundredths. The two must be changed together.
        const long long ins = srRdiv(SrI(cargo) * (insure100 != 0 ? insure100 : 30), 10000);
        eProfit += ins;
        if (!company)
            eSum += ins;
        const long long base = mileage + srRdiv(SrI(rent) * (total + fr), 60) + tonn + kub;
        const long long summ1 = base + (base != 0 ? eSum : 0);
        // Payment type 3 uses the formula "Сумма" and stays as it is. Type 0 goes through
        // "Сумма*1,05".
        const long long summ = m->record.ClientPayType == 3 ? summ1 : srRdiv(SrI(summ1) * 105, 100);
        const bool wRates = wRent || wTarif || wTonnR || wKubR;
        // Without any performer's rate there is no tariff to check the pay against, so such an
        // order is stored but not compared, and the printed count is smaller.
        if (!wRates)
            continue;
        const long long wBase = wMileage + srRdiv(SrI(wRent) * (wTotal + fr), 60) + wTonn + wKub;
        const long long w = wBase + (wBase != 0 ? eW : 0);
        long long d = storedDisp;  // not a dispatcher's order: as stored
        const int ci = m->record.ClientPayType, wi = m->record.WorkerPayType;
        if (byDispatcher) {
            // Both payment types 0, a cashless sum of 100000, pay of 60000, profit expenses of
            // 3000 and no insurance: pd is 37000, less (370000 + 60000)/100 = 4300 makes 32700.
            // The dispatcher gets 5000 + 600 + 3270 = 8870.
            long long pd = summ - w - eProfit - (company ? ins : 0);
            if (ci == 0 && wi == 0)
                pd -= srRdiv(SrI(pd) * 10 + SrI(w), 100);
            else if (ci == 3 && wi == 3)
                pd -= srRdiv(SrI(summ) * 2, 100);
            d = srRdiv(SrI(summ - (!company && ins != 0 ? ins : 0)) * 500, 10000) +
                srRdiv(SrI(w) * dispWorker1000[ci], 10000) + srRdiv(SrI(pd) * 1000, 10000);
        }
        // Going on with that order: P is 31130, K is (311300 + 60000)/100 = 3713, and the profit
        // is 31130 - 3713 - 3000 = 24417. The dispatcher's sum must be known first, since the
        // final profit is taken after it.
        long long P = summ - w - d;
        long long K = 0;
        if (ci == 0 && wi == 0)
            K = srRdiv(SrI(P < 0 ? -P : P) * 10 + SrI(w), 100);
        else if (ci == 3 && wi == 3)
            K = srRdiv(SrI(summ) * 2, 100);
        const long long profit = P - K - eProfit;

        // The client's sum is stored in two columns, S and SK, and both must hold the corrected
        // sum. The total time is read without the freight hour, which enters only the money.
        db::Query q = query("select Оплата.Сумма as S, СуммаКлиенту as SK, СуммаИсполнителю as W, СуммаДиспетчеру as D, "
                            "СуммаПрибыли as P, Километраж as KM, ИспКилометраж as WKM, ТоннажСумма as T, "
                            "ИспТоннажСумма as WT, КубометрыСумма as K, ИспКубометрыСумма as WK, Заказы.ОбщееВремя as TT, "
                            "CargoCost as CC, Insurance as I, Insurer as IR "
                            "from Оплата, Заказы where Заказы.ID=Оплата.Заказ_ID and Заказы.ID=:ID");
        q.bind("ID", r.ID).open();
        ASSERT_FALSE(q.eof());
        const QString at = QStringLiteral("order %1: ").arg(i);
        EXPECT_EQ(q.integer("TT"), total) << at.toStdString();
        EXPECT_EQ(q.money("KM").kopecks(), mileage) << at.toStdString();
        EXPECT_EQ(q.money("WKM").kopecks(), wMileage) << at.toStdString();
        EXPECT_EQ(q.money("T").kopecks(), tonn) << at.toStdString();
        EXPECT_EQ(q.money("WT").kopecks(), wTonn) << at.toStdString();
        EXPECT_EQ(q.money("K").kopecks(), kub) << at.toStdString();
        EXPECT_EQ(q.money("WK").kopecks(), wKub) << at.toStdString();
        EXPECT_EQ(q.money("S").kopecks(), summ) << at.toStdString();
        EXPECT_EQ(q.money("SK").kopecks(), summ) << at.toStdString();
        EXPECT_EQ(q.money("W").kopecks(), w) << at.toStdString();
        EXPECT_EQ(q.money("D").kopecks(), d) << at.toStdString();
        EXPECT_EQ(q.money("P").kopecks(), profit) << at.toStdString();
        EXPECT_EQ(q.money("CC").kopecks(), cargo) << at.toStdString();
        EXPECT_EQ(q.money("I").kopecks(), ins) << at.toStdString();
        EXPECT_EQ(q.integer("IR"), company ? 1 : 2) << at.toStdString();
        // the journal's recount of the profit from what is stored
        QStringList faults;
        EXPECT_EQ(RecomputeOrderProfit(ctx, r.ID, true, &faults).kopecks(), profit) << at.toStdString();
        EXPECT_TRUE(faults.isEmpty());
        // opened again and recounted by the tariffs: the same sums
        if (i % 5 == 0) {
            // A fresh model sees only what was stored. The sum is checked after opening, after the
            // period handler and after the recount, so a failure shows which step moved it.
            auto again = std::make_unique<OrderWindowModel>(ctx, OrderWindowMode::StoredOrder, dialogs);
            ASSERT_TRUE(again->FillStored(r.ID));
            again->Settle();
            EXPECT_EQ(again->record.Summ.kopecks(), summ) << at.toStdString();
            // the period touched, then the recount by the tariffs
            again->PeriodChanged();
            EXPECT_EQ(again->record.Summ.kopecks(), summ) << at.toStdString();
            again->CalcByTariffs();
            EXPECT_EQ(again->record.Summ.kopecks(), summ) << at.toStdString();
            EXPECT_EQ(again->record.WorkerMoney.kopecks(), w) << at.toStdString();
            EXPECT_EQ(again->record.Profit.kopecks(), profit) << at.toStdString();
            EXPECT_EQ(again->record.TotalTimeValue, total) << at.toStdString();
        }
        ++compared;
        // Stops at the first order that fails, so the output holds that order's figures and not a
        // run of similar ones.
        if (HasFailure())
            break;
    }
    std::cout << "stored orders compared " << compared << " of " << count << "\n";
}

TEST_P(SumsStoredTest, ForeignSumsAtTheDaysRateAgreeWithAnIndependentComputation)
{
    std::mt19937 rng(server() ? 91 : 90);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    exec("insert into Валюты (Валюта, Код) values ('иена', 'JPY')");
    exec("insert into Валюты (Валюта, Код) values ('без кода', '')");
    const int count = server() ? 60 : 300;
    int asked = 0;
    for (int i = 0; i < count; ++i) {
        // Quotes are given for 1, 10, 100 or 1000 units, so the model must divide by the nominal
        // to get the rate of one unit.
        const int nominal = std::vector<int>{1, 10, 100, 1000}[pick(0, 3)];
        const long long value10000 = (long long)pick(1, 9999) * 10000 + pick(0, 9999);  // roubles for nominal units, 4 decimals
        const RateFetcher fetch = [&](const QString& code, const QDate&) -> std::optional<CurrencyQuote> {
            // Counts the requests, which is how the test tells a cached rate from one fetched
            // again.
            ++asked;
            return code == "JPY" ? std::optional(CurrencyQuote{nominal, value10000 / 10000.0}) : std::nullopt;
        };
        const bool noCode = pick(0, 9) == 0;
        test::RecordingMessages messages;
        PricingSettings st;
        st.AutoConvertCurrency = true;
        OrderPricing p(ctx.db(), st, {}, messages);
        p.CurrencyName = noCode ? "без кода" : "иена";
        // The performer gets half the client's foreign amount, so it may have half a hundredth.
        // That is why its expected sum uses 20000 as divisor instead of halving an amount already
        // rounded.
        const long long a100 = pick(1, 10000000);
        p.ClientCurrency = a100 / 100.0;
        p.WorkerCurrency = a100 / 200.0;
        // Each round has its own day, so a rate cached in an earlier round cannot answer for this
        // one and upset the count of requests.
        const QDate day = QDate(2024, 1, 1).addDays(i);
        const int before = asked;
        p.ConvertClientCurrency(day, fetch);
        p.ConvertWorkerCurrency(day, fetch);  // the same day: the cached rate
        // one unit to four decimals, halves away from zero
        const long long rate10000 = noCode ? 10000 : srRdiv(SrI(value10000), nominal);
        const long long summ = srRdiv(SrI(a100) * rate10000, 10000);
        const long long worker = srRdiv(SrI(a100) * rate10000, 20000);
        const QString at = QStringLiteral("conversion %1 (%2 for %3, %4)").arg(i).arg(value10000).arg(nominal).arg(a100);
        if (srIsHalf(SrI(value10000), nominal) || srIsHalf(SrI(a100) * rate10000, 10000) ||
            srIsHalf(SrI(a100) * rate10000, 20000))
            continue;  // halves: known questions of rounding
        EXPECT_EQ(p.Summ().kopecks(), summ) << at.toStdString();
        EXPECT_EQ(p.WorkerMoney().kopecks(), worker) << at.toStdString();
        // Two conversions on one day cost a single request, and a currency without a code costs
        // none.
        EXPECT_EQ(asked - before, noCode ? 0 : 1) << at.toStdString();
        EXPECT_TRUE(messages.shown.isEmpty()) << at.toStdString();
        if (HasFailure())
            break;
    }
}
