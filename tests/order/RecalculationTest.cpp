// Recalculating an order's money twice gives the same sums: a sum without
// rates (typed by the user, or stored so) is not given its expenses,
// services and correction a second time; a frozen sum is changed by no
// recalculation, correction or conversion.
#include "order/CalcFormulas.h"
#include "order/OrderPricing.h"
#include "platform/db/Database.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Recalculates an order's client and performer sums more than once and checks that they settle
// after the first pass, follow a change in the expenses, and stay put once frozen. The first and
// last tests run a table of cases, each on a fresh bench, so that no rates, sums or messages pass
// from one case to the next. The helpers supply rates, one expense and one service. A case with
// formulas must call LoadClientFormulas itself, as the bench just hands the table to OrderPricing.
Money recalcRub(double r)
{
    return Money::fromDouble(r);
}

// db and messages stand before p because members are initialised in declaration order and p's
// constructor takes both. The fixed clock and times make the hourly sums predictable: two hours at
// 500 give the client 1000, two hours at 400 give the performer 800.
struct RecalcBench {
    db::Database db;
    test::RecordingMessages messages;
    OrderPricing p;
    explicit RecalcBench(CalcFormulaTable f = {}) : p(db, PricingSettings{}, std::move(f), messages)
    {
        p.now = QDateTime(QDate(2024, 5, 15), QTime(12, 0));
        p.in.StartDate = p.in.EndDate = QStringLiteral("15.05.2024");
        p.in.StartTime = QStringLiteral("08:00");
        p.in.EndTime = QStringLiteral("10:00");  // 120 minutes
    }
};

void recalcClientRates(OrderPricing& p)
{
    p.rates.Rent = recalcRub(500);
}

void recalcWorkerRates(OrderPricing& p)
{
    p.rates.WorkerPrice = recalcRub(400);
}

void recalcExtras(OrderPricing& p)
{
    p.expenses = {{QStringLiteral("Парковка"), recalcRub(200), recalcRub(150), 1, false}};
    p.in.ServicesShown = true;
    // Two units at 50 add 100 to the client's sum, and two at 30 add 60 to the performer's. With
    // the expense above, the extras come to 300 and 210.
    p.services = {{1, QStringLiteral("Упаковка"), false, 2, recalcRub(50), recalcRub(30), {}, {}}};
    // The rows are assigned directly with their last two fields empty, so the totals are worked
    // out here, before a recalculation needs them.
    p.CalcServiceTotals();
}

CalcFormulaTable recalcFormulas(QHash<QString, QString> rows)
{
    // The hash is taken by value, so this extra row reaches the table without changing the
    // caller's rows.
    rows.insert(kCommonRulesKey, QStringLiteral("1"));
    return CalcFormulaTable(rows);
}

}  // namespace

