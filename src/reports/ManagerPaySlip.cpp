/*
 * Builds one manager's pay slip as a workbook and passes it on for output. ManagerSalaryOf
 * computes the pay of the whole selection first; its rates decide which columns exist, and its
 * result steers the bonus of each order row. The order query takes its conditions from the same
 * SalarySelection, so the rows are the orders behind those sums. Rows are then added downwards:
 * orders, bonus lines, totals, signatures.
 */
#include "reports/ManagerPaySlip.h"

#include "platform/db/Query.h"
#include "reports/PeriodReport.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

// The slip's columns before any is left out.
enum SlipCol { ColOrder, ColDelivered, ColPaid, ColRole, ColSum, ColSumPercent, ColProfit, ColProfitPercent, ColBonus, ColCount };

}  // namespace

office::Workbook BuildPaySlip(AppContext& ctx, const PaySlipRequest& r)
{
    const SalarySelection& sel = r.selection;
    SalaryRates rates;
    // Needed before any row is written: whether the plan is met, and so the percentage of each
    // sole order, depends on all sole orders together. Two with a profit of 60000 each meet a plan
    // of 100000, though neither does alone.
    const ManagerSalary pay = ManagerSalaryOf(ctx, r.managerId, sel, &rates);

    // Which columns stay, and where.
    bool shown[ColCount];
    std::fill(std::begin(shown), std::end(shown), true);
    // At most one pair is dropped: with all eight percentages at 0 the first branch wins and the
    // profit pair stays.
    if (rates.Percentage == 0 && rates.NoPlanPercentage == 0 && rates.M1_Percentage == 0 && rates.M2_Percentage == 0)
        shown[ColSum] = shown[ColSumPercent] = false;
    else if (rates.ProfitPercent == 0 && rates.NoPlanProfitPercent == 0 && rates.M1_ProfitPercent == 0 && rates.M2_ProfitPercent == 0)
        shown[ColProfit] = shown[ColProfitPercent] = false;
    shown[ColRole] = r.userRole;
    shown[ColDelivered] = sel.docEvent;
    int at[ColCount];
    int cols = 0;
    // Sheet columns count from 1; a hidden one gets 0 and must not be written to. Without role,
    // delivery and the sum pair, ColOrder is 1, ColPaid 2, the profit pair 3 and 4, ColBonus 5.
    // ColOrder, ColPaid and ColBonus are never hidden, so they may use at without testing shown.
    for (int c = 0; c < ColCount; ++c)
        at[c] = shown[c] ? ++cols : 0;

    PeriodRequest period;
    period.allFirms = sel.allFirms;
    period.firmId = sel.firmId;
    period.begin = sel.begin;
    period.end = sel.end;
    PeriodFrame f(ctx, period, QStringLiteral("Период ") + DayText(sel.begin) + QStringLiteral("—") + DayText(sel.end));
    Sheet& s = f.sheet();

    const QString currency = ctx.caches().Currency.trimmed();
    // Indexed by SlipCol, so the order must follow the enum.
    const QString captions[ColCount] = {QStringLiteral("№\nзаказа"),
                                        r.docKindName,
                                        QStringLiteral("Дата оплаты"),
                                        QStringLiteral("Роль"),
                                        QStringLiteral("Сумма заказа,\n") + currency,
                                        QStringLiteral("Бонус,\n%"),
                                        QStringLiteral("Сумма прибыли,\n") + currency,
                                        QStringLiteral("Бонус,\n%"),
                                        QStringLiteral("Сумма бонуса,\n") + currency};
    QStringList headings;
    for (int c = 0; c < ColCount; ++c)
        if (shown[c])
            headings << captions[c];
    f.Headings(headings);

    Query q(ctx.db());
    q.add(QStringLiteral("select Заказы.ID as ID, Заказы.OrderNum as OrderNum, Оплата.ОплатаКлиента as ОплатаКлиента,"
                         " Оплата.ОплКлтДата as ОплКлтДата, Оплата.Сумма as Сумма, Оплата.СуммаПрибыли as СуммаПрибыли,"
                         " Заказы.Creator_ID as Creator_ID, coalesce(Заказы.CoManager_ID, 0) as CoManager_ID from Заказы, Оплата"));
    q.add(QStringLiteral("where (Заказы.Creator_ID=:Менеджер or Заказы.CoManager_ID=:Менеджер)")).bind(QStringLiteral("Менеджер"), r.managerId);
    // Also joins Оплата to Заказы; without it each order would be paired with every payment row.
    // The conditions continue the where above, whose or needs its parentheses: otherwise they
    // would bind to the co-manager half only.
    AddSalarySelection(ctx, q, sel);
    q.add(QStringLiteral("order by Заказы.НачалоЗаказа, Заказы.ID"));
    q.open();
    double bonuses = 0;
    // Runs write only for a shown column, which also spares the delivery query for each order when
    // that column is off.
    const auto put = [&](int y, SlipCol c, const auto& write) {
        if (shown[c])
            write(at[c]);
    };
    for (; !q.eof(); q.next()) {
        const int y = f.NextRow();
        const int id = q.integer(QStringLiteral("ID"));
        const OrderRole role = RoleOf(r.managerId, q.integer(QStringLiteral("Creator_ID")), q.integer(QStringLiteral("CoManager_ID")));
        const Money sum = q.money(QStringLiteral("Сумма"));
        const Money profit = q.money(QStringLiteral("СуммаПрибыли"));
        const OrderBonus b = BonusOfOrder(rates, pay, role, sum, profit);
        // Summed unrounded while each row shows two decimals: three bonuses of 10.004 read 10.00
        // each and 30.01 together.
        bonuses += b.bonus;
        const QString number = q.str(QStringLiteral("OrderNum"));
        s.set(y, at[ColOrder], number.isEmpty() ? QString::number(id) : number);
        put(y, ColDelivered, [&](int x) {
            Query d(ctx.db(), QStringLiteral("select ДатаДоставки from Доставлены where Заказ_ID=:Заказ and ВидДок_ID=:Вид order by ID"));
            d.bind(QStringLiteral("Заказ"), id).bind(QStringLiteral("Вид"), sel.docKindId).open();
            SetDay(s, y, x, d.eof() ? QDateTime() : d.dateTime(QStringLiteral("ДатаДоставки")));
        });
        SetDay(s, y, at[ColPaid], q.boolean(QStringLiteral("ОплатаКлиента")) ? q.dateTime(QStringLiteral("ОплКлтДата")) : QDateTime());
        put(y, ColRole, [&](int x) { s.set(y, x, RoleText(role)); });
        put(y, ColSum, [&](int x) { SetMoney(s, y, x, sum, true); });
        put(y, ColSumPercent, [&](int x) { s.set(y, x, b.sumPercent); });
        put(y, ColProfit, [&](int x) { SetMoney(s, y, x, profit, true); });
        put(y, ColProfitPercent, [&](int x) { s.set(y, x, b.profitPercent); });
        SetMoney(s, y, at[ColBonus], Money::fromDouble(b.bonus), true);
    }
    s.autoFitColumns();
    for (SlipCol c : {ColPaid, ColSum, ColProfit, ColBonus})
        if (shown[c])
            s.setColumnWidth(at[c], 14);

    // The summary rows: the caption over all columns but the last, grey.
    const int bonusCol = at[ColBonus];
    office::Font bold;
    bold.bold = true;
    // ColBonus is the last column and at least four stay before it, so the merged range is valid
    // for every choice of columns.
    const auto line = [&](const QString& caption, double amount) {
        const int y = f.NextRow();
        s.set(y, 1, caption);
        s.range({{y, 1}, {y, bonusCol - 1}}).merge();
        s.cell({y, 1}).setFont(bold);
        SetInteriorColorToCell(s, y, 1);
        SetMoney(s, y, bonusCol, Money::fromDouble(amount), true);
    };
    line(QStringLiteral("Бонусы по заказам:"), bonuses);
    const double clientBonus = rates.ManagerProfitPercent != 0 ? pay.ClientManagerBonus : 0.0;
    const double headBonus = rates.DirectorProfitPercent != 0 ? pay.DirectorBonus : 0.0;
    const double overPlan = OverPlanBonus(pay);
    // The sole orders' profit bonus is either inside bonuses or in overPlan, never in both. At 10%
    // of the profit above a plan of 100000, a profit of 150000 adds 5000 through overPlan and
    // nothing through the rows.
    const double total = bonuses + clientBonus + headBonus + overPlan;
    if (overPlan != 0)
        line(QStringLiteral("Бонусы сверх плана:"), overPlan);
    if (clientBonus != 0)
        line(QStringLiteral("Бонусы менеджеру клиента:"), clientBonus);
    if (headBonus != 0)
        line(QStringLiteral("Бонусы руководителю менеджера:"), headBonus);
    line(QStringLiteral("ИТОГО БОНУСОВ:"), total);
    line(QStringLiteral("ОКЛАД:"), rates.SalarySum.toDouble());
    line(QStringLiteral("К ОПЛАТЕ:"), rates.SalarySum.toDouble() + total);
    // The last three lines are unconditional, so payRow - 3 below is the last bonus line whichever
    // optional ones appear. One more line among the totals would change that 3.
    const int payRow = f.row;
    f.Grid(payRow, cols);
    // A heavier rule between the bonuses and the totals.
    s.range({{payRow - 3, 1}, {payRow - 3, cols}}).setBorders(office::EdgeBottom, office::LineStyle::Medium);

    int y = payRow;
    if (!sel.allFirms)
        y = SignatureBlock(ctx, s, y, sel.firmId);
    y += 2;
    s.set(y, 1, QStringLiteral("Менеджер ______________ (") + r.managerName + QStringLiteral(")"));
    f.row = y;

    f.Title(QStringLiteral("Расчетный лист по менеджеру — ") + r.managerName, f.Period(true), cols);
    f.Page(false);
    // Read back after Page so that only the margins change.
    office::PageSetup page = s.pageSetup();
    page.top = page.left = page.bottom = 40;
    page.right = 20;
    s.setPageSetup(page);
    return f.take();
}

QString MakePaySlip(AppContext& ctx, const PaySlipRequest& r)
{
    const office::Workbook wb = BuildPaySlip(ctx, r);
    return OutputReport(ctx, wb, QStringLiteral("Расчетный лист по менеджеру"), r.toPrint, QStringLiteral("Расчетный лист по менеджеру"));
}

}  // namespace kv::report
