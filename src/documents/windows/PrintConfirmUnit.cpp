/*
 * Prints, shows or mails performer requests for a list of orders, and holds the two dialogs asked
 * beforehand. RunOrderRequests checks the rights, gathers the orders, disables the ribbon and
 * calls an issuer for one order after another until one returns false. The performer's issuer,
 * issueOne, checks the parties, reads the order's data, asks for the number, fills the Word
 * document, stores the number and only then gives the document out. The run takes the right and
 * the issuer as parameters, so it is not tied to one kind of request. BindRequestCommands connects
 * the runs to the desktop's commands.
 */
#include "documents/windows/PrintConfirmUnit.h"

#include "documents/windows/ClientRequestUnit.h"

#include "documents/PDUnit.h"
#include "documents/PerformerRequest.h"
#include "documents/QueuedRequests.h"
#include "journal/windows/JournalGrid.h"
#include "journal/windows/OrdersListUnit.h"
#include "journal/windows/JournalCommands.h"
#include "platform/db/Query.h"
#include "platform/office/OfficeError.h"
#include "platform/office/WordDocument.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/PayDocsMailer.h"
#include "shell/windows/PrintConfirmRights.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"
#include "ui/TextLimits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

namespace {

// Starts from the widget's own font, so only the weight changes and the family and size stay.
QFont boldOf(const QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}

}  // namespace

TPrintConfirmForm::TPrintConfirmForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(kPrintConfirmFormName);
    setWindowTitle(QStringLiteral("Печать заявок"));
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Вывести на печать:"), this);
    CLT = new QCheckBox(QStringLiteral("Заявка Клиента"), this);
    CLT->setObjectName(QStringLiteral("CLT"));
    CLT->setChecked(true);
    WRK = new QCheckBox(QStringLiteral("Заявка Исполнителю"), this);
    WRK->setObjectName(QStringLiteral("WRK"));
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    OKBtn = new QPushButton(QStringLiteral("Печатать"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setFont(boldOf(OKBtn));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    v->addWidget(Label1);
    v->addWidget(CLT);
    v->addWidget(WRK);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OrderCountLabel);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
}

void TPrintConfirmForm::OKBtnClick()
{
    // With nothing to print the click does nothing and the dialog stays open. The client's box
    // counts only while visible, since it starts ticked and may be hidden with its tick still on:
    // hidden CLT with WRK cleared is not accepted.
    if ((CLT->isVisible() && CLT->isChecked()) || WRK->isChecked())
        accept();
}

void TPrintConfirmForm::keyPressEvent(QKeyEvent* e)
{
    // Context is set by the caller after construction; without it F1 goes on to QDialog.
    if (e->key() == Qt::Key_F1 && Context) {
        OpenHelpPage(*Context, QStringLiteral("pechatnaya_forma_zayavki.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

TPrintOrderConfirmForm::TPrintOrderConfirmForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintOrderConfirmForm"));
    auto* v = new QVBoxLayout(this);
    OrderNumLabel = new QLabel(QStringLiteral("№ документа:"), this);
    OrderNumLabel->setFont(boldOf(OrderNumLabel));
    OrderNum = new QLineEdit(this);
    OrderNum->setObjectName(QStringLiteral("OrderNum"));
    ui::LimitToFormat(OrderNum, 9);
    // At most nine digits, so the largest entry, 999999999, still fits an int and toInt cannot
    // overflow. The empty text is allowed while typing and is dealt with in OKBtnClick.
    OrderNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), OrderNum));
    OrderNum->installEventFilter(this);
    WithoutNumber = new QCheckBox(QStringLiteral("Без номера"), this);
    WithoutNumber->setObjectName(QStringLiteral("WithoutNumber"));
    // Ticked before the signal is connected, so the number field is not hidden yet;
    // AskRequestNumber brings the fields in line before showing the dialog.
    WithoutNumber->setChecked(true);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setFont(boldOf(OKBtn));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    v->addWidget(OrderNumLabel);
    v->addWidget(OrderNum);
    v->addWidget(WithoutNumber);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(WithoutNumber, &QCheckBox::toggled, this, [this] { WithoutNumberClick(); });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    setMinimumWidth(320);
}

