/*
 * Issues the client's request for a run of orders. The public entry points pass through one
 * runner, which gives RunOrderRequests a callback handling a single order. That callback first
 * settles what can still be refused or cancelled (parties, order head, number), then builds the
 * document inside IssueRequestTold, stores the number, archives a copy if the options ask for it,
 * and sends, prints or shows the result. The order matters: nothing is saved or shown under a
 * number that has not been stored.
 */
#include "documents/windows/ClientRequestUnit.h"

#include "documents/ClientRequest.h"
#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "journal/windows/JournalCommands.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

const QString kClientRequestTitle = QStringLiteral("Заявка от Клиента");

// The number of the order's request: under number control through the
// dialog (nullopt when cancelled), else the order's ID.
std::optional<int> askClientNumber(AppContext& ctx, QWidget* parent, const ClientRequestHead& h)
{
    // Without number control there is no dialog, so nothing can be cancelled: order 5120 simply
    // gets number 5120.
    if (!ctx.options().system.EnableOrderNumberControl)
        return h.orderId;
    TPrintOrderConfirmForm dialog(parent);
    dialog.Context = &ctx;
    dialog.setWindowTitle(QStringLiteral("Печатная форма заявки от Клиента"));
    // The next free number is worked out before the dialog opens and may be taken while it stays
    // open, so issueClient checks the answer again and then stores it.
    return AskRequestNumber(dialog, h.storedNumber, NextClientRequestNumber(ctx, h.firmId, ClientRequestYear(ctx, h)));
}

// mkpath also creates missing parents and succeeds on an existing folder, so every order of a run
// can call this. Failure throws, so no caller gets a path it cannot write to.
QString folderOf(AppContext& ctx, const QString& name)
{
    const QString folder = QDir(ctx.env().WorkDir).filePath(name);
    if (!QDir().mkpath(folder))
        throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + folder);
    return folder;
}

