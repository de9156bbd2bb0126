/*
 * Turns a report number into a finished report and gives the builders a common frame. A fixed
 * table ties each number to its texts and its builder function; MakePeriodReport finds the entry,
 * runs the builder and passes the workbook on for output. A builder creates a PeriodFrame from the
 * request, lets it add the period, firm and user conditions to its queries, and fills the sheet
 * while the frame's row counter moves down. Totals, grid, widths and page setup close the sheet
 * before the workbook is taken out.
 */
#include "reports/PeriodReport.h"

#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/PeriodReports.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv::report {

using db::Query;
using office::Sheet;

namespace {

// The sixteen kinds in the order of their numbers.
constexpr PeriodKind kKinds[] = {
    {1, "Оплата за период — По клиентам", "ACCESS_REPORT_PAYMENT", "/help/oplata_za_period.html", "Оплата за период по клиентам",
     "Формирование оплаты за период по клиентам", &BuildPeriodPayments},
    {2, "Оплата за период — По исполнителям", "ACCESS_REPORT_PAYMENT", "/help/oplata_za_period.html", "Оплата за период по исполнителям",
     "Формирование оплаты за период по исполнителям", &BuildPeriodPayments},
    {3, "Оплата за период — По диспетчерам", "ACCESS_REPORT_PAYMENT", "/help/oplata_za_period.html", "Оплата за период по диспетчерам",
     "Формирование оплаты за период по диспетчерам", &BuildPeriodPayments},
    {4, "Частичная оплата от клиентов", "ACCESS_REPORT_PIECE", "/help/chastichnaya_oplata_2.html", "Частичная оплата от клиентов",
     "Отчет по частичной оплате от клиентов", &BuildAllPiecePayments},
    {5, "Частичная оплата исполнителям", "ACCESS_REPORT_PIECE", "/help/chastichnaya_oplata_2.html", "Частичная оплата исполнителям",
     "Отчет по частичной оплате исполнителям", &BuildAllPiecePayments},
    {6, "Журнал учета доходов и расходов по неделям", "ACCESS_REPORT_WEEK",
     "/help/zhurnal_ucheta_dokhodov_i_raskhodov_po_nedelyam.html", "Журнал учета доходов и расходов по неделям",
     "Журнал учета доходов и расходов по неделям", &BuildWeekJournal},
    {7, "Контроль движения документов", "ACCESS_REPORT_CONTROL", "/help/kontrol_dvizheniya_dokumentov.html", "Контроль движения документов",
     "Контроль движения документов", &BuildDocumentMovement},
    {8, "Зарплата менеджеров", "ACCESS_REPORT_SALARY", "/help/zarplata_menedzheram.html", "Зарплата менеджеров", "Зарплата менеджеров",
     &BuildManagerSalary},
    {9, "Реестр плановых оплат — за период", "ACCESS_REPORT_INVOICE", "/help/reestr_planovykh_oplat.html", "Реестр плановых оплат",
     "Реестр плановых оплат", &BuildPlannedPayments},
    {10, "Частичная оплата диспетчерам", "ACCESS_REPORT_PIECE", "/help/chastichnaya_oplata_2.html", "Частичная оплата диспетчерам",
     "Отчет по частичной оплате диспетчерам", &BuildAllPiecePayments},
    {11, "Активность клиентов", "ACCESS_REPORT_ACTIVITY", "/help/aktivnost_klientov.html", "Активность клиентов", "Отчет по активности клиентов",
     &BuildClientActivity},
    {12, "Обороты по дням", "ACCESS_REPORT_DAILY", "/help/oboroty_po_dnyam.html", "Обороты по дням", "Обороты по дням", &BuildDailyTurnover},
    {13, "Сводка по транспорту — за период", "ACCESS_REPORT_EXPEN", "/help/svodka_po_transportu.html", "Сводка по транспорту",
     "Сводка по транспорту", &BuildTransportSummary},
    {14, "Платежи за период", "ACCESS_REPORT_INVOICE", "/help/platezhi_za_period.html", "Платежи за период", "Платежи за период", &BuildPaymentsByDays},
    {15, "Статистика активности клиентов", "ACCESS_REPORT_ACTIVITY", "/help/statistika_aktivnosti_klientov.html",
     "Статистика активности клиентов", "Статистика активности клиентов", &BuildClientActivityStat},
    {16, "Реестр плановых оплат по счетам", "ACCESS_REPORT_INVOICE", "/help/reestr_planovykh_oplat_po_schetam.html",
     "Реестр плановых оплат по счетам", "Реестр плановых оплат по счетам", &BuildPlannedByInvoices},
};

}  // namespace

// Returns a pointer into the static table, good for the life of the program, or null when the
// number has no entry. Callers must check for null before using it.
const PeriodKind* FindPeriodKind(int kind)
{
    for (const PeriodKind& k : kKinds) {
        if (k.kind == kind)
            return &k;
    }
    return nullptr;
}

// False for an unknown number and for an entry whose builder is null, the same test that makes
// MakePeriodReport throw, so asking here first avoids the exception.
bool PeriodKindBuilt(int kind)
{
    const PeriodKind* k = FindPeriodKind(kind);
    return k && k->build;
}

// The builder gets the whole request, because one builder may serve several kinds:
// BuildPeriodPayments stands behind 1, 2 and 3 and tells them apart by r.kind.
QString MakePeriodReport(AppContext& ctx, const PeriodRequest& r)
{
    const PeriodKind* k = FindPeriodKind(r.kind);
    if (!k || !k->build)
        throw DocumentError(QStringLiteral("Ошибка"), QStringLiteral("Отчет <b>не поддерживается</b>."));
    const office::Workbook wb = k->build(ctx, r);
    return OutputReport(ctx, wb, QString::fromUtf8(k->name), r.toPrint, QString::fromUtf8(k->audit));
}