// Only the visibility changes. The text stays in the hidden field, so clearing the box brings back
// the number that was offered or typed.
void TPrintOrderConfirmForm::WithoutNumberClick()
{
    const bool shown = !WithoutNumber->isChecked();
    OrderNum->setVisible(shown);
    OrderNumLabel->setVisible(shown);
}

// An empty field converts to 0 and is refused like a zero: the dialog stays open without a
// message.
void TPrintOrderConfirmForm::OKBtnClick()
{
    // "Без номера" needs no number; a number must be above 0.
    if (!WithoutNumber->isChecked() && OrderNum->text().toInt() <= 0)
        return;
    accept();
}

// Delete wipes the whole number instead of one character. Returning true keeps the line edit from
// handling the same key again.
bool TPrintOrderConfirmForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == OrderNum && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        OrderNum->clear();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TPrintOrderConfirmForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && Context) {
        OpenHelpPage(*Context, QStringLiteral("parametry_sistemy.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

const QString kWorkerRequestTitle = QStringLiteral("Заявка Исполнителю");

// The number of the order's request: under number control through the
// dialog (nullopt when cancelled), else the order's ID.
std::optional<int> askNumber(AppContext& ctx, QWidget* parent, const PerformerRequestHead& h)
{
    // Without number control no dialog is shown and the order's ID serves as the number, so this
    // path cannot be cancelled.
    if (!ctx.options().system.EnableOrderNumberControl)
        return h.orderId;
    TPrintOrderConfirmForm dialog(parent);
    dialog.Context = &ctx;
    dialog.setWindowTitle(QStringLiteral("Печатная форма заявки Исполнителю"));
    // The number offered is the next one for the request's firm and year; the dialog uses it when
    // none is stored or the request was made without a number.
    return AskRequestNumber(dialog, h.storedNumber, NextPerformerRequestNumber(ctx, h.firmId, RequestNumberYear(ctx, h)));
}

// One order's request; false ends the run. single: the run's only order.
bool issueOne(TDesktopForm& d, qint64 id, RequestOutput output, bool signedBlank, bool ctrl, const RequestMailer& mailer,
              bool single)
{
    AppContext& ctx = d.ctx();
    const SystemOptions& o = ctx.options().system;
    const int orderId = int(id);
    // The parties are checked before the number is asked, so a refused order neither opens the
    // dialog nor stores anything.
    if (!RequestPartiesVerified(ctx, orderId, 2))
        return false;
    PerformerRequestHead h;
    try {
        h = ReadPerformerRequestHead(ctx, orderId);
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
    // Asked before the busy cursor and the progress bar start. Cancelling stores nothing and,
    // through the false result, also ends the run for the orders still waiting.
    const std::optional<int> number = askNumber(ctx, &d, h);
    if (!number)
        return false;
    const bool control = o.EnableOrderNumberControl;
    const QString name = PerformerRequestName(h, *number, control);
    const BlankKinds& kinds = ctx.caches().Blanks;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The journal's progress bar through the order's steps: filled,
    // numbered, given out.
    d.StartProgressBar(3, control ? QStringLiteral("Идет формирование:")
                                  : QStringLiteral("Заявка Исп — № ") + (h.orderNum.isEmpty() ? QString::number(orderId) : h.orderNum));
    // The destructor hides the bar and takes back the cursor on every way out, including an
    // exception that IssueRequestTold lets through.
    struct Restore {
        TDesktopForm& d;
        ~Restore()
        {
            d.HideProgressBarAction();
            QApplication::restoreOverrideCursor();
        }
    } restore{d};
    return IssueRequestTold(ctx, orderId, [&] {
        // Filling comes before storing: if it throws, the order's stored number is untouched. A
        // failure in the saving or output steps further down leaves the number already stored.
        office::WordDocument doc = FilledPerformerRequest(ctx, h, *number, control, kinds.WRK_BLANK, signedBlank);
        d.NextProgressBarAction();
        // The number is the order's once its request is made.
        StorePerformerRequestNumber(ctx, h, *number, control);
        d.NextProgressBarAction();
        const QString base = FileNameStem(QStringLiteral("Заявка ") + name, 8);
        // The archive copy is saved before protectReadOnly is applied below, and whatever the
        // output is. If the folder cannot be made, the exception stops this order before anything
        // is printed, shown or mailed.
        if (o.AutoSaveOrderDoc) {
            const QString folder = QDir(ctx.env().WorkDir).filePath(QStringLiteral("Архив Заявок Исп"));
            if (!QDir().mkpath(folder))
                throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + folder);
            doc.save(QDir(folder).filePath(base + QStringLiteral(".docx")));
        }
        switch (output) {
        case RequestOutput::Send: {
            const QString folder = QDir(ctx.env().WorkDir).filePath(QStringLiteral("Заявки_Исп"));
            if (!QDir().mkpath(folder))
                throw office::OfficeError(QStringLiteral("Не удалось создать папку ") + folder);
            // A chosen kind of document is named by its title and the
            // request's name, so that one order's file never replaces
            // another's.
            QString file = kinds.DOC_BLANK.isEmpty() ? base : FileNameStem(kinds.DOC_BLANK + u' ' + name, 8);
            file = QDir(folder).filePath(file + QStringLiteral(".pdf"));
            // The Ctrl state taken at the start of the run marks the file name as unsigned; the
            // blank itself was chosen earlier by signedBlank.
            if (ctrl)
                file = UnsignedFileName(file);
            // The path may come back changed: when the PDF could not be made it names a Word file,
            // and that is the one to attach.
            file = SaveRequestForMail(ctx, doc, file, kWorkerRequestTitle, orderId);
            // The busy cursor is swapped for an arrow before the mailer takes over. One override
            // is removed and one added, so the single restore in Restore's destructor still
            // balances.
            QApplication::restoreOverrideCursor();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            // The performer's contact person for this order. An order without a contact gives no
            // row, and the mailer then gets an empty name.
            db::Query agent(ctx.db(), QStringLiteral("select ИспКонтакты.ФИО from Заказы, ИспКонтакты where Заказы.ID=:ID and ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
            agent.bind(QStringLiteral("ID"), orderId).open();
            // The mailer is set here: RunOrderRequests ends a sending run that has none before the
            // first order.
            mailer({.workerId = h.performerId,
                    .firmId = h.firmId,
                    .file = file,
                    .fileNumber = name,
                    .orderId = orderId,
                    .title = kinds.DOC_BLANK,
                    .contact = agent.isEmpty() ? QString() : agent.str(QStringLiteral("ФИО"))});
            break;
        }
        case RequestOutput::Print: PrintDocument(ctx, doc, base, 1); break;
        case RequestOutput::Show:
            // An empty password means the shown document is left unprotected.
            if (!o.DocumentPassword.isEmpty())
                doc.protectReadOnly(o.DocumentPassword);
            ShowDocument(ctx, doc, base);
            ctx.SaveToLog(QStringLiteral("Формирование заявки исполнителю № ") + (h.orderNum.isEmpty() ? name : h.orderNum));
            // One request comes to the front; several leave the windows
            // as they lie.
            if (single)
                ctx.opener().ActivateNextVisibleWindow();
            break;
        }
    });
}

}  // namespace

// A stored 0 means no number was given yet, -1 a request made without a number, any other value
// its number. With -1 stored and 58 next, the box is ticked over a hidden 58: accepting returns
// -1, clearing the box and accepting returns 58. Cancelling returns nullopt, which callers must
// keep apart from -1.
std::optional<int> AskRequestNumber(TPrintOrderConfirmForm& dialog, int storedNumber, int next)
{
    if (storedNumber != 0) {
        dialog.OKBtn->setText(QStringLiteral("Продолжить"));
        dialog.WithoutNumber->setChecked(storedNumber == -1);
        // A request made without a number offers the next one when the box
        // is cleared.
        dialog.OrderNum->setText(QString::number(storedNumber == -1 ? next : storedNumber));
    } else {
        dialog.OKBtn->setText(QStringLiteral("Сформировать"));
        dialog.WithoutNumber->setChecked(false);
        dialog.OrderNum->setText(QString::number(next));
    }
    // Called directly because toggled fires only on a change: the box starts ticked, so for a
    // stored -1 no signal comes and the number field would stay visible.
    dialog.WithoutNumberClick();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.WithoutNumber->isChecked() ? -1 : dialog.OrderNum->text().toInt();
}

// CheckWorkerMode 0 applies the check to every caller, another value only to the caller passing
// the same checkMode. With mode 1 set, a call with 2 returns true without looking at the parties.
bool RequestPartiesVerified(AppContext& ctx, int orderId, int checkMode)
{
    const SystemOptions& o = ctx.options().system;
    if (!o.EnableCheckWorkers || (o.CheckWorkerMode != 0 && o.CheckWorkerMode != checkMode))
        return true;
    const QString culprit = UnverifiedParty(ctx, orderId);
    if (culprit.isEmpty())
        return true;
    ctx.messages().ShowInformation(QStringLiteral("Документ запрещен"),
                                   QStringLiteral("<b>Невозможно сформировать</b> печатную заявку по данному заказу,<br>так как <b>") + culprit +
                                       QStringLiteral(" не проверен</b> службой безопасности."));
    return false;
}

QString SaveRequestForMail(AppContext& ctx, const office::WordDocument& doc, const QString& pdf, const QString& title, int orderId)
{
    const QString word = SaveRequestPdfOrWord(ctx, doc, pdf);
    // An unchanged path means the PDF was written. A different one is the Word document saved
    // instead, and the user is told before the letter opens.
    if (word == pdf)
        return pdf;
    ctx.messages().ShowInformation(title, QStringLiteral("Заявку по заказу %1 <b>не удалось сохранить в PDF</b>.<br>К письму приложен документ Word.")
                                              .arg(orderId));
    return word;
}

// Turns the two document exceptions into a message and false, which ends the run when passed on by
// the issuer. Other exceptions go through to the caller.
bool IssueRequestTold(AppContext& ctx, int orderId, const std::function<void()>& issue)
{
    try {
        issue();
    } catch (const office::OfficeError& e) {
        ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сформировать заявку по заказу %1.<br>").arg(orderId) +
                                                                   e.message());
        return false;
    } catch (const DocumentError& e) {
        ctx.messages().ShowInformation(e.title(), e.html());
        return false;
    }
    return true;
}

// The right is passed as a pointer to a member of Rights, so each kind of request names its own.
// The checks run from the rights to the orders to the mailer, and nothing is issued until they
// have passed.
void RunOrderRequests(TDesktopForm& d, RequestOutput output, bool Rights::*right, const QString& title, const RequestIssuer& issue,
                      const std::optional<QList<qint64>>& chosen)
{
    AppContext& ctx = d.ctx();
    d.CheckConnection();
    // The rights hold where the run starts, not only on the ribbon.
    if (!(ctx.rights().*right) || (output == RequestOutput::Send && !ctx.rights().ACCESS_ORDER_SEND)) {
        ctx.messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
        return;
    }
    // Read once, so the whole run treats its orders alike even if the key is released meanwhile.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    TOrdersListForm* journal = OrdersJournalOf(d);
    // A given list wins even when it is empty; the journal's selection is used only when none was
    // given. Without an open journal the list is empty.
    QList<qint64> orders = chosen ? *chosen : journal ? journal->Grid->SelectedIDs() : QList<qint64>();
    // Zero is no order: a selection of {0, 15} leaves 15, and one of only zeros gets the same
    // message as an empty one.
    orders.removeAll(0);
    if (orders.isEmpty()) {
        ctx.messages().ShowInformation(title, QStringLiteral("Необходимо <b>указать заказ</b>."));
        return;
    }
    const RequestMailer mailer = FindRequestMailer(&d.Host());
    // Only sending needs a mailer; without one the run ends silently. Printing and showing go on.
    if (output == RequestOutput::Send && !mailer)
        return;
    // The loop below processes events, so a click on a live ribbon could start a second run inside
    // this one.
    if (d.MainMenu)
        d.MainMenu->setEnabled(false);
    // Enables the ribbon again on every way out, including an exception from the issuer.
    struct Enable {
        TDesktopForm& d;
        ~Enable()
        {
            if (d.MainMenu)
                d.MainMenu->setEnabled(true);
        }
    } enable{d};
    for (const qint64 id : orders) {
        // Lets the windows repaint and the waiting input be handled between orders. The loop goes
        // over its own list, so a changed selection in the journal does not affect it.
        QCoreApplication::processEvents();
        // A false result leaves the remaining orders undone; those already issued stay as they
        // are.
        if (!issue(id, ctrl, mailer, orders.size() == 1))
            break;
    }
}

void BindRequestRun(TDesktopForm& desktop, CommandId show, CommandId send, void (*run)(TDesktopForm&, RequestOutput, bool))
{
    // The handlers keep this pointer, so the desktop must outlive its command bindings.
    TDesktopForm* d = &desktop;
    // Signed when started from the orders tab; the mail takes the signed
    // blank unless Ctrl is held.
    desktop.BindCommand(show, [d, run] {
        ui::RunGuarded([d, run] {
            const bool ordersTab = d->MainMenu && d->MainMenu->currentTab() == CommandName(cmd::OrdersTab);
            run(*d, RequestOutput::Show, ordersTab);
        });
    });
    desktop.BindCommand(send, [d, run] {
        ui::RunGuarded([d, run] {
            // Ctrl chooses the blank here and is read again in RunOrderRequests for the file name.
            // Held at the start, it gives signedBlank false and an unsigned file name together.
            const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
            run(*d, RequestOutput::Send, !ctrl);
        });
    });
}

namespace {

void runWorkerRequests(TDesktopForm& d, RequestOutput output, bool signedBlank, const std::optional<QList<qint64>>& orders)
{
    // The lambda may hold the desktop by reference, because RunOrderRequests calls it before
    // returning and does not keep it.
    RunOrderRequests(
        d, output, &Rights::ACCESS_ORDER_PRINT_WRK, kWorkerRequestTitle,
        [&d, output, signedBlank](qint64 id, bool ctrl, const RequestMailer& mailer, bool single) {
            return issueOne(d, id, output, signedBlank, ctrl, mailer, single);
        },
        orders);
}

}  // namespace

void WRK_OrderPrintFormBtnClick(TDesktopForm& d, RequestOutput output, bool signedBlank)
{
    // No list is given, so the run reads the journal's selection itself.
    runWorkerRequests(d, output, signedBlank, std::nullopt);
}

void WRK_OrderPrintFormBtnClick(TDesktopForm& d, RequestOutput output, bool signedBlank, const QList<qint64>& orders)
{
    // The caller's list is used as it stands, and the journal is not asked even when the list is
    // empty.
    runWorkerRequests(d, output, signedBlank, orders);
}

void BindRequestCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    // The function is overloaded; the pointer's type picks the form without a list, which works on
    // the journal's selection.
    void (*run)(TDesktopForm&, RequestOutput, bool) = &WRK_OrderPrintFormBtnClick;
    BindRequestRun(desktop, cmd::WRK_OrderPrintFormBtn, cmd::WRK_SendOrderPrintFormBtn, run);
    // "Печатать" of the journal: the requests chosen in "Печать заявок",
    // printed: the client's, then the performer's.
    desktop.PageCommand(cmd::OrderPrintBtn, QStringLiteral("Печатать"));
    desktop.BindCommand(cmd::OrderPrintBtn, [d] {
        ui::RunGuarded([d] {
            TOrdersListForm* journal = OrdersJournalOf(*d);
            // Copied before the dialog opens, so both runs below work on the same orders. Without
            // a journal the count shown is 0, and a run then asks for an order.
            const QList<qint64> chosen = journal ? journal->Grid->SelectedIDs() : QList<qint64>();
            TPrintConfirmForm dialog(d);
            dialog.Context = &d->ctx();
            dialog.OrderCountLabel->setText(QStringLiteral("Количество заказов:  ") + QString::number(chosen.size()));
            // Made anew after sign-in, so the rights are applied to it here.
            ApplyPrintConfirmRights(dialog, d->rights());
            if (dialog.exec() != QDialog::Accepted)
                return;
            // The orders counted, whatever the journal's choice becomes
            // while the requests are made.
            if (dialog.CLT->isChecked())
                CLT_OrderPrintFormBtnClick(*d, RequestOutput::Print, false, chosen);
            // The outcome of the client's run is not looked at, so this one also starts when that
            // one stopped early.
            if (dialog.WRK->isChecked())
                WRK_OrderPrintFormBtnClick(*d, RequestOutput::Print, false, chosen);
        });
    });
}

}  // namespace kv
