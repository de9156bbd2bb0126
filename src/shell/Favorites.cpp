/*
 * Holds the two fixed tables behind the favourites menu and turns a user's stored lines into the
 * commands to show. The candidates and the titles are keyed by the same CommandId values, built
 * once on first use and then only read. The menu function consults neither table: it resolves each
 * marked name through FindMainCommand and leaves the last word to the caller's filter. A line that
 * names a command outside the candidates can therefore still reach the menu.
 */
#include "shell/Favorites.h"

#include <QHash>

namespace kv {

// The reference points at a function-local static, so callers may keep it while the program runs.
// The order of the initialiser is the order callers iterate in, so a new command goes where it
// should be listed.
const QList<CommandId>& FavoriteCandidates()
{
    using namespace cmd;
    static const QList<CommandId> candidates = {
        CLT_OrderPrintFormBtn, WRK_OrderPrintFormBtn, FindBtn, SearchDocumentBtn, DeleteFilterLBtn,
        CLT_SendOrderPrintFormBtn, WRK_SendOrderPrintFormBtn, SMSSendBtn, MailSendBtn, CRMBtn, CallBtn,
        WorkersBusyListBtn, MissionBtn, DocumentsApplyBtn, TotalCalcBtn, SetPaymentBtn, SetStatusBtn,
        CLT_SetPiecePaymentBtn, WRK_SetPiecePaymentBtn, DSP_SetPiecePaymentBtn, OfficeExpencesBtn, GlobalSearchBtn,
        ATIOrderGruzBtn, UnloadsToMapBtn, RouteOnMapBtn, MaxoptraBtn, SendXMLDocBtn, RBSCRMBtn, FormulaBtn,
        NotificationManagerBtn, SMSLogFormBtn, SentLogBtn, PDPackBtn, PD1Btn, PD2Btn, PD3Btn, PD0Btn, PDManagerBtn,
        PD4Btn, PDBySelOrdersBtn, PDManagerByOrderBtn, WRK_PDPackBtn, WRK_PDManagerBtn, PayCalendarBtn, PD5Btn,
        PDSettingsBtn, Exchange1CBtn, CLT_CashReportBtn, WRK_CashReportBtn, DSP_CashReportBtn,
        CLT_DetailInfoReportBtn, WRK_DetailInfoReportBtn, DebitReportBtn, CreditReportBtn,
        CLT_PeriodPaymentReportBtn, WRK_PeriodPaymentReportBtn, DSP_PeriodPaymentReportBtn, CLT_PiecePaymentBtn,
        WRK_PiecePaymentBtn, DSP_PiecePaymentBtn, ALLCLT_PiecePaymentBtn, ALLWRK_PiecePaymentBtn,
        ALLDSP_PiecePaymentBtn, MyStatisticBtn, OrderInfoReportBtn, FinanceOrderReportBtn, ReportConstructorBtn,
        CommonSelectionReportBtn, FinancialSelectionReportBtn, DocumentsExistReportBtn, DocumentsPassReportBtn,
        TotalSelectionReportBtn, SubworkersReportBtn, SelectAllBtn, TotalMonthBookReportBtn,
        DriverWorkSummReportBtn, WeekProfitExpenseReportBtn, ManagerSalaryReportBtn, DailyProfitReportBtn,
        ClientActivityReportBtn, ClientActivityStatReportBtn, DriverStatisticReport, PlanPaymentReportBtn,
        InvoiceReportBtn, CLT_ExpenceReportBtn, WRK_ExpenceReportBtn, ExpenceProfitabilityReportBtn,
        DocumentDeliveryReportBtn, CLT_DocumentListReportBtn, OrderPrintBtn, CLT_ContractBtn, WRK_ContractBtn,
        WayListBtn, WayListManagerBtn, WayDocumentBtn, GoodsWayDocumentlBtn, ProxyDocumentBtn, ProxyListBtn,
        CargoNoteBtn, FreightReceiptBtn, TripOrderDocumentBtn, TripTicketBtn, ServiceJobToTripBtn, CLT_EnvelopeBtn,
        WRK_EnvelopeBtn,
    };
    return candidates;
}

// A command without an entry gives a null QString, for which isEmpty() is true; callers take that
// as the sign to keep the caption.
QString FavoriteTitleOverride(CommandId command)
{
    using namespace cmd;
    static const QHash<CommandId, QString> titles = {
        {CLT_SendOrderPrintFormBtn, QStringLiteral("Отправить @ заявку Клиенту")},
        {WRK_SendOrderPrintFormBtn, QStringLiteral("Отправить @ заявку Исполнителю")},
        {SMSSendBtn, QStringLiteral("Отправить SMS по заказу")},
        {MailSendBtn, QStringLiteral("Отправить @ по заказу")},
        {CallBtn, QStringLiteral("Принять вызов")},
        {WorkersBusyListBtn, QStringLiteral("Занятость водителей")},
        {CLT_SetPiecePaymentBtn, QStringLiteral("Проведение оплаты Клиенту")},
        {WRK_SetPiecePaymentBtn, QStringLiteral("Проведение оплаты Исполнителю")},
        {DSP_SetPiecePaymentBtn, QStringLiteral("Проведение оплаты Диспетчеру")},
        {CLT_CashReportBtn, QStringLiteral("Расчет за период — По клиенту")},
        {WRK_CashReportBtn, QStringLiteral("Расчет за период — По исполнителю")},
        {DSP_CashReportBtn, QStringLiteral("Расчет за период — По диспетчеру")},
        {CLT_DetailInfoReportBtn, QStringLiteral("Детализация оказания услуг — По клиенту")},
        {WRK_DetailInfoReportBtn, QStringLiteral("Детализация оказания услуг — По исполнителю")},
        {CLT_PeriodPaymentReportBtn, QStringLiteral("Оплата за период — По клиентам")},
        {WRK_PeriodPaymentReportBtn, QStringLiteral("Оплата за период — По исполнителям")},
        {DSP_PeriodPaymentReportBtn, QStringLiteral("Оплата за период — По диспетчерам")},
        {CLT_PiecePaymentBtn, QStringLiteral("Частичная оплата — По клиенту")},
        {WRK_PiecePaymentBtn, QStringLiteral("Частичная оплата — По исполнителю")},
        {DSP_PiecePaymentBtn, QStringLiteral("Частичная оплата — По диспетчеру")},
        {ALLCLT_PiecePaymentBtn, QStringLiteral("Частичная оплата — По всем клиентам")},
        {ALLWRK_PiecePaymentBtn, QStringLiteral("Частичная оплата — По всем исполнителям")},
        {ALLDSP_PiecePaymentBtn, QStringLiteral("Частичная оплата — По всем диспетчерам")},
        {CLT_ExpenceReportBtn, QStringLiteral("Расходы — По клиенту")},
        {WRK_ExpenceReportBtn, QStringLiteral("Расходы — По исполнителю")},
        {OrderPrintBtn, QStringLiteral("Печатать заявки")},
        {ProxyListBtn, QStringLiteral("Журнал доверенностей")},
    };
    return titles.value(command);
}

// Walks the lines once and keeps their order; a command named on two marked lines appears twice,
// as nothing drops repeats. With "+FindBtn", "CRMBtn", "+CallBtn", both marked names known and a
// filter that refuses FindBtn, the result is CallBtn alone.
QList<CommandId> FavoriteMenuCommands(const QStringList& lines, const std::function<bool(CommandId)>& offered)
{
    QList<CommandId> commands;
    for (const QString& line : lines) {
        // The mark must be the very first character: a line with a blank before the "+" is skipped
        // like an unmarked one.
        if (!line.startsWith(u'+'))
            continue;
        // The view leaves out the "+" without copying and borrows from line, so it is good only
        // within this pass.
        const std::optional<CommandId> id = FindMainCommand(QStringView(line).mid(1));
        // An empty offered means no filter. It is tested before the call because calling an empty
        // std::function throws std::bad_function_call.
        if (id && (!offered || offered(*id)))
            commands.append(*id);
    }
    return commands;
}

}  // namespace kv
