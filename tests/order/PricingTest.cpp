/*
 * Pins an order's price arithmetic to figures worked out by hand, from rounding a single kopeck up
 * to the client's sum, the performer's and dispatcher's pay and the profit. Inputs, rates and
 * settings are written straight into the fields of an OrderPricing, a handler or CalcSumm is
 * called, and the results are read back from the same object. The order of those calls matters:
 * quantity handlers turn typed texts into partial sums, formulas are loaded once the firm and
 * rules are set, and CalcSumm then builds on both. A randomised test closes the gap between the
 * hand-picked cases by checking that the profit is what remains of the client's sum. Insurance
 * rules and the payment panel's texts are checked in the same way, by literal expected values.
 */
#include "OrderTestSupport.h"
#include "PricingTestSupport.h"
#include "order/CurrencyInsurance.h"
#include "order/OrderOwnRate.h"
#include "order/OrderPricing.h"
#include "order/PaymentPanel.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <random>

using namespace kv;
using kv::db::Query;
using kv::test::pricingRub;

namespace {

// Failure messages go to a standard stream, which cannot print a QString, hence the conversion to
// std::string.
std::string pricingText(Money m)
{
    return MoneyToStr(m).toStdString();
}

// A model without a database, for what needs none.
struct PricingBench {
    // The model is built from db and messages, so both have to be declared above it: members are
    // constructed in declaration order and destroyed in reverse.
    db::Database db;
    test::RecordingMessages messages;
    OrderPricing p;
    explicit PricingBench(PricingSettings s = {}, CalcFormulaTable f = {}) : p(db, std::move(s), std::move(f), messages)
    {
        // A fixed clock keeps the results the same on each run. The billable time cases rely on it
        // when a typed date cannot be read.
        p.now = QDateTime(QDate(2024, 5, 15), QTime(12, 0));
    }
};

}  // namespace

// ---- Money helpers ---------------------------------------------------------------

