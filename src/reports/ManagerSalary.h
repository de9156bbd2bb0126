// The managers' pay: a fixed salary plus bonuses on the orders a manager
// runs alone, as the main manager or as the co-manager, on the profit of his
// clients' orders and of the orders his subordinates created. One rule,
// CalcManagerSalary, makes the figures of the managers' salary report, the
// pay slip of one manager and a manager's own month statistics.
//
// Roles of an order for user U (a missing co-manager counts as none):
//   sole            created by U, no co-manager
//   main manager    created by U, with a co-manager (also U himself)
//   co-manager      created by someone else, U the co-manager
// The plan is judged on the profit of the sole orders alone.
#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>

namespace kv {

class AppContext;

namespace db {
class Query;
}

namespace report {

// A user's salary settings (columns of Пользователи; a null reads as 0).
// Percentages are numbers of per cent.
struct SalaryRates {
    Money SalarySum;
    Money Plan;  // 0: no plan
    bool OverPlan = false;
    double Percentage = 0, ProfitPercent = 0;            // sole orders, plan met or no plan
    double NoPlanPercentage = 0, NoPlanProfitPercent = 0;  // sole orders, plan not met
    double M1_Percentage = 0, M1_ProfitPercent = 0;      // as the main manager
    double M2_Percentage = 0, M2_ProfitPercent = 0;      // as the co-manager
    double ManagerProfitPercent = 0;                     // on the profit of his clients' orders
    double DirectorProfitPercent = 0;                    // on the profit of his subordinates' orders
};

// Count, order sums and profit of the orders of one role.
struct RoleTotals {
    int count = 0;
    Money sum, profit;
};

// What the scheme counts of a user's orders in a selection.
struct ManagerOrders {
    RoleTotals sole, main, co;
    Money clientProfit;  // every order of the clients he manages
    Money headProfit;    // every order created by a user whose head he is
};

// The pay of one user. Bonuses are not rounded; money is shown with two
// decimals.
struct ManagerSalary {
    int OrderCount = 0;  // sole plus co-manager orders
    Money OrderSumm;     // sole orders
    Money ProfitSumm;    // sole orders
    bool PlanMet = true;
    double SoleSumBonus = 0, SoleProfitBonus = 0;
    double MainSumBonus = 0, MainProfitBonus = 0;
    double CoSumBonus = 0, CoProfitBonus = 0;
    double ClientManagerBonus = 0, DirectorBonus = 0;
    double OrderBonus = 0;   // the six order bonuses
    double TotalSalary = 0;  // salary + order bonuses + client manager's + head's bonus
    // The percentages that applied to the sole orders.
    double SumPercent = 0, ProfitPercent = 0;
    // Whether the sole orders' profit bonus is their profit times the
    // percentage order by order; false when it is taken on the profit above
    // the plan or the whole profit is below 0 (a bonus of its own line).
    bool SoleProfitByOrder = true;
};

ManagerSalary CalcManagerSalary(const SalaryRates& rates, const ManagerOrders& orders);

enum class OrderRole { Sole, Main, Co };
// The role of an order for the manager: no co-manager makes it sole; else
// the creator is the main manager and anyone else the co-manager.
OrderRole RoleOf(int managerId, int creatorId, int coManagerId);
QString RoleText(OrderRole role);

// The bonus of one order of the pay slip under the manager's whole pay
// (the percentages applied and the bonus). The sole orders' profit part
// follows SoleProfitByOrder, so the slip's order bonuses add up to what the
// other reports show.
struct OrderBonus {
    double sumPercent = 0, profitPercent = 0, bonus = 0;
};
OrderBonus BonusOfOrder(const SalaryRates& rates, const ManagerSalary& pay, OrderRole role, Money sum, Money profit);
// The bonus on the profit above the plan, shown on a line of its own (0
// when the sole orders' profit bonus goes order by order).
double OverPlanBonus(const ManagerSalary& pay);

// The parts a breakdown explains, in the order of its lines.
enum SalaryPart {
    SoleSumPart = 1, SoleProfitPart = 2, MainSumPart = 4, MainProfitPart = 8, CoSumPart = 16, CoProfitPart = 32,
    ClientManagerPart = 64, DirectorPart = 128
};
// The six order bonuses; the three sum bonuses; the profit bonuses with the
// client manager's and the head's.
inline constexpr int kOrderBonusParts = 63;
inline constexpr int kSumBonusParts = SoleSumPart | MainSumPart | CoSumPart;
inline constexpr int kProfitBonusParts = SoleProfitPart | MainProfitPart | CoProfitPart | ClientManagerPart | DirectorPart;
// The chosen parts that are not 0, one line each: "От суммы заказов =
// 1250,5 руб." (rounded to hundredths, no trailing zeros). Empty when fewer
// than two parts: a single part explains nothing.
QString SalaryBreakdown(const ManagerSalary& pay, int parts, const QString& currency);

// Which orders count.
struct SalarySelection {
    QDate begin, end;            // whole days
    bool byPayment = false;      // the period on the client's payment day (paid orders only)
    bool onlyPaid = false;       // paid by the client, whenever (with the period by start)
    bool onlyOutsiders = false;  // performers that are not the company's own
    bool allFirms = true;
    int firmId = 0;
    // Orders whose document of this kind was marked delivered on a day of
    // the range.
    bool docEvent = false;
    int docKindId = 0;
    QDate docFrom, docTo;
};

// The selection's conditions on "from Заказы, Оплата", bound, each with a
// leading "and".
void AddSalarySelection(AppContext& ctx, db::Query& q, const SalarySelection& s);

// The settings of a user (zeros for no such user).
SalaryRates ReadSalaryRates(AppContext& ctx, int userId);
// The five sums of a user's orders in the selection.
ManagerOrders ReadManagerOrders(AppContext& ctx, int userId, const SalarySelection& s);
// Both read, then calculated.
ManagerSalary ManagerSalaryOf(AppContext& ctx, int userId, const SalarySelection& s, SalaryRates* rates = nullptr);

}  // namespace report
}  // namespace kv
