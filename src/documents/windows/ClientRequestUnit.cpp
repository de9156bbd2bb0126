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
#include <QFile>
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
    if (!ctx.options().system.EnableOrderNumberControl)
        return h.orderId;
    TPrintOrderConfirmForm dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Печатная форма заявки от Клиента"));
    const int next = NextClientRequestNumber(ctx, h.firmId, ClientRequestYear(ctx, h));
    if (h.storedNumber != 0) {
        dialog.OKBtn->setText(QStringLiteral("Продолжить"));
        dialog.WithoutNumber->setChecked(h.storedNumber == -1);
        dialog.OrderNum->setText(QString::number(h.storedNumber == -1 ? next : h.storedNumber));
    } else {
        dialog.OKBtn->setText(QStringLiteral("Сформировать"));
        dialog.WithoutNumber->setChecked(false);
        dialog.OrderNum->setText(QString::number(next));
    }
    dialog.WithoutNumberClick();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.WithoutNumber->isChecked() ? -1 : dialog.OrderNum->text().toInt();
}

QString folderOf(AppContext& ctx, const QString& name)
{
    const QString folder = QDir(ctx.env().WorkDir).filePath(name);
    if (!QDir().mkpath(folder))
        throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + folder);
    return folder;
}

// The request saved for the mail: as PDF, else as the Word document of
// the same name, which the user is told; the file.
QString saveForMail(AppContext& ctx, const office::WordDocument& doc, const QString& pdf, int orderId)
{
    QFile::remove(pdf);
    try {
        SaveDocumentAsPdf(ctx, doc, pdf);
        if (QFile::exists(pdf))
            return pdf;
    } catch (const office::OfficeError&) {
        // Told below; the Word file goes instead.
    }
    QString word = pdf;
    word.chop(4);
    word += QStringLiteral(".docx");
    QFile::remove(word);
    doc.save(word);
    if (!QFile::exists(word))
        throw office::OfficeError(QStringLiteral("Не удалось сохранить файл ") + word);
    ctx.messages().ShowInformation(kClientRequestTitle,
                                   QStringLiteral("Заявку по заказу %1 <b>не удалось сохранить в PDF</b>.<br>К письму приложен документ Word.")
                                       .arg(orderId));
    return word;
}