TEST(PricingMoney, CutKopecksMoneyToStrAndTypedAmounts)
{
    EXPECT_EQ(CutKopecks(pricingRub(1234.99), true), pricingRub(1234));
    // Cutting goes towards zero: -5,70 becomes -5, where rounding down would give -6.
    EXPECT_EQ(CutKopecks(pricingRub(-5.7), true), pricingRub(-5));
    EXPECT_EQ(CutKopecks(pricingRub(1234.99), false), pricingRub(1234.99));

    EXPECT_EQ(MoneyToStr(pricingRub(1234.5)), "1234,50");
    EXPECT_EQ(MoneyToStr(pricingRub(1234)), "1234");
    // The sign has to be kept even though the whole roubles are 0 and cannot carry it.
    EXPECT_EQ(MoneyToStr(pricingRub(-0.05)), "-0,05");

    struct Case {
        QString text;
        std::optional<Money> value;
    };
    // Comma and point both work as the decimal mark, and plain or non-breaking spaces may group
    // the thousands. A third decimal is rounded, so 12,345 gives 12,35. Text with two marks or no
    // number gives nullopt, which a caller can tell from a typed 0.
    const QList<Case> cases = {
        {"1 234,50", pricingRub(1234.5)}, {"1234.5", pricingRub(1234.5)}, {"1\u00A0234,5", pricingRub(1234.5)},
        {"-0,01", pricingRub(-0.01)},     {"12,345", pricingRub(12.35)},  {"12,3,4", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAmount(c.text), c.value) << c.text.toStdString();

    // Products are rounded to the kopeck once, in kopecks.
    EXPECT_EQ(MulDiv(pricingRub(500), 150, 60), pricingRub(1250));
    // 333,33 × 61 / 60 = 338,8855, so 338,89. Dividing first and rounding to 5,56 a minute would
    // drift to 339,16.
    EXPECT_EQ(MulDiv(pricingRub(333.33), 61, 60), pricingRub(338.89));
    // Half a kopeck below zero goes away from zero as well: -0,005 becomes -0,01, not 0.
    EXPECT_EQ(MulDiv(pricingRub(-0.01), 1, 2), pricingRub(-0.01));
    EXPECT_EQ(MulMoney(pricingRub(20), ParseQuantity("12,5")), pricingRub(250));
    EXPECT_EQ(MulMoney(pricingRub(0.1), 3), pricingRub(0.3));
    EXPECT_EQ(ParseQuantity("2.5"), 2.5);
    // Unlike ParseAmount, unreadable text is a plain 0 here, so a caller cannot tell it from a
    // typed 0.
    EXPECT_EQ(ParseQuantity("x"), 0);
}

TEST(PricingMoney, TimeTexts)
{
    EXPECT_EQ(HoursMinutesText(5), "0:05");
    EXPECT_EQ(HoursMinutesText(130), "2:10");
    EXPECT_EQ(NormTimeText(90), "1:30");
    // A full day of 1440 minutes is still written as hours; the longer spans below switch to days
    // and decimal hours.
    EXPECT_EQ(NormTimeText(1440), "24:00");
    EXPECT_EQ(NormTimeText(1500), "1 дн. 1,0 ч.");
    // 2900 minutes are 2 days of 1440 and 20 minutes over; 20 / 60 = 0,33 is shown as 0,3.
    EXPECT_EQ(NormTimeText(2900), "2 дн. 0,3 ч.");
}

// ---- Billable time -----------------------------------------------------------------

TEST(PricingTime, BillableMinutesAroundTheMinimumsAndMidnight)
{
    struct Case {
        const char* what;
        QString startDate, startTime, endDate, endTime;
        // The first pair bounds the client's time, the second the performer's. Each side takes the
        // larger of the worked time and its own minimum, then adds its own delivery time.
        int min, coming, workerMin, workerComing;
        bool roundUp, freight;
        int add;
        int total, workerTotal;
        QString label;
    };
    // Worked example for "the minimum of each side": 30 minutes were worked, the client pays
    // max(30, 120) + 30 = 150 and the performer gets max(30, 180) + 0 = 180. In "over midnight"
    // the span is 129 minutes, and the rule for a final 9 makes it 130. An end before the start
    // counts as no time worked, which leaves 60 + 30 = 90 for the client and 0 for the performer.
    const QList<Case> cases = {
        {"a count ending in 9 gains a minute", "15.05.2024", "08:00", "15.05.2024", "09:59", 0, 0, 0, 0, false, false, 0, 120, 120, "2:00"},
        {"118 stays", "15.05.2024", "08:00", "15.05.2024", "09:58", 0, 0, 0, 0, false, false, 0, 118, 118, "1:58"},
        {"end before start: the minimum and delivery", "15.05.2024", "10:00", "15.05.2024", "09:00", 60, 30, 0, 0, false, false, 0, 90, 0, "1:30"},
        {"rounded up to the hour", "15.05.2024", "08:00", "15.05.2024", "09:01", 0, 0, 0, 0, true, false, 0, 120, 120, "2:00"},
        {"a whole hour stays", "15.05.2024", "08:00", "15.05.2024", "09:00", 0, 0, 0, 0, true, false, 0, 60, 60, "1:00"},
        {"over midnight", "15.05.2024", "23:00", "16.05.2024", "01:09", 0, 0, 0, 0, false, false, 0, 130, 130, "2:10"},
        {"the minimum of each side", "15.05.2024", "08:00", "15.05.2024", "08:30", 120, 30, 180, 0, false, false, 0, 150, 180, "2:30"},
        {"forwarding hour shown, not in the minutes", "15.05.2024", "08:00", "15.05.2024", "10:00", 0, 0, 0, 0, false, true, 0, 120, 120, "3:00"},
        {"extra time in both", "15.05.2024", "08:00", "15.05.2024", "10:00", 0, 0, 0, 0, false, false, 30, 150, 150, "2:30"},
        {"a date that is not one: now to now", "31.02.2024", "08:00", "15.05.2024", "12:00", 60, 0, 0, 0, false, false, 0, 60, 0, "1:00"},
    };
    for (const Case& c : cases) {
        PricingBench b({.RoundUpHour = c.roundUp});
        auto& p = b.p;
        p.in.StartDate = c.startDate;
        p.in.StartTime = c.startTime;
        p.in.EndDate = c.endDate;
        p.in.EndTime = c.endTime;
        p.in.Freight = c.freight;
        p.in.AddTimeMinutes = c.add;
        p.rates.MinTimeValue = c.min;
        p.rates.ComingTimeValue = c.coming;
        p.rates.WorkerMinTimeValue = c.workerMin;
        p.rates.WorkerComingTimeValue = c.workerComing;
        // CalcTotal reads the typed dates and times together with the rates, so all of them have
        // to be set before it runs.
        p.CalcTotal();
        EXPECT_EQ(p.TotalTimeValue, c.total) << c.what;
        EXPECT_EQ(p.WorkerTotalTimeValue, c.workerTotal) << c.what;
        // The label follows the client's minutes, not the performer's (2:30 beside 180), and adds
        // the forwarding hour that the minutes leave out (3:00 beside 120).
        EXPECT_EQ(p.TotalTime, c.label) << c.what;
    }
}

// ---- Sums ------------------------------------------------------------------------------

TEST(PricingSums, HourlyAndFixedSumsWithExpensesAndServices)
{
    // Common base of the hourly cases: 150 minutes at 500 an hour are 1250 and 12,5 km at 20 are
    // 250 for the client; the performer gets 1000 for the time and 187,50 for the distance. The
    // cases then change one thing on top of it, so a failure points at that one rule.
    auto hourly = [](PricingBench& b) {
        auto& p = b.p;
        p.in.StartDate = p.in.EndDate = "15.05.2024";
        p.in.StartTime = "08:00";
        p.in.EndTime = "10:30";  // 150 minutes
        p.rates.Rent = pricingRub(500);
        p.rates.Tarif = pricingRub(20);
        p.rates.WorkerPrice = pricingRub(400);
        p.rates.WorkerMilePrice = pricingRub(15);
        p.in.KM = "12,5";
    };
    struct Case {
        const char* what;
        std::function<void(PricingBench&)> setUp;
        Money summ, worker;
    };
    // Forwarding adds 60 minutes at each side's hourly rate: (150 + 60) × 500 / 60 = 1750 for the
    // client and 210 × 400 / 60 = 1400 for the performer. With kopecks hidden, 1187,50 is cut to
    // 1187 and not rounded to 1188.
    const QList<Case> cases = {
        {"time and kilometres", [&](PricingBench& b) { hourly(b); }, pricingRub(1250 + 250), pricingRub(1000 + 187.5)},
        {"the forwarding hour is billed to both",
         [&](PricingBench& b) { hourly(b); b.p.in.Freight = true; }, pricingRub(1750 + 250), pricingRub(1400 + 187.5)},
        {"expenses by mode",
         [&](PricingBench& b) {
             hourly(b);
             // The number after the two amounts is the mode. Modes 0 and 1 add to both sums, 2
             // takes away from both, 3 and 4 leave both alone: the client pays 1500 + 100 + 200 -
             // 30 = 1770 and the performer gets 1187,50 + 50 + 150 - 20 = 1367,50.
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 0, false},
                             {"Платная дорога", pricingRub(200), pricingRub(150), 1, false},
                             {"Скидка", pricingRub(30), pricingRub(20), 2, false},
                             {"Штраф", pricingRub(70), pricingRub(70), 3, false},
                             {"Прочее", pricingRub(999), pricingRub(999), 4, false}};
         },
         pricingRub(1500 + 100 + 200 - 30), pricingRub(1187.5 + 50 + 150 - 20)},
        {"an own performer's default expense goes to the profit",
         [&](PricingBench& b) {
             hourly(b);
             // With an own performer, a mode 0 expense still raises the client's sum by 100, but
             // the performer's 50 is not added to his pay.
             b.p.OurWorker = true;
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 0, false}};
         },
         pricingRub(1600), pricingRub(1187.5)},
        {"kopecks hidden", [&](PricingBench& b) { hourly(b); b.p.settings.EnableOrderHideZeros = true; }, pricingRub(1500),
         pricingRub(1187)},
        {"fixed rate", [](PricingBench& b) {
             // The fixed prices are whole totals, so no times or quantities are needed, and the
             // kopecks of 8000,50 stay because hiding them is not switched on.
             b.p.in.FixTarif = true;
             b.p.rates.Client_FixPrice = pricingRub(10000);
             b.p.rates.Worker_FixPrice = pricingRub(8000.5);
         },
         pricingRub(10000), pricingRub(8000.5)},
        {"services are added to a 0 sum, expenses are not",
         [](PricingBench& b) {
             b.p.in.FixTarif = true;
             b.p.rates.Worker_FixPrice = pricingRub(1000);
             b.p.in.ServicesShown = true;
             // Client_FixPrice is left unset, so the client's sum starts from 0: the services add
             // 2 × 150 = 300, while the expense of 100 is dropped. The performer has a base of
             // 1000 and so receives both, 2 × 100 for the services and 50 for the expense.
             b.p.services = {{1, "Упаковка", false, 2, pricingRub(150), pricingRub(100), {}, {}}};
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 1, false}};
             // The service totals are worked out in the set-up, before the loop below calls
             // CalcSumm to add them.
             b.p.CalcServiceTotals();
         },
         pricingRub(300), pricingRub(1000 + 50 + 200)},
        {"a frozen client sum stays",
         [&](PricingBench& b) {
             hourly(b);
             // The sum is stored before the freeze is switched on. CalcSumm then leaves the 777
             // alone, though the performer's side is still calculated in full and takes its 50 of
             // the expense.
             b.p.setSumm(pricingRub(777));
             b.p.FixClientMoney = true;
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 1, false}};
         },
         pricingRub(777), pricingRub(1187.5 + 50)},
        {"nothing to price leaves the sums", [](PricingBench& b) { b.p.setSumm(pricingRub(5)); }, pricingRub(5), pricingRub(0)},
    };
    for (const Case& c : cases) {
        PricingBench b;
        c.setUp(b);
        // Turns the typed kilometres into the mileage sums, which CalcSumm adds up; without this
        // step the distance part of each hourly case would be missing.
        b.p.KMPropertiesChange();
        b.p.CalcSumm();
        EXPECT_EQ(b.p.Summ(), c.summ) << c.what << ": " << pricingText(b.p.Summ());
        EXPECT_EQ(b.p.WorkerMoney(), c.worker) << c.what << ": " << pricingText(b.p.WorkerMoney());
    }
}

