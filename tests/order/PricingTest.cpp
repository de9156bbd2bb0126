#include "OrderTestSupport.h"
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

namespace {

using PricingCols = QList<QPair<QString, QVariant>>;

int pricingInsert(db::Database& db, const QString& table, const PricingCols& cols)
{
    QStringList names, marks;
    for (int i = 0; i < cols.size(); ++i) {
        names << cols[i].first;
        marks << QStringLiteral(":p%1").arg(i);
    }
    Query q(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')));
    for (int i = 0; i < cols.size(); ++i)
        q.bind(QStringLiteral("p%1").arg(i), cols[i].second);
    q.exec();
    return int(q.lastInsertId());
}

Money pricingRub(double r)
{
    return Money::fromDouble(r);
}

std::string pricingText(Money m)
{
    return MoneyToStr(m).toStdString();
}

// A model without a database, for what needs none.
struct PricingBench {
    db::Database db;
    test::RecordingMessages messages;
    OrderPricing p;
    explicit PricingBench(PricingSettings s = {}, CalcFormulaTable f = {}) : p(db, std::move(s), std::move(f), messages)
    {
        p.now = QDateTime(QDate(2024, 5, 15), QTime(12, 0));
    }
};

}  // namespace

// ---- Money helpers ---------------------------------------------------------------

TEST(PricingMoney, CutKopecksMoneyToStrAndTypedAmounts)
{
    EXPECT_EQ(CutKopecks(pricingRub(1234.99), true), pricingRub(1234));
    EXPECT_EQ(CutKopecks(pricingRub(-5.7), true), pricingRub(-5));
    EXPECT_EQ(CutKopecks(pricingRub(1234.99), false), pricingRub(1234.99));

    EXPECT_EQ(MoneyToStr(pricingRub(1234.5)), "1234,50");
    EXPECT_EQ(MoneyToStr(pricingRub(1234)), "1234");
    EXPECT_EQ(MoneyToStr(pricingRub(-0.05)), "-0,05");

    struct Case {
        QString text;
        std::optional<Money> value;
    };
    const QList<Case> cases = {
        {"1 234,50", pricingRub(1234.5)}, {"1234.5", pricingRub(1234.5)}, {"1\u00A0234,5", pricingRub(1234.5)},
        {"-0,01", pricingRub(-0.01)},     {"12,345", pricingRub(12.35)},  {"12,3,4", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAmount(c.text), c.value) << c.text.toStdString();

    // Products are rounded to the kopeck once, in kopecks.
    EXPECT_EQ(MulDiv(pricingRub(500), 150, 60), pricingRub(1250));
    EXPECT_EQ(MulDiv(pricingRub(333.33), 61, 60), pricingRub(338.89));
    EXPECT_EQ(MulDiv(pricingRub(-0.01), 1, 2), pricingRub(-0.01));
    EXPECT_EQ(MulMoney(pricingRub(20), ParseQuantity("12,5")), pricingRub(250));
    EXPECT_EQ(MulMoney(pricingRub(0.1), 3), pricingRub(0.3));
    EXPECT_EQ(ParseQuantity("2.5"), 2.5);
    EXPECT_EQ(ParseQuantity("x"), 0);
}

TEST(PricingMoney, TimeTexts)
{
    EXPECT_EQ(HoursMinutesText(5), "0:05");
    EXPECT_EQ(HoursMinutesText(130), "2:10");
    EXPECT_EQ(NormTimeText(90), "1:30");
    EXPECT_EQ(NormTimeText(1440), "24:00");
    EXPECT_EQ(NormTimeText(1500), "1 дн. 1,0 ч.");
    EXPECT_EQ(NormTimeText(2900), "2 дн. 0,3 ч.");
}

// ---- Billable time -----------------------------------------------------------------

TEST(PricingTime, BillableMinutesAroundTheMinimumsAndMidnight)
{
    struct Case {
        const char* what;
        QString startDate, startTime, endDate, endTime;
        int min, coming, workerMin, workerComing;
        bool roundUp, freight;
        int add;
        int total, workerTotal;
        QString label;
    };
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
        p.CalcTotal();
        EXPECT_EQ(p.TotalTimeValue, c.total) << c.what;
        EXPECT_EQ(p.WorkerTotalTimeValue, c.workerTotal) << c.what;
        EXPECT_EQ(p.TotalTime, c.label) << c.what;
    }
}

// ---- Sums ------------------------------------------------------------------------------

TEST(PricingSums, HourlyAndFixedSumsWithExpensesAndServices)
{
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
    const QList<Case> cases = {
        {"time and kilometres", [&](PricingBench& b) { hourly(b); }, pricingRub(1250 + 250), pricingRub(1000 + 187.5)},
        {"the forwarding hour is billed to both",
         [&](PricingBench& b) { hourly(b); b.p.in.Freight = true; }, pricingRub(1750 + 250), pricingRub(1400 + 187.5)},
        {"expenses by mode",
         [&](PricingBench& b) {
             hourly(b);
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
             b.p.OurWorker = true;
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 0, false}};
         },
         pricingRub(1600), pricingRub(1187.5)},
        {"kopecks hidden", [&](PricingBench& b) { hourly(b); b.p.settings.EnableOrderHideZeros = true; }, pricingRub(1500),
         pricingRub(1187)},
        {"fixed rate", [](PricingBench& b) {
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
             b.p.services = {{1, "Упаковка", false, 2, pricingRub(150), pricingRub(100), {}, {}}};
             b.p.expenses = {{"Парковка", pricingRub(100), pricingRub(50), 1, false}};
             b.p.CalcServiceTotals();
         },
         pricingRub(300), pricingRub(1000 + 50 + 200)},
        {"a frozen client sum stays",
         [&](PricingBench& b) {
             hourly(b);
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
        const struct {
            bool tkm;
            const char *km, *tn;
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
        PricingBench b;
        b.p.Insurance = pricingRub(500);
        b.p.expenses = {{"Страховка груза", pricingRub(500), pricingRub(0), 1, false}, {"Парковка", pricingRub(100), pricingRub(0), 1, true}};
        for (bool ours : {true, false}) {
            b.p.Insurer1 = ours;
            b.p.CalcExpenseSums();
            EXPECT_EQ(b.p.CurExpenSum, ours ? pricingRub(100) : pricingRub(600));
            EXPECT_EQ(b.p.CurExpenProfit, pricingRub(500));
            EXPECT_EQ(b.p.CurExpenWithNDS, pricingRub(500));
            EXPECT_EQ(b.p.CurExpenWithoutNDS, pricingRub(100));
        }
    }
    // Staff hours to one decimal (halves to even), per piece 1; the service
    // takes the staff's hours.
    {
        PricingBench b;
        b.p.in.ServicesShown = true;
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
        PricingBench b;
        b.p.rates.Tonn = b.p.rates.Tarif = b.p.rates.Kub = pricingRub(12.5);
        b.p.rates.WorkerTonn = pricingRub(7.5);  // 2,51 × 7,50 = 18,825
        b.p.in.TN = "2,51";
        b.p.in.KM = "1,13";
        b.p.in.KB = "0,57";
        b.p.TNPropertiesChange();
        b.p.KMPropertiesChange();
        b.p.KBPropertiesChange();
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
        PricingBench b({.PayTypes = PayTypeNames()}, CalcFormulaTable({{"Client_Cashless", "Сумма*1,18"}}));
        b.p.LoadClientFormulas();
        b.p.in.ClientPayType = 0;
        b.p.setSumm(pricingRub(100.25));
        b.p.CorrectTotalSumm();
        EXPECT_EQ(b.p.Summ(), Money::fromKopecks(11830));
    }
}

// The profitability is the profit's share of the sum in whole percents, a
// half going to the even neighbour, as worked out by hand.
TEST(PricingPay, ProfitabilityHalvesGoToTheEvenPercent)
{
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
        QHash<QString, QString> formulas;
        std::function<void(OrderPricing&)> setUp;
        Money summ, worker, disp, profit;
        QStringList messages;
        Money price = {};  // what the order is priced at before the corrections; the sum when 0
    };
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
             dispatcher(p);
             p.WorkerPercent = 150;
         },
         pricingRub(1000), pricingRub(1500), pricingRub(-1000), pricingRub(500), {}},
        {"not brought by a dispatcher: no dispatcher's pay", {{"Disp_Cashless", "Сумма*0,1"}},
         [](OrderPricing&) {}, pricingRub(1000), pricingRub(0), pricingRub(0), pricingRub(1000), {}},
        {"profit correction of the pay types", {{"Profit_00", "Сумма*0,2+Расход"}},
         [](OrderPricing& p) {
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
        p.LoadClientFormulas();
        p.Mileage = c.price == Money() ? c.summ : c.price;
        p.CalcSumm();
        EXPECT_EQ(p.Summ(), c.summ) << c.what << ": " << pricingText(p.Summ());
        EXPECT_EQ(p.WorkerMoney(), c.worker) << c.what << ": " << pricingText(p.WorkerMoney());
        EXPECT_EQ(p.DispMoney(), c.disp) << c.what << ": " << pricingText(p.DispMoney());
        EXPECT_EQ(p.Profit(), c.profit) << c.what << ": " << pricingText(p.Profit());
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
    std::mt19937 rng(20241214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto money = [&](int maxRoubles) { return Money::fromKopecks(pick(0, maxRoubles * 100)); };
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
            if (pick(0, 1) == 1)
                p.disp.SumPercents = {QString::number(pick(0, 150) / 10.0).replace('.', ',')};
            if (pick(0, 1) == 1)
                p.disp.WorkerPercents = {"1", "2,5", "3", "0"};
        }
        if (pick(0, 2) == 0)
            p.ClientBonus = pick(1, 15);
        for (int e = pick(0, 3); e > 0; --e)
            p.expenses << ExpenseLine{"Расход", money(2000), money(2000), pick(0, 2), pick(0, 1) == 1};
        p.LoadClientFormulas();
        p.KMPropertiesChange();
        p.CalcSumm();
        p.ProfitCalc();
        const Money expected = p.S() - p.WorkerMoney() - p.DispMoney() - p.BonusSum() - p.CurExpenProfit;
        ASSERT_EQ(p.Profit(), CutKopecks(expected, hide))
            << "order " << i << ": " << pricingText(p.S()) << " - " << pricingText(p.WorkerMoney()) << " - "
            << pricingText(p.DispMoney()) << " - " << pricingText(p.BonusSum());
        if (!hide && p.BonusSum() == Money() && p.CurExpenProfit == Money()) {
            ASSERT_EQ(p.S() - p.WorkerMoney() - p.DispMoney(), p.Profit()) << "order " << i;
        }
    }
}

