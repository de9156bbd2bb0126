// The salary settings of a user (fourteen columns of Пользователи): the
// fixed salary, the month's profit plan, the bonuses in percent of the order
// sums and of the profit (plan met or not, one manager or a main manager and
// a co-manager), the client's manager's bonus, the head and the head's
// bonus. Percentages are typed with a decimal comma ("2,5" is 2.5 %).
// Reading and storing need the right ACCESS_CONTROL_USER.
#pragma once

#include "admin/Users.h"
#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kv {

class AppContext;

// The ten percentages, in the order of the columns below.
enum class SalaryPercent {
    Percentage, ProfitPercent, NoPlanPercentage, NoPlanProfitPercent, M1_Percentage, M1_ProfitPercent,
    M2_Percentage, M2_ProfitPercent, ManagerProfitPercent, DirectorProfitPercent, Count
};
// The column of each percentage.
QString SalaryPercentColumn(SalaryPercent p);

struct SalarySettings {
    Money SalarySum;
    Money Plan;
    bool OverPlan = false;
    std::array<double, size_t(SalaryPercent::Count)> Percents{};
    int Director_ID = 0;  // 0 for none
};

// A percentage as the window shows it: "0" for 0, else the number with a
// decimal comma ("2,5").
QString SalaryPercentText(double value);
// A typed percentage: "" is 0; digits with at most one comma; nothing for
// anything else.
std::optional<double> ParseSalaryPercent(const QString& text);

class SalaryStore {
public:
    explicit SalaryStore(AppContext& ctx) : m_ctx(ctx) {}

    SalarySettings Load(int userId);
    // The heads a user may have: the other active users by name.
    QList<NamedId> Heads(int userId);
    // A head that is not among Heads is stored as none.
    Refusal Save(int userId, SalarySettings s);

private:
    AppContext& m_ctx;
};

}  // namespace kv