TEST(PricingSums, QuantitiesInsuranceAndStaff)
{
    // Tonne-kilometres: 100 km × 2 t × 3.
    {
        // With both quantities given, the tonne-kilometre sum lands in KubSumm at the Kub rate,
        // and the separate sums for distance (100 × 10) and weight (2 × 10) are left at 0.
        PricingBench b({.UseTKM = true});
        b.p.rates.Kub = pricingRub(3);
        b.p.rates.Tarif = pricingRub(10);
        b.p.rates.Tonn = pricingRub(10);
        b.p.in.KM = "100";
        b.p.in.TN = "2";
        b.p.KMPropertiesChange();
        EXPECT_EQ(b.p.KubSumm, pricingRub(600));
        EXPECT_EQ(b.p.Mileage, Money());
        EXPECT_EQ(b.p.TonnSumm, Money());
    }
    // Either field changed: tonne-kilometres only with both given; an empty
    // field becomes "0", the other one only with tonne-kilometres.
    {
        // A typed "0" counts as not given: the last row falls back to weight alone, 2 × 10 = 20,
        // just as an empty distance does.
        const struct {
            bool tkm;
            const char *km, *tn;
            // Chooses the one handler that runs. The field on the other side is not priced by it,
            // which is why 100 km and 2 t without tonne-kilometres give a mileage of 1000 and a
            // weight sum of 0.
            bool kmChanged;
            const char *kmAfter, *tnAfter;
            double mileage, tonn, kub;
        } cases[] = {
            {true, "100", "2", true, "100", "2", 0, 0, 600},   {true, "100", "2", false, "100", "2", 0, 0, 600},
            {true, "100", "", true, "100", "0", 1000, 0, 0},   {true, "", "2", false, "0", "2", 0, 20, 0},
            {false, "100", "", true, "100", "", 1000, 0, 0},   {false, "", "2", false, "", "2", 0, 20, 0},
            {false, "100", "2", true, "100", "2", 1000, 0, 0}, {true, "0", "2", false, "0", "2", 0, 20, 0},
        };
        for (const auto& c : cases) {
            PricingBench b({.UseTKM = c.tkm});
            b.p.rates.Kub = pricingRub(3);
            b.p.rates.Tarif = pricingRub(10);
            b.p.rates.Tonn = pricingRub(10);
            b.p.in.KM = c.km;
            b.p.in.TN = c.tn;
            if (c.kmChanged)
                b.p.KMPropertiesChange();
            else
                b.p.TNPropertiesChange();
            // Rebuilt from the inputs, so a failure shows which row of the table it belongs to.
            const std::string what = std::string(c.tkm ? "tkm " : "") + c.km + " km " + c.tn + " t";
            EXPECT_EQ(b.p.in.KM, c.kmAfter) << what;
            EXPECT_EQ(b.p.in.TN, c.tnAfter) << what;
            EXPECT_EQ(b.p.Mileage, pricingRub(c.mileage)) << what;
            EXPECT_EQ(b.p.TonnSumm, pricingRub(c.tonn)) << what;
            EXPECT_EQ(b.p.KubSumm, pricingRub(c.kub)) << what;
        }
    }
    // An insurance row counts only through the insurance fields.
    {
        // The 500 stands both in the field and in an expense row, and has to count once. If the
        // client pays it, the sum is 500 + 100 = 600; counting the row too would give 1100.
        PricingBench b;
        b.p.Insurance = pricingRub(500);
        b.p.expenses = {{"Страховка груза", pricingRub(500), pricingRub(0), 1, false}, {"Парковка", pricingRub(100), pricingRub(0), 1, true}};
        // One bench serves both turns, so CalcExpenseSums has to start its totals afresh; carrying
        // them over would give 700 on the second turn.
        for (bool ours : {true, false}) {
            b.p.Insurer1 = ours;
            b.p.CalcExpenseSums();
            EXPECT_EQ(b.p.CurExpenSum, ours ? pricingRub(100) : pricingRub(600));
            // The same for either payer: when the client pays, the 500 that raised his sum is
            // taken off the profit again, and when the company pays, it simply lowers the profit.
            EXPECT_EQ(b.p.CurExpenProfit, pricingRub(500));
            // The last value of an expense row sorts it: true puts the parking's 100 under the
            // expenses without NDS. The 500 with NDS comes from the insurance field, as its row is
            // skipped.
            EXPECT_EQ(b.p.CurExpenWithNDS, pricingRub(500));
            EXPECT_EQ(b.p.CurExpenWithoutNDS, pricingRub(100));
        }
    }
    // Staff hours to one decimal (halves to even), per piece 1; the service
    // takes the staff's hours.
    {
        PricingBench b;
        b.p.in.ServicesShown = true;
        // The count starts at 0 on purpose, since CalcStaff has to replace it with the hours of
        // the staff who carry the same service name.
        b.p.services = {{1, "Грузчик", false, 0, pricingRub(300), pricingRub(200), {}, {}}};
        b.p.staff = {
            {1, "Иванов", "Грузчик", "15.05.2024  08:00", "15.05.2024  09:33", false, 0, pricingRub(300), {}},  // 1.55 -> 1.6
            {2, "Петров", "Грузчик", "15.05.2024  08:00", "15.05.2024  08:15", false, 0, pricingRub(300), {}},  // 0.25 -> 0.2
            {3, "Сидоров", "Сборка", "", "", true, 0, pricingRub(1000), {}},
        };
        b.p.CalcStaff();
        EXPECT_DOUBLE_EQ(b.p.staff[0].quantity, 1.6);
        EXPECT_DOUBLE_EQ(b.p.staff[1].quantity, 0.2);
        EXPECT_DOUBLE_EQ(b.p.staff[2].quantity, 1);
        EXPECT_EQ(b.p.staff[0].cost, pricingRub(480));
        EXPECT_EQ(b.p.staff[2].cost, pricingRub(1000));
        // The sum of the rounded hours, 1.6 + 0.2, and not the rounded sum of 1.55 + 0.25. At 300
        // an hour that makes 540 for the client.
        EXPECT_DOUBLE_EQ(b.p.services[0].count, 1.8);
        EXPECT_EQ(b.p.ServiceClientTotal(), pricingRub(540));
    }
}

