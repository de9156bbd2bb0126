/*
 * Computes a manager's pay from his salary settings and sums over his orders, and splits it again
 * for display. ManagerSalaryOf reads the settings and the five sums from the database, then gives
 * both to CalcManagerSalary, which touches no database. BonusOfOrder and OverPlanBonus spread that
 * result over single orders and must follow the same rule, or a slip would not add up to the pay.
 * AddSalarySelection puts the same conditions on each order query, so all the sums cover one
 * selection.
 */
#include "reports/ManagerSalary.h"

#include "platform/db/Query.h"
#include "reports/ReportFrame.h"
#include "shell/AppContext.h"

#include <QStringList>

#include <cmath>

namespace kv::report {

using db::Query;

namespace {

// Takes per cent as a number and does not round: 5 on 1250.50 gives 62.525.
double PercentOf(double percent, Money base)
{
    return percent * base.toDouble() / 100.0;
}

// A missing co-manager is none.
const QString kCoManager = QStringLiteral("coalesce(Заказы.CoManager_ID, 0)");

// "1250,5": rounded to hundredths (a half to the even one), written with a
// decimal comma, no thousands separator and no trailing zeros.
QString BreakdownAmount(double v)
{
    // The half goes to the even neighbour under the default rounding mode: 0.125 becomes 12.5,
    // then 12, and is written "0,12".
    const double hundredths = std::nearbyint(v * 100.0);
    const Money m = Money::fromKopecks(std::int64_t(hundredths));
    QString t = m.toDecimalString();  // "1250.50"
    // Zeros are cut only behind a decimal point; without this test a plain "100" would shrink to
    // "1". "100.00" loses its zeros, then the point, and stays "100".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    t.replace(u'.', u',');
    return t;
}

}  // namespace

ManagerSalary CalcManagerSalary(const SalaryRates& r, const ManagerOrders& o)
{
    ManagerSalary s;
    // Orders with a co-manager that he created himself are not counted here, though their bonuses
    // enter OrderBonus.
    s.OrderCount = o.sole.count + o.co.count;
    s.OrderSumm = o.sole.sum;
    s.ProfitSumm = o.sole.profit;
    // The plan is judged on the profit of the sole orders alone.
    s.PlanMet = !(r.Plan != Money() && r.Plan > s.ProfitSumm);
    // PlanMet also holds when there is no plan and when the profit equals the plan exactly.
    if (!s.PlanMet) {
        s.SumPercent = r.NoPlanPercentage;
        s.ProfitPercent = r.NoPlanProfitPercent;
        s.SoleSumBonus = PercentOf(r.NoPlanPercentage, s.OrderSumm);
        s.SoleProfitBonus = PercentOf(r.NoPlanProfitPercent, s.ProfitSumm);
    } else {
        s.SumPercent = r.Percentage;
        s.ProfitPercent = r.ProfitPercent;
        Money base = s.ProfitSumm;
        // With OverPlan, only the profit above the plan earns the bonus: a profit of 150000, a
        // plan of 100000 and 10% give 5000, without OverPlan 15000. The excess belongs to no
        // single order, hence the flag.
        if (r.Plan != Money() && r.OverPlan) {
            base = s.ProfitSumm - r.Plan;
            s.SoleProfitByOrder = false;
        }
        // A loss over all sole orders earns 0, not a negative bonus. The flag must drop too:
        // profits of 3000 and -5000 at 10% would otherwise put 300 and -500 on the slip's rows
        // against a bonus of 0 here.
        if (base < Money()) {
            base = Money();
            s.SoleProfitByOrder = false;
        }
        s.SoleSumBonus = PercentOf(r.Percentage, s.OrderSumm);
        s.SoleProfitBonus = PercentOf(r.ProfitPercent, base);
    }
    // The plan has no influence on these bonuses; their percentages are fixed.
    s.MainSumBonus = PercentOf(r.M1_Percentage, o.main.sum);
    s.MainProfitBonus = PercentOf(r.M1_ProfitPercent, o.main.profit);
    s.CoSumBonus = PercentOf(r.M2_Percentage, o.co.sum);
    s.CoProfitBonus = PercentOf(r.M2_ProfitPercent, o.co.profit);
    s.ClientManagerBonus = PercentOf(r.ManagerProfitPercent, o.clientProfit);
    s.DirectorBonus = PercentOf(r.DirectorProfitPercent, o.headProfit);
    s.OrderBonus = s.SoleSumBonus + s.SoleProfitBonus + s.MainSumBonus + s.MainProfitBonus + s.CoSumBonus + s.CoProfitBonus;
    s.TotalSalary = r.SalarySum.toDouble() + s.OrderBonus + s.ClientManagerBonus + s.DirectorBonus;
    return s;
}

OrderRole RoleOf(int managerId, int creatorId, int coManagerId)
{
    // Must agree with the role conditions in ReadManagerOrders. The co-manager has to arrive as 0
    // when missing. A manager who is both creator and co-manager of an order gets Main, so it is
    // counted once.
    if (coManagerId == 0)
        return OrderRole::Sole;
    return creatorId == managerId ? OrderRole::Main : OrderRole::Co;
}

QString RoleText(OrderRole role)
{
    switch (role) {
    case OrderRole::Sole:
        return QStringLiteral("Менеджер");
    case OrderRole::Main:
        return QStringLiteral("Менеджер I");
    case OrderRole::Co:
        break;
    }
    return QStringLiteral("Со-менеджер");
}

OrderBonus BonusOfOrder(const SalaryRates& r, const ManagerSalary& pay, OrderRole role, Money sum, Money profit)
{
    OrderBonus b;
    switch (role) {
    case OrderRole::Sole:
        b.sumPercent = pay.SumPercent;
        b.profitPercent = pay.ProfitPercent;
        // The profit percentage is reported even when its bonus goes to OverPlanBonus. For a sum
        // of 20000 at 2% and a profit of 5000 at 10%, the bonus is 900 order by order, but 400
        // when the flag is false.
        b.bonus = PercentOf(b.sumPercent, sum) + (pay.SoleProfitByOrder ? PercentOf(b.profitPercent, profit) : 0.0);
        break;
    case OrderRole::Main:
        b.sumPercent = r.M1_Percentage;
        b.profitPercent = r.M1_ProfitPercent;
        b.bonus = PercentOf(b.sumPercent, sum) + PercentOf(b.profitPercent, profit);
        break;
    case OrderRole::Co:
        b.sumPercent = r.M2_Percentage;
        b.profitPercent = r.M2_ProfitPercent;
        b.bonus = PercentOf(b.sumPercent, sum) + PercentOf(b.profitPercent, profit);
        break;
    }
    return b;
}

double OverPlanBonus(const ManagerSalary& pay)
{
    return pay.SoleProfitByOrder ? 0.0 : pay.SoleProfitBonus;
}

QString SalaryBreakdown(const ManagerSalary& pay, int parts, const QString& currency)
{
    const struct {
        int part;
        const char* label;
        double value;
    } rows[] = {
        {SoleSumPart, "От суммы заказов = ", pay.SoleSumBonus},
        {SoleProfitPart, "От прибыли = ", pay.SoleProfitBonus},
        {MainSumPart, "От суммы заказов (основной менеджер) = ", pay.MainSumBonus},
        {MainProfitPart, "От прибыли (основной менеджер) = ", pay.MainProfitBonus},
        {CoSumPart, "От суммы заказов (со-менеджер) = ", pay.CoSumBonus},
        {CoProfitPart, "От прибыли (со-менеджер) = ", pay.CoProfitBonus},
        {ClientManagerPart, "Менеджеру клиента = ", pay.ClientManagerBonus},
        {DirectorPart, "Руководителю менеджера = ", pay.DirectorBonus},
    };
    const QString unit = currency.trimmed().isEmpty() ? QString() : u' ' + currency.trimmed();
    QStringList lines;
    // Zero is tested before rounding, so a part of 0.001 still gets a line, reading "0". The order
    // of rows is the order of the lines.
    for (const auto& row : rows)
        if ((parts & row.part) && row.value != 0)
            lines << QString::fromUtf8(row.label) + BreakdownAmount(row.value) + unit;
    return lines.size() >= 2 ? lines.join(u'\n') : QString();
}

void AddSalarySelection(AppContext& ctx, Query& q, const SalarySelection& s)
{
    // Each condition starts with "and", so the caller must already have opened a where on Заказы
    // and Оплата.
    const db::Dialect& d = ctx.dialect();
    // A performer whose own mark was never set (the order import and the
    // CRM card leave it empty) is not one of the company's own.
    if (s.onlyOutsiders)
        q.add(QStringLiteral("and Заказы.Исполнитель_ID in (select ID from Исполнители where coalesce(Наш, :ЗпЧужие)=:ЗпЧужие)"))
            .bind(QStringLiteral("ЗпЧужие"), d.GetBool(false));
    // Here onlyPaid has no effect, as the payment mark is required anyway.
    if (s.byPayment) {
        q.add(QStringLiteral("and Оплата.ОплатаКлиента=:ЗпОплачен"));
        AddPeriod(q, QStringLiteral("Оплата.ОплКлтДата"), s.begin, s.end);
        q.bind(QStringLiteral("ЗпОплачен"), d.GetBool(true));
    } else {
        AddPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), s.begin, s.end);
        if (s.onlyPaid)
            q.add(QStringLiteral("and Оплата.ОплатаКлиента=:ЗпОплачен")).bind(QStringLiteral("ЗпОплачен"), d.GetBool(true));
    }
    if (s.docEvent) {
        // A subselect, not a join: an order with several matching deliveries stays one row and its
        // sums are not multiplied. The end is exclusive and one day later, so a delivery at any
        // hour of the last day counts: up to March 31 means before April 1.
        q.add(QStringLiteral("and Заказы.ID in (select Заказ_ID from Доставлены where ВидДок_ID=:ЗпВид"
                             " and Доставлен=:ЗпДоставлен and ДатаДоставки>=:ЗпДокС and ДатаДоставки<:ЗпДокПо)"));
        q.bind(QStringLiteral("ЗпВид"), s.docKindId)
            .bind(QStringLiteral("ЗпДоставлен"), d.GetBool(true))
            .bind(QStringLiteral("ЗпДокС"), s.docFrom)
            .bind(QStringLiteral("ЗпДокПо"), s.docTo.addDays(1));
    }
    // The join of the two tables; an order without a row in Оплата drops out, as does one without
    // a client.
    q.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
    if (!s.allFirms)
        q.add(QStringLiteral("and Заказы.Фирма_ID=:ЗпФирма")).bind(QStringLiteral("ЗпФирма"), s.firmId);
}

