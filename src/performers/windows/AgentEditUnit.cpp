#include "performers/windows/AgentEditUnit.h"

#include "clients/ContactLinks.h"
#include "performers/Performers.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/CounterpartMailer.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TAgentEditForm::TAgentEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый контакт"));
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A field of a column of ИспКонтакты, as long as the column.
    auto field = [this](const char* name, const char* column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToColumn(e, QStringLiteral("ИспКонтакты"), QString::fromUtf8(column));
        return e;
    };
    auto starred = [this](const QString& text) {
        return new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> ") + text, this);
    };
    AgentName = field("AgentName", "ФИО");
    // Both phones share Телефон, a line feed between them.
    AgentPhone = new QLineEdit(this);
    AgentPhone->setObjectName(QStringLiteral("AgentPhone"));
    ui::LimitToPartOf(AgentPhone, contact_limits::Phone, QStringLiteral("ИспКонтакты"), QStringLiteral("Телефон"));
    AddAgentPhone = new QLineEdit(this);
    AddAgentPhone->setObjectName(QStringLiteral("AddAgentPhone"));
    ui::LimitToPartOf(AddAgentPhone, contact_limits::AddPhone, QStringLiteral("ИспКонтакты"), QStringLiteral("Телефон"));
    ContactMail = field("ContactMail", "ContactMail");
    Skype = field("Skype", "Skype");
    ICQ = field("ICQ", "ICQ");
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto withButtons = [](QLineEdit* e, const QList<QPushButton*>& buttons) {
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        for (QPushButton* b : buttons)
            row->addWidget(b);
        return row;
    };
    CallBtn = button(QStringLiteral("Позвонить"), "CallBtn");
    WhatsAppBtn = button(QStringLiteral("WhatsApp"), "WhatsAppBtn");
    AddCallBtn = button(QStringLiteral("Позвонить"), "AddCallBtn");
    SendBtn = button(QStringLiteral("Написать"), "SendBtn");
    ChatBtn = button(QStringLiteral("Начать чат"), "ChatBtn");
    form->addRow(starred(QStringLiteral("ФИО:")), AgentName);
    form->addRow(starred(QStringLiteral("Телефон:")), withButtons(AgentPhone, {CallBtn, WhatsAppBtn}));
    form->addRow(QStringLiteral("Доп. телефон:"), withButtons(AddAgentPhone, {AddCallBtn}));
    form->addRow(QStringLiteral("E-Mail:"), withButtons(ContactMail, {SendBtn}));
    form->addRow(QStringLiteral("Skype:"), withButtons(Skype, {ChatBtn}));
    form->addRow(QStringLiteral("ICQ:"), ICQ);
    connect(CallBtn, &QPushButton::clicked, this, ui::Guard([this] { CallBtnClick(AgentPhone); }));
    connect(AddCallBtn, &QPushButton::clicked, this, ui::Guard([this] { CallBtnClick(AddAgentPhone); }));
    connect(WhatsAppBtn, &QPushButton::clicked, this, ui::Guard(this, &TAgentEditForm::WhatsAppBtnClick));
    connect(SendBtn, &QPushButton::clicked, this, ui::Guard(this, &TAgentEditForm::SendBtnClick));
    connect(ChatBtn, &QPushButton::clicked, this, ui::Guard(this, &TAgentEditForm::ChatBtnClick));
    col->addLayout(form);
    col->addStretch(1);
    col->addLayout(ButtonRow());
    for (QLineEdit* e : {AgentName, AgentPhone, AddAgentPhone})
        e->installEventFilter(this);
    HelpPage = QStringLiteral("ispolniteli.html");
    ui::SetDesignedSize(this, {460, 240});
    ui::KeepFrameAround(this);
}