// One order's request; false ends the run. single: the run's only order.
bool issueClient(TDesktopForm& d, qint64 id, RequestOutput output, bool signedBlank, bool ctrl, const RequestMailer& mailer,
                 bool single)
{
    AppContext& ctx = d.ctx();
    const SystemOptions& o = ctx.options().system;
    const int orderId = int(id);
    if (o.EnableCheckWorkers && (o.CheckWorkerMode == 0 || o.CheckWorkerMode == 1)) {
        const QString culprit = UnverifiedParty(ctx, orderId);
        if (!culprit.isEmpty()) {
            ctx.messages().ShowInformation(QStringLiteral("Документ запрещен"),
                                           QStringLiteral("<b>Невозможно сформировать</b> печатную заявку по данному заказу,<br>так как <b>") +
                                               culprit + QStringLiteral(" не проверен</b> службой безопасности."));
            return false;
        }
    }
    ClientRequestHead h;
    try {
        h = ReadClientRequestHead(ctx, orderId);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
    const std::optional<int> number = askClientNumber(ctx, &d, h);
    if (!number)
        return false;
    const bool control = o.EnableOrderNumberControl;
    const BlankKinds& kinds = ctx.caches().Blanks;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        // A number another order holds stops the run before anything is made.
        CheckClientRequestNumber(ctx, h, *number, control);
        ClientRequest request = BuildClientRequest(ctx, h, *number, signedBlank, kinds.CLT_BLANK);
        office::WordDocument& doc = request.document;
        const QString fileNumber = ClientRequestFileNumber(h, *number, control, false);
        bool archived = false;
        if (o.AutoSaveOrderDoc) {
            const QString folder = folderOf(ctx, QStringLiteral("Архив Заявок Клт"));
            doc.save(QDir(folder).filePath(FileNameStem(QStringLiteral("Заявка ") + fileNumber, 8) + QStringLiteral(".docx")));
            archived = true;
        }
        switch (output) {
        case RequestOutput::Send: {
            const QString mailNumber = ClientRequestFileNumber(h, *number, control, true);
            const QString folder = folderOf(ctx, QStringLiteral("Заявки_Клт"));
            // A chosen kind of document is named by its title and the
            // request's number, so that one order's file never replaces
            // another's.
            QString file = kinds.DOC_BLANK.isEmpty() ? FileNameStem(QStringLiteral("Заявка ") + mailNumber, 8)
                                                     : FileNameStem(kinds.DOC_BLANK + u' ' + mailNumber, 8);
            file = QDir(folder).filePath(file + QStringLiteral(".pdf"));
            if (ctrl)
                file = UnsignedFileName(file);
            file = saveForMail(ctx, doc, file, orderId);
            // The number is the order's once its request is saved.
            StoreClientRequestNumber(ctx, h, *number, control);
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            db::Query face(ctx.db(), QStringLiteral("select Заказчики.ФИО from Заказы, Заказчики where Заказы.ID=:ID and Заказчики.ID=Заказы.Заказчик_ID"));
            face.bind(QStringLiteral("ID"), orderId).open();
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
            StoreClientRequestNumber(ctx, h, *number, control);
            break;
        case RequestOutput::Show: {
            if (!o.DocumentPassword.isEmpty())
                doc.protectReadOnly(o.DocumentPassword);
            ShowDocument(ctx, doc, FileNameStem(QStringLiteral("Заявка ") + fileNumber, 8));
            StoreClientRequestNumber(ctx, h, *number, control);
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
    } catch (const office::OfficeError& e) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сформировать заявку по заказу %1.<br>").arg(orderId) +
                                                                   e.message().toHtmlEscaped());
        return false;
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
    return true;
}

}  // namespace

void CLT_OrderPrintFormBtnClick(TDesktopForm& d, RequestOutput output, bool signedBlank)
{
    AppContext& ctx = d.ctx();
    d.CheckConnection();
    // The rights hold where the run starts, not only on the ribbon.
    if (!ctx.rights().ACCESS_ORDER_PRINT || (output == RequestOutput::Send && !ctx.rights().ACCESS_ORDER_SEND)) {
        ctx.messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
        return;
    }
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    TOrdersListForm* journal = OrdersJournalOf(d);
    QList<qint64> orders = journal ? journal->Grid->SelectedIDs() : QList<qint64>();
    orders.removeAll(0);
    if (orders.isEmpty()) {
        ctx.messages().ShowInformation(kClientRequestTitle, QStringLiteral("Необходимо <b>указать заказ</b>."));
        return;
    }
    const RequestMailer mailer = FindRequestMailer(&d.Host());
    if (output == RequestOutput::Send && !mailer)
        return;
    if (d.MainMenu)
        d.MainMenu->setEnabled(false);
    struct Enable {
        TDesktopForm& d;
        ~Enable()
        {
            if (d.MainMenu)
                d.MainMenu->setEnabled(true);
        }
    } enable{d};
    for (const qint64 id : orders) {
        QCoreApplication::processEvents();
        if (!issueClient(d, id, output, signedBlank, ctrl, mailer, orders.size() == 1))
            break;
    }
}

void BindClientRequestCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    // Signed when started from the orders tab; the mail takes the signed
    // blank unless Ctrl is held.
    desktop.BindCommand(cmd::CLT_OrderPrintFormBtn, [d] {
        ui::RunGuarded([d] {
            const bool ordersTab = d->MainMenu && d->MainMenu->currentTab() == QStringLiteral("ЗАКАЗЫ");
            CLT_OrderPrintFormBtnClick(*d, RequestOutput::Show, ordersTab);
        });
    });
    desktop.BindCommand(cmd::CLT_SendOrderPrintFormBtn, [d] {
        ui::RunGuarded([d] {
            const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
            CLT_OrderPrintFormBtnClick(*d, RequestOutput::Send, !ctrl);
        });
    });
}

}  // namespace kv
