/*
 * Builds the card on which one contact person of a client is created or edited. Open loads the
 * stored record, or starts a nearly empty one for a new person, and its prepare step fills the
 * widgets through LoadCard and masks the contacts if the request asks for it. Store starts from
 * the record LoadCard kept, lays the fields over it, saves it and then informs the opener through
 * HandOver. The call, chat and mail buttons work on the text now in the fields, saved or not. Two
 * flags steer the rest: m_hidden keeps the contacts from being used or overwritten, m_readOnly
 * keeps the card from being saved.
 */
#include "clients/windows/CustomerEditUnit.h"

#include "clients/ContactLinks.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// QLabel detects the tag and shows the whole caption as rich text, so a caption joined with this
// mark must itself be valid as HTML.
const QString kStar = QStringLiteral(" <font color=\"#FF0000\">*</font>");

}  // namespace

TCustomerEditForm::TCustomerEditForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый заказчик"));
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::RefuseIllFormedText(e);
        return e;
    };
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons inside a QDialog are auto-default, and Enter in a field could press one of
        // them; this rules that out for the contact buttons.
        b->setAutoDefault(false);
        return b;
    };
    CustomerName = field("CustomerName");
    CustomerPhone = field("CustomerPhone");
    AddCustomerPhone = field("AddCustomerPhone");
    ContactMail = field("ContactMail");
    Skype = field("Skype");
    ICQ = field("ICQ");
    // Both phones share Телефон, a line feed between them.
    for (QLineEdit* phone : {CustomerPhone, AddCustomerPhone})
        ui::LimitToPartOf(phone, customer_limits::Phone, QStringLiteral("Заказчики"), QStringLiteral("Телефон"));
    // The column names are plain char literals with Cyrillic letters, hence fromUtf8 here where
    // the Latin object names above use fromLatin1.
    for (const auto& [edit, column] : {std::pair{CustomerName, "ФИО"}, std::pair{ContactMail, "ContactMail"},
                                       std::pair{Skype, "Skype"}, std::pair{ICQ, "ICQ"}})
        ui::LimitToColumn(edit, QStringLiteral("Заказчики"), QString::fromUtf8(column));
    CallBtn = button(QStringLiteral("Позвонить"), "CallBtn");
    AddCallBtn = button(QStringLiteral("Позвонить"), "AddCallBtn");
    WhatsAppBtn = button(QStringLiteral("WhatsApp"), "WhatsAppBtn");
    AddWhatsAppBtn = button(QStringLiteral("WhatsApp"), "AddWhatsAppBtn");
    GoSkypeBtn = button(QStringLiteral("Начать чат"), "GoSkypeBtn");
    SendBtn = button(QStringLiteral("Написать"), "SendBtn");
    // The counter moves on with the last widget of a row, so a widget added to a row has to go
    // before the line that holds row++.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("ФИО:") + kStar, this), row, 0);
    grid->addWidget(CustomerName, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Телефон:") + kStar, this), row, 0);
    grid->addWidget(CustomerPhone, row, 1);
    grid->addWidget(CallBtn, row, 2);
    grid->addWidget(WhatsAppBtn, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Доп. телефон:"), this), row, 0);
    grid->addWidget(AddCustomerPhone, row, 1);
    grid->addWidget(AddCallBtn, row, 2);
    grid->addWidget(AddWhatsAppBtn, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("E-Mail:"), this), row, 0);
    grid->addWidget(ContactMail, row, 1);
    grid->addWidget(SendBtn, row++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Skype:"), this), row, 0);
    grid->addWidget(Skype, row, 1);
    grid->addWidget(GoSkypeBtn, row++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ICQ:"), this), row, 0);
    grid->addWidget(ICQ, row++, 1);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
    col->addStretch(1);
    col->addLayout(ButtonRow());

    CustomerPhone->installEventFilter(this);
    AddCustomerPhone->installEventFilter(this);
    connect(CallBtn, &QPushButton::clicked, this, ui::Guard([this] { open(PhoneCallUrl(CustomerPhone->text())); }));
    connect(AddCallBtn, &QPushButton::clicked, this, ui::Guard([this] { open(PhoneCallUrl(AddCustomerPhone->text())); }));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard([this] { open(WhatsAppUrl(CustomerPhone->text())); }));
    connect(AddWhatsAppBtn, &QPushButton::clicked, this, ui::Guard([this] { open(WhatsAppUrl(AddCustomerPhone->text())); }));
    connect(GoSkypeBtn, &QPushButton::clicked, this, ui::Guard([this] { open(SkypeChatUrl(Skype->text())); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    HelpPage = QStringLiteral("klienty.html");
    ui::SetDesignedSize(this, {460, 250});
}

TCustomerEditForm* TCustomerEditForm::Open(TChildWindowHost& host, const OpenRequest& request)
{
    // For a new person the record carries just the client's ID and name from the request. For a
    // stored one it is replaced whole, so the client comes from the record and not from the
    // caller.
    CustomerRecord record;
    record.ClientID = request.clientId;
    record.ClientName = request.clientName;
    if (request.contactId != 0) {
        const std::optional<CustomerRecord> stored = CustomerStore(host.app()).Load(request.contactId);
        if (!stored)
            return nullptr;
        record = *stored;
    }
    const bool isNew = request.contactId == 0;
    const QString caption = isNew ? QStringLiteral("Новый заказчик") : QStringLiteral("Редактирование заказчика");
    // With the client "Альфа" a new card gets "Новый заказчик (Альфа)"; a stored one shows the
    // row's text, or the person's name if the caller gave none. Both branches are converted to
    // QString so that the conditional has one type even where QStringBuilder gives each
    // concatenation its own.
    const QString button = isNew ? QString(caption + QStringLiteral(" (") + request.clientName + u')')
                                 : QString(caption + QStringLiteral(": ")
                                           + (request.shownText.isEmpty() ? record.Name : request.shownText));
    // The prepare step captures locals of Open by reference and so must run before Open returns;
    // the load step copies isNew and does not depend on them.
    return OpenChildWindow<TCustomerEditForm>(
        host, {.name = request.baseName, .buttonCaption = button},
        {.prepare =
             [&](TCustomerEditForm& w) {
                 w.Wnd = request.wnd;
                 w.Prm = request.prm;
                 w.CLT_ID = record.ClientID;
                 w.CLT_Name = record.ClientName.isEmpty() ? request.clientName : record.ClientName;
                 w.setWindowTitle(caption);
                 // Without a mailer in the host the button would have nothing to start, so it is
                 // not shown.
                 w.SendBtn->setVisible(bool(FindCardMailer(w.host())));
                 w.LoadCard(record);
                 // Masking has to follow LoadCard, which writes the real contacts into the fields
                 // and would undo it. A new card is not masked, since there the user types the
                 // contacts in.
                 if (request.masked && !isNew)
                     w.HideContacts();
             },
         .load =
             [isNew](TCustomerEditForm& w) {
                 // LoadCard hides OKBtn on a read-only card, and a hidden button cannot take the
                 // focus, so the name gets it. isVisible also depends on the window itself being
                 // shown.
                 if (isNew || !w.OKBtn->isVisible())
                     w.CustomerName->setFocus();
                 else
                     w.OKBtn->setFocus();
             }});
}

void TCustomerEditForm::LoadCard(const CustomerRecord& r)
{
    // The whole record is kept because Store builds on it: whatever the fields do not cover, or
    // must not overwrite, is saved back from here.
    m_record = r;
    ID = r.ID;
    SetMode(r.ID != 0 ? 1 : 0);
    CustomerName->setText(r.Name);
    // A phone stored longer than the field (the outside CRM writes the whole
    // column) is shown and kept whole.
    ui::SetStoredText(CustomerPhone, r.Phone);
    ui::SetStoredText(AddCustomerPhone, r.AddPhone);
    ContactMail->setText(r.Mail);
    Skype->setText(r.Skype);
    ICQ->setText(r.ICQ);
    // Without the right to change clients a stored contact person is only shown.
    m_readOnly = r.ID != 0 && !ctx().rights().ACCESS_EDITOR_CLT_EDIT;
    // A record with ID 0 is never read-only by the test above, so lacking the edit right does not
    // lock the card of a new person.
    OKBtn->setVisible(!m_readOnly);
    OKBtn->setEnabled(!m_readOnly);
}

void TCustomerEditForm::HideContacts()
{
    // From here on the real contacts are only in m_record. Each field gets as many bullets as it
    // had characters, 11 for an 11-character phone, and being read-only also keeps eventFilter
    // from reformatting the bullets as a number. The name stays editable and is still saved.
    m_hidden = true;
    for (QLineEdit* e : {CustomerPhone, AddCustomerPhone, ContactMail, Skype, ICQ}) {
        e->setText(QString(e->text().size(), QChar(0x25CF)));
        e->setReadOnly(true);
    }
    for (QPushButton* b : {CallBtn, AddCallBtn, WhatsAppBtn, AddWhatsAppBtn, SendBtn, GoSkypeBtn})
        b->setEnabled(false);
}

void TCustomerEditForm::SendBtnClick()
{
    // The program's composer, the contact person its one recipient.
    const CardMailer mail = FindCardMailer(host());
    // The mailer is looked up again at each click, so one that has gone since the card was opened
    // ends the method here.
    if (m_hidden || !mail)
        return;
    CardMail m;
    m.sendMode = 1;
    m.clientId = CLT_ID;
    m.label = CLT_Name;
    // A blank address adds no recipient, and the composer is then called with an empty list.
    if (!ContactMail->text().trimmed().isEmpty())
        m.recipients.append({CustomerName->text(), ContactMail->text().trimmed()});
    mail(m);
}

void TCustomerEditForm::open(const QString& url)
{
    // All link buttons pass through this test. An empty url is dropped without a message, so a
    // button whose field yields no link does nothing.
    if (!m_hidden && !url.isEmpty())
        ctx().opener().open(url);
}

bool TCustomerEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // The phones in the stored form when the field is left.
    auto* field = qobject_cast<QLineEdit*>(watched);
    // FocusOut also comes when the window is deactivated or a context menu opens, so the
    // conversion may run several times on the same text, even in the middle of an edit.
    if (field && event->type() == QEvent::FocusOut && !field->isReadOnly())
        ui::RunGuarded([this, field] { field->setText(ctx().extractData().GetPhoneNumber(field->text())); });
    // The event is passed on in every case, because the field still has to handle its own loss of
    // focus.
    return TCatalogueCardForm::eventFilter(watched, event);
}

Refusal TCustomerEditForm::Store()
{
    // The hidden button is not the only barrier: a save that arrives by another path is refused
    // here as well.
    if (m_readOnly)
        return catalogue::AccessDenied();
    // Work goes on in a copy, so a refused save leaves m_record as it was and the user can correct
    // the fields and try again.
    CustomerRecord r = m_record;
    r.ClientID = CLT_ID;
    r.ClientName = CLT_Name;
    r.Name = CustomerName->text();
    // Hidden contacts keep what is stored.
    if (!m_hidden) {
        r.Phone = CustomerPhone->text();
        r.AddPhone = AddCustomerPhone->text();
        r.Mail = ContactMail->text();
        r.Skype = Skype->text();
        r.ICQ = ICQ->text();
    }
    if (const Refusal refused = CustomerStore(ctx()).Save(r))
        return refused;
    // The ID is taken back from r after the save and the record is renewed, so a second save of
    // the same card starts from what this one stored.
    ID = r.ID;
    m_record = r;
    // With any other Prm, such as the default 0, no window is informed.
    if (Prm == 1)
        HandOver(1, QStringLiteral("update"));
    else if (Prm == 10)
        HandOver(10, r.Name);
    // Pending events are handled before Store returns, so other handlers of the program may run at
    // this point, while the save is still being finished.
    QCoreApplication::processEvents();
    return {};
}

}  // namespace kv
