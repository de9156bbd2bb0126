// "Зарплата менеджеров": one row per active user with his salary, the sums
// and profit of his sole orders, the percentages that applied, his order
// count, plan, bonuses and pay for the period, and the totals.
#include "platform/db/Query.h"
#include "reports/ManagerSalary.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

// Must equal the number of headings below. The builder writes to literal column numbers, so a new
// column in the middle shifts those as well.
constexpr int kSalaryCols = 12;

// A zero percentage leaves the cell empty instead of showing 0.
void SalaryPercentCell(Sheet& s, int y, int x, double value)
{
    s.cell({y, x}).setAlignment(office::HAlign::Center);
    if (value != 0)
        s.set(y, x, value);
    else
        s.set(y, x, QString());
}

}  // namespace

// The document condition keeps its default of off, so deliveries do not limit this report. If both
// payment options are set, the period goes by the payment day.
SalarySelection SalarySelectionOf(const PeriodRequest& r)
{
    SalarySelection s;
    s.begin = r.begin;
    s.end = r.end;
    s.byPayment = r.option(QStringLiteral("OnlyPeriodPaid"));
    s.onlyPaid = r.option(QStringLiteral("OnlyPaid"));
    s.onlyOutsiders = r.option(QStringLiteral("OnlyOutsiders"));
    s.allFirms = r.allFirms;
    s.firmId = r.firmId;
    return s;
}

office::Workbook BuildManagerSalary(AppContext& ctx, const PeriodRequest& r)
{
    PeriodFrame f(ctx, r, QStringLiteral("Период ") + DayText(r.begin) + QStringLiteral("—") + DayText(r.end));
    Sheet& s = f.sheet();
    f.Headings({QStringLiteral("ФИО сотрудника"), QStringLiteral("Оклад"), QStringLiteral("Итого\nсумма заказов"), QStringLiteral("%"),
                QStringLiteral("Итого\nсумма прибыли"), QStringLiteral("%"), QStringLiteral("Кол-во\nзаказов"),
                QStringLiteral("План прибыли"), QStringLiteral("Бонус менеджеру\nзаказов"), QStringLiteral("Бонус менеджеру\nклиента"),
                QStringLiteral("Бонус руководителю\nменеджера"), QStringLiteral("Зарплата")});

    const SalarySelection sel = SalarySelectionOf(r);
    const QString currency = ctx.caches().Currency;
    Money salaries, sums, profits, total;
    Query users(ctx.db(), QStringLiteral("select ID, ФИО from Пользователи where Active=:Да order by ФИО"));
    users.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
    office::Font bold;
    bold.bold = true;
    for (; !users.eof(); users.next()) {
        const int y = f.NextRow();
        SalaryRates rates;
        // Runs its own six queries while the list of users is still open: 50 active users mean 300
        // queries besides the list. The rates come back as well because the salary and plan
        // columns are settings, not results.
        const ManagerSalary pay = ManagerSalaryOf(ctx, users.integer(QStringLiteral("ID")), sel, &rates);
        s.set(y, 1, users.str(QStringLiteral("ФИО")));
        SetMoney(s, y, 2, rates.SalarySum);
        SetMoney(s, y, 3, pay.OrderSumm);
        SalaryPercentCell(s, y, 4, pay.SumPercent);
        SetMoney(s, y, 5, pay.ProfitSumm);
        SalaryPercentCell(s, y, 6, pay.ProfitPercent);
        s.set(y, 7, double(pay.OrderCount));
        SetMoney(s, y, 8, rates.Plan);
        SetMoney(s, y, 9, Money::fromDouble(pay.OrderBonus));
        // Explains the order bonuses of column 9 only; the client and head bonuses have their own
        // columns.
        const QString note = SalaryBreakdown(pay, kOrderBonusParts, currency);
        if (!note.isEmpty())
            s.addComment({y, 9}, note, 210);
        SetMoney(s, y, 10, Money::fromDouble(pay.ClientManagerBonus));
        SetMoney(s, y, 11, Money::fromDouble(pay.DirectorBonus));
        SetMoney(s, y, 12, Money::fromDouble(pay.TotalSalary), true);
        salaries += rates.SalarySum;
        sums += pay.OrderSumm;
        profits += pay.ProfitSumm;
        // Adds the pay after its conversion to Money, the same value the cell received, so the
        // total is the sum of the column. The sums and profits above cover sole orders only,
        // whereas the pay includes the bonuses of all roles.
        total += Money::fromDouble(pay.TotalSalary);
    }
    // Taken before the totals so that the grid ends at the last user.
    const int last = f.row;
    s.autoFitColumns();
    for (int c : {2, 3, 5, 8, 12})
        s.setColumnWidth(c, 16);
    // Set after the automatic fit, so these narrow widths are the ones that stay.
    s.setColumnWidth(4, 4);
    s.setColumnWidth(6, 4);
    f.Grid(last, kSalaryCols);

    // One empty row, then the totals, without a caption.
    const int y = last + 2;
    // The totals row is not taken from NextRow, so the frame's current row is moved by hand.
    f.row = y;
    s.columns(4, 4).setFont(bold);
    s.columns(6, 6).setFont(bold);
    SetMoney(s, y, 2, salaries);
    SetMoney(s, y, 3, sums);
    SetMoney(s, y, 5, profits);
    SetMoney(s, y, 12, total);
    BoldRow(s, y, kSalaryCols);

    f.Title(QStringLiteral("Заработная плата менеджеров"), f.Period(true), kSalaryCols);
    f.Page(true);
    // Changes the margins only and keeps what Page has set.
    office::PageSetup page = s.pageSetup();
    page.top = page.left = page.bottom = 40;
    page.right = 20;
    s.setPageSetup(page);
    return f.take();
}

}  // namespace kv::report