SalaryRates ReadSalaryRates(AppContext& ctx, int userId)
{
    SalaryRates r;
    Query q(ctx.db(), QStringLiteral("select SalarySum, Plan, Percentage, ProfitPercent, NoPlanPercentage, NoPlanProfitPercent,"
                                     " M1_Percentage, M1_ProfitPercent, M2_Percentage, M2_ProfitPercent, OverPlan,"
                                     " ManagerProfitPercent, DirectorProfitPercent from Пользователи where ID=:ID"));
    q.bind(QStringLiteral("ID"), userId).open();
    if (q.eof())
        return r;
    r.SalarySum = q.money(QStringLiteral("SalarySum"));
    r.Plan = q.money(QStringLiteral("Plan"));
    r.OverPlan = q.boolean(QStringLiteral("OverPlan"));
    r.Percentage = q.number(QStringLiteral("Percentage"));
    r.ProfitPercent = q.number(QStringLiteral("ProfitPercent"));
    r.NoPlanPercentage = q.number(QStringLiteral("NoPlanPercentage"));
    r.NoPlanProfitPercent = q.number(QStringLiteral("NoPlanProfitPercent"));
    r.M1_Percentage = q.number(QStringLiteral("M1_Percentage"));
    r.M1_ProfitPercent = q.number(QStringLiteral("M1_ProfitPercent"));
    r.M2_Percentage = q.number(QStringLiteral("M2_Percentage"));
    r.M2_ProfitPercent = q.number(QStringLiteral("M2_ProfitPercent"));
    r.ManagerProfitPercent = q.number(QStringLiteral("ManagerProfitPercent"));
    r.DirectorProfitPercent = q.number(QStringLiteral("DirectorProfitPercent"));
    return r;
}