// A half kopeck is a half kopeck even where the binary double of a typed
// decimal falls a hair below it: worked out by hand, halves away from zero.
TEST(PricingSums, HalfKopecksOfTypedDecimalsRoundUp)
{
    // 2,51 t × 12,50 = 31,375; 1,13 km × 12,50 = 14,125; 0,57 m3 × 12,50 = 7,125.
    {
        // Each product below ends exactly on half a kopeck, so any loss in the binary value shows
        // at once: 31,375 has to become 3138 kopecks, and a product a hair lower would round to
        // 3137.
        PricingBench b;
        b.p.rates.Tonn = b.p.rates.Tarif = b.p.rates.Kub = pricingRub(12.5);
        b.p.rates.WorkerTonn = pricingRub(7.5);  // 2,51 × 7,50 = 18,825
        b.p.in.TN = "2,51";
        b.p.in.KM = "1,13";
        b.p.in.KB = "0,57";
        b.p.TNPropertiesChange();
        b.p.KMPropertiesChange();
        b.p.KBPropertiesChange();
        // Expected values are given in whole kopecks, so they do not depend on the conversion from
        // a double that is being tested.
        EXPECT_EQ(b.p.TonnSumm, Money::fromKopecks(3138));
        EXPECT_EQ(b.p.WRK_TonnSumm, Money::fromKopecks(1883));
        EXPECT_EQ(b.p.Mileage, Money::fromKopecks(1413));
        EXPECT_EQ(b.p.KubSumm, Money::fromKopecks(713));
    }
    // A service of 1,13 hours at 12,50: 14,125.
    {
        PricingBench b;
        b.p.in.ServicesShown = true;
        b.p.services = {{1, "Упаковка", false, 1.13, pricingRub(12.5), pricingRub(0), {}, {}}};
        b.p.CalcServiceTotals();
        EXPECT_EQ(b.p.ServiceClientTotal(), Money::fromKopecks(1413));
    }
    // 2,15 units of a currency at 1,5: 3,225.
    EXPECT_EQ(ConvertedAmount(2.15, 1.5), Money::fromKopecks(323));
    // The cashless correction "Сумма*1,18" of 100,25: 118,295.
    {
        // Pay type 0 selects the cashless formula here. 118,295 rounds up to 118,30.
        PricingBench b({.PayTypes = PayTypeNames()}, CalcFormulaTable({{"Client_Cashless", "Сумма*1,18"}}));
        b.p.LoadClientFormulas();
        b.p.in.ClientPayType = 0;
        b.p.setSumm(pricingRub(100.25));
        // Called directly, without CalcSumm: it applies the loaded formula to the current sum and
        // stores the result as the new one.
        b.p.CorrectTotalSumm();
        EXPECT_EQ(b.p.Summ(), Money::fromKopecks(11830));
    }
}

// The profitability is the profit's share of the sum in whole percents, a
// half going to the even neighbour, as worked out by hand.
TEST(PricingPay, ProfitabilityHalvesGoToTheEvenPercent)
{
    // Percents round differently from money: 42,5 goes down to the even 42, where halves away from
    // zero would give 43. The negative row shows the same rule with a sign, -57,5 to -58.
    const struct {
        double summ, worker;
        const char* shown;
    } cases[] = {
        {4000, 1700, "58%"},   // 2300 of 4000: 57,5 %
        {4000, 2300, "42%"},   // 1700 of 4000: 42,5 %
        {1000, 875, "12%"},    // 125 of 1000: 12,5 %
        {4000, 6300, "-58%"},  // -2300 of 4000: -57,5 %
        {3000, 2000, "33%"},
    };
    for (const auto& c : cases) {
        PricingBench b;
        // No calculation is started here; setting the two sums has to refresh the profitability by
        // itself.
        b.p.setWorkerMoney(pricingRub(c.worker));
        b.p.setSumm(pricingRub(c.summ));
        EXPECT_EQ(b.p.Profitability, c.shown) << c.summ << " " << c.worker;
    }
}

