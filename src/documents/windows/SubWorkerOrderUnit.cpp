/*
 * Makes the request for one stage of an order, then shows it or hands it as a PDF to the host's
 * mailer. The pass runs in a fixed order: find the mailer, read the heads, settle the number, fill
 * the document, store the number, give it out. What is read and asked travels in r and h, which
 * the helper functions take together. A missing mailer, a failed read or a declined number ends
 * the pass before a document is made.
 */
#include "documents/windows/SubWorkerOrderUnit.h"

#include "documents/windows/PrintConfirmUnit.h"

#include "documents/PDUnit.h"
#include "documents/SubWorkerRequest.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/TextLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

void SubWorkerOrder(TChildWindowHost& host, QWidget* parent, int orderId, int stageId, int rowNum, bool signedBlank, bool toSend)
{
    AppContext& ctx = HostContext(host);
    ctx.CheckConnection();
    SubRequest r{.orderId = orderId, .stageId = stageId, .rowNum = rowNum, .signedBlank = signedBlank, .toSend = toSend};
    // Looked up before the database is read or the user is asked, so that sending without a mailer
    // ends quietly, with no number dialog and no number stored.
    const RequestMailer mailer = FindRequestMailer(&host);
    if (toSend && !mailer)
        return;
    SubRequestHeads h;
    try {
        h = ReadSubRequestHeads(ctx, orderId, stageId);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return;
    }
    const bool numberControl = ctx.options().system.EnableOrderNumberControl;
    // Under control the user settles the number, and an empty answer ends the call before a
    // document exists. Without control the order's ID serves: order 512 gets request number 512.
    if (numberControl) {
        TPrintOrderConfirmForm dialog(parent);
        dialog.Context = &ctx;
        dialog.setWindowTitle(QStringLiteral("Печатная форма заявки Исполнителю"));
        const std::optional<int> number = AskRequestNumber(dialog, h.storedNumber, NextSubRequestNumber(ctx, h.firmId, h.numberYear));
        if (!number)
            return;
        r.number = *number;
    } else {
        r.number = orderId;
    }
    const QString fileNumber = SubRequestFileNumber(r, h, numberControl);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Override cursors form a stack in Qt. This destructor takes one off on leaving the function,
    // also when an exception is caught below.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        const office::WordDocument doc = FilledSubRequest(ctx, r, h, numberControl);
        // The number is the order's once its request is made.
        StoreSubRequestNumber(ctx, orderId, r.number, numberControl);
        if (toSend) {
            const QString file = SaveSubRequestPdf(ctx, doc, fileNumber);
            // One override comes off and another goes on, so the depth stays at one and the
            // destructor of restore still has exactly one to remove.
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            mailer({.workerId = h.workerId,
                    .firmId = h.firmId,
                    .file = file,
                    .fileNumber = fileNumber,
                    .orderId = orderId,
                    .marksSent = false});
        } else {
            ShowDocument(ctx, doc, QStringLiteral("Заявка ") + fileNumber);
            ctx.SaveToLog(QStringLiteral("Формирование заявки субподрядчику № ") + fileNumber);
            ctx.opener().ActivateNextVisibleWindow();
        }
    } catch (const office::OfficeError& e) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                       QStringLiteral("Не удалось сформировать заявку.<br>") + e.message());
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
    }
}

}  // namespace kv