// ---- Rates from the price books -----------------------------------------------------------

class PricingRatesTest : public test::ContextDbTest {
public:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        auto& d = db();
        const QVariant no = d.dialect().GetBool(false);
        gazelle = pricingInsert(d, "ТС", {{"Наименование", "Газель"}, {"Минимал", 120}, {"ВремяПодачи", 30},
                                         {"Аренда", 500.0}, {"Пробег", 20.0}, {"СтавкаИсполнителя", 400.0},
                                         {"ПробегИсполнителя", 15.0}, {"Тонна", 100.0}, {"Куб", 50.0},
                                         {"ТоннаИсполнителя", 80.0}, {"КубИсполнителя", 40.0}});
        pricingInsert(d, "ТС", {{"Наименование", "Газель"}, {"Минимал", 1}, {"Аренда", 1.0}, {"Активно", no}});
        city = pricingInsert(d, "Тарифы", {{"ТипТС_ID", gazelle}, {"Тариф", "Город"}, {"Аренда", 600.0},
                                          {"Пробег", 22.0}, {"СтавкаИсполнителя", 450.0}});
        pricingInsert(d, "Тарифы", {{"ТипТС_ID", gazelle + 100}, {"Тариф", "Область"}, {"Аренда", 700.0}});
        pricingInsert(d, "Тарифы", {{"ТипТС_ID", -1}, {"Тариф", "Тариф по заказу № 7"}, {"Аренда", 999.0},
                                   {"СтавкаИсполнителя", 888.0}, {"Активно", no}});
        alpha = pricingInsert(d, "Клиенты", {{"Организация", "ООО 'Альфа'"}});
        pricingInsert(d, "Прайс", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"ВремяПодачи", 0}, {"Минимал", 180},
                                  {"Аренда", 0.0}, {"Пробег", 25.0}, {"Тонна", 110.0}, {"Куб", 55.0}});
        carrier = pricingInsert(d, "Исполнители", {{"Исполнитель", "Перевозчик"}});
        pricingInsert(d, "ИспПрайс", {{"Исполнитель_ID", carrier}, {"ТипТС_ID", gazelle}, {"ВремяПодачи", 0},
                                     {"Минимал", 0}, {"Аренда", 350.0}, {"Пробег", 0.0}, {"Тонна", 0.0},
                                     {"Куб", 0.0}});
        pricingInsert(d, "Водители", {{"Водитель", "Иванов"}, {"ЧасТариф", 300.0}});
        pricingInsert(d, "Водители", {{"Водитель", "Петров"}});
        route = pricingInsert(d, "ФиксТарифы", {{"ФиксТариф", "Москва—Тула"}, {"КлнФиксЦена", 10000.0},
                                               {"ИспФиксЦена", 8000.0}, {"НормВремя", 1500},
                                               {"Активно", d.dialect().GetBool(true)}});
        pricingInsert(d, "ФиксТарифы", {{"ФиксТариф", "Москва—Тверь"}, {"КлнФиксЦена", 5.0}, {"Активно", no}});
        pricingInsert(d, "ФиксКлт", {{"C_ID", alpha}, {"T_ID", route}, {"Rate", 9500.0}});
        pricingInsert(d, "ФиксИсп", {{"W_ID", carrier}, {"T_ID", route}, {"Rate", 7000.0}});
    }

    int gazelle = 0, city = 0, alpha = 0, carrier = 0, route = 0;
};
KV_INSTANTIATE_DB_TEST(PricingRatesTest);