// ---- Pay -----------------------------------------------------------------------------

TEST(PricingPay, PerformerDispatcherAndProfitByEachMode)
{
    struct Case {
        const char* what;
        // Rules are looked up by name. With CommonRules at "0", a name ending in the firm's number
        // is preferred to the plain one, and an empty firm rule falls back to the plain one.
        QHash<QString, QString> formulas;
        std::function<void(OrderPricing&)> setUp;
        Money summ, worker, disp, profit;
        QStringList messages;
        Money price = {};  // what the order is priced at before the corrections; the sum when 0
    };
    // The dispatcher's pay depends on this source: a case below has a dispatcher formula but
    // another source, and pays 0.
    auto dispatcher = [](OrderPricing& p) { p.in.OrderSource = "Диспетчер"; };
    const QList<Case> cases = {
        {"the driver's percent", {}, [](OrderPricing& p) { p.WorkerPercent = 30; }, pricingRub(10000), pricingRub(3000), pricingRub(0),
         pricingRub(7000), {}},
        {"the performer's formula by pay type",
         {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}, {"Other_Worker_Cash", "Сумма*0,7"}},
         [](OrderPricing& p) { p.in.WorkerPayType = kCashPayType; }, pricingRub(10000), pricingRub(7000), pricingRub(0), pricingRub(3000), {}},
        {"an own performer's formula of the firm", {{"UseWorkerSummFormula", "1"}, {"CommonRules", "0"},
                                                   {"Our_Worker_Cashless", "Сумма*0,5"},
                                                   {"Our_Worker_Cashless_4", "Сумма*0,6"}},
         [](OrderPricing& p) {
             // Being an own performer selects the "Our_" formulas, and firm 4 the variant with its
             // number: 10000 × 0,6 = 6000 rather than 5000.
             p.OurWorker = true;
             p.in.FirmID = 4;
         },
         pricingRub(10000), pricingRub(6000), pricingRub(0), pricingRub(4000), {}},
        {"a faulty performer formula says so and keeps the sum", {{"UseWorkerSummFormula", "1"},
                                                                  {"Other_Worker_Cashless", "Сумма*("}},
         [](OrderPricing&) {}, pricingRub(10000), pricingRub(0), pricingRub(0), pricingRub(10000),
         {"Неверная формула расчета суммы исполнителю."}},
        {"dispatcher's percent of the sum less the client's insurance, kopecks kept",
         {},
         [&](OrderPricing& p) {
             // Pricing gives 9500 and the client's insurance brings it to 10000. The dispatcher
             // gets 2,5 % of 10000 - 500, which is 237,50. The profit is 10000 - 237,50 - 500 =
             // 9262,50, cut to 9262, while the dispatcher keeps his kopecks.
             dispatcher(p);
             p.settings.EnableOrderHideZeros = true;
             p.in.InsuranceShown = true;
             p.Insurance = pricingRub(500);
             p.Insurer1 = false;
             p.in.ClientPayType = 2;
             p.disp.SumPercents = {"2,5"};  // one line serves every pay type
         },
         pricingRub(10000), pricingRub(0), pricingRub(237.5), pricingRub(9262), {}, pricingRub(9500)},
        {"dispatcher's percents per pay type (by the performer's)",
         {},
         [&](OrderPricing& p) {
             // Mode 2 picks the line by the performer's pay type, here index 2: 3 % of the sum is
             // 300 and 10 % of the performer's 5000 is 500. The unreadable profit percent counts
             // as 0.
             dispatcher(p);
             p.disp.DispCashMode = 2;
             p.in.WorkerPayType = 2;
             p.WorkerPercent = 50;
             p.disp.SumPercents = {"1", "2", "3", "4"};
             p.disp.WorkerPercents = {"", "", "10", ""};
             p.disp.ProfitPercents = {"", "", "abc", ""};
         },
         pricingRub(10000), pricingRub(5000), pricingRub(300 + 500), pricingRub(4200), {}},
        {"dispatcher's formula with a negative profit base in parentheses",
         {{"Disp_Cashless", "2*Прибыль"}},
         [&](OrderPricing& p) {
             // The performer's 150 % leaves a profit base of 1000 - 1500 = -500, so the formula
             // gives -1000. A negative pay raises the profit: 1000 - 1500 + 1000 = 500.
             dispatcher(p);
             p.WorkerPercent = 150;
         },
         pricingRub(1000), pricingRub(1500), pricingRub(-1000), pricingRub(500), {}},
        {"not brought by a dispatcher: no dispatcher's pay", {{"Disp_Cashless", "Сумма*0,1"}},
         [](OrderPricing&) {}, pricingRub(1000), pricingRub(0), pricingRub(0), pricingRub(1000), {}},
        {"profit correction of the pay types", {{"Profit_00", "Сумма*0,2+Расход"}},
         [](OrderPricing& p) {
             // The correction is 10000 × 0,2 + 100 = 2100. The mode 3 expense also lowers the
             // profit directly, so its 100 comes off twice and 2800 remains.
             p.WorkerPercent = 50;
             p.expenses = {{"Штраф", pricingRub(100), pricingRub(0), 3, false}};
         },
         pricingRub(10000), pricingRub(5000), pricingRub(0), pricingRub(10000 - 5000 - 2100 - 100), {}},
        {"a faulty profit correction counts 0 and says so", {{"Profit_00", "Сумма*+"}},
         [](OrderPricing&) {}, pricingRub(1000), pricingRub(0), pricingRub(0), pricingRub(1000),
         {"<b>Неверная формула корректировки прибыли</b> для способов оплаты:<br>Клиент — с НДС;<br>Исполнитель — с НДС."}},
        {"the client's correction of the cash pay type", {{"Client_Cash", "Сумма*1,1"}, {"Client_Cashless", "Сумма"}},
         [](OrderPricing& p) { p.in.ClientPayType = kCashPayType; }, pricingRub(11000), pricingRub(0), pricingRub(0), pricingRub(11000), {},
         pricingRub(10000)},
        {"an empty client correction of a firm falls back to the common one",
         {{"CommonRules", "0"}, {"Client_Cashless", "Сумма+1"}, {"Client_Cashless_4", ""}},
         [](OrderPricing& p) { p.in.FirmID = 4; }, pricingRub(10001), pricingRub(0), pricingRub(0), pricingRub(10001), {}, pricingRub(10000)},
        {"the bonus of the client", {}, [](OrderPricing& p) { p.ClientBonus = 5; }, pricingRub(10000), pricingRub(0), pricingRub(0),
         pricingRub(9500), {}},
    };
    for (const Case& c : cases) {
        PricingBench b({.PayTypes = PayTypeNames()}, CalcFormulaTable(c.formulas));
        OrderPricing& p = b.p;
        c.setUp(p);
        // Follows the set-up because the firm chosen there decides which formulas apply.
        p.LoadClientFormulas();
        // Stands in for a distance already priced. KMPropertiesChange is not called, as it would
        // work the mileage out again from the empty kilometres.
        p.Mileage = c.price == Money() ? c.summ : c.price;
        p.CalcSumm();
        EXPECT_EQ(p.Summ(), c.summ) << c.what << ": " << pricingText(p.Summ());
        EXPECT_EQ(p.WorkerMoney(), c.worker) << c.what << ": " << pricingText(p.WorkerMoney());
        EXPECT_EQ(p.DispMoney(), c.disp) << c.what << ": " << pricingText(p.DispMoney());
        EXPECT_EQ(p.Profit(), c.profit) << c.what << ": " << pricingText(p.Profit());
        // Repeats are folded together, so a case fixes which texts appear and in what order, but
        // not how often.
        QStringList shown;
        for (const auto& m : b.messages.shown)
            if (!shown.contains(m.html))
                shown << m.html;
        EXPECT_EQ(shown, c.messages) << c.what;
        for (const auto& m : b.messages.shown)
            EXPECT_EQ(m.title, "Ошибка расчета");
    }
}