TEST(Recalculation, TwiceGivesTheSameSums)
{
    struct Case {
        const char* what;
        CalcFormulaTable table;
        std::function<void(OrderPricing&)> setUp;
        Money summ, worker;  // after the first recalculation
    };
    const QList<Case> cases = {
        {"rates on both sides", {},
         [](OrderPricing& p) {
             recalcClientRates(p);
             recalcWorkerRates(p);
             recalcExtras(p);
         },
         recalcRub(1000 + 200 + 100), recalcRub(800 + 150 + 60)},
        {"a typed client sum, the performer's by rates", {},
         [](OrderPricing& p) {
             recalcWorkerRates(p);
             recalcExtras(p);
             // Typed before the first recalculation, 1000 does not yet hold the extras: the first
             // pass makes it 1300 and later passes must leave it there.
             p.setSumm(recalcRub(1000));
         },
         recalcRub(1000 + 200 + 100), recalcRub(800 + 150 + 60)},
        {"a typed performer sum, the client's by rates", {},
         [](OrderPricing& p) {
             recalcClientRates(p);
             recalcExtras(p);
             p.setWorkerMoney(recalcRub(700));
         },
         recalcRub(1000 + 200 + 100), recalcRub(700 + 150 + 60)},
        {"fixed rates", {},
         [](OrderPricing& p) {
             p.in.FixTarif = true;
             p.rates.Client_FixPrice = recalcRub(5000);
             p.rates.Worker_FixPrice = recalcRub(4000);
             recalcExtras(p);
         },
         recalcRub(5000 + 200 + 100), recalcRub(4000 + 150 + 60)},
        {"a typed sum corrected for cashless payment",
         recalcFormulas({{QStringLiteral("Client_Cashless"), QStringLiteral("Сумма*1,1")}}),
         [](OrderPricing& p) {
             recalcWorkerRates(p);
             p.expenses = {{QStringLiteral("Парковка"), recalcRub(200), recalcRub(150), 1, false}};
             p.LoadClientFormulas();
             // The expense goes in before the correction: (1000 + 200) * 1.1 = 1320. Applying the
             // correction again to the result would give 1452. The performer has no such formula
             // and stays at 800 + 150.
             p.setSumm(recalcRub(1000));
         },
         recalcRub(1320), recalcRub(950)},
        {"the driver's percent", {},
         [](OrderPricing& p) {
             recalcWorkerRates(p);
             recalcClientRates(p);
             // The percent takes the place of the performer's hourly rate and is counted on the
             // client's 1000 without the expense: 100, plus the performer's own 150 for parking,
             // gives 250.
             p.WorkerPercent = 10;
             p.expenses = {{QStringLiteral("Парковка"), recalcRub(200), recalcRub(150), 1, false}};
         },
         recalcRub(1200), recalcRub(250)},
        {"the performer's formula without a text keeps a typed sum",
         recalcFormulas({{kUseWorkerSummFormulaKey, QStringLiteral("1")}}),
         [](OrderPricing& p) {
             recalcClientRates(p);
             p.LoadClientFormulas();
             p.expenses = {{QStringLiteral("Парковка"), recalcRub(200), recalcRub(150), 1, false}};
             // The formula is switched on but has no text, so the typed 600 stands as the base and
             // gains 150.
             p.setWorkerMoney(recalcRub(600));
         },
         recalcRub(1200), recalcRub(750)},
        {"a stored sum that holds its expenses and services", {},
         [](OrderPricing& p) {
             recalcWorkerRates(p);
             recalcExtras(p);
             // Restored sums count as already holding the extras, unlike a sum typed before the
             // first pass. 1300 must not become 1600.
             p.RestoreSums(recalcRub(1300), recalcRub(1010), {}, {}, {});
         },
         recalcRub(1300), recalcRub(1010)},
    };
    for (const Case& c : cases) {
        RecalcBench b(c.table);
        c.setUp(b.p);
        b.p.CalcSumm();
        EXPECT_EQ(b.p.Summ(), c.summ) << c.what << " (first): " << MoneyToStr(b.p.Summ()).toStdString();
        EXPECT_EQ(b.p.WorkerMoney(), c.worker) << c.what << " (first): " << MoneyToStr(b.p.WorkerMoney()).toStdString();
        // Again, by two roads that recalculate.
        b.p.CalcSumm();
        b.p.in.KM = QStringLiteral("0");
        b.p.KMPropertiesChange();
        EXPECT_EQ(b.p.Summ(), c.summ) << c.what << " (again): " << MoneyToStr(b.p.Summ()).toStdString();
        EXPECT_EQ(b.p.WorkerMoney(), c.worker) << c.what << " (again): " << MoneyToStr(b.p.WorkerMoney()).toStdString();
        EXPECT_TRUE(b.messages.shown.isEmpty()) << c.what;
    }
}

