#include "reports/windows/ReportsCommands.h"

#include "documents/PDUnit.h"
#include "journal/windows/JournalCommands.h"
#include "reports/SelectionReports.h"
#include "reports/windows/InvoiceReportUnit.h"
#include "reports/windows/SelectDispUnit.h"
#include "shell/AppContext.h"
#include "shell/CommandIds.h"
#include "shell/Rights.h"
#include "shell/UserMessages.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"

namespace kv {

void BindSelectionReportCommands(TDesktopForm& desktop)
{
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
    };
    // The dispatcher's settlement and part payments, each through the
    // dispatcher dialog.
    for (const auto& [command, docType] : {std::pair{cmd::DSP_CashReportBtn, 1}, std::pair{cmd::DSP_PiecePaymentBtn, 2}})
        desktop.BindCommand(command, [d, command, docType] { TSelectDispForm::Open(d->Host(), docType, d->Command(command)); });
    desktop.BindCommand(cmd::InvoiceReportBtn, [d] { TInvoiceReportForm::Open(d->Host(), d->Command(cmd::InvoiceReportBtn)); });
    for (const auto& [command, make, right] : reports) {
        desktop.BindCommand(command, [d, make, right] {
            if (!d->ctx().rights().granted(QString::fromUtf8(right)))
                return;
            d->CheckConnection();
            QList<int> orders;
            for (const qint64 id : JournalSelectedOrders(*d))
                orders << int(id);
            if (orders.isEmpty())
                return;
            // The journal's progress bar, a step a row.
            bool started = false;
            const report::ReportProgress progress = [d, &started](int, int total) {
                if (!started)
                    d->StartProgressBar(total, QStringLiteral("Идет формирование:"));
                started = true;
                d->NextProgressBarAction();
                return true;
            };
            ui::RunGuarded([&] {
                try {
                    make(d->ctx(), orders, progress);
                } catch (const DocumentError& e) {
                    d->HideProgressBarAction();
                    d->ctx().messages().ShowInformation(e.title(), e.html());
                }
            });
        });
    }
}

}  // namespace kv
