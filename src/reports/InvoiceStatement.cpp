/*
 * Lists the invoices of a period grouped by client, with their state of payment, and closes with
 * totals. The query sorts by client, and the loop watches for a change of client to open a heading
 * row and to close the group before it with its debt and overdue sum. Amounts run through two sets
 * of sums: rest and overdue start anew with a client, while invoiced, paidTotal and overdueTotal
 * run over the whole sheet. A second query per invoice fetches the creator and the due date from
 * its order.
 */
#include "reports/InvoiceStatement.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/Clock.h"
#include "shell/ExtractData.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"
#include "shell/ValueHelpers.h"

#include <QHash>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

const QString kStatementTitle = QStringLiteral("Ведомость по счетам");
const office::Color kOverdueRed{0xFF, 0, 0};

// Paid in full also when overpaid.
QString InvoiceStateText(const Money& sum, const Money& paid)
{
    // Tested first, so an invoice for 0 with nothing paid reads as paid in full, not as unpaid.
    if (paid >= sum)
        return QStringLiteral("Полностью оплачен");
    return paid == Money() ? QStringLiteral("Не оплачен") : QStringLiteral("Частично оплачен");
}

void OverdueRed(Sheet& s, int row, int col)
{
    office::Font f;
    f.color = kOverdueRed;
    s.cell({row, col}).setFont(f);
}

}  // namespace