TEST(Recalculation, ATypedSumFollowsTheChangeOfItsExpenses)
{
    RecalcBench b;
    recalcWorkerRates(b.p);
    b.p.setSumm(recalcRub(1000));
    b.p.CalcSumm();
    EXPECT_EQ(b.p.Summ(), recalcRub(1000));
    b.p.expenses = {{QStringLiteral("Парковка"), recalcRub(200), recalcRub(0), 1, false}};
    b.p.CalcSumm();
    EXPECT_EQ(b.p.Summ(), recalcRub(1200));
    // The change replaces the earlier 200 instead of adding to it: 1200 - 200 + 50 = 1050.
    b.p.expenses[0].client = recalcRub(50);
    b.p.CalcSumm();
    EXPECT_EQ(b.p.Summ(), recalcRub(1050));
    // Typed over: the new sum holds what is added now.
    b.p.setSumm(recalcRub(2000));
    b.p.CalcSumm();
    b.p.CalcSumm();
    // The expense of 50 was already counted when 2000 was typed, so neither pass may raise the sum
    // to 2050.
    EXPECT_EQ(b.p.Summ(), recalcRub(2000));
}

TEST(Recalculation, AFrozenSumIsChangedByNothing)
{
    struct Case {
        const char* what;
        CalcFormulaTable table;
        std::function<void(OrderPricing&)> run;
    };
    const QList<Case> cases = {
        {"the rates", {}, [](OrderPricing& p) { p.CalcSumm(); }},
        {"the client's correction",
         recalcFormulas({{QStringLiteral("Client_Cashless"), QStringLiteral("Сумма*2")}}),
         [](OrderPricing& p) {
             p.LoadClientFormulas();
             p.CalcSumm();
             p.CorrectTotalSumm();
         }},
        {"the performer's formula",
         recalcFormulas({{kUseWorkerSummFormulaKey, QStringLiteral("1")},
                   {QStringLiteral("Other_Worker_Cashless"), QStringLiteral("Сумма*0,5")}}),
         [](OrderPricing& p) {
             p.LoadClientFormulas();
             p.CalcSumm();
             p.CalcWorker();
             // A new client sum is a further occasion for the performer's formula to run; half of
             // 9999 must not replace the frozen 45.
             p.setSumm(recalcRub(9999));
         }},
        {"the driver's percent", {},
         [](OrderPricing& p) {
             p.WorkerPercent = 50;
             p.CalcSumm();
             p.CalcDriverPercent();
             p.setSumm(recalcRub(9999));
         }},
        {"the expenses and services", {},
         [](OrderPricing& p) {
             recalcExtras(p);
             p.CalcSumm();
         }},
        {"a currency conversion", {},
         [](OrderPricing& p) {
             p.settings.AutoConvertCurrency = true;
             p.ClientCurrency = p.WorkerCurrency = 100;
             p.CurrencyName = QStringLiteral("Евро");
             // The quote comes from a local function that ignores the currency and date, so the
             // case needs no outside source. At 90 for one unit, a conversion that got through
             // would show plainly in either sum.
             const RateFetcher fetch = [](const QString&, const QDate&) { return CurrencyQuote{1, 90}; };
             p.ConvertClientCurrency(QDate(2024, 5, 15), fetch);
             p.ConvertWorkerCurrency(QDate(2024, 5, 15), fetch);
         }},
    };
    for (const Case& c : cases) {
        RecalcBench b(c.table);
        recalcClientRates(b.p);
        recalcWorkerRates(b.p);
        b.p.setSumm(recalcRub(123));
        b.p.setWorkerMoney(recalcRub(45));
        // The flags go on after the sums are typed. Without them the rates set above could bring
        // back 1000 and 800 in place of 123 and 45.
        b.p.FixClientMoney = b.p.FixWorkerMoney = true;
        // The cases are picked out by the text of their label, so renaming either label in the
        // table means changing it here too.
        if (QString::fromUtf8(c.what) == u"the driver's percent" || QString::fromUtf8(c.what) == u"the performer's formula") {
            // The setSumm of the case may change the client's sum: the
            // performer's is what stays frozen.
            c.run(b.p);
            EXPECT_EQ(b.p.WorkerMoney(), recalcRub(45)) << c.what;
            continue;
        }
        c.run(b.p);
        EXPECT_EQ(b.p.Summ(), recalcRub(123)) << c.what;
        EXPECT_EQ(b.p.WorkerMoney(), recalcRub(45)) << c.what;
    }
}
