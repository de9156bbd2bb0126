/*
 * Ties ribbon commands to what they open or run. Commands of the period dialog come from one table
 * of command and kind, while the other dialogs, the driver statistics and the journal selection
 * are bound one by one. The handlers look up the orders journal when they run, because it may be
 * closed at that time. They keep a plain pointer to the desktop, which must outlive them.
 */
#include "reports/windows/ReportsCommands.h"

#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "reports/PeriodReport.h"
#include "reports/windows/BookReportUnit.h"
#include "reports/windows/ClientDinamicReportUnit.h"
#include "reports/windows/DayNightWorkUnit.h"
#include "reports/windows/SelectManagerUnit.h"
#include "documents/PDUnit.h"
#include "platform/db/SqlCondition.h"
#include "reports/StatisticsReports.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"
#include "reports/windows/SelectPeriodUnit.h"
#include "reports/windows/UserStatisticUnit.h"
#include "shell/CommandIds.h"
#include "shell/windows/DesktopUnit.h"

#include <QAction>
#include <QGuiApplication>
#include <QScopeGuard>

namespace kv {

void BindReportsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    // The period dialog's kinds by their ribbon commands.
    const std::pair<CommandId, int> kinds[] = {
        {cmd::CLT_PeriodPaymentReportBtn, 1}, {cmd::WRK_PeriodPaymentReportBtn, 2}, {cmd::DSP_PeriodPaymentReportBtn, 3},
        {cmd::ALLCLT_PiecePaymentBtn, 4},     {cmd::ALLWRK_PiecePaymentBtn, 5},     {cmd::WeekProfitExpenseReportBtn, 6},
        {cmd::DocumentDeliveryReportBtn, 7},  {cmd::ManagerSalaryReportBtn, 8},     {cmd::PlanPaymentReportBtn, 9},
        {cmd::ALLDSP_PiecePaymentBtn, 10},    {cmd::ClientActivityReportBtn, 11},   {cmd::DailyProfitReportBtn, 12},
        {cmd::FinanceTransportReportBtn, 13}, {cmd::PeriodPaymentsReportBtn, 14},   {cmd::ClientActivityStatReportBtn, 15},
        {cmd::UserPlanPaymentReportBtn, 16},
    };
    for (const auto& [command, kind] : kinds) {
        // A kind that cannot be built gets no handler from this loop, so adding a table row alone
        // does not make its command work.
        if (!report::PeriodKindBuilt(kind))
            continue;
        // command and kind are copied, as the table is gone by the time the handler runs.
        desktop.BindCommand(command, [d, command, kind] {
            QList<int> orders;
            // "Контроль движения документов": the orders chosen in the
            // journal, when two or more are.
            if (kind == 7) {
                if (TOrdersListForm* journal = OrdersJournalOf(*d)) {
                    const QList<qint64> chosen = journal->Grid->SelectedIDs();
                    // A single chosen order counts as no choice: with 1 selected the list stays
                    // empty, with 3 it gets three IDs. Other kinds pass the empty list as well.
                    if (chosen.size() >= 2)
                        for (qint64 id : chosen)
                            orders << int(id);
                }
            }
            TSelectPeriodForm* w = TSelectPeriodForm::Open(d->Host(), kind, d->Command(command), orders);
            // "Реестр плановых оплат по счетам": the orders it listed in the
            // journal.
            if (w && kind == 16)
                w->ShowInJournal = [d](const QList<int>& listed) {
                    // Looked up when the dialog calls back, not when it was opened, since the user
                    // may have closed the journal in between; then nothing happens.
                    TOrdersListForm* journal = OrdersJournalOf(*d);
                    if (!journal)
                        return;
                    // The type and the data belong together and are both set before LoadData, so
                    // that the reload does not meet half a filter. The condition keeps the rows
                    // whose Заказы.ID is among the listed ones.
                    journal->Journal().FilterType = PaymentCalendar;
                    journal->Journal().FilterData =
                        SqlCondition::in(QStringLiteral("Заказы.ID"), QStringLiteral("Заказ"), QList<qlonglong>(listed.begin(), listed.end()));
                    journal->LoadData();
                };
        });
    }
    // "Расчетный лист по менеджеру" and "Моя статистика".
    desktop.BindCommand(cmd::SalaryDetailReportBtn,
                        [d] { TSelectManagerForm::Open(d->Host(), d->Command(cmd::SalaryDetailReportBtn)); });
    desktop.BindCommand(cmd::MyStatisticBtn, [d] { TUserStatisticForm::Open(d->Host(), d->Command(cmd::MyStatisticBtn)); });
    desktop.BindCommand(cmd::DriverWorkSummReportBtn,
                        [d] { TDayNightWorkForm::Open(d->Host(), d->Command(cmd::DriverWorkSummReportBtn)); });
    desktop.BindCommand(cmd::TotalMonthBookReportBtn,
                        [d] { TBookReportForm::Open(d->Host(), d->Command(cmd::TotalMonthBookReportBtn)); });
    // This command and the next share one form; the number, 1 or 2, tells it which of the two
    // reports it serves.
    desktop.BindCommand(cmd::ClientDinamicReportBtn,
                        [d] { TClientDinamicReportForm::Open(d->Host(), 1, d->Command(cmd::ClientDinamicReportBtn)); });
    desktop.BindCommand(cmd::WorkerDinamicReportBtn,
                        [d] { TClientDinamicReportForm::Open(d->Host(), 2, d->Command(cmd::WorkerDinamicReportBtn)); });
    BindSelectionReportCommands(desktop);
    desktop.BindCommand(cmd::DriverStatisticReport, [d] {
        // Stands outside the try block, so a failed connection check is not caught here and leaves
        // the handler.
        d->CheckConnection();
        try {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            // Ends with the try block, so the usual cursor is back before the catch shows the
            // message.
            const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            report::MakeDriverStatistics(d->ctx());
        } catch (const DocumentError& e) {
            d->ctx().messages().ShowInformation(e.title(), e.html());
        }
    });
    // "Выделить все": every row of the orders journal, for the commands on
    // the chosen orders.
    desktop.BindCommand(cmd::SelectAllBtn, [d] {
        if (TOrdersListForm* journal = OrdersJournalOf(*d))
            journal->Grid->selectAll();
    });
}

}  // namespace kv