namespace {

RoleTotals SalaryRoleTotals(AppContext& ctx, const QString& roleLines, int userId, const SalarySelection& s)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as cnt, sum(Оплата.Сумма) as SS, sum(Оплата.СуммаПрибыли) as PP from Заказы, Оплата"));
    q.add(roleLines.arg(kCoManager)).bind(QStringLiteral("ЗпU"), userId);
    AddSalarySelection(ctx, q, s);
    // An aggregate without grouping returns one row even when no order matches, so there is no eof
    // test; the count is then 0.
    q.open();
    return {q.integer(QStringLiteral("cnt")), q.money(QStringLiteral("SS")), q.money(QStringLiteral("PP"))};
}

Money SalaryProfitOf(AppContext& ctx, const QString& line, int userId, const SalarySelection& s)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select sum(Оплата.СуммаПрибыли) as PP from Заказы, Оплата"));
    q.add(line).bind(QStringLiteral("ЗпU"), userId);
    AddSalarySelection(ctx, q, s);
    q.open();
    return q.money(QStringLiteral("PP"));
}

}  // namespace

ManagerOrders ReadManagerOrders(AppContext& ctx, int userId, const SalarySelection& s)
{
    ManagerOrders o;
    o.sole = SalaryRoleTotals(ctx, QStringLiteral("where Заказы.Creator_ID=:ЗпU and %1=0"), userId, s);
    o.main = SalaryRoleTotals(ctx, QStringLiteral("where Заказы.Creator_ID=:ЗпU and %1>0"), userId, s);
    o.co = SalaryRoleTotals(ctx, QStringLiteral("where Заказы.Creator_ID<>:ЗпU and %1=:ЗпU"), userId, s);
    // Not exclusive with the roles: the profit of an order he created for his own client counts
    // both there and here.
    o.clientProfit = SalaryProfitOf(ctx, QStringLiteral("where Заказы.Клиент_ID in (select ID from Клиенты where Manager_ID=:ЗпU)"), userId, s);
    o.headProfit = SalaryProfitOf(ctx, QStringLiteral("where Заказы.Creator_ID in (select ID from Пользователи where Director_ID=:ЗпU)"), userId, s);
    return o;
}

ManagerSalary ManagerSalaryOf(AppContext& ctx, int userId, const SalarySelection& s, SalaryRates* rates)
{
    const SalaryRates r = ReadSalaryRates(ctx, userId);
    if (rates)
        *rates = r;
    // Six queries for each call, one for the settings and five for the sums.
    return CalcManagerSalary(r, ReadManagerOrders(ctx, userId, s));
}

}  // namespace kv::report