Workbook BuildInvoiceStatement(AppContext& ctx, const InvoiceStatementRequest& r)
{
    db::Database& db = ctx.db();
    QHash<int, QString> users;
    {
        Query u(db, QStringLiteral("select ID, ФИО from Пользователи"));
        u.open();
        for (; !u.eof(); u.next())
            users.insert(u.integer(QStringLiteral("ID")), u.str(QStringLiteral("ФИО")));
    }

    Workbook wb = NewReport(ctx, kStatementTitle);
    Sheet& s = wb.sheet(1);
    QString firmLine = QStringLiteral("Все фирмы");
    if (r.firmId != -1) {
        ExtractData firm(ctx);
        firm.LoadData(r.firmId);
        firmLine = firm.FirmFullName;
    }
    ThreeLineTitle(s, firmLine, kStatementTitle, PeriodText(r.begin, r.end), 5);
    HeaderRow(s, {QStringLiteral("№ счета"), QStringLiteral("Сумма"), QStringLiteral("Состояние"), QStringLiteral("Менеджер"),
                  QStringLiteral("Срок оплаты")});

    Query q(db);
    q.add(QStringLiteral("select Клиенты.ID as Клиент, Организация, DayForPay, Manager_ID, Платежи.ID as ID, НомерДок, Постфикс, ДатаДок,"));
    q.add(QStringLiteral("СуммаДок, СуммаОплач, Фир_ID, ByOrderID"));
    q.add(QStringLiteral("from Платежи, Клиенты where ПлатДок=1 and Клиенты.ID=Клиент_ID"));
    AddPeriod(q, QStringLiteral("ДатаДок"), r.begin, r.end);
    if (r.firmId != -1)
        q.add(QStringLiteral("and Фир_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    if (r.clientId != -1)
        q.add(QStringLiteral("and Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), r.clientId);
    q.add(ctx.session().UserCond);
    // The loop finds a group by a change of client ID alone, so the rows of a client have to stand
    // together; the ID after the name keeps apart clients of the same name.
    q.add(QStringLiteral("order by Организация, Клиенты.ID, НомерДок"));
    q.open();
    // The payment states are chosen over the rows read (in kopecks).
    const bool everyState = r.paidInFull == r.paidInPart && r.paidInPart == r.unpaid;

    const QDate today = ctx.clock().now().date();
    const int defaultDays = ctx.options().system.DayForPay();
    Money invoiced, paidTotal, overdueTotal;
    Money rest, overdue;
    int group = 0;
    bool first = true;
    int y = 2;
    // Writes the row of the client's debt and, if anything is overdue, a red row below. It uses
    // the running y, rest and overdue, so it has to run before the next client resets them.
    const auto closeGroup = [&] {
        ++y;
        SetMoney(s, y, 2, rest, true);
        if (rest != Money())
            s.set(y, 3, QStringLiteral("Долг"));
        if (overdue != Money()) {
            ++y;
            SetMoney(s, y, 2, overdue, true);
            OverdueRed(s, y, 2);
            s.set(y, 3, QStringLiteral("Просрочено"));
        }
    };
    for (; !q.eof(); q.next()) {
        const Money sum = q.money(QStringLiteral("СуммаДок"));
        const Money paid = q.money(QStringLiteral("СуммаОплач"));
        // Three equal flags mean no filter: all off shows the same as all on.
        if (!everyState) {
            // The states overlap where nothing is paid of a sum of 0: it is
            // paid in full and unpaid both.
            const bool full = paid >= sum;
            const bool none = paid == Money();
            const bool part = !full && !none;
            if (!((full && r.paidInFull) || (part && r.paidInPart) || (none && r.unpaid)))
                continue;
        }
        const int client = q.integer(QStringLiteral("Клиент"));
        // first keeps closeGroup from running before there is a group, and opens one for the first
        // row whatever its ID.
        if (first || client != group) {
            if (!first)
                closeGroup();
            first = false;
            group = client;
            rest = overdue = Money();
            ++y;
            s.set(y, 1, q.str(QStringLiteral("Организация")));
            office::Font f;
            f.bold = true;
            f.italic = true;
            s.cell({y, 1}).setFont(f);
            s.range({{y, 1}, {y, 3}}).merge();
            const int manager = q.integer(QStringLiteral("Manager_ID"));
            s.set(y, 4, manager >= 1 ? users.value(manager) : manager == -1 ? QStringLiteral("(общий)") : QStringLiteral("—"));
            // A term of 0 is replaced by the default from the options.
            const int days = q.integer(QStringLiteral("DayForPay"));
            s.set(y, 5, QString::number(days != 0 ? days : defaultDays) + QStringLiteral(" дн."));
            office::Font italic;
            italic.italic = true;
            s.cell({y, 5}).setFont(italic).setAlignment(HAlign::Right);
        }
        ++y;
        const auto prefixes = ctx.caches().Firms.FirmPrefix.value(q.integer(QStringLiteral("Фир_ID")));
        s.set(y, 1, prefixes[1] + DocumentNumberText(q.integer(QStringLiteral("НомерДок")), q.str(QStringLiteral("Постфикс")))
                        + QStringLiteral(" от ") + DayText(q.dateTime(QStringLiteral("ДатаДок")).date()));
        SetMoney(s, y, 2, sum);

        // The creator and the due date of the invoice's (first) order.
        Query o(db);
        o.add(QStringLiteral("select Creator_ID, КлтСрок, КлтСрокДата from Заказы, Оплата where"));
        // An invoice that names its order takes that one; otherwise the orders pointing at the
        // invoice are searched and the one with the lowest ID is used.
        const int byOrder = q.integer(QStringLiteral("ByOrderID"));
        if (byOrder >= 1)
            o.add(QStringLiteral("Заказы.ID=:Заказ")).bind(QStringLiteral("Заказ"), byOrder);
        else
            o.add(QStringLiteral("Счет_ID=:Счет")).bind(QStringLiteral("Счет"), q.integer(QStringLiteral("ID")));
        o.add(QStringLiteral("and Заказ_ID=Заказы.ID order by Заказы.ID"));
        o.open();
        if (!o.eof()) {
            if (const int creator = o.integer(QStringLiteral("Creator_ID")); creator >= 1)
                s.set(y, 4, users.value(creator));
            if (o.boolean(QStringLiteral("КлтСрок"))) {
                const QDateTime due = o.dateTime(QStringLiteral("КлтСрокДата"));
                SetDay(s, y, 5, due);
                // The due day itself is still in time: due on the 5th, an invoice turns overdue on
                // the 6th. Of 1000 with 400 paid, 600 is added. An invoice whose order has no due
                // date set does not get here, as the term in the client's heading row takes no
                // part in the reckoning.
                if (due.isValid() && today > due.date() && paid < sum) {
                    overdue += sum - paid;
                    overdueTotal += sum - paid;
                }
            }
        }
        // Reached by rows that passed the filter, so the totals match the rows shown.
        invoiced += sum;
        paidTotal += paid;
        s.set(y, 3, InvoiceStateText(sum, paid));
        rest += sum - paid;
    }
    // The loop closes a group when the next begins, so the last one is closed here; with no rows
    // this still uses up one row.
    closeGroup();

    ++y;
    s.range({{y, 1}, {y, 3}}).merge();
    const std::pair<const char*, Money> totals[] = {
        {"Итого счетов на сумму:", invoiced},
        {"Итого оплачено:", paidTotal},
        {"Итого долг:", invoiced - paidTotal},
        {"Итого просрочено:", overdueTotal},
    };
    for (const auto& [label, value] : totals) {
        ++y;
        s.set(y, 1, QString::fromUtf8(label));
        SetMoney(s, y, 2, value);
        BoldRow(s, y, 5);
    }
    // y is still on the last total, the overdue one; moving that entry in the list would colour
    // another row.
    if (overdueTotal != Money())
        OverdueRed(s, y, 2);

    s.autoFitColumns(1, 5);
    // Set after the fitting, which would otherwise override these widths.
    for (int c : {2, 3, 5})
        s.setColumnWidth(c, 18);
    Grid(s, y, 5);
    FitTitle(s);
    SetupPage(ctx, s, true);
    s.select({2, 1});
    return wb;
}

QString InvoiceStatement(AppContext& ctx, const InvoiceStatementRequest& r)
{
    const Workbook wb = BuildInvoiceStatement(ctx, r);
    return OutputReport(ctx, wb, kStatementTitle, r.toPrint, kStatementTitle);
}

}  // namespace kv::report
