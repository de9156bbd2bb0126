/*
 * Runs the modal dialog that sends an order's SMS. SendSMS finds or makes the main window's one
 * dialog, sets its mass mailing handler, calls Prepare to load the people and templates, and then
 * shows it. GetHints keeps the composed texts in CLT_Text and WRK_Text, and Highlight picks which
 * of them the preview shows. The current tab decides where the text comes from: the template on
 * page 0, the typed message on page 1. OKBtnClick sends through the gateway and marks the order,
 * while WhatsAppBtnClick just opens links.
 */
#include "messaging/windows/SmsConfirmUnit.h"

#include "messaging/windows/NotificationManagerUnit.h"

#include "messaging/Mailer.h"
#include "messaging/SmsOrderTexts.h"
#include "messaging/SmsTemplates.h"
#include "platform/db/DbError.h"
#include "shell/AppContext.h"
#include "shell/ValueHelpers.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace confirm {

QString textOf8(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr int kNumberLength = 20;

}  // namespace confirm

using namespace confirm;

// The object name is also the key by which SmsConfirm finds the dialog again. If the two strings
// differed, each call would make another dialog.
TSMSConfirmForm::TSMSConfirmForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SMSConfirmForm"));
    setWindowTitle(textOf8("Отправка SMS"));
    build();
    resize(560, 420);
}

