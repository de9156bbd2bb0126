/*
 * Edits one CRM row in a small card and turns it into a row of another kind. LoadCard() copies the
 * row into m_card and the editors; Card() starts from m_card and lays the editors over it, so
 * values without an editor survive a save. ContactType and ID decide the limits, rights and links,
 * and ID 0 means a row not stored yet. Conversions to a client or performer fill a second card and
 * leave it a StoreWith callback that moves the contact, while a client turned potential is stored
 * from this same card.
 */
#include "crm/windows/PotentClientEditUnit.h"

#include "clients/ContactLinks.h"
#include "clients/windows/ClientEditUnit.h"
#include "crm/windows/ReminderUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kv {

namespace {

// A red asterisk to append to a caption; QLabel recognises the markup by itself and renders it as
// rich text.
const QString kStar = QStringLiteral(" <font color=\"#FF0000\">*</font>");

QString cardCaption(int type, int id)
{
    // Zero is tested before the type, so a new row of any kind gets the same caption.
    if (id == 0)
        return QStringLiteral("Новый контакт");
    switch (type) {
    case crm::Client:
        return QStringLiteral("Редактирование клиента");
    case crm::Performer:
        return QStringLiteral("Редактирование исполнителя");
    default:
        return QStringLiteral("Редактирование контакта");
    }
}

}  // namespace

TPotentClientEditForm::TPotentClientEditForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    setWindowTitle(QStringLiteral("Новый контакт"));
    HelpPage = QStringLiteral("crm___upravlenie_vzaimootnosheniyami_s_klientami.html");
    auto* col = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ClientOrganization = field("ClientOrganization");
    Phone = field("Phone");
    EMAIL = field("EMAIL");
    Address = field("Address");
    // ContactType still holds its default, crm::Potential, so these limits are provisional;
    // LoadCard() sets them again for the kind it shows.
    limitFields();
    ContactMemo = new QPlainTextEdit(this);
    ContactMemo->setObjectName(QStringLiteral("ContactMemo"));
    // Tab goes on to the next control instead of putting a tab character into the notes.
    ContactMemo->setTabChangesFocus(true);
    SendBtn = new QPushButton(QStringLiteral("Сообщение"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setAutoDefault(false);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Контакт:") + kStar, this), row, 0);
    grid->addWidget(ClientOrganization, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Телефон:"), this), row, 0);
    grid->addWidget(Phone, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("E-Mail:"), this), row, 0);
    // The row number is not advanced here because the message button shares this row with the
    // e-mail.
    grid->addWidget(EMAIL, row, 1);
    grid->addWidget(SendBtn, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Адрес:"), this), row, 0);
    grid->addWidget(Address, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Заметки:"), this), row, 0, Qt::AlignTop);
    grid->addWidget(ContactMemo, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    col->addLayout(grid, 1);

    auto* ring = new QHBoxLayout;
    NeedRing = new QCheckBox(QStringLiteral("Позвонить"), this);
    NeedRing->setObjectName(QStringLiteral("NeedRing"));
    RingDate = new QDateEdit(this);
    RingDate->setObjectName(QStringLiteral("RingDate"));
    RingDate->setCalendarPopup(true);
    RingDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    RingTime = new QTimeEdit(this);
    RingTime->setObjectName(QStringLiteral("RingTime"));
    RingTime->setDisplayFormat(QStringLiteral("HH:mm"));
    NeedRemember = new QCheckBox(QStringLiteral("Напоминание"), this);
    NeedRemember->setObjectName(QStringLiteral("NeedRemember"));
    ring->addWidget(NeedRing);
    ring->addWidget(RingDate);
    ring->addWidget(RingTime);
    ring->addWidget(NeedRemember);
    ring->addStretch(1);
    col->addLayout(ring);
    MyContact = new QCheckBox(QStringLiteral("Личный контакт"), this);
    MyContact->setObjectName(QStringLiteral("MyContact"));
    MyContact->setToolTip(QStringLiteral("Показывать только мне"));
    col->addWidget(MyContact);

    auto link = [this](const QString& caption, const char* name) {
        auto* l = new ui::TLinkLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    OpenClientCardBtn = link(QStringLiteral("Карточка клиента"), "OpenClientCardBtn");
    ChangeBtn = link(QStringLiteral("> Наш клиент"), "ChangeBtn");
    PerformerBtn = link(QStringLiteral("> Исполнитель"), "PerformerBtn");
    PotentBtn = link(QStringLiteral("> Потенциальный клиент"), "PotentBtn");
    ClientToPotentBtn = link(QStringLiteral("> Потенциальный клиент"), "ClientToPotentBtn");
    auto* links = new QHBoxLayout;
    for (ui::TLinkLabel* l : {OpenClientCardBtn, ChangeBtn, PerformerBtn, PotentBtn, ClientToPotentBtn})
        links->addWidget(l);
    links->addStretch(1);
    col->addLayout(links);
    col->addLayout(ButtonRow());

    // The clicked signal comes only from the user. With toggled, the setChecked() in LoadCard()
    // would also run NeedRingClick() and replace the stored call time with an hour from now.
    connect(NeedRing, &QCheckBox::clicked, this, ui::Guard([this](bool on) { NeedRingClick(on); }));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard([this] { SendBtnClick(); }));
    connect(ChangeBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ChangeBtnClick(); }));
    connect(PerformerBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PerformerBtnClick(); }));
    connect(PotentBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { PotentBtnClick(); }));
    connect(ClientToPotentBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { ClientToPotentBtnClick(); }));
    connect(OpenClientCardBtn, &ui::TLinkLabel::clicked, this,
            ui::Guard([this] { OpenClientCardBtnClick(); }));
    ui::SetDesignedSize(this, {460, 330});
}

