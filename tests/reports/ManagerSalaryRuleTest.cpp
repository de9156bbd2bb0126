// The managers' salary rule as a table of settings × order sums → pay,
// each figure worked out by hand; the pay slip's order bonuses adding up to
// the same order bonus; the breakdown texts.
#include "reports/ManagerSalary.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::report;

namespace {

Money Rub(double r)
{
    return Money::fromDouble(r);
}

RoleTotals Role(int count, double sum, double profit)
{
    return {count, Rub(sum), Rub(profit)};
}

struct Case {
    const char* name;
    SalaryRates rates;
    ManagerOrders orders;
    // Expected, in roubles.
    bool planMet;
    double soleSum, soleProfit, mainSum, mainProfit, coSum, coProfit, client, head, total;
    int count;
};

SalaryRates Rates(double salary, double plan, bool overPlan)
{
    SalaryRates r;
    r.SalarySum = Rub(salary);
    r.Plan = Rub(plan);
    r.OverPlan = overPlan;
    r.Percentage = 1;
    r.ProfitPercent = 10;
    r.NoPlanPercentage = 0.5;
    r.NoPlanProfitPercent = 5;
    r.M1_Percentage = 0.3;
    r.M1_ProfitPercent = 4;
    r.M2_Percentage = 0.2;
    r.M2_ProfitPercent = 3;
    r.ManagerProfitPercent = 2;
    r.DirectorProfitPercent = 1.5;
    return r;
}

ManagerOrders Sole(int count, double sum, double profit)
{
    ManagerOrders o;
    o.sole = Role(count, sum, profit);
    return o;
}

}  // namespace

