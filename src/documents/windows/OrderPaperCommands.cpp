/*
 * Binds the ribbon commands that make papers for the order current in the journal. Each handler
 * checks the connection, the user's right and the current order, in that order, before it builds
 * anything. A DocumentError is shown as a message here, while other exceptions go on to the ui
 * guard around the handler. Trip papers also ask for a number in a dialog first.
 */
#include "documents/windows/OrderPaperCommands.h"

#include "documents/DocumentCounter.h"
#include "documents/ForwardingPapers.h"
#include "documents/OrderInfoSheet.h"
#include "documents/PDUnit.h"
#include "documents/TripPapers.h"
#include "documents/windows/PrintConfirmUnit.h"
#include "journal/windows/JournalCommands.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

// Shows the refusal itself, so a caller only has to return on false.
bool allowed(AppContext& ctx, const char* right)
{
    if (ctx.rights().granted(QString::fromUtf8(right)))
        return true;
    ctx.messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
    return false;
}

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it on
// an early return or an exception too.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

void forwardingPaper(TDesktopForm& d, ForwardingPaper paper)
{
    AppContext& ctx = d.ctx();
    ctx.CheckConnection();
    if (!allowed(ctx, "ACCESS_DOC_RECEIPT"))
        return;
    const qint64 order = JournalCurrentOrder(d);
    if (order == 0) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не выбран заказ."));
        return;
    }
    try {
        // Declared inside the try block, so unwinding restores the cursor before the catch shows
        // its message.
        BusyCursor busy;
        ForwardingPaperShown(ctx, paper, int(order));
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
    }
}

}  // namespace

void TripPaperBtnClick(TDesktopForm& d, TripPaper paper)
{
    AppContext& ctx = d.ctx();
    const TripPaperKind& k = TripPaperOf(paper);
    ctx.CheckConnection();
    if (!allowed(ctx, "ACCESS_DOC_TRAVEL"))
        return;
    const qint64 order = JournalCurrentOrder(d);
    if (order == 0) {
        ctx.messages().ShowInformation(k.title, QStringLiteral("Необходимо <b>указать заказ</b>."));
        return;
    }
    // Handles pending events, such as repaints, before the reading and the modal dialog.
    QCoreApplication::processEvents();
    try {
        // An order without a driver is told before a number is asked.
        const TripData data = ReadTripData(ctx, paper, int(order));
        TPrintOrderConfirmForm dialog(&d);
        dialog.Context = &ctx;
        dialog.setWindowTitle(k.title);
        dialog.OKBtn->setText(QStringLiteral("Сформировать"));
        dialog.WithoutNumber->setChecked(false);
        dialog.WithoutNumber->hide();
        // Called by hand because setChecked does not emit clicked; the dialog's handler thus runs
        // for the cleared box.
        dialog.WithoutNumberClick();
        const int offered = NextDocumentNumber(ctx, k.key);
        dialog.OrderNum->setText(QString::number(offered));
        // Cancelling leaves before IssueTripPaper is called.
        if (dialog.exec() != QDialog::Accepted)
            return;
        BusyCursor busy;
        // Takes both the entered and the proposed number: if 57 was offered and the user typed 60,
        // it gets 60 and 57.
        IssueTripPaper(ctx, paper, data, dialog.OrderNum->text().toInt(), offered);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
    }
}

void BindOrderPaperCommands(TDesktopForm& desktop)
{
    // The handlers keep this pointer, so the desktop must exist whenever a command runs.
    TDesktopForm* d = &desktop;
    // The information sheet of the journal's current order; nothing without
    // one.
    desktop.BindCommand(cmd::OrderInfoReportBtn, [d] {
        ui::RunGuarded([d] {
            AppContext& ctx = d->ctx();
            ctx.CheckConnection();
            if (!allowed(ctx, "ACCESS_REPORT_INFO"))
                return;
            const qint64 order = JournalCurrentOrder(*d);
            if (order == 0)
                return;
            try {
                BusyCursor busy;
                OrderInfoReport(ctx, int(order));
            } catch (const DocumentError& e) {
                ctx.messages().ShowInformation(e.title(), e.html());
            }
        });
    });
    desktop.BindCommand(cmd::CargoMissionBtn, ui::Guard([d] { forwardingPaper(*d, ForwardingPaper::Instruction); }));
    desktop.BindCommand(cmd::CargoNoteBtn, ui::Guard([d] { forwardingPaper(*d, ForwardingPaper::Receipt); }));
    // The paper is captured by value, so each command keeps its own kind after the loop ends.
    for (const auto& [id, paper] : {std::pair{cmd::TripOrderDocumentBtn, TripPaper::Order}, std::pair{cmd::TripTicketBtn, TripPaper::Certificate},
                                    std::pair{cmd::ServiceJobToTripBtn, TripPaper::ServiceJob}}) {
        desktop.BindCommand(id, ui::Guard([d, paper] { TripPaperBtnClick(*d, paper); }));
    }
}

}  // namespace kv