TPotentClientEditForm* TPotentClientEditForm::Open(TChildWindowHost& host, int type, int id)
{
    // For id 0 this stays a blank card that carries only its type. Otherwise the stored row
    // replaces it whole, and a row that cannot be loaded ends the call before a window is made.
    CrmCard card;
    card.Type = type;
    if (id != 0) {
        const std::optional<CrmCard> stored = CrmStore(host.app()).Load(type, id);
        if (!stored)
            return nullptr;
        card = *stored;
    }
    const QString caption = cardCaption(type, id);
    return OpenChildWindow<TPotentClientEditForm>(
        host,
        {.name = QStringLiteral("PotentClientEditForm"),
         .buttonCaption = id == 0 ? caption : caption + QStringLiteral(": ") + card.Name},
        {.prepare =
             [&](TPotentClientEditForm& w) {
                 // Without a mailer in this host the button would have nothing to call, so it is
                 // hidden. LoadCard() decides separately whether it is enabled.
                 w.SendBtn->setVisible(bool(FindCardMailer(w.host())));
                 w.LoadCard(card);
             },
         .load =
             [id](TPotentClientEditForm& w) {
                 // LoadCard() hides OK from a user who may not store the row; the focus then goes
                 // to the name, as it does for a new row.
                 if (id != 0 && w.OKBtn->isVisible())
                     w.OKBtn->setFocus();
                 else
                     w.ClientOrganization->setFocus();
             }});
}

QString TPotentClientEditForm::captionOf() const
{
    return cardCaption(ContactType, ID);
}

// Takes over the row completely: m_card keeps the whole record as the base for Card(), and the
// editors get the part that can be changed. ContactType and ID must be set before the caption,
// limits, rights and links below, since all of these read them.
void TPotentClientEditForm::LoadCard(const CrmCard& card)
{
    m_card = card;
    ContactType = card.Type;
    ID = card.ID;
    SetMode(ID == 0 ? 0 : 1);
    setWindowTitle(captionOf());
    // The limits of the kind first: a limit set over a text would cut it.
    for (QLineEdit* e : {ClientOrganization, Phone, EMAIL, Address})
        e->clear();
    limitFields();
    ClientOrganization->setText(card.Name);
    Phone->setText(card.Phone);
    EMAIL->setText(card.EMail);
    Address->setText(card.Address);
    ContactMemo->setPlainText(card.Notes);
    NeedRing->setChecked(card.Call);
    // A row without a valid call time shows the present moment, so the hidden date and time
    // editors still hold something sensible. Seconds are dropped because the editor shows only
    // hours and minutes.
    const QDateTime when = card.CallTime.isValid() ? card.CallTime : ctx().clock().now();
    RingDate->setDate(when.date());
    RingTime->setTime(QTime(when.time().hour(), when.time().minute()));
    for (QWidget* w : std::initializer_list<QWidget*>{RingDate, RingTime, NeedRemember})
        w->setVisible(card.Call);
    // The reminder mark is not part of the row. It starts cleared on each load, so a reminder is
    // prepared only when the user asks for it anew.
    NeedRemember->setChecked(false);
    MyContact->setChecked(card.Personal);
    // A client of another manager: its phone and e-mail are neither shown
    // nor changed here.
    if (card.ContactsHidden) {
        for (QLineEdit* e : {Phone, EMAIL}) {
            // Eight filled circles whatever the real length, so the mask does not reveal how long
            // the value is. Card() must not read these two editors while the mask is in them.
            e->setText(QString(8, QChar(0x25CF)));
            e->setReadOnly(true);
        }
    }
    SendBtn->setEnabled(!card.ContactsHidden);
    CrmStore store(ctx());
    // A new row needs the right to create its kind, a stored one the right to edit it; a user may
    // have one without the other.
    const bool mayStore = ID == 0 ? store.MayCreate(ContactType) : store.MayEdit(ContactType);
    OKBtn->setVisible(mayStore);
    OKBtn->setEnabled(mayStore);
    showLinks();
}