// ---- The property: every kopeck of the client's sum is accounted for ------------------

TEST(PricingPay, ClientSumLessPerformerAndDispatcherIsTheProfit)
{
    // The fixed seed lets a failing order be found again by its number. Each draw moves the
    // sequence on, so adding, removing or reordering a pick changes all later orders. The standard
    // leaves the distribution's method open, so another library may produce other orders.
    std::mt19937 rng(20241214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Drawn in kopecks, so that odd amounts turn up and the rounding is really put to work.
    auto money = [&](int maxRoubles) { return Money::fromKopecks(pick(0, maxRoubles * 100)); };
    // Thirds and sevenths rarely come out in whole kopecks. The orders take the sets in turn,
    // which gives each about a third of the run.
    const QList<QHash<QString, QString>> ruleSets = {
        {},
        {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,73"}, {"Our_Worker_Cash", "Сумма/3"},
         {"Other_Worker_Cash", "Сумма-1000"}, {"Our_Worker_Cashless", "Сумма*2/7"}},
        {{"Disp_Cashless", "(Сумма-Исп)*0,1"}, {"Disp_Cash", "Прибыль/7"}, {"Client_Cash", "Сумма*1,05"}},
    };
    for (int i = 0; i < 10000; ++i) {
        const bool hide = pick(0, 1) == 1;
        PricingBench b({.EnableOrderHideZeros = hide, .PayTypes = PayTypeNames()}, CalcFormulaTable(ruleSets[i % 3]));
        OrderPricing& p = b.p;
        p.in.StartDate = p.in.EndDate = "15.05.2024";
        // The start lies before noon and the end at noon or later on the same day, so at least one
        // minute is worked, from 11:59 to 12:00.
        p.in.StartTime = QTime(pick(0, 11), pick(0, 59)).toString("HH:mm");
        p.in.EndTime = QTime(pick(12, 23), pick(0, 59)).toString("HH:mm");
        p.in.FixTarif = pick(0, 3) == 0;
        p.in.Freight = pick(0, 1) == 1;
        p.in.ClientPayType = pick(0, 3);
        p.in.WorkerPayType = pick(0, 3);
        p.OurWorker = pick(0, 1) == 1;
        p.rates.Rent = money(3000);
        p.rates.Tarif = money(100);
        p.rates.WorkerPrice = money(2500);
        p.rates.WorkerMilePrice = money(80);
        p.rates.Client_FixPrice = money(50000);
        p.rates.Worker_FixPrice = money(40000);
        p.rates.MinTimeValue = pick(0, 240);
        p.rates.WorkerMinTimeValue = pick(0, 240);
        p.in.KM = QString::number(pick(0, 50000) / 100.0).replace('.', ',');
        if (pick(0, 3) == 0)
            p.WorkerPercent = pick(1, 100);
        if (pick(0, 1) == 1) {
            p.in.OrderSource = "Диспетчер";
            p.disp.Disp_Nal = pick(0, 1) == 1;
            // A single line serves every pay type, while the performer's percents below give one
            // line for each of the four.
            if (pick(0, 1) == 1)
                p.disp.SumPercents = {QString::number(pick(0, 150) / 10.0).replace('.', ',')};
            if (pick(0, 1) == 1)
                p.disp.WorkerPercents = {"1", "2,5", "3", "0"};
        }
        if (pick(0, 2) == 0)
            p.ClientBonus = pick(1, 15);
        // The number of expenses is drawn once, at the start of the loop. Modes 3 and 4 are left
        // out.
        for (int e = pick(0, 3); e > 0; --e)
            p.expenses << ExpenseLine{"Расход", money(2000), money(2000), pick(0, 2), pick(0, 1) == 1};
        p.LoadClientFormulas();
        p.KMPropertiesChange();
        p.CalcSumm();
        p.ProfitCalc();
        // The bonus and the expenses borne by the firm are not part of the client's, performer's
        // or dispatcher's sums, so they have to be taken off separately.
        const Money expected = p.S() - p.WorkerMoney() - p.DispMoney() - p.BonusSum() - p.CurExpenProfit;
        // Kopecks are cut once, from the finished difference; cutting each part first could shift
        // the result by a rouble. ASSERT ends the test at the first bad order, so one fault does
        // not print thousands of failures.
        ASSERT_EQ(p.Profit(), CutKopecks(expected, hide))
            << "order " << i << ": " << pricingText(p.S()) << " - " << pricingText(p.WorkerMoney()) << " - "
            << pricingText(p.DispMoney()) << " - " << pricingText(p.BonusSum());
        // Without cutting, bonus or firm expenses, the plain difference of the three sums has to
        // match to the kopeck.
        if (!hide && p.BonusSum() == Money() && p.CurExpenProfit == Money()) {
            ASSERT_EQ(p.S() - p.WorkerMoney() - p.DispMoney(), p.Profit()) << "order " << i;
        }
    }
}

// ---- Insurance ---------------------------------------------------------------------------

TEST(PricingInsurance, SumFromTheClientsOrTheDefaultPercent)
{
    // The client's own percent wins, 0,5 % of 100000 being 500. A client percent of 0 means none
    // is set and the default text applies, giving 300; a default that is empty or unreadable gives
    // no insurance.
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0.5, "0,3"), pricingRub(500));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, "0,3"), pricingRub(300));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, "abc"), pricingRub(0));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, ""), pricingRub(0));
}