TEST(ManagerSalaryRule, TableOfCases)
{
    ManagerOrders mixed = Sole(3, 400000, 120000);
    mixed.main = Role(2, 200000, 50000);
    mixed.co = Role(4, 300000, 80000.5);
    mixed.clientProfit = Rub(90000);
    mixed.headProfit = Rub(33333.33);

    const Case cases[] = {
        // Plan 100 000, profit 99 999.99: not met, the no-plan percentages on the whole sums.
        {"plan missed by a kopeck", Rates(30000, 100000, false), Sole(2, 500000, 99999.99), false, 2500, 4999.9995, 0, 0, 0, 0, 0, 0,
         30000 + 2500 + 4999.9995, 2},
        // Profit exactly the plan: met.
        {"plan met exactly", Rates(30000, 100000, false), Sole(2, 500000, 100000), true, 5000, 10000, 0, 0, 0, 0, 0, 0, 45000, 2},
        // Met, above the plan only: 10 % of 50 000.
        {"over plan", Rates(30000, 100000, true), Sole(1, 600000, 150000), true, 6000, 5000, 0, 0, 0, 0, 0, 0, 41000, 1},
        {"over plan off", Rates(30000, 100000, false), Sole(1, 600000, 150000), true, 6000, 15000, 0, 0, 0, 0, 0, 0, 51000, 1},
        // No plan: "above the plan" means nothing, the whole profit counts.
        {"no plan, over plan on", Rates(30000, 0, true), Sole(1, 600000, 150000), true, 6000, 15000, 0, 0, 0, 0, 0, 0, 51000, 1},
        // No plan and a loss: the profit bonus is not below 0.
        {"no plan, a loss", Rates(30000, 0, false), Sole(1, 100000, -20000), true, 1000, 0, 0, 0, 0, 0, 0, 0, 31000, 1},
        // Plan missed with a loss: the bonus is negative.
        {"plan missed, a loss", Rates(30000, 100000, false), Sole(1, 100000, -20000), false, 500, -1000, 0, 0, 0, 0, 0, 0, 29500, 1},
        // A plan and no orders: not met, zeros.
        {"plan, no orders", Rates(30000, 100000, true), ManagerOrders{}, false, 0, 0, 0, 0, 0, 0, 0, 0, 30000, 0},
        // Every role: the count is sole plus co-managed; main and co-managed
        // orders neither help nor hurt the plan (120 000 ≥ 100 000).
        {"every role", Rates(30000, 100000, false), mixed, true, 4000, 12000, 600, 2000, 600, 2400.015, 1800, 499.99995,
         30000 + 4000 + 12000 + 600 + 2000 + 600 + 2400.015 + 1800 + 499.99995, 7},
        // No settings at all.
        {"no settings", SalaryRates{}, mixed, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ManagerSalary s = CalcManagerSalary(c.rates, c.orders);
        EXPECT_EQ(s.PlanMet, c.planMet);
        EXPECT_EQ(s.OrderCount, c.count);
        EXPECT_EQ(s.OrderSumm, c.orders.sole.sum);
        EXPECT_EQ(s.ProfitSumm, c.orders.sole.profit);
        EXPECT_NEAR(s.SoleSumBonus, c.soleSum, 1e-6);
        EXPECT_NEAR(s.SoleProfitBonus, c.soleProfit, 1e-6);
        EXPECT_NEAR(s.MainSumBonus, c.mainSum, 1e-6);
        EXPECT_NEAR(s.MainProfitBonus, c.mainProfit, 1e-6);
        EXPECT_NEAR(s.CoSumBonus, c.coSum, 1e-6);
        EXPECT_NEAR(s.CoProfitBonus, c.coProfit, 1e-6);
        EXPECT_NEAR(s.ClientManagerBonus, c.client, 1e-6);
        EXPECT_NEAR(s.DirectorBonus, c.head, 1e-6);
        EXPECT_NEAR(s.OrderBonus, c.soleSum + c.soleProfit + c.mainSum + c.mainProfit + c.coSum + c.coProfit, 1e-6);
        EXPECT_NEAR(s.TotalSalary, c.total, 1e-6);
        // To the kopeck as the reports show it.
        EXPECT_EQ(Money::fromDouble(s.TotalSalary), Money::fromDouble(c.total));
        EXPECT_EQ(s.SumPercent, c.planMet ? c.rates.Percentage : c.rates.NoPlanPercentage);
        EXPECT_EQ(s.ProfitPercent, c.planMet ? c.rates.ProfitPercent : c.rates.NoPlanProfitPercent);
    }
}

TEST(ManagerSalaryRule, RoleOfAnOrder)
{
    EXPECT_EQ(RoleOf(5, 5, 0), OrderRole::Sole);
    EXPECT_EQ(RoleOf(5, 5, 7), OrderRole::Main);
    // Created by himself with himself as co-manager: once, as the main manager.
    EXPECT_EQ(RoleOf(5, 5, 5), OrderRole::Main);
    EXPECT_EQ(RoleOf(5, 7, 5), OrderRole::Co);
    EXPECT_EQ(RoleText(OrderRole::Sole), "Менеджер");
    EXPECT_EQ(RoleText(OrderRole::Main), "Менеджер I");
    EXPECT_EQ(RoleText(OrderRole::Co), "Со-менеджер");
}

// The slip lists the orders one by one: their bonuses and the bonus above
// the plan add up to the order bonus of the other reports in every case,
// also with no plan and a loss (where the profit bonus is 0, not negative).
TEST(ManagerSalaryRule, OrderBonusesAddUpToTheOrderBonus)
{
    struct Order {
        OrderRole role;
        double sum, profit;
    };
    const Order orders[] = {{OrderRole::Sole, 100000, 30000},  {OrderRole::Sole, 50000, -45000}, {OrderRole::Main, 80000, 20000},
                            {OrderRole::Co, 70000, 10000.01}, {OrderRole::Sole, 20000.5, 5000}};
    for (const double plan : {0.0, 1000.0, 50000.0}) {
        for (const bool overPlan : {false, true}) {
            for (const double shift : {0.0, -60000.0, 100000.0}) {
                SCOPED_TRACE(QStringLiteral("plan %1 over %2 shift %3").arg(plan).arg(overPlan).arg(shift).toStdString());
                ManagerOrders o;
                QList<Order> list(std::begin(orders), std::end(orders));
                list.append({OrderRole::Sole, 1000, shift});
                for (const Order& x : list) {
                    RoleTotals& t = x.role == OrderRole::Sole ? o.sole : x.role == OrderRole::Main ? o.main : o.co;
                    ++t.count;
                    t.sum += Rub(x.sum);
                    t.profit += Rub(x.profit);
                }
                const SalaryRates rates = Rates(10000, plan, overPlan);
                const ManagerSalary pay = CalcManagerSalary(rates, o);
                double sum = OverPlanBonus(pay);
                for (const Order& x : list)
                    sum += BonusOfOrder(rates, pay, x.role, Rub(x.sum), Rub(x.profit)).bonus;
                EXPECT_NEAR(sum, pay.OrderBonus, 1e-6);
            }
        }
    }
    // Met with the bonus above the plan: the sole orders show the profit
    // percentage but carry no profit part.
    const SalaryRates rates = Rates(0, 100000, true);
    const ManagerSalary pay = CalcManagerSalary(rates, Sole(1, 200000, 150000));
    const OrderBonus b = BonusOfOrder(rates, pay, OrderRole::Sole, Rub(200000), Rub(150000));
    EXPECT_EQ(b.profitPercent, 10);
    EXPECT_NEAR(b.bonus, 2000, 1e-9);
    EXPECT_NEAR(OverPlanBonus(pay), 5000, 1e-9);
}

TEST(ManagerSalaryRule, Breakdown)
{
    ManagerSalary pay;
    pay.SoleSumBonus = 1250.5;
    pay.SoleProfitBonus = 0.125;  // half-way: to the even hundredth
    pay.CoProfitBonus = 1000;
    pay.ClientManagerBonus = 7.375;
    EXPECT_EQ(SalaryBreakdown(pay, kOrderBonusParts, QStringLiteral(" руб.")),
              "От суммы заказов = 1250,5 руб.\nОт прибыли = 0,12 руб.\nОт прибыли (со-менеджер) = 1000 руб.");
    EXPECT_EQ(SalaryBreakdown(pay, kProfitBonusParts, QString()),
              "От прибыли = 0,12\nОт прибыли (со-менеджер) = 1000\nМенеджеру клиента = 7,38");
    // One part explains nothing.
    EXPECT_EQ(SalaryBreakdown(pay, kSumBonusParts, QStringLiteral("руб.")), QString());
    ManagerSalary negative;
    negative.SoleSumBonus = 10;
    negative.SoleProfitBonus = -1000.456;
    EXPECT_EQ(SalaryBreakdown(negative, kOrderBonusParts, QString()), "От суммы заказов = 10\nОт прибыли = -1000,46");
}