TEST_P(PricingRatesTest, RatePrecedence)
{
    struct Expect {
        double rent, km, worker, workerKm, workerTonn;
        int min, coming, workerMin, workerComing;
        double clientFix, workerFix;
    };
    struct Case {
        const char* what;
        PricingInput in;
        Expect e;
    };
    const QString g = "Газель";
    const QList<Case> cases = {
        {"the vehicle type's own rates", {.AutoType = g, .TarifName = kDefaultTariffItem},
         {500, 20, 400, 15, 80, 120, 30, 120, 30, 0, 0}},
        {"a tariff of the type", {.AutoType = g, .TarifName = "Город"}, {600, 22, 450, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"a tariff of another type is not found", {.AutoType = g, .TarifName = "Область"},
         {0, 0, 0, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"the client's price list: times only when set, rates even when 0",
         {.ClientName = "ООО 'Альфа'", .AutoType = g, .TarifName = kDefaultTariffItem},
         {0, 25, 400, 15, 80, 180, 30, 120, 30, 0, 0}},
        {"the performer's price list, zeros included",
         {.WorkerName = "Перевозчик", .AutoType = g, .TarifName = "Город"}, {600, 22, 350, 0, 0, 120, 30, 0, 0, 0, 0}},
        {"the driver's rates over the performer's, zeros included",
         {.WorkerName = "Перевозчик", .AutoType = g, .TarifName = kDefaultTariffItem, .DriverCombo = "Иванов"},
         {500, 20, 300, 0, 0, 120, 30, 0, 0, 0, 0}},
        {"a driver without rates changes nothing",
         {.AutoType = g, .TarifName = kDefaultTariffItem, .DriverCombo = "Петров"},
         {500, 20, 400, 15, 80, 120, 30, 120, 30, 0, 0}},
        {"the order's own tariff: found inactive, never overridden",
         {.ClientName = "ООО 'Альфа'", .WorkerName = "Перевозчик", .AutoType = g, .TarifName = "Тариф по заказу № 7",
          .DriverCombo = "Иванов"},
         {999, 0, 888, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"no tariff: nothing", {.AutoType = g}, {0, 0, 0, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"a fixed rate", {.AutoType = g, .TarifName = "Москва—Тула", .FixTarif = true},
         {0, 0, 0, 0, 0, 1500, 0, 0, 0, 10000, 8000}},
        {"a fixed rate with the client's and the performer's own prices",
         {.ClientName = "ООО 'Альфа'", .WorkerName = "Перевозчик", .TarifName = "Москва—Тула", .FixTarif = true},
         {0, 0, 0, 0, 0, 1500, 0, 0, 0, 9500, 7000}},
        {"no fixed rate", {.TarifName = kNoFixedRateItem, .FixTarif = true}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an inactive fixed rate", {.TarifName = "Москва—Тверь", .FixTarif = true}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    test::RecordingMessages messages;
    for (const Case& c : cases) {
        OrderPricing p(db(), {.Currency = "р."}, {}, messages);
        p.in = c.in;
        p.LoadConditions();
        p.LoadPrice();
        const OrderRates& r = p.rates;
        const Expect& e = c.e;
        EXPECT_EQ(r.Rent, pricingRub(e.rent)) << c.what;
        EXPECT_EQ(r.Tarif, pricingRub(e.km)) << c.what;
        EXPECT_EQ(r.WorkerPrice, pricingRub(e.worker)) << c.what;
        EXPECT_EQ(r.WorkerMilePrice, pricingRub(e.workerKm)) << c.what;
        EXPECT_EQ(r.WorkerTonn, pricingRub(e.workerTonn)) << c.what;
        EXPECT_EQ(r.MinTimeValue, e.min) << c.what;
        EXPECT_EQ(r.ComingTimeValue, e.coming) << c.what;
        EXPECT_EQ(r.WorkerMinTimeValue, e.workerMin) << c.what;
        EXPECT_EQ(r.WorkerComingTimeValue, e.workerComing) << c.what;
        EXPECT_EQ(r.Client_FixPrice, pricingRub(e.clientFix)) << c.what;
        EXPECT_EQ(r.Worker_FixPrice, pricingRub(e.workerFix)) << c.what;
        if (c.in.TarifName.isEmpty()) {
            EXPECT_TRUE(p.labels.CLT_HTML.isEmpty() && p.labels.WRK_HTML.isEmpty()) << c.what;
        }
    }
}

TEST_P(PricingRatesTest, LabelsRouteAndTheOrdersOwnRate)
{
    test::RecordingMessages messages;
    OrderPricing p(db(), {.Currency = "р.", .CurFirstTarif = "т", .CurSecondTarif = "м3"}, {}, messages);
    p.in.AutoType = "Газель";
    p.in.TarifName = kDefaultTariffItem;
    p.LoadConditions();
    p.LoadPrice();
    EXPECT_EQ(p.labels.CLT_HTML, "<b>1 час</b> = 500р.<br><b>1 км </b> = 20р.<br><b>1 т </b> = 100р.<br><b>1 м3 </b> = 50р.");
    EXPECT_EQ(p.labels.MinTime, "2:00");
    EXPECT_EQ(p.labels.ComingTime, "0:30");

    // A fixed rate named after its route fills the route; a part ending in
    // "." is left alone.
    p.in.FixTarif = true;
    p.in.TarifName = "Москва—Тула";
    p.in.Load = "ул. Ленина.";
    p.TarifNameChange();
    EXPECT_EQ(p.in.Load, "Москва");
    EXPECT_EQ(p.in.Unload, "Тула");
    EXPECT_EQ(p.labels.MinTime, "1 дн. 1,0 ч.");
    EXPECT_EQ(p.labels.CLT_HTML, "<b>1 рейс</b> = 10000р.");
    EXPECT_EQ(p.Summ(), pricingRub(10000));
    EXPECT_EQ(p.WorkerMoney(), pricingRub(8000));

    // Priced by hand: the sums become the order's own fixed rate, but only
    // for a stored order; one not stored is never stored for it.
    p.in.TarifName = kNoFixedRateItem;
    p.LoadPrice();
    p.setSumm(pricingRub(4321));
    EXPECT_TRUE(p.NeedsOrderFixTarif());
    const auto countRates = [&] {
        Query q(db(), "select count(*) as N from ФиксТарифы");
        q.open();
        return q.integer("N");
    };
    const int before = countRates();
    EXPECT_EQ(CreateOrderFixTarif(ctx, p, 0, ""), OwnRateResult::KeptForSave);
    EXPECT_EQ(countRates(), before);
    Query orders(db(), "select count(*) as N from Заказы");
    orders.open();
    EXPECT_EQ(orders.integer("N"), 0);
    EXPECT_EQ(CreateOrderFixTarif(ctx, p, 12, "А-12"), OwnRateResult::Created);
    EXPECT_EQ(countRates(), before + 1);
    EXPECT_EQ(p.in.TarifName, "Тариф по заказу № А-12");
    EXPECT_EQ(p.rates.Client_FixPrice, pricingRub(4321));
    EXPECT_FALSE(p.NeedsOrderFixTarif());
}

TEST_P(PricingRatesTest, ServiceAndStaffPrices)
{
    auto& d = db();
    const int packing = pricingInsert(d, "Услуги", {{"Услуга", "Упаковка"}});
    const int loading = pricingInsert(d, "Услуги", {{"Услуга", "Погрузка"}});
    pricingInsert(d, "Тарификация", {{"Услуга_ID", packing}, {"ТипТС_ID", gazelle}, {"ЦенаКлт", 100.0}, {"ЦенаИсп", 60.0}});
    pricingInsert(d, "Тарификация", {{"Услуга_ID", packing}, {"Тариф_ID", city}, {"ЦенаКлт", 120.0}, {"ЦенаИсп", 70.0}});
    pricingInsert(d, "Тарификация", {{"Услуга_ID", loading}, {"ТипТС_ID", gazelle}, {"ЦенаКлт", 300.0}, {"ЦенаИсп", 200.0}});
    pricingInsert(d, "УслугиПрайс", {{"Услуга_ID", loading}, {"Клт_ID", alpha}, {"ЦенаЧас", 280.0}, {"Ставка", 900.0}});
    const int ivanov = pricingInsert(d, "Персонал", {{"ФИО", "Иванов"}, {"ЦенаЧас", 250.0}, {"Ставка", 1000.0}});
    pricingInsert(d, "ФиксПерс", {{"P_ID", ivanov}, {"T_ID", route}, {"Rate", 1500.0}});
    pricingInsert(d, "УслугиПрайс", {{"Услуга_ID", packing}, {"Пер_ID", ivanov}, {"ЦенаЧас", 260.0}, {"Ставка", 1200.0}});

    test::RecordingMessages messages;
    OrderPricing p(d, {.TarificationService = true}, {}, messages);
    p.in = {.ClientName = "ООО 'Альфа'", .AutoType = "Газель", .TarifName = "Город", .ServicesShown = true};
    p.services = {{packing, "Упаковка", false, 1, {}, {}, {}, {}}, {loading, "Погрузка", true, 1, {}, {}, {}, {}}};
    p.LoadTarification();
    EXPECT_EQ(p.services[0].clientPrice, pricingRub(120));  // the tariff's prices
    EXPECT_EQ(p.services[1].clientPrice, pricingRub(900));  // the client's per-piece price
    EXPECT_EQ(p.services[1].workerPrice, pricingRub(0));    // the tariff has none
    p.in.TarifName = kDefaultTariffItem;
    p.LoadTarification();
    EXPECT_EQ(p.services[0].clientPrice, pricingRub(100));  // the vehicle type's
    EXPECT_EQ(p.services[1].workerPrice, pricingRub(200));

    // A staff member's price for the service wins over his price for the
    // fixed rate, which wins over his general price.
    p.in.FixTarif = true;
    p.in.TarifName = "Москва—Тула";
    p.staff = {{ivanov, "Иванов", "", "", "", true, 0, {}, {}},
               {ivanov, "Иванов", "", "", "", false, 0, {}, {}},
               {ivanov, "Иванов", "Упаковка", "", "", true, 0, {}, {}}};
    p.LoadStaffTarifs();
    EXPECT_EQ(p.staff[0].price, pricingRub(1500));
    EXPECT_EQ(p.staff[1].price, pricingRub(250));
    EXPECT_EQ(p.staff[2].price, pricingRub(1200));
}

// ---- Insurance ---------------------------------------------------------------------------

TEST(PricingInsurance, SumFromTheClientsOrTheDefaultPercent)
{
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0.5, "0,3"), pricingRub(500));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, "0,3"), pricingRub(300));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, "abc"), pricingRub(0));
    EXPECT_EQ(InsuranceSum(pricingRub(100000), 0, ""), pricingRub(0));
}