TAgentEditForm* TAgentEditForm::Open(TChildWindowHost& host, int id, int workerId, const QString& workerName,
                                     WindowRef wnd, int prm, const QString& baseName)
{
    ContactPerson c;
    c.WorkerId = workerId;
    if (id != 0) {
        std::optional<ContactPerson> stored = ContactPersonStore(host.app()).Load(id);
        if (!stored)
            return nullptr;
        c = *stored;
    }
    const QString caption = id != 0 ? QStringLiteral("Редактирование контакта") : QStringLiteral("Новый контакт");
    const QString rowText = c.Name + QStringLiteral(" — ") + JoinContactPhones(c.Phone, c.AddPhone).replace(u'\n', QStringLiteral(", "));
    return OpenChildWindow<TAgentEditForm>(
        host,
        {.name = baseName,
         .buttonCaption = id != 0 ? QString(caption + QStringLiteral(": ") + rowText)
                                  : QString(caption + QStringLiteral(" (") + workerName + u')')},
        {.prepare =
             [&](TAgentEditForm& w) {
                 w.Wnd = wnd;
                 w.Prm = prm;
                 w.WRK_ID = workerId;
                 w.WRK_Name = workerName;
                 w.setWindowTitle(caption);
                 w.SendBtn->setVisible(bool(FindCardMailer(w.host())));
                 w.LoadCard(c);
                 w.ApplyRules();
             },
         .load =
             [id](TAgentEditForm& w) {
                 if (id != 0 && w.OKBtn->isVisible())
                     w.OKBtn->setFocus();
                 else
                     w.AgentName->setFocus();
             }});
}

void TAgentEditForm::LoadCard(const ContactPerson& c)
{
    ID = c.ID;
    SetMode(c.ID != 0 ? 1 : 0);
    AgentName->setText(c.Name);
    // A phone stored longer than the field (an import writes the whole
    // column) is shown and kept whole.
    ui::SetStoredText(AgentPhone, c.Phone);
    ui::SetStoredText(AddAgentPhone, c.AddPhone);
    ContactMail->setText(c.Mail);
    Skype->setText(c.Skype);
    ICQ->setText(c.ICQ);
}

void TAgentEditForm::ApplyRules()
{
    ContactPerson c;
    c.ID = ID;
    c.WorkerId = WRK_ID;
    OKBtn->setVisible(ID == 0 || m_store.Editable(c));
}

Refusal TAgentEditForm::Store()
{
    // A card without its save button is for reading; its save stores nothing
    // and keeps it open.
    if (!OKBtn->isVisible())
        return catalogue::AccessDenied();
    ContactPerson c;
    c.ID = ID;
    c.WorkerId = WRK_ID;
    c.Name = AgentName->text();
    c.Phone = AgentPhone->text();
    c.AddPhone = AddAgentPhone->text();
    c.Mail = ContactMail->text();
    c.Skype = Skype->text();
    c.ICQ = ICQ->text();
    const Refusal r = m_store.Save(c, WRK_Name);
    AgentName->setText(c.Name);
    if (r)
        return r;
    ID = c.ID;
    SetMode(1);
    HandOver(2, QStringLiteral("update"));
    HandOver(42, c.Name);
    return {};
}

void TAgentEditForm::CallBtnClick(QLineEdit* phone)
{
    const QString url = PhoneCallUrl(phone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TAgentEditForm::WhatsAppBtnClick()
{
    const QString url = WhatsAppUrl(AgentPhone->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

void TAgentEditForm::SendBtnClick()
{
    // The program's composer, the contact person its one recipient.
    const CardMailer mail = FindCardMailer(host());
    if (!mail)
        return;
    CardMail m;
    m.sendMode = 2;
    m.workerId = WRK_ID;
    m.label = WRK_Name;
    if (!ContactMail->text().trimmed().isEmpty())
        m.recipients.append({AgentName->text(), ContactMail->text().trimmed()});
    mail(m);
}

void TAgentEditForm::ChatBtnClick()
{
    const QString url = SkypeChatUrl(Skype->text());
    if (!url.isEmpty())
        ctx().opener().open(url);
}

bool TAgentEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AgentName && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        if (t.size() == 1 && RefusedNameCharacter(t[0]))
            return true;
    }
    if (event->type() == QEvent::FocusOut && (watched == AgentPhone || watched == AddAgentPhone)) {
        auto* e = static_cast<QLineEdit*>(watched);
        ui::RunGuarded([this, e] { e->setText(ctx().extractData().GetPhoneNumber(e->text()).left(e->maxLength())); });
    }
    return TCatalogueCardForm::eventFilter(watched, event);
}

}  // namespace kv