// Makes the widgets first and connects the signals last, because the handlers use widgets from the
// whole dialog.
void TSMSConfirmForm::build()
{
    auto* root = new QVBoxLayout(this);
    TitleBackLabel = new QLabel(this);
    TitleBackLabel->setObjectName(QStringLiteral("TitleBackLabel"));
    TitleBackLabel->setAutoFillBackground(true);
    TitleBackLabel->setMargin(6);
    QFont bold = TitleBackLabel->font();
    bold.setBold(true);
    TitleBackLabel->setFont(bold);
    root->addWidget(TitleBackLabel);

    // The people: a tick, the number and the name in a frame that follows
    // the mouse.
    auto row = [this, root](const QString& caption, const QString& hint, const char* name, QCheckBox*& box,
                            QLabel*& phone, QLabel*& who) {
        // The prefix names the row's widgets: "CLT" gives CLT_Frame, CLT_SMS, CLT_Phone and
        // CLT_Name. The box and the two labels go back to the caller through the reference
        // parameters, the frame as the result.
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Frame"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setToolTip(hint);
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(6, 2, 6, 2);
        box = new QCheckBox(caption, frame);
        box->setObjectName(QString::fromLatin1(name) + QStringLiteral("_SMS"));
        box->setChecked(true);
        phone = new QLabel(frame);
        phone->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Phone"));
        // All three rows reserve the width of the same sample number, so a short or empty phone
        // does not make that label narrower.
        phone->setMinimumWidth(phone->fontMetrics().horizontalAdvance(QStringLiteral("+79999999999")) + 8);
        who = new QLabel(frame);
        who->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Name"));
        l->addWidget(box);
        l->addWidget(phone);
        l->addWidget(who, 1);
        // The labels and the box are watched like the frame itself, and rowOf maps whichever of
        // them gets an event to its person.
        for (QWidget* w : {static_cast<QWidget*>(frame), static_cast<QWidget*>(phone), static_cast<QWidget*>(who)})
            w->installEventFilter(this);
        box->installEventFilter(this);
        root->addWidget(frame);
        return frame;
    };
    CLT_Frame = row(textOf8("Контакт Клт"), textOf8("Контактное лицо клиента"), "CLT", CLT_SMS, CLT_Phone, CLT_Name);
    WRK_Frame = row(textOf8("Водитель"), QString(), "WRK", WRK_SMS, WRK_Phone, WRK_Name);
    AGT_Frame = row(textOf8("Контакт Исп"), textOf8("Контактное лицо исполнителя"), "AGT", AGT_SMS, AGT_Phone, AGT_Name);
    // The performer's contact starts unticked, unlike the other two, so a message to them has to
    // be asked for.
    AGT_SMS->setChecked(false);

    SMSPage = new QTabWidget(this);
    SMSPage->setObjectName(QStringLiteral("SMSPage"));
    auto* tpl = new QWidget(SMSPage);
    auto* tl = new QGridLayout(tpl);
    tl->addWidget(new QLabel(textOf8("SMS-шаблон:"), tpl), 0, 0);
    Template = new QComboBox(tpl);
    Template->setObjectName(QStringLiteral("Template"));
    tl->addWidget(Template, 0, 1);
    SMSLabel = new QPlainTextEdit(tpl);
    SMSLabel->setObjectName(QStringLiteral("SMSLabel"));
    SMSLabel->setReadOnly(true);
    tl->addWidget(SMSLabel, 1, 0, 1, 2);
    CopyBtn = new ui::TLinkLabel(textOf8("Скопировать"), tpl);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    tl->addWidget(CopyBtn, 2, 1, Qt::AlignRight);
    tl->setColumnStretch(1, 1);
    SMSPage->addTab(tpl, textOf8("Шаблон"));

    auto* msg = new QWidget(SMSPage);
    auto* ml = new QGridLayout(msg);
    ml->addWidget(new QLabel(textOf8("SMS-сообщение:"), msg), 0, 0, 1, 3);
    SMSMessage = new QPlainTextEdit(msg);
    SMSMessage->setObjectName(QStringLiteral("SMSMessage"));
    ml->addWidget(SMSMessage, 1, 0, 1, 3);
    NumberSMS = new QCheckBox(textOf8("На номер:"), msg);
    NumberSMS->setObjectName(QStringLiteral("NumberSMS"));
    NumberSMS->setChecked(false);
    NumberEdit = new QLineEdit(msg);
    NumberEdit->setObjectName(QStringLiteral("NumberEdit"));
    ui::LimitToFormat(NumberEdit, kNumberLength);
    NumberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), NumberEdit));
    PasteBtn = new ui::TLinkLabel(textOf8("Вставить"), msg);
    PasteBtn->setObjectName(QStringLiteral("PasteBtn"));
    ClearBtn = new ui::TLinkLabel(textOf8("Очистить"), msg);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(NumberSMS);
    numberRow->addWidget(NumberEdit, 1);
    numberRow->addWidget(PasteBtn);
    numberRow->addStretch();
    numberRow->addWidget(ClearBtn);
    ml->addLayout(numberRow, 2, 0, 1, 3);
    SMSPage->addTab(msg, textOf8("Написать"));
    root->addWidget(SMSPage, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog an auto-default button becomes the default when it gets the focus. With
        // that off, "Отправить" remains the default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    OKBtn = button(textOf8("Отправить"), "OKBtn");
    OKBtn->setDefault(true);
    WhatsAppBtn = button(textOf8("WhatsApp"), "WhatsAppBtn");
    MassBtn = button(textOf8("SMS-рассылка"), "MassBtn");
    // Stays hidden until Prepare finds a MassMailing handler.
    MassBtn->hide();
    CancelBtn = button(textOf8("Отмена"), "CancelBtn");
    root->addLayout(buttons);

    // A new template means new texts for both people. The focus then leaves the list, so the next
    // Enter sends and the arrow keys do not change the template.
    connect(Template, &QComboBox::currentIndexChanged, this, [this] {
        GetHints();
        OKBtn->setFocus();
    });
    // Connected after both tabs are added, since adding the first tab already emits
    // currentChanged, and pageChanged would then use number widgets not yet made.
    connect(SMSPage, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    connect(static_cast<ui::TLinkLabel*>(CopyBtn), &ui::TLinkLabel::clicked, this, ui::Guard([this] { CopyBtnClick(); }));
    connect(static_cast<ui::TLinkLabel*>(ClearBtn), &ui::TLinkLabel::clicked, this, ui::Guard([this] { ClearBtnClick(); }));
    connect(static_cast<ui::TLinkLabel*>(PasteBtn), &ui::TLinkLabel::clicked, this, ui::Guard([this] { PasteBtnClick(); }));
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { numberEdited(); });
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard([this] { WhatsAppBtnClick(); }));
    connect(MassBtn, &QPushButton::clicked, this, ui::Guard([this] { MassBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    // Puts the widgets into the state of the first page, as no signal has reached pageChanged yet.
    pageChanged();
}

// Fills the dialog in a fixed order: the template list, the cleared fields, the people, then the
// order number and the texts. The dialog is reused, so whatever is not reset here carries over
// from the order before.
bool TSMSConfirmForm::Prepare(int orderId)
{
    const QList<SmsTemplate> templates = SmsTemplates(m_ctx).List();
    QStringList names;
    for (const SmsTemplate& t : templates)
        names << t.name;
    QStringList current;
    for (int i = 0; i < Template->count(); ++i)
        current << Template->itemText(i);
    // The list is rebuilt just when the names or their order changed, so the template chosen for
    // one order stays chosen for the next.
    if (current != names) {
        // Without the blocker the new index would call GetHints while Order_ID still holds the
        // previous order, and texts would be composed for that one.
        const QSignalBlocker block(Template);
        Template->clear();
        Template->addItems(names);
        Template->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    // Cleared before the order is read, so that no name, number or text of the previous order
    // stays if this one is not found.
    for (QLabel* l : {CLT_Phone, WRK_Phone, AGT_Phone, CLT_Name, WRK_Name, AGT_Name})
        l->clear();
    SMSLabel->clear();
    SMSMessage->clear();
    CLT_Text.clear();
    WRK_Text.clear();
    const SmsOrderPeople p = LoadSmsOrderPeople(m_ctx, orderId);
    if (!p.found)
        return false;
    TitleBackLabel->setText(p.title);
    CLT_Phone->setText(p.clientPhone);
    CLT_Name->setText(p.clientName);
    AGT_Phone->setText(p.agentPhone);
    AGT_Name->setText(p.agentName);
    // The performer's row disappears without a number, while the client's and the driver's rows
    // stay visible and are just unticked.
    AGT_Frame->setVisible(!p.agentPhone.isEmpty());
    WRK_Phone->setText(p.driverPhone);
    WRK_Name->setText(p.driverName);
    if (p.clientPhone.isEmpty())
        CLT_SMS->setChecked(false);
    if (p.driverPhone.isEmpty())
        WRK_SMS->setChecked(false);
    if (p.agentPhone.isEmpty())
        AGT_SMS->setChecked(false);
    // GetHints below composes for Order_ID and skips the work unless it is above zero, so the
    // number is set before that call.
    Order_ID = orderId;
    // The handler has to be set before Prepare runs, as SendSMS does; a later change would not
    // show or hide the button.
    MassBtn->setVisible(bool(MassMailing));
    SMSPage->setCurrentIndex(0);
    // The preview goes back to the client. The texts are still empty here, and GetHints draws the
    // row again once it has composed them.
    Highlight(0);
    GetHints();
    return true;
}

// Composes both people's texts at once, so moving the mouse between the rows needs no further
// reading. On the message page, with no template chosen or with no order, both texts end up empty.
void TSMSConfirmForm::GetHints()
{
    QPalette title = TitleBackLabel->palette();
    title.setColor(QPalette::Window, palette().color(QPalette::Mid));
    TitleBackLabel->setPalette(title);
    CLT_Text.clear();
    WRK_Text.clear();
    if (SMSPage->currentIndex() == 0 && Template->currentIndex() >= 0 && Order_ID > 0) {
        // The template is read again by name, so its present text is used. A name that is no
        // longer found leaves both texts empty.
        if (const std::optional<SmsTemplate> t = SmsTemplates(m_ctx).LoadByName(Template->currentText())) {
            SmsOrderTexts texts(m_ctx);
            CLT_Text = texts.ClientText(Order_ID, t->clientText).text;
            WRK_Text = texts.DriverText(Order_ID, t->driverText).text;
        }
    }
    // Keeps the highlighted person and puts the new text into the preview.
    Highlight(m_highlight);
}

// Gives the chosen row a sunken panel and the other two a plain frame, then changes the preview.
// The row is remembered, so GetHints and pageChanged can draw it again later.
void TSMSConfirmForm::Highlight(int row)
{
    m_highlight = row;
    QFrame* frames[] = {CLT_Frame, WRK_Frame, AGT_Frame};
    for (int i = 0; i < 3; ++i) {
        frames[i]->setFrameShadow(i == row ? QFrame::Sunken : QFrame::Plain);
        frames[i]->setFrameShape(i == row ? QFrame::Panel : QFrame::StyledPanel);
    }
    // The preview belongs to the template page and is left alone while a message is being typed.
    if (SMSPage->currentIndex() != 0)
        return;
    // Row 0 shows the client's text. Rows 1 and 2 share the driver's, since the performer's
    // contact is sent that one too. When WRK_Text is empty, these rows show the client's text
    // instead.
    const QString text = row == 0 || WRK_Text.isEmpty() ? CLT_Text : WRK_Text;
    SMSLabel->setPlainText(text);
}

// Finds the person a widget belongs to, with the same numbers as Highlight: CLT_Phone gives 0,
// WRK_SMS gives 1, AGT_Name gives 2. Other objects give -1, and eventFilter passes their events
// on.
int TSMSConfirmForm::rowOf(QObject* o) const
{
    const QObject* rows[3][4] = {{CLT_Frame, CLT_Phone, CLT_Name, CLT_SMS},
                                 {WRK_Frame, WRK_Phone, WRK_Name, WRK_SMS},
                                 {AGT_Frame, AGT_Phone, AGT_Name, AGT_SMS}};
    for (int r = 0; r < 3; ++r) {
        for (const QObject* w : rows[r]) {
            if (w == o)
                return r;
        }
    }
    return -1;
}

bool TSMSConfirmForm::eventFilter(QObject* watched, QEvent* event)
{
    const int row = rowOf(watched);
    if (row >= 0) {
        // Crossing from one widget to another within a row changes nothing, so the frames and the
        // preview are not set again.
        if (event->type() == QEvent::Enter && row != m_highlight)
            Highlight(row);
        // A click on the number, the name or the frame ticks the box.
        if (event->type() == QEvent::MouseButtonRelease && !qobject_cast<QCheckBox*>(watched)) {
            // The check box itself is left out above because it already toggles on a click, and a
            // second toggle would undo the first. The array is in the row order of rowOf.
            QCheckBox* boxes[] = {CLT_SMS, WRK_SMS, AGT_SMS};
            boxes[row]->toggle();
            // Taking the event ends it here. Let through, a release on a label would go on to the
            // frame, whose filter would toggle the box back.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSMSConfirmForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("sms_uvedomlenie_po_zakazu.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

void TSMSConfirmForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The same dialog is shown again and again, so the focus is put on the send button at each
    // showing, not left where the last use ended.
    OKBtn->setFocus();
}

// Shows the number field and the paste link on the message page only, and changes the cursor and
// the frames of the people to suit the page.
void TSMSConfirmForm::pageChanged()
{
    const bool write = SMSPage->currentIndex() == 1;
    NumberSMS->setVisible(write);
    NumberEdit->setVisible(write);
    PasteBtn->setVisible(write);
    for (QFrame* f : {CLT_Frame, WRK_Frame, AGT_Frame}) {
        f->setCursor(write ? Qt::ArrowCursor : Qt::PointingHandCursor);
        f->setFrameShape(write ? QFrame::NoFrame : QFrame::StyledPanel);
    }
    // The loop has just given all three frames the same shape, so the highlighted one must get its
    // sunken look back. This also refreshes the preview.
    if (!write)
        Highlight(m_highlight);
}

// Copies the preview into the message editor, not to the clipboard, so a template's text can be
// edited before sending. It replaces whatever was typed there.
void TSMSConfirmForm::CopyBtnClick()
{
    SMSMessage->setPlainText(SMSLabel->toPlainText());
    SMSPage->setCurrentIndex(1);
}

void TSMSConfirmForm::ClearBtnClick()
{
    SMSMessage->clear();
    SMSMessage->setFocus();
}

void TSMSConfirmForm::PasteBtnClick()
{
    // The pasted number replaces the old one. Pasting still passes the field's length limit and
    // digit check, and the change runs numberEdited, which ticks the number's box.
    NumberEdit->clear();
    NumberEdit->paste();
}

// Runs on each change of the number field. Typing ticks "На номер:", but emptying the field does
// not untick it here; the send buttons do that when pressed.
void TSMSConfirmForm::numberEdited()
{
    const QString t = NumberEdit->text();
    if (!t.isEmpty())
        NumberSMS->setChecked(true);
    // Up to 10 characters are left as typed. The eleventh is the first to bring in GetMobilePhone,
    // so a number is not rewritten halfway through typing.
    if (t.size() > 10) {
        const QString mobile = GetMobilePhone(t);
        if (mobile != t) {
            // setText would emit textChanged and enter this method again.
            const QSignalBlocker block(NumberEdit);
            NumberEdit->setText(mobile);
        }
        NumberEdit->setCursorPosition(int(NumberEdit->text().size()));
    }
}

// Sends one message, records it in the order and shows the result, whether accepted or refused.
// The sentState written to the order is 3 for the client and 4 for the driver or the performer's
// contact; 0 means there is nothing to mark, as for a typed number.
void TSMSConfirmForm::sendOne(SmsGateway& gateway, const QString& phone, const QString& text, SmsKind kind, int sentState)
{
    SmsSendResult r = gateway.Send(phone, text, kind);
    if (r.accepted && sentState != 0) {
        // The message went (and is paid for): a mark the database does not
        // take is told with its result, and the other sends and the closing
        // go on, so that "Отправить" pressed again sends nobody's twice.
        try {
            SetOrderSentState(m_ctx, Order_ID, sentState);
        } catch (const std::exception& e) {
            // A database error brings its own message; for other exceptions the text of what() is
            // taken. Either is escaped, because the result is shown as HTML.
            const auto* dbError = dynamic_cast<const db::DbError*>(&e);
            r.message += textOf8("<br><br>Отметка об отправке в заказе <b>не сохранена</b>: ")
                         + (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())).toHtmlEscaped();
        }
    }
    m_ctx.messages().ShowInformation(textOf8("Результат отправки"), r.message);
}

// First unticks everyone without a number, then sends from the current page. Each early return
// leaves the dialog open, so the user can correct the input and press again.
void TSMSConfirmForm::OKBtnClick()
{
    const bool write = SMSPage->currentIndex() == 1;
    if (CLT_Phone->text().isEmpty())
        CLT_SMS->setChecked(false);
    if (WRK_Phone->text().isEmpty())
        WRK_SMS->setChecked(false);
    if (AGT_Phone->text().isEmpty())
        AGT_SMS->setChecked(false);
    if (NumberEdit->text().isEmpty())
        NumberSMS->setChecked(false);
    // A number typed on the message page does not count while the template page is shown, even if
    // its box is still ticked.
    const bool typed = write && NumberSMS->isChecked();
    if (!CLT_SMS->isChecked() && !WRK_SMS->isChecked() && !AGT_SMS->isChecked() && !typed)
        return;
    m_ctx.CheckConnection();
    const std::optional<SmsAccount> account = SmsAccountStore(m_ctx).Load(true);
    if (!account) {
        m_ctx.messages().ShowInformation(textOf8("Ошибка"), textOf8("Не заданы <b>SMS-настройки</b>."));
        return;
    }
    // One gateway serves all the sends of this click. The httpOptions field replaces the default
    // request options when it is set.
    SmsGateway gateway(m_ctx, *account, httpOptions.value_or(SmsGateway::DefaultOptions()));
    if (write) {
        const QString text = SMSMessage->toPlainText();
        // The trimmed copy just tests for a blank message; the text goes out with its spaces as
        // typed.
        if (text.trimmed().isEmpty())
            return;
        // The performer's contact counts for the performer's side, as the
        // driver does; a typed number belongs to no side.
        if (CLT_SMS->isChecked())
            sendOne(gateway, CLT_Phone->text(), text, SmsKind::Free, 3);
        if (WRK_SMS->isChecked())
            sendOne(gateway, WRK_Phone->text(), text, SmsKind::Free, 4);
        if (AGT_SMS->isChecked())
            sendOne(gateway, AGT_Phone->text(), text, SmsKind::Free, 4);
        if (typed) {
            // The number is checked only after the people above have been served, so a wrong one
            // does not hold back their messages.
            const QString number = NormalizeSMSPhone(NumberEdit->text());
            if (number.isEmpty()) {
                m_ctx.messages().ShowInformation(
                    textOf8("Ошибка заполнения"),
                    textOf8("Номер <b>") + NumberEdit->text().toHtmlEscaped() + textOf8("</b> — не номер мобильного телефона."));
            } else {
                sendOne(gateway, number, text, SmsKind::Free, 0);
            }
        }
        accept();
        return;
    }
    if (Template->currentIndex() < 0)
        return;
    // Read again at the press; if the template can no longer be found, nothing is sent and the
    // dialog stays open.
    const std::optional<SmsTemplate> t = SmsTemplates(m_ctx).LoadByName(Template->currentText());
    if (!t)
        return;
    // Both texts are made before anything goes out: a text the database
    // cannot give stops the sends before the first, not between two, so
    // that "Отправить" pressed again sends nobody's twice.
    SmsOrderTexts texts(m_ctx);
    SmsOrderText c, d;
    // A text is composed only for those who will get it. With the client and the performer's
    // contact ticked, both are made, and then two sends follow with the states 3 and 4.
    if (CLT_SMS->isChecked())
        c = texts.ClientText(Order_ID, t->clientText);
    if (WRK_SMS->isChecked() || AGT_SMS->isChecked())
        d = texts.DriverText(Order_ID, t->driverText);
    if (CLT_SMS->isChecked() && c.composed)
        sendOne(gateway, c.phone, c.text, SmsKind::ClientNotice, 3);
    // A driver whose text cannot be made (the order lacks its client or
    // contact person) is refused with its result shown, not skipped unsaid.
    if (WRK_SMS->isChecked())
        sendOne(gateway, d.composed ? d.phone : WRK_Phone->text(), d.text, SmsKind::DriverNotice, 4);
    // The performer's contact gets the driver's text; without one (no
    // driver) the send is refused with its result shown, not skipped unsaid.
    if (AGT_SMS->isChecked())
        sendOne(gateway, AGT_Phone->text(), d.text, SmsKind::Free, 4);
    accept();
}

// Passes on what the user sees: the typed message on page 1, otherwise the preview, which follows
// the highlighted person.
void TSMSConfirmForm::MassBtnClick()
{
    const QString text = SMSPage->currentIndex() == 1 ? SMSMessage->toPlainText() : SMSLabel->toPlainText();
    // The dialog is modal and would block the mailing window, so it is closed first. It is only
    // hidden, so its handler is still there to call.
    reject();
    if (MassMailing)
        MassMailing(text);
}

// The text is encoded because a raw "&" would end the parameter early: "a&b" would arrive as "a".
// The phone goes in as given.
QString TSMSConfirmForm::WhatsAppLink(const QString& phone, const QString& text)
{
    return QStringLiteral("whatsapp://send?phone=") + phone + QStringLiteral("&text=")
           + QString::fromLatin1(EncodeSmsText(text));
}

// Follows the checks of OKBtnClick but needs no gateway account and leaves the order's sent state
// alone. Links are opened for the client, the driver and a typed number; the performer's contact
// is not among them.
void TSMSConfirmForm::WhatsAppBtnClick()
{
    const bool write = SMSPage->currentIndex() == 1;
    if (CLT_Phone->text().isEmpty())
        CLT_SMS->setChecked(false);
    if (WRK_Phone->text().isEmpty())
        WRK_SMS->setChecked(false);
    if (NumberEdit->text().isEmpty())
        NumberSMS->setChecked(false);
    const bool typed = write && NumberSMS->isChecked();
    if (!CLT_SMS->isChecked() && !WRK_SMS->isChecked() && !typed)
        return;
    if (write) {
        const QString text = SMSMessage->toPlainText();
        if (text.trimmed().isEmpty())
            return;
        if (CLT_SMS->isChecked())
            m_ctx.opener().open(WhatsAppLink(CLT_Phone->text(), text));
        if (WRK_SMS->isChecked())
            m_ctx.opener().open(WhatsAppLink(WRK_Phone->text(), text));
        if (typed) {
            // A number that gives no mobile phone opens no link, and the links of the other people
            // are not affected.
            const QString number = GetMobilePhone(NumberEdit->text());
            if (!number.isEmpty())
                m_ctx.opener().open(WhatsAppLink(number, text));
        }
        accept();
        return;
    }
    if (Template->currentIndex() < 0)
        return;
    // Uses the texts GetHints composed for the preview and does not make them again. A person
    // whose text is empty is passed over.
    if (CLT_SMS->isChecked() && !CLT_Text.isEmpty())
        m_ctx.opener().open(WhatsAppLink(CLT_Phone->text(), CLT_Text));
    if (WRK_SMS->isChecked() && !WRK_Text.isEmpty())
        m_ctx.opener().open(WhatsAppLink(WRK_Phone->text(), WRK_Text));
    accept();
}

// Searches the main window's direct children, so a dialog of the same name deeper in the tree is
// not taken. The main window is the parent and deletes the dialog with itself.
TSMSConfirmForm& SmsConfirm(TDesktopForm& desktop)
{
    auto* f = desktop.findChild<TSMSConfirmForm*>(QStringLiteral("SMSConfirmForm"), Qt::FindDirectChildrenOnly);
    if (!f)
        f = new TSMSConfirmForm(desktop.ctx(), &desktop);
    return *f;
}

void SendSMS(TDesktopForm& desktop, int orderId)
{
    if (orderId <= 0)
        return;
    desktop.CheckConnection();
    TSMSConfirmForm& f = SmsConfirm(desktop);
    TDesktopForm* d = &desktop;
    if (d->ctx().rights().ACCESS_CONTROL_SMS_LIST) {
        f.MassMailing = [d](const QString& text) {
            OpenSmsMailing(d->Host(), d->Command(cmd::NotificationManagerBtn), text);
        };
    } else {
        // The dialog outlives the call, so a handler from an earlier call has to be removed when
        // the right is not there.
        f.MassMailing = nullptr;
    }
    if (!f.Prepare(orderId))
        return;
    // Blocks until the dialog is closed.
    f.exec();
}

}  // namespace kv
