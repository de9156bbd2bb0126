/*
 * Connects the report commands of the desktop window to the code that answers them. Some commands
 * only open a child window; those in the table run a report function over the orders selected in
 * the journal. Such a run checks the right, then the connection, then the selection, and only then
 * calls the report. The report calls back with its progress, and the answer it gets tells it
 * whether the user has asked to stop. A stop comes back here as ReportStopped and ends without a
 * message, while a DocumentError is shown to the user.
 */
#include "reports/windows/ReportsCommands.h"

#include "documents/PDUnit.h"
#include "journal/windows/JournalCommands.h"
#include "reports/EmptyRun.h"
#include "reports/OrderSummaryReports.h"
#include "reports/SelectionReports.h"
#include "reports/windows/InvoiceReportUnit.h"
#include "reports/windows/ProfitabilityReportUnit.h"
#include "reports/windows/SelectDispUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "shell/Rights.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace kv {

void BindSelectionReportCommands(TDesktopForm& desktop)
{
    // The handlers run after this function has returned, so they copy this pointer; the desktop
    // must outlive its commands.
    TDesktopForm* d = &desktop;
    using Report = QString (*)(AppContext&, const QList<int>&, const report::ReportProgress&);
    const struct {
        CommandId command;
        Report make;
        const char* right;
    } reports[] = {
        {cmd::DocumentsExistReportBtn, &report::DocumentsExistReport, "ACCESS_REPORT_DOC"},
        {cmd::DocumentsPassReportBtn, &report::DocsPassReport, "ACCESS_REPORT_DOC"},
        {cmd::AttachmentReportBtn, &report::AttachmentReport, "ACCESS_REPORT_ATTACH"},
        {cmd::TotalSelectionReportBtn, &report::TotalSelectionReport, "ACCESS_REPORT_TOTAL"},
        {cmd::SubworkersReportBtn, &report::SubworkersReport, "ACCESS_REPORT_SUBWRK"},
        {cmd::StaffReportBtn, &report::StaffReport, "ACCESS_REPORT_STAFF"},
        {cmd::EmptyWayBtn, &report::EmptyRunReport, "ACCESS_REPORT_EMPTY"},
    };
    // The dispatcher's settlement and part payments, each through the
    // dispatcher dialog.
    for (const auto& [command, docType] : {std::pair{cmd::DSP_CashReportBtn, 1}, std::pair{cmd::DSP_PiecePaymentBtn, 2}})
        desktop.BindCommand(command, [d, command, docType] { TSelectDispForm::Open(d->Host(), docType, d->Command(command)); });
    desktop.BindCommand(cmd::InvoiceReportBtn, [d] { TInvoiceReportForm::Open(d->Host(), d->Command(cmd::InvoiceReportBtn)); });
    desktop.BindCommand(cmd::ExpenceProfitabilityReportBtn,
                        [d] { TProfitabilityReportForm::Open(d->Host(), d->Command(cmd::ExpenceProfitabilityReportBtn)); });
    for (const auto& [command, make, right] : reports) {
        // Copies the table's values, as the table itself is a local that is gone when the command
        // fires; the right's name is a literal and stays valid.
        desktop.BindCommand(command, [d, make, right] {
            if (!d->ctx().rights().granted(QString::fromUtf8(right)))
                return;
            d->CheckConnection();
            QList<int> orders;
            for (const qint64 id : JournalSelectedOrders(*d))
                orders << int(id);
            // With no order selected the command ends silently, before any progress window is
            // built.
            if (orders.isEmpty())
                return;
            // The journal's progress bar, a step a row, and a window whose
            // "Остановить" stops the report before the next row.
            bool started = false;
            QProgressDialog stop(QStringLiteral("Идет формирование отчета…"), QStringLiteral("Остановить"), 0, 0, d);
            stop.setObjectName(QStringLiteral("ReportProgress"));
            stop.setWindowTitle(QStringLiteral("Отчет"));
            stop.setWindowModality(Qt::WindowModal);
            // Keeps QProgressDialog from showing itself by its own estimate; the progress callback
            // below decides when it appears.
            stop.setMinimumDuration(std::numeric_limits<int>::max());
            stop.setAutoClose(false);
            stop.setAutoReset(false);
            QElapsedTimer clock, sinceEvents;
            clock.start();
            const report::ReportProgress progress = [&](int done, int total) {
                // The total is known only with the first step, so the bar starts here and just
                // once.
                if (!started)
                    d->StartProgressBar(total, QStringLiteral("Идет формирование:"));
                started = true;
                d->NextProgressBarAction();
                if (!stop.isVisible() && clock.elapsed() >= SelectionProgressDelay)
                    stop.show();
                // A click on the stop button is noticed only while events are processed. That
                // happens at the first step with the window visible and then at most once in 50
                // ms, so with rows of 5 ms about one in ten pays for it.
                if (stop.isVisible() && (!sinceEvents.isValid() || sinceEvents.elapsed() >= 50)) {
                    stop.setMaximum(total);
                    stop.setValue(std::min(done, total));
                    QCoreApplication::processEvents();
                    sinceEvents.start();
                }
                return !stop.wasCanceled();
            };
            // The two expected endings are caught inside the guard; other exceptions go on to
            // RunGuarded, and the stop window is closed after it.
            ui::RunGuarded([&] {
                try {
                    make(d->ctx(), orders, progress);
                } catch (const report::ReportStopped&) {
                    // Stopped by the user: nothing is made, nothing to tell.
                    d->HideProgressBarAction();
                } catch (const DocumentError& e) {
                    d->HideProgressBarAction();
                    d->ctx().messages().ShowInformation(e.title(), e.html());
                }
            });
            stop.close();
        });
    }
}

}  // namespace kv