TEST_P(PricingRatesTest, PreviousInsuranceAndApplication)
{
    auto& d = db();
    auto order = [&](const QString& cargo, double cost, double insurance, int insurer) {
        const int id = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"Груз", cargo}});
        pricingInsert(d, "Оплата", {{"Заказ_ID", id}, {"CargoCost", cost}, {"Insurance", insurance}, {"Insurer", insurer}});
        return id;
    };
    order("Мебель", 50000, 250, 1);
    const int latest = order("Мебель", 80000, 400, 2);
    order("Мебель", 0, 0, 1);
    order("Техника", 90000, 900, 1);
    const auto prev = FindPreviousInsurance(d, "ООО 'Альфа'", "Газель", "Мебель");
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->CargoCost, pricingRub(80000));
    EXPECT_EQ(prev->Insurance, pricingRub(400));
    EXPECT_FALSE(prev->Insurer1);
    EXPECT_FALSE(FindPreviousInsurance(d, "ООО 'Альфа'", "Газель", "Песок"));

    InsuranceInfo info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.isEmpty());
    EXPECT_TRUE(info.CargoInsuranceBtnShown);
    EXPECT_EQ(info.Insurance, pricingRub(400));
    pricingInsert(d, "Полисы", {{"Order_ID", latest}, {"ClaimNumber", ""}, {"StatusName", "Отклонена"},
                               {"CargoCost", 85000.0}, {"CreationDate", QDateTime(QDate(2024, 5, 1), QTime(9, 0))}});
    info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.contains("Черновик"));
    EXPECT_TRUE(info.CargoInsuranceBtnShown);
    EXPECT_EQ(info.CargoCost, pricingRub(85000));
    pricingInsert(d, "Полисы", {{"Order_ID", latest}, {"ClaimNumber", "П-1"}, {"StatusName", "Оформлена"},
                               {"CargoCost", 86000.0}, {"CreationDate", QDateTime(QDate(2024, 5, 2), QTime(9, 0))}});
    info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.contains("П-1"));
    EXPECT_FALSE(info.CargoInsuranceBtnShown);
    // A duplicate keeps the cargo value and the payer, not the sum or the application.
    info = LoadInsuranceInfo(d, latest, true);
    EXPECT_TRUE(info.ClaimInfo.isEmpty());
    EXPECT_EQ(info.CargoCost, pricingRub(80000));
    EXPECT_EQ(info.Insurance, Money());
    EXPECT_FALSE(info.Insurer1);
}