// ---- Payment panel ---------------------------------------------------------------------------

TEST(PricingPaymentPanel, DebtLabelsTestAndShowTheSameSum)
{
    EXPECT_EQ(DebtLabel(false, pricingRub(1000), pricingRub(400), "р."), "<P align=\"right\">долг <B>600р.   </B></P>");
    EXPECT_EQ(DebtLabel(false, pricingRub(1000), pricingRub(1000), "р."), "");
    EXPECT_EQ(DebtLabel(true, pricingRub(1000), pricingRub(400), "р."), "");
    // In binary doubles 0.1 + 0.2 is not 0.3, and a label for a debt of nothing would appear.
    // Kopecks compare equal, so the label stays empty.
    EXPECT_EQ(DebtLabel(false, pricingRub(0.1) + pricingRub(0.2), pricingRub(0.3), ""), "");
    // An overpayment is shown as a negative debt, 100 - 150,50; only a difference of exactly 0
    // hides the label.
    EXPECT_EQ(DebtLabel(false, pricingRub(100), pricingRub(150.5), ""), "<P align=\"right\">долг <B>-50,50   </B></P>");
    // The list gets one extra entry at its end, after the configured conditions.
    EXPECT_EQ(PayCondItems({"Предоплата"}), (QStringList{"Предоплата", "( ... )"}));

    const PiecePaymentWindow c = PiecePaymentEntry(PaySide::Client, 3, 125, "А-7", true);
    EXPECT_EQ(c.name, "PiecePaymentForm3");
    EXPECT_EQ(c.caption, "Платежи клиента по заказу — 125");
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.number, "А-7");
    // With the last argument false, the order's number 125 is used as text in place of "А-7".
    EXPECT_EQ(PiecePaymentEntry(PaySide::Worker, 3, 125, "А-7", false).number, "125");
    const PiecePaymentWindow d = PiecePaymentEntry(PaySide::Dispatcher, 3, 125, "А-7", true);
    EXPECT_EQ(d.name, "DispPiecePaymentForm3");
    EXPECT_EQ(d.mode, 0);
    // The dispatcher's window gets no number, even though the last argument is true and "А-7" is
    // passed.
    EXPECT_EQ(d.number, "");
}

TEST(PricingInsurance, TheSumReachesTheOrdersSumsAndProfit)
{
    struct Case {
        const char* what;
        bool company;
        bool claim;
        Money insurance, summ, profit;
    };
    const QList<Case> cases = {
        {"paid by the company: lowers the profit", true, false, pricingRub(500), pricingRub(10000), pricingRub(9500)},
        {"paid by the client: added to the sum, the profit the same", false, false, pricingRub(500), pricingRub(10500), pricingRub(10000)},
        {"an application shown: the cargo value no longer sets the sum", true, true, pricingRub(0), pricingRub(10000), pricingRub(10000)},
    };
    for (const Case& c : cases) {
        // The default is 0,3 %, but the client's 0,5 % set below takes precedence, so the cargo
        // value gives 500 and not 300.
        PricingBench b({.Insure = "0,3"});
        OrderPricing& p = b.p;
        p.Mileage = pricingRub(10000);
        p.in.InsuranceShown = true;
        p.Insure = 0.5;
        p.ClaimShown = c.claim;
        // The payer is chosen before the cargo value changes, so the new insurance goes straight
        // to the right side: off the profit, or onto the client's sum.
        p.InsurerClick(c.company);
        p.CargoCost = pricingRub(100000);
        // The only recalculation asked for in this test: the new insurance has to travel on to the
        // sum and the profit without a call to CalcSumm.
        p.CargoCostChange();
        EXPECT_EQ(p.Insurance, c.insurance) << c.what;
        EXPECT_EQ(p.Summ(), c.summ) << c.what;
        EXPECT_EQ(p.Profit(), c.profit) << c.what;
    }
    // "Внести в расходы" fills the insurance rows, which are then not counted twice.
    PricingBench b;
    b.p.Mileage = pricingRub(1000);
    // The insurance row starts out empty and the parking row already holds 10, which must survive
    // the copying.
    b.p.expenses = {{"Страхование", {}, {}, 1, false}, {"Парковка", pricingRub(10), {}, 1, false}};
    b.p.setInsurance(pricingRub(300));
    b.p.CopyInsuranceSumBtnClick();
    EXPECT_EQ(b.p.expenses[0].client, pricingRub(300));
    EXPECT_EQ(b.p.expenses[1].client, pricingRub(10));
    b.p.CalcSumm();
    // 1000 + 10: the 300 now standing in the insurance row is left out of the sum.
    EXPECT_EQ(b.p.Summ(), pricingRub(1010));
}