// Each kind has its own table and column names, so the limits depend on ContactType and must be
// set again whenever it changes, as LoadCard() and ClientToPotentBtnClick() do.
void TPotentClientEditForm::limitFields()
{
    const CrmColumns c = CrmColumnsOf(ContactType);
    ui::LimitToColumn(ClientOrganization, c.table, c.name);
    ui::LimitToColumn(Phone, c.table, c.phone);
    ui::LimitToColumn(EMAIL, c.table, c.mail);
    ui::LimitToColumn(Address, c.table, c.address);
}

// Shows the links that fit the kind, the rights and whether the row is stored. Conversions need a
// stored row because they refer to it by its ID; only the client card can also be opened for a new
// row. Call it again after a change of ContactType or ID.
void TPotentClientEditForm::showLinks()
{
    CrmStore store(ctx());
    const Rights& r = ctx().rights();
    const bool contact = ContactType == crm::Potential || ContactType == crm::Other;
    const bool stored = ID != 0;
    MyContact->setVisible(contact && !stored);
    // A new client needs only the right to the client editor; a stored one needs the right to edit
    // clients as well.
    OpenClientCardBtn->setVisible(ContactType == crm::Client && r.ACCESS_EDITOR_CLT
                                  && (stored ? r.ACCESS_EDITOR_CLT_EDIT : true));
    ChangeBtn->setVisible(contact && stored && r.ACCESS_EDITOR_CLT);
    PerformerBtn->setVisible(contact && stored && r.ACCESS_EDITOR_WRK);
    // The row leaves one tab for another, so the user needs the right to edit it where it is and
    // access to the tab where it will appear.
    PotentBtn->setVisible(ContactType == crm::Other && stored && store.MayEdit(crm::Other)
                          && store.TabAllowed(crm::Potential));
    ClientToPotentBtn->setVisible(ContactType == crm::Client && stored && store.MayCreate(crm::Potential));
}

// Builds the row as it would be stored now, unsaved edits included, and changes nothing in the
// form. Store() and the conversions that open another card take their data from here.
CrmCard TPotentClientEditForm::Card() const
{
    CrmCard c = m_card;
    c.Type = ContactType;
    c.ID = ID;
    c.Name = ClientOrganization->text();
    // While the contacts are hidden the editors hold only the mask, so the phone and e-mail stay
    // as loaded in m_card; reading the editors would store the circles over the real values.
    if (!m_card.ContactsHidden) {
        c.Phone = Phone->text();
        c.EMail = EMAIL->text();
    }
    c.Address = Address->text();
    c.Notes = ContactMemo->toPlainText();
    c.Call = NeedRing->isChecked();
    // Without a planned call the time is a null QDateTime, whatever the hidden editors hold. With
    // one, it is rebuilt from hours and minutes so that the seconds are zero.
    c.CallTime = c.Call ? QDateTime(RingDate->date(), QTime(RingTime->time().hour(), RingTime->time().minute()))
                        : QDateTime();
    // The personal mark can be set only while a potential client or other contact is new. A stored
    // row keeps the mark it was loaded with.
    if (ID == 0)
        c.Personal = MyContact->isChecked() && (ContactType == crm::Potential || ContactType == crm::Other);
    // Zero except during a client's conversion, where it names the client the new contact is made
    // from.
    c.FromClient = CLT_CRM_ID;
    return c;
}