// One order's request; false ends the run. single: the run's only order.
bool issueClient(TDesktopForm& d, qint64 id, RequestOutput output, bool signedBlank, bool ctrl, const RequestMailer& mailer,
                 bool single)
{
    AppContext& ctx = d.ctx();
    const SystemOptions& o = ctx.options().system;
    const int orderId = int(id);
    if (!RequestPartiesVerified(ctx, orderId, 1))
        return false;
    ClientRequestHead h;
    try {
        // This read lies outside IssueRequestTold, so its refusal has to be told here.
        h = ReadClientRequestHead(ctx, orderId);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
    const std::optional<int> number = askClientNumber(ctx, &d, h);
    // Only an empty optional means cancelled; a number of 0 would pass.
    if (!number)
        return false;
    const bool control = o.EnableOrderNumberControl;
    const BlankKinds& kinds = ctx.caches().Blanks;
    // Set only after the dialog has closed. Qt stacks override cursors, and Restore pops this one
    // on return and on exceptions alike.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The lambda borrows this function's locals by reference, so it must finish before the
    // function returns.
    return IssueRequestTold(ctx, orderId, [&] {
        // A number another order holds stops the run before anything is made.
        CheckClientRequestNumber(ctx, h, *number, control);
        ClientRequest request = BuildClientRequest(ctx, h, *number, signedBlank, kinds.CLT_BLANK);
        office::WordDocument& doc = request.document;
        const QString fileNumber = ClientRequestFileNumber(h, *number, control, false);
        // Both folders are made before the number is stored: if one cannot be created, the throw
        // leaves the number untaken.
        const QString archive = o.AutoSaveOrderDoc ? folderOf(ctx, QStringLiteral("Архив Заявок Клт")) : QString();
        const QString mailFolder = output == RequestOutput::Send ? folderOf(ctx, QStringLiteral("Заявки_Клт")) : QString();
        // The number is the order's once its request is made, before a file,
        // the screen or the paper bears it: a number another workstation
        // gave out meanwhile stops the request here.
        StoreClientRequestNumber(ctx, h, *number, control);
        bool archived = false;
        if (o.AutoSaveOrderDoc) {
            // Saved ahead of the switch, so the archive copy does not get the read-only protection
            // that Show applies.
            doc.save(QDir(archive).filePath(FileNameStem(QStringLiteral("Заявка ") + fileNumber, 8) + QStringLiteral(".docx")));
            archived = true;
        }
        switch (output) {
        case RequestOutput::Send: {
            const QString mailNumber = ClientRequestFileNumber(h, *number, control, true);
            // A chosen kind of document is named by its title and the
            // request's number, so that one order's file never replaces
            // another's.
            QString file = kinds.DOC_BLANK.isEmpty() ? FileNameStem(QStringLiteral("Заявка ") + mailNumber, 8)
                                                     : FileNameStem(kinds.DOC_BLANK + u' ' + mailNumber, 8);
            file = QDir(mailFolder).filePath(file + QStringLiteral(".pdf"));
            if (ctrl)
                file = UnsignedFileName(file);
            // The returned path replaces the requested one because a Word file may have been
            // written instead of the PDF, and the mailer must attach the file that exists.
            file = SaveRequestForMail(ctx, doc, file, kClientRequestTitle, orderId);
            // One pop and one push: the mailer runs under an arrow, and the stack keeps the depth
            // that Restore's single pop expects.
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            db::Query face(ctx.db(), QStringLiteral("select Заказчики.ФИО from Заказы, Заказчики where Заказы.ID=:ID and Заказчики.ID=Заказы.Заказчик_ID"));
            face.bind(QStringLiteral("ID"), orderId).open();
            // An order without a matching client row is still mailed, with an empty contact.
            mailer({.firmId = h.firmId,
                    .file = file,
                    .fileNumber = mailNumber,
                    .orderId = orderId,
                    .title = kinds.DOC_BLANK,
                    .contact = face.isEmpty() ? QString() : face.str(QStringLiteral("ФИО")),
                    .clientId = h.clientId});
            break;
        }
        case RequestOutput::Print:
            PrintDocument(ctx, doc, FileNameStem(QStringLiteral("Заявка ") + fileNumber, 8), 1);
            break;
        case RequestOutput::Show: {
            if (!o.DocumentPassword.isEmpty())
                doc.protectReadOnly(o.DocumentPassword);
            ShowDocument(ctx, doc, FileNameStem(QStringLiteral("Заявка ") + fileNumber, 8));
            // The log prefers the number already shown for the order. Otherwise, for order 5120
            // with number 37 under control, it writes 37 if a copy was archived and 5120 if not.
            QString shown = h.shownNumber;
            if (shown.isEmpty())
                shown = archived && control && *number > 0 ? QString::number(*number) : QString::number(orderId);
            ctx.SaveToLog(QStringLiteral("Формирование заявки от клиента № ") + shown);
            // One request comes to the front; several leave the windows
            // as they lie.
            if (single)
                ctx.opener().ActivateNextVisibleWindow();
            break;
        }
        }
    });
}

void runClientRequests(TDesktopForm& d, RequestOutput output, bool signedBlank, const std::optional<QList<qint64>>& orders)
{
    RunOrderRequests(
        d, output, &Rights::ACCESS_ORDER_PRINT, kClientRequestTitle,
        [&d, output, signedBlank](qint64 id, bool ctrl, const RequestMailer& mailer, bool single) {
            return issueClient(d, id, output, signedBlank, ctrl, mailer, single);
        },
        orders);
}

}  // namespace

void CLT_OrderPrintFormBtnClick(TDesktopForm& d, RequestOutput output, bool signedBlank)
{
    // nullopt, unlike an empty list, means that no orders were given and the journal's choice
    // applies.
    runClientRequests(d, output, signedBlank, std::nullopt);
}

void CLT_OrderPrintFormBtnClick(TDesktopForm& d, RequestOutput output, bool signedBlank, const QList<qint64>& orders)
{
    runClientRequests(d, output, signedBlank, orders);
}

void BindClientRequestCommands(TDesktopForm& desktop)
{
    // The typed pointer picks the overload without an order list; the bare name would be
    // ambiguous.
    void (*run)(TDesktopForm&, RequestOutput, bool) = &CLT_OrderPrintFormBtnClick;
    BindRequestRun(desktop, cmd::CLT_OrderPrintFormBtn, cmd::CLT_SendOrderPrintFormBtn, run);
}

}  // namespace kv