TEST(PricingPay, EdgeCasesOfThePayRules)
{
    // Each case makes its own calls in act, because here the order of the calls is the thing being
    // tested; check then only reads the model.
    struct Case {
        const char* what;
        QHash<QString, QString> formulas;
        std::function<void(OrderPricing&)> act;
        std::function<void(const OrderPricing&)> check;
    };
    const QList<Case> cases = {
        {"the sum's handler prefers the driver's percent, the sums' calculation the formula",
         {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}},
         [](OrderPricing& p) {
             p.WorkerPercent = 10;
             p.LoadClientFormulas();
             p.Mileage = pricingRub(1000);
             // Keeps setSumm from starting a calculation, so that SummChange alone sets the
             // performer's pay: 10 % of 1000 is 100, where the formula would give 800.
             p.StopCalc = true;  // no calculation: the handler alone
             p.setSumm(pricingRub(1000));
             p.StopCalc = false;
             p.SummChange();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.WorkerMoney(), pricingRub(100)); }},
        {"... and CalcSumm takes the formula", {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}},
         [](OrderPricing& p) {
             // Same percent and formula as in the case before, but through CalcSumm, where the
             // formula wins with 1000 × 0,8.
             p.WorkerPercent = 10;
             p.LoadClientFormulas();
             p.Mileage = pricingRub(1000);
             p.CalcSumm();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.WorkerMoney(), pricingRub(800)); }},
        {"a frozen performer's sum is changed neither by formula nor by percent",
         {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}},
         [](OrderPricing& p) {
             // The pay is stored before it is frozen. Afterwards the formula would give 800 and
             // the percent 100, and neither may replace the 123.
             p.setWorkerMoney(pricingRub(123));
             p.FixWorkerMoney = true;
             p.LoadClientFormulas();
             p.Mileage = pricingRub(1000);
             p.CalcSumm();
             p.WorkerPercent = 10;
             p.CalcDriverPercent();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.WorkerMoney(), pricingRub(123)); }},
        {"the profit correction sees the profit's absolute value, expenses by kind",
         {{"Profit_00", "Прибыль+РасходСНДС*10+РасходБезНДС*100+Расход*1000"}},
         [](OrderPricing& p) {
             p.Mileage = pricingRub(100);
             p.WorkerPercent = 150;
             // The amounts show which kind each row falls under: with NDS are 0,01 + 0,03, without
             // NDS 0,02, and the plain expense takes only the mode 3 row, 0,03. Mode 4 rows reach
             // the formula but are not taken off the profit themselves.
             p.expenses = {{"a", pricingRub(0.01), {}, 4, false}, {"b", pricingRub(0.02), {}, 4, true}, {"c", pricingRub(0.03), {}, 3, false}};
             p.CalcSumm();
         },
         // P = 100 - 150 = -50; K = 50 + 0.4 + 2 + 30 = 82.4; profit = -50 - 82.4 - 0.03
         [](const OrderPricing& p) { EXPECT_EQ(p.Profit(), pricingRub(-132.43)); }},
        {"a correction that fails in the dispatcher's profit base counts 0 silently",
         {{"Profit_00", "Сумма*("}, {"Disp_Cashless", "Прибыль*0,1"}},
         [](OrderPricing& p) {
             p.in.OrderSource = "Диспетчер";
             p.Mileage = pricingRub(1000);
             // Holds back the profit calculation, which would report the faulty formula, while the
             // loop below expects no message. The dispatcher's base still meets the fault and
             // counts it as 0, so he gets 10 % of the full 1000.
             p.StopProfit = true;
             p.CalcSumm();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.DispMoney(), pricingRub(100)); }},
        {"profitability, and 0% for a sum of 0", {},
         [](OrderPricing& p) {
             p.Mileage = pricingRub(1000);
             p.WorkerPercent = 67;
             p.CalcSumm();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.Profitability, "33%"); }},
        {"no sum", {}, [](OrderPricing& p) { p.ProfitCalc(); },
         [](const OrderPricing& p) { EXPECT_EQ(p.Profitability, "0%"); }},
        {"what the performer who collected the money owes", {},
         [](OrderPricing& p) {
             // The performer has the client's 1000 in hand but earned only 700. The balance is 700
             // - 1000 = -300, and the minus means that he owes it.
             p.NalToWorker = true;
             p.Mileage = pricingRub(1000);
             p.WorkerPercent = 70;
             p.CalcSumm();
         },
         [](const OrderPricing& p) {
             EXPECT_TRUE(p.DriverMustShown);
             EXPECT_FALSE(p.WorkerCalcPanelShown);
             EXPECT_EQ(p.DriverMust, pricingRub(-300));
         }},
        {"the breakdown of the client's sum", {},
         [](OrderPricing& p) {
             p.settings.Currency = "р.";
             p.in.StartDate = p.in.EndDate = "15.05.2024";
             p.in.StartTime = "08:00";
             p.in.EndTime = "09:30";
             p.rates.Rent = pricingRub(500);
             p.rates.Tarif = pricingRub(20);
             p.rates.Tonn = pricingRub(100);
             p.in.KM = "10";
             p.in.TN = "1,5";
             // No CalcSumm follows: the two handlers recalculate the order themselves, including
             // the 90 minutes. The sum is 750 for the time, 200 for the distance and 1,5 × 100 =
             // 150 for the weight.
             p.KMPropertiesChange();
             p.TNPropertiesChange();
         },
         [](const OrderPricing& p) {
             EXPECT_EQ(p.CheckText, "1,5 ч  х  500р.  =  750р.<br>10 км  х  20р.  =  200р.<br><B>ИТОГО  =  1100р.</B>");
             EXPECT_EQ(p.Summ(), pricingRub(1100));
         }},
    };
    for (const Case& c : cases) {
        PricingBench b({.PayTypes = PayTypeNames()}, CalcFormulaTable(c.formulas));
        c.act(b.p);
        c.check(b.p);
        // None of these cases may show a message, not even the one with a faulty formula.
        EXPECT_TRUE(b.messages.shown.isEmpty()) << c.what;
        // The checks inside the lambdas do not name their case, so it is added here. HasFailure
        // stays true for the rest of the test, and going on would blame every later case as well.
        if (HasFailure()) {
            ADD_FAILURE() << c.what;
            break;
        }
    }
}