// ---- The frame --------------------------------------------------------------

PeriodFrame::PeriodFrame(AppContext& ctx, const PeriodRequest& r, const QString& sheetName)
    : m_ctx(ctx), m_r(r), m_wb(NewReport(ctx, sheetName)), m_readEnd(r.end)
{
    // The firm's full name is read once, for the title line. If no firm has this ID, the name is
    // left unset and the report is still built.
    if (!r.allFirms) {
        Query q(ctx.db(), QStringLiteral("select FirmFullName from Фирмы where ID=:ID"));
        q.bind(QStringLiteral("ID"), r.firmId).open();
        if (!q.eof())
            m_firmFullName = q.str(QStringLiteral("FirmFullName"));
    }
}

QString PeriodFrame::FirmLine() const
{
    return m_r.allFirms ? QStringLiteral("По всем фирмам") : m_firmFullName;
}

QString PeriodFrame::Period(bool longForm) const
{
    return PeriodText(m_r.begin, m_r.end, longForm);
}

QString PeriodFrame::PeriodName() const
{
    return QStringLiteral("Период ") + DayText(m_r.begin) + QStringLiteral("—") + DayText(m_r.end);
}

void PeriodFrame::Title(const QString& title, const QString& period, int lastCol)
{
    ThreeLineTitle(sheet(), FirmLine(), title, period, lastCol);
}

void PeriodFrame::Headings(const QStringList& captions)
{
    HeaderRow(sheet(), captions);
}

// Reads up to m_readEnd, which starts as the request's end date, while the title texts use the
// request's own end; the range read and the range shown are kept apart.
void PeriodFrame::PeriodCondition(Query& q, const QString& column, bool leadingAnd) const
{
    AddPeriod(q, column, m_r.begin, m_readEnd, leadingAnd);
}

// The added text starts with "and", so the query must already have a condition before it. With all
// firms chosen nothing is added or bound.
void PeriodFrame::FirmCondition(Query& q, const QString& column) const
{
    if (m_r.allFirms)
        return;
    // The column is one of the report's own fixed names.
    q.add(QStringLiteral("and %1=:ОтчетФирма").arg(column)).bind(QStringLiteral("ОтчетФирма"), m_r.firmId);
}

void PeriodFrame::OrderScope(Query& q) const
{
    // Made at sign-in from the user's scope: whole numbers only.
    if (!m_ctx.session().UserGroup.isEmpty())
        q.add(m_ctx.session().UserGroup);
}

void PeriodFrame::ClientScope(Query& q) const
{
    if (!m_ctx.session().UserCond.isEmpty())
        q.add(m_ctx.session().UserCond);
}

// With the last data row at 10, row 11 gets bottom borders in the sum columns and row 12 the sums,
// in bold up to the rightmost of them; 12 is returned. The frame's row has then moved by two, so a
// caller that needs the last data row must take it first.
int PeriodFrame::Totals(const QList<std::pair<int, Money>>& sums)
{
    Sheet& s = sheet();
    ++row;
    for (const auto& [col, sum] : sums)
        s.cell({row, col}).setBorders(office::EdgeBottom);
    ++row;
    int last = 1;
    for (const auto& [col, sum] : sums) {
        SetMoney(s, row, col, sum);
        last = std::max(last, col);
    }
    BoldRow(s, row, last);
    return row;
}

// The grid reaches at least row 2, even when the report has no data. The namespace is written out
// because a plain Grid would find this method itself.
void PeriodFrame::Grid(int lastRow, int lastCol)
{
    report::Grid(sheet(), std::max(lastRow, 2), lastCol);
}

// The automatic fit has to run first, or it would overwrite the fixed widths.
void PeriodFrame::Widths(const QList<int>& cols, double width)
{
    Sheet& s = sheet();
    s.autoFitColumns();
    for (int c : cols)
        s.setColumnWidth(c, width);
}

void PeriodFrame::Page(bool landscape)
{
    FitTitle(sheet());
    SetupPage(m_ctx, sheet(), landscape);
    sheet().select({2, 1});
}

// ---- Shared look-ups --------------------------------------------------------

QString PayTypeText(AppContext& ctx, int stored)
{
    return PayTypeName(ctx.caches().PAY_TYPE, stored);
}

// A list of chosen orders takes the place of the period, while the firm and the user's scope
// narrow the count either way. Orders without a record in Оплата or with no client ID above 0 are
// not counted.
int PeriodOrderCount(AppContext& ctx, const PeriodRequest& r)
{
    Query q(ctx.db());
    q.add(QStringLiteral("select count(*) as N from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.Клиент_ID>0"));
    if (!r.orders.isEmpty())
        q.add(QStringLiteral("and Заказы.ID in (%1)").arg(q.bindList(QStringLiteral("Заказ"), r.orders)));
    else
        AddPeriod(q, QStringLiteral("Заказы.НачалоЗаказа"), r.begin, r.end);
    if (!r.allFirms)
        q.add(QStringLiteral("and Заказы.Фирма_ID=:Фирма")).bind(QStringLiteral("Фирма"), r.firmId);
    if (!ctx.session().UserGroup.isEmpty())
        q.add(ctx.session().UserGroup);
    q.open();
    return q.eof() ? 0 : q.integer(QStringLiteral("N"));
}

}  // namespace kv::report