void TPotentClientEditForm::NeedRingClick(bool on)
{
    if (on) {
        // An hour from now, to the minute (past midnight: the next day).
        const QDateTime now = ctx().clock().now();
        // The local wall time is treated as UTC only for the addition, so a daylight saving change
        // cannot shift the result. At 23:30:45 the seconds are dropped and 3600 added, which gives
        // 00:30 of the next day.
        const QDateTime at = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC).addSecs(3600);
        RingDate->setDate(at.date());
        RingTime->setTime(at.time());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{RingDate, RingTime, NeedRemember})
        w->setVisible(on);
}

// Saves the row and then, if asked, prepares the call's reminder. A refusal returns before m_card,
// ID and CLT_CRM_ID are touched, so the user can correct the text and try again, in the middle of
// a client's conversion too.
Refusal TPotentClientEditForm::Store()
{
    CrmCard c = Card();
    if (const Refusal refused = CrmStore(ctx()).Save(c))
        return refused;
    m_card = c;
    ID = c.ID;
    // The source client belongs to this one save; left set, it would go along with the next save
    // from this card.
    CLT_CRM_ID = 0;
    // The call's reminder: prepared in the reminder centre, which the user
    // saves or cancels.
    if (c.Call && NeedRemember->isChecked()) {
        // The row is already stored at this point, so a missing host or reminder centre only means
        // that no reminder is offered.
        if (TRemForm* rem = host() ? TRemForm::Of(host()->frame(), ctx()) : nullptr) {
            rem->Tag = 1;
            // The text is the phone to call (the name, while the phone is hidden).
            const QString text = c.ContactsHidden || c.Phone.trimmed().isEmpty() ? c.Name : c.Phone;
            rem->NewRem(QStringLiteral("Позвонить: ") + c.Name, text, c.CallTime);
            rem->ShowModal();
        }
    }
    return {};
}

void TPotentClientEditForm::SendBtnClick()
{
    // The program's composer, the contact its one recipient.
    const CardMailer mail = FindCardMailer(host());
    if (m_card.ContactsHidden || !mail)
        return;
    CardMail m;
    m.label = ClientOrganization->text();
    // A stored client or performer is passed on by its number with its own send mode. Potential
    // clients, other contacts and unsaved rows keep the defaults of CardMail.
    if (ContactType == crm::Client && ID != 0) {
        m.sendMode = 1;
        m.clientId = ID;
    } else if (ContactType == crm::Performer && ID != 0) {
        m.sendMode = 2;
        m.workerId = ID;
    }
    // With a blank address no recipient is added, but the composer is still called.
    if (!EMAIL->text().trimmed().isEmpty())
        m.recipients.append({ClientOrganization->text(), EMAIL->text().trimmed()});
    mail(m);
}

// ---- Conversions --------------------------------------------------------------------------

void TPotentClientEditForm::ChangeBtnClick()
{
    if (ID == 0 || !ctx().rights().ACCESS_EDITOR_CLT)
        return;
    if (!AskQuestion(QStringLiteral("Перенос потенциального клиента"),
                     QStringLiteral("Сделать <b>нашим клиентом</b>?")))
        return;
    // Taken from the editors, so changes not yet saved here go over into the new client card.
    const CrmCard c = Card();
    TClientEditForm::OpenRequest request;
    request.baseName = QStringLiteral("CRMClientEditForm");
    request.wnd = Ref();
    request.prm = 30;
    request.caption = QStringLiteral("Новый Клиент");
    TClientEditForm* card = TClientEditForm::Open(*host(), request);
    if (!card)
        return;
    card->ClientOrganization->setText(c.Name);
    card->FullName->setText(c.Name);
    card->Phone->setText(c.Phone);
    card->EMAIL->setText(c.EMail);
    card->Address->setText(c.Address);
    card->ClientContacts->setPlainText(c.Notes);
    // The contact goes only with the stored client, in its transaction.
    const bool remove = CrmStore(ctx()).MayDeleteContact()
                        && AskQuestion(QStringLiteral("Внимание"), QStringLiteral("<b>Удалить существующий контакт</b>?"));
    // The callback runs when the client card stores, after this card has been told to close. It
    // therefore captures the application context, the number and the answer by value and must not
    // capture this.
    AppContext* app = &ctx();
    const int contactId = ID;
    card->StoreWith = [app, contactId, remove](int clientId) {
        CrmStore(*app).MoveContactToClient(contactId, clientId, remove);
    };
    CloseWindow();
}