// ---- Payment panel ---------------------------------------------------------------------------

TEST(PricingPaymentPanel, DebtLabelsTestAndShowTheSameSum)
{
    EXPECT_EQ(DebtLabel(false, pricingRub(1000), pricingRub(400), "р."), "<P align=\"right\">долг <B>600р.   </B></P>");
    EXPECT_EQ(DebtLabel(false, pricingRub(1000), pricingRub(1000), "р."), "");
    EXPECT_EQ(DebtLabel(true, pricingRub(1000), pricingRub(400), "р."), "");
    EXPECT_EQ(DebtLabel(false, pricingRub(0.1) + pricingRub(0.2), pricingRub(0.3), ""), "");
    EXPECT_EQ(DebtLabel(false, pricingRub(100), pricingRub(150.5), ""), "<P align=\"right\">долг <B>-50,50   </B></P>");
    EXPECT_EQ(PayCondItems({"Предоплата"}), (QStringList{"Предоплата", "( ... )"}));

    const PiecePaymentWindow c = PiecePaymentEntry(PaySide::Client, 3, 125, "А-7", true);
    EXPECT_EQ(c.name, "PiecePaymentForm3");
    EXPECT_EQ(c.caption, "Платежи клиента по заказу — 125");
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.number, "А-7");
    EXPECT_EQ(PiecePaymentEntry(PaySide::Worker, 3, 125, "А-7", false).number, "125");
    const PiecePaymentWindow d = PiecePaymentEntry(PaySide::Dispatcher, 3, 125, "А-7", true);
    EXPECT_EQ(d.name, "DispPiecePaymentForm3");
    EXPECT_EQ(d.mode, 0);
    EXPECT_EQ(d.number, "");
}