void TPotentClientEditForm::PerformerBtnClick()
{
    if (ID == 0 || !ctx().rights().ACCESS_EDITOR_WRK)
        return;
    if (!AskQuestion(QStringLiteral("Перенос контакта"), QStringLiteral("Сделать контакт <b>исполнителем</b>?")))
        return;
    const CrmCard c = Card();
    TWorkerEditForm* card = TWorkerEditForm::Open(*host(), 0, Ref(), 0, QStringLiteral("CRMWorkerEditForm"));
    if (!card)
        return;
    card->WorkerName->setText(c.Name);
    card->FullName->setText(c.Name);
    card->Phone->setText(c.Phone);
    card->EMAIL->setText(c.EMail);
    card->Address->setText(c.Address);
    card->WorkerInfo->setPlainText(c.Notes);
    const bool remove = CrmStore(ctx()).MayDeleteContact()
                        && AskQuestion(QStringLiteral("Внимание"), QStringLiteral("<b>Удалить существующий контакт</b>?"));
    AppContext* app = &ctx();
    // As for a client, the callback outlives this card, so it holds the contact's number rather
    // than reading ID later.
    const int contactId = ID;
    card->StoreWith = [app, contactId, remove](int performerId) {
        CrmStore(*app).MoveContactToPerformer(contactId, performerId, remove);
    };
    CloseWindow();
}

void TPotentClientEditForm::PotentBtnClick()
{
    if (ID == 0 || ContactType != crm::Other)
        return;
    if (!AskQuestion(QStringLiteral("Перенос контакта"),
                     QStringLiteral("Сделать контакт <b>потенциальным клиентом</b>?")))
        return;
    // No second card is needed: the stored row is converted by its number. A refusal leaves this
    // card open.
    if (Refused(CrmStore(ctx()).MakePotential(ID)))
        return;
    CloseWindow();
}

void TPotentClientEditForm::ClientToPotentBtnClick()
{
    if (ID == 0 || ContactType != crm::Client)
        return;
    // The masked phone and e-mail are no data to make a contact of.
    if (m_card.ContactsHidden) {
        ShowInformation(QStringLiteral("Перенос клиента"), crm_texts::ContactsHidden);
        return;
    }
    if (!AskQuestion(QStringLiteral("Перенос клиента"), QStringLiteral("Сделать клиента <b>потенциальным</b>?")))
        return;
    CrmStore store(ctx());
    const bool remove = store.MayDelete(crm::Client)
                        && AskQuestion(QStringLiteral("Внимание"), QStringLiteral("<b>Удалить существующего клиента</b>?"));
    // The card becomes a new potential client; the client goes only with the
    // stored contact, in its transaction. A text longer than the contact's
    // column is refused, not cut (the editors keep what they hold).
    CLT_CRM_ID = ID;
    // The answer travels in m_card, because Card() starts from a copy of it and has no editor for
    // it. For client 57, Card() now gives a potential client with ID 0 and FromClient 57.
    m_card.DeleteClient = remove;
    m_card.FromClient = ID;
    ContactType = crm::Potential;
    ID = 0;
    m_card.Type = crm::Potential;
    m_card.ID = 0;
    // From here the card counts as a new row. Mode, caption, limits and links all depend on the
    // kind and ID just changed, so they are refreshed after both.
    SetMode(0);
    setWindowTitle(captionOf());
    limitFields();
    showLinks();
    // This must follow showLinks(), which shows the mark for any new contact.
    MyContact->hide();
    // The conversion is stored at once, as if the user had pressed OK.
    OKBtnClick();
}

void TPotentClientEditForm::OpenClientCardBtnClick()
{
    if (ContactType != crm::Client)
        return;
    const CrmCard c = Card();
    TClientEditForm::OpenRequest request;
    // ID 0 opens an empty client card, so a new client begun here can be finished there.
    request.id = ID;
    request.baseName = QStringLiteral("CRMClientEditForm");
    request.wnd = Ref();
    request.prm = 30;
    request.caption = ID == 0 ? QStringLiteral("Новый Клиент") : QStringLiteral("Редактирование Клиента");
    TClientEditForm* card = TClientEditForm::Open(*host(), request);
    if (!card)
        return;
    // What this card holds now goes over into the client card.
    card->ClientOrganization->setText(c.Name);
    // Hidden contacts are not passed on, so the client card keeps the phone and e-mail it has
    // loaded itself.
    if (!m_card.ContactsHidden) {
        card->Phone->setText(c.Phone);
        card->EMAIL->setText(c.EMail);
    }
    card->Address->setText(c.Address);
    card->ClientContacts->setPlainText(c.Notes);
    // This card closes without saving; the edits now live only in the client card and are stored
    // from there.
    CloseWindow();
}

}  // namespace kv