TEST_P(PricingRatesTest, DueDatesCountWorkingDays)
{
    auto& d = db();
    const StopDays none;
    const QDate friday(2024, 5, 17);
    Query(d, QStringLiteral("update Клиенты set DayForPay=5, LimitAction=0 where ID=%1").arg(alpha)).exec();
    pricingInsert(d, "Клиенты", {{"Организация", "Бета"}, {"DayForPay", 0}, {"LimitAction", 1}});
    const int invoice = pricingInsert(d, "Платежи", {{"ДатаДок", QDateTime(QDate(2024, 5, 20), QTime(0, 0))}});
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"Счет_ID", invoice}});
    const int orderWithout = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});

    struct Case {
        const char* what;
        DueDateInput in;
        QDate due;
    };
    const QList<Case> cases = {
        {"five working days from a Friday", {.counterparty = "ООО 'Альфа'", .today = friday}, QDate(2024, 5, 24)},
        {"no term of its own: the default", {.counterparty = "Бета", .today = friday, .defaultDays = 1},
         QDate(2024, 5, 20)},
        {"from the invoice date", {.counterparty = "Бета", .orderId = order, .today = friday, .defaultDays = 1},
         QDate(2024, 5, 21)},
        {"no invoice yet: from a received document of the starting kind",
         {.counterparty = "Бета", .orderId = orderWithout, .today = friday,
          .documents = {{"10000", true, QDate(2024, 5, 1)}, {"11000", true, QDate(2024, 5, 13)},
                        {"11000", false, QDate(2024, 5, 15)}},
          .defaultDays = 1},
         QDate(2024, 5, 14)},
        {"a term of 0 everywhere: the base day", {.counterparty = "Бета", .today = friday, .defaultDays = 0}, friday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DueDate(d, c.in, none), c.due) << c.what;
    // "+" adds the term to the date in the field; by the program it starts at
    // the invoice under LimitAction 1.
    const DueDateInput beta{.counterparty = "Бета", .orderId = order, .today = friday, .defaultDays = 2};
    EXPECT_EQ(AddDueTerm(d, beta, QDate(2024, 5, 13), false, none), QDate(2024, 5, 15));
    EXPECT_EQ(AddDueTerm(d, beta, QDate(2024, 5, 13), true, none), QDate(2024, 5, 22));
}

TEST_P(PricingRatesTest, PartialPaymentsAndMarks)
{
    auto& d = db();
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 100.1}});
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 200.2}});
    pricingInsert(d, "ДспЧастОпл", {{"Заказ_ID", order}, {"ДспЧастОплСум", 50.0}});
    EXPECT_EQ(PartialPayments(d, order, PaySide::Client), pricingRub(300.3));
    EXPECT_EQ(PartialPayments(d, order, PaySide::Worker), Money());
    EXPECT_EQ(PartialPayments(d, order, PaySide::Dispatcher), pricingRub(50));

    EXPECT_FALSE(ReadPaymentMarks(d, order));
    pricingInsert(d, "Оплата", {{"Заказ_ID", order}, {"ОплатаКлиента", d.dialect().GetBool(true)},
                               {"ОплКлтДата", QDateTime(QDate(2024, 5, 3), QTime(0, 0))},
                               {"КлтСрок", d.dialect().GetBool(true)},
                               {"КлтСрокДата", QDateTime(QDate(2024, 5, 10), QTime(0, 0))},
                               {"КлтДокИнфо", "оригиналы"}});
    const auto m = ReadPaymentMarks(d, order);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->ClientPayment);
    EXPECT_FALSE(m->WorkerPayment);
    EXPECT_EQ(m->ClientPayDate, QDate(2024, 5, 3));
    EXPECT_FALSE(m->WorkerPayDate);
    EXPECT_EQ(m->ClientPaymentLimitDate, QDate(2024, 5, 10));
    EXPECT_EQ(m->ClientDocsPassInfo, "оригиналы");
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
        PricingBench b({.Insure = "0,3"});
        OrderPricing& p = b.p;
        p.Mileage = pricingRub(10000);
        p.in.InsuranceShown = true;
        p.Insure = 0.5;
        p.ClaimShown = c.claim;
        p.InsurerClick(c.company);
        p.CargoCost = pricingRub(100000);
        p.CargoCostChange();
        EXPECT_EQ(p.Insurance, c.insurance) << c.what;
        EXPECT_EQ(p.Summ(), c.summ) << c.what;
        EXPECT_EQ(p.Profit(), c.profit) << c.what;
    }
    // "Внести в расходы" fills the insurance rows, which are then not counted twice.
    PricingBench b;
    b.p.Mileage = pricingRub(1000);
    b.p.expenses = {{"Страхование", {}, {}, 1, false}, {"Парковка", pricingRub(10), {}, 1, false}};
    b.p.setInsurance(pricingRub(300));
    b.p.CopyInsuranceSumBtnClick();
    EXPECT_EQ(b.p.expenses[0].client, pricingRub(300));
    EXPECT_EQ(b.p.expenses[1].client, pricingRub(10));
    b.p.CalcSumm();
    EXPECT_EQ(b.p.Summ(), pricingRub(1010));
}

TEST_P(PricingRatesTest, PaymentPageOfTheModel)
{
    auto& d = db();
    // The previous insurance is offered, and taken only on "Да".
    const int old = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"Груз", "Мебель"}});
    pricingInsert(d, "Оплата", {{"Заказ_ID", old}, {"CargoCost", 80000.0}, {"Insurance", 400.0}, {"Insurer", 2}});
    test::RecordingMessages messages;
    OrderPricing p(d, {.Currency = "р."}, {}, messages);
    p.in = {.ClientName = "ООО 'Альфа'", .AutoType = "Газель", .InsuranceShown = true};
    p.Insure = 0.5;
    messages.answers = {false};
    EXPECT_FALSE(p.OfferPrevInsurance("Мебель"));
    EXPECT_EQ(messages.titles(), QStringList{"Страхование груза"});
    EXPECT_EQ(p.Insurance, Money());
    messages.answers = {true};
    EXPECT_TRUE(p.OfferPrevInsurance("Мебель"));
    EXPECT_EQ(p.CargoCost, pricingRub(80000));
    EXPECT_EQ(p.Insurance, pricingRub(400));
    EXPECT_FALSE(p.Insurer1);
    EXPECT_FALSE(p.OfferPrevInsurance("Мебель"));  // a sum is there now: not asked
    EXPECT_EQ(messages.shown.size(), 2);

    // The client's debt is tested and shown on the sum to pay.
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 1000.0}});
    p.setSumm(pricingRub(1000));
    EXPECT_EQ(p.CheckForMust(order, false, false, false).client, "");
    p.ShowClientSumm(true);
    p.setClientSumm(pricingRub(1200));
    EXPECT_EQ(p.CheckForMust(order, false, false, false).client, "<P align=\"right\">долг <B>200р.   </B></P>");
    EXPECT_EQ(p.CheckForMust(order, true, false, false).client, "");

    // Conversion only under the setting; the sum set through its handler.
    pricingInsert(d, "Валюты", {{"Валюта", "иена"}, {"Код", "JPY"}});
    int asked = 0;
    const RateFetcher fetch = [&](const QString& code, const QDate&) -> std::optional<CurrencyQuote> {
        ++asked;
        return code == "JPY" ? std::optional(CurrencyQuote{100, 60.5}) : std::nullopt;
    };
    p.ShowClientSumm(false);
    p.CurrencyName = "иена";
    p.ClientCurrency = 1000;
    p.ConvertClientCurrency(QDate(2024, 5, 15), fetch);
    EXPECT_EQ(asked, 0);
    p.settings.AutoConvertCurrency = true;
    p.ConvertClientCurrency(QDate(2024, 5, 15), fetch);
    p.WorkerCurrency = 10;
    p.ConvertWorkerCurrency(QDate(2024, 5, 15), fetch);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.Summ(), pricingRub(605));
    EXPECT_EQ(p.WorkerMoney(), pricingRub(6.05));
    EXPECT_EQ(p.Profit(), pricingRub(605 - 6.05 - 400));  // less the insurance the client pays through us
}

TEST(PricingPay, EdgeCasesOfThePayRules)
{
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
             p.StopCalc = true;  // no calculation: the handler alone
             p.setSumm(pricingRub(1000));
             p.StopCalc = false;
             p.SummChange();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.WorkerMoney(), pricingRub(100)); }},
        {"... and CalcSumm takes the formula", {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}},
         [](OrderPricing& p) {
             p.WorkerPercent = 10;
             p.LoadClientFormulas();
             p.Mileage = pricingRub(1000);
             p.CalcSumm();
         },
         [](const OrderPricing& p) { EXPECT_EQ(p.WorkerMoney(), pricingRub(800)); }},
        {"a frozen performer's sum is changed neither by formula nor by percent",
         {{"UseWorkerSummFormula", "1"}, {"Other_Worker_Cashless", "Сумма*0,8"}},
         [](OrderPricing& p) {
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
        EXPECT_TRUE(b.messages.shown.isEmpty()) << c.what;
        if (HasFailure()) {
            ADD_FAILURE() << c.what;
            break;
        }
    }
}

TEST_P(PricingRatesTest, SettingsOfTheRun)
{
    PricingSettings s = LoadPricingSettings(ctx);
    EXPECT_FALSE(s.RoundUpHour);
    EXPECT_TRUE(s.AutoConvertCurrency);  // checked while nothing is stored
    EXPECT_FALSE(s.CanReadValues);
    EXPECT_EQ(s.PayTypes, ctx.caches().PAY_TYPE);
    ctx.settings().SaveConstantValue("RoundUpHour", "1");
    ctx.settings().SaveConstantValue("EnableOrderHideZeros", "1");
    ctx.settings().SaveConstantValue("AutoConvertCurrency", "0");
    ctx.settings().SaveConstantValue("Insure", "0,3");
    ctx.rights().FIELD_VALUE.View = true;
    ctx.caches().Currency = "руб.";
    s = LoadPricingSettings(ctx);
    EXPECT_TRUE(s.RoundUpHour);
    EXPECT_TRUE(s.EnableOrderHideZeros);
    EXPECT_FALSE(s.AutoConvertCurrency);
    EXPECT_EQ(s.Insure, "0,3");
    EXPECT_TRUE(s.CanReadValues);
    EXPECT_EQ(s.CurCurrency(), "руб.");
}

class PricingOrderTest : public test::OrderDbTest {};
KV_INSTANTIATE_DB_TEST(PricingOrderTest);

TEST_P(PricingOrderTest, PartPaymentsOfANewOrderStoreItFirst)
{
    OrderRecord refused = sample(1);
    refused.ClientName = QStringLiteral("Нет такого клиента");  // the quick save stores nothing
    EXPECT_FALSE(PiecePaymentBtnClick(ctx, refused, options, dialogs, PaySide::Client, 2));
    EXPECT_FALSE(refused.stored());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы"), {}), 0);

    OrderRecord r = sample(1);
    const auto w = PiecePaymentBtnClick(ctx, r, options, dialogs, PaySide::Worker, 2);
    ASSERT_TRUE(w);
    ASSERT_TRUE(r.stored());
    EXPECT_EQ(w->orderId, r.ID);
    EXPECT_EQ(w->name, "WorkPiecePaymentForm2");
    EXPECT_EQ(w->caption, "Платежи исполнителю по заказу — " + QString::number(r.ID));
    // A stored order is not stored again.
    const int id = r.ID;
    EXPECT_TRUE(PiecePaymentBtnClick(ctx, r, options, dialogs, PaySide::Dispatcher, 2));
    EXPECT_EQ(r.ID, id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы"), {}), 1);
}
