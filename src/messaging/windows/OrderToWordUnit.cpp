/*
 * Builds the e-mail composer, fills it for the different kinds of letters and sends what it holds.
 * The Prepare methods share one path: clear the fields, load the recipients, set the IDs, the
 * subject and the text parts, build the standard message, then attach the files. A template may
 * replace that message through OpenTemplate followed by FillTemplate. Sending reads subject, body
 * and address from the widgets, so the user's edits count, and takes the order, firm and files
 * from the members. Faces and Posta are parallel lists: the name in row i belongs to the address
 * at i.
 */
#include "messaging/windows/OrderToWordUnit.h"

#include "messaging/MailTemplates.h"
#include "messaging/TemplateFilling.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/TextLimits.h"
#include "ui/UFileCatcher.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace kv {

using db::Query;

namespace {

const QString kSendError = QStringLiteral("Ошибка отправки");

}  // namespace

TOrderToWordForm::TOrderToWordForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("OrderToWordForm"));
    setWindowTitle(QStringLiteral("Отправка E-Mail"));
    build();
    resize(620, 560);
}

void TOrderToWordForm::build()
{
    auto* root = new QVBoxLayout(this);
    ClientNameLabel = new QLabel(this);
    ClientNameLabel->setObjectName(QStringLiteral("ClientNameLabel"));
    QFont f = ClientNameLabel->font();
    f.setBold(true);
    ClientNameLabel->setFont(f);
    root->addWidget(ClientNameLabel);

    auto* form = new QFormLayout;
    Template = new QComboBox(this);
    Template->setObjectName(QStringLiteral("Template"));
    form->addRow(QStringLiteral("Шаблон:"), Template);
    Faces = new QComboBox(this);
    Faces->setObjectName(QStringLiteral("Faces"));
    form->addRow(QStringLiteral("Кому:"), Faces);
    PostaLabel = new QLineEdit(this);
    PostaLabel->setObjectName(QStringLiteral("PostaLabel"));
    PostaLabel->setToolTip(QStringLiteral("Изменить адрес электронной почты"));
    form->addRow(QStringLiteral("E-Mail:"), PostaLabel);
    CurSubject = new QLineEdit(this);
    CurSubject->setObjectName(QStringLiteral("CurSubject"));
    ui::LimitToColumn(CurSubject, QStringLiteral("Отправленные"), QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Тема:"), CurSubject);
    auto* files = new QHBoxLayout;
    AttachmentList = new QListWidget(this);
    AttachmentList->setObjectName(QStringLiteral("AttachmentList"));
    AttachmentList->setMaximumHeight(fontMetrics().height() * 5);
    AttachmentList->setToolTip(QStringLiteral("Двойной щелчок открывает файл, Delete убирает его из письма"));
    AddFileBtn = new QPushButton(QStringLiteral("Добавить"), this);
    AddFileBtn->setObjectName(QStringLiteral("AddFileBtn"));
    AddFileBtn->setToolTip(QStringLiteral("Добавить файл"));
    files->addWidget(AttachmentList, 1);
    files->addWidget(AddFileBtn, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("Файлы:"), files);
    root->addLayout(form);

    CurMessage = new QPlainTextEdit(this);
    CurMessage->setObjectName(QStringLiteral("CurMessage"));
    ui::RefuseIllFormedText(CurMessage);
    root->addWidget(CurMessage, 1);
    CopyToMe = new QCheckBox(QStringLiteral("Копия мне"), this);
    CopyToMe->setObjectName(QStringLiteral("CopyToMe"));
    // The user's choice, read at sign-in and written back at exit.
    CopyToMe->setChecked(m_ctx.options().system.CopyToMe);
    connect(CopyToMe, &QCheckBox::toggled, this, [this](bool on) { m_ctx.options().system.CopyToMe = on; });
    root->addWidget(CopyToMe);

    auto* buttons = new QHBoxLayout;
    PlusBtn = new QPushButton(QStringLiteral("Добавить еще"), this);
    PlusBtn->setObjectName(QStringLiteral("PlusBtn"));
    SaveBtn = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    OKBtn = new QPushButton(QStringLiteral("Отправить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(PlusBtn);
    buttons->addStretch(1);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    // Fires for changes made by code as well as by the user. Clearing the list reports -1, which
    // is ignored here, so whoever clears Faces must clear the address field too.
    connect(Faces, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < Posta.size())
            PostaLabel->setText(Posta[i]);
    });
    // The activated signal comes only from a choice by the user, so filling or presetting the list
    // in code leaves the message alone.
    connect(Template, &QComboBox::activated, this, ui::Guard([this](int i) {
        // Row 0 is the "(нет)" entry and brings back the standard message, replacing what was
        // typed.
        if (i <= 0) {
            GetDefaultMessage();
        } else {
            OpenTemplate();
            FillTemplate();
        }
        OKBtn->setFocus();
    }));
    connect(AddFileBtn, &QPushButton::clicked, this, ui::Guard([this] {
        AddFiles(QFileDialog::getOpenFileNames(this, QStringLiteral("Добавить файл")));
    }));
    connect(AttachmentList, &QListWidget::itemDoubleClicked, this, ui::Guard([this](QListWidgetItem* item) {
        m_ctx.opener().open(item->data(Qt::UserRole).toString());
    }));
    AttachmentList->installEventFilter(this);
    // Sets the current files aside and closes the window. ClearFields does not touch UserFileList,
    // so the files outlive the preparation of the next message, and showEvent joins them to its
    // attachments.
    connect(PlusBtn, &QPushButton::clicked, this, ui::Guard([this] {
        UserFileList = FileList;
        reject();
    }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Куда сохранить:"),
                                                                 QDir::homePath());
        if (!folder.isEmpty())
            SaveFilesTo(folder);
    }));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    // Files dropped from the file manager join the attachments.
    new ui::TFileDropTarget(this, [this](ui::TFileCatcher& drop) {
        QStringList files;
        for (int i = 0; i < drop.GetDroppedCount(); ++i)
            files << drop.GetFile(i);
        AddFiles(files);
    });
}

void TOrderToWordForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("otpravka_zayavki_po_ehlektronnoj_pochte.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

// Finishes the setup each time the window appears: the copy mark is taken anew from the options,
// files kept by "Добавить еще" are joined in, and an empty message gets the standard text.
void TOrderToWordForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CopyToMe->setChecked(m_ctx.options().system.CopyToMe);
    // Kept files come first, then the new ones not already among them: kept a, b and new b, c give
    // a, b, c. The kept list is emptied so that a later showing does not bring the files back.
    if (!UserFileList.isEmpty()) {
        QStringList kept = UserFileList;
        UserFileList.clear();
        for (const QString& f : FileList) {
            if (!kept.contains(f))
                kept << f;
        }
        FileList = kept;
    }
    // Only a blank body is replaced, so a filled template or a prepared text survives the showing.
    // The subject is then replaced along with it.
    if (CurMessage->toPlainText().trimmed().isEmpty())
        GetDefaultMessage();
    refreshAttachments();
    OKBtn->setFocus();
}

bool TOrderToWordForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == AttachmentList && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // Without a current row this passes -1, which RemoveFile ignores. The key press is
        // consumed either way.
        RemoveFile(AttachmentList->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

namespace {

// A snapshot of the order with its client, performer, contact persons and manager. With found
// false the other fields keep their defaults; the stop marks mean that the side wants no mail.
struct OrderParties {
    bool found = false;
    QString number;
    int firm = 0, client = 0, worker = 0;
    QString clientName, clientMail, workerName, workerMail, contact, agent, manager, managerMail;
    bool clientStop = false, workerStop = false, managerStop = false;
};

OrderParties readOrder(AppContext& ctx, int orderId)
{
    OrderParties p;
    Query q(ctx.db());
    // Several of the joined tables have ID, ФИО and StopMail columns, so each is given its own
    // alias to be read by. The left joins keep the order's row even when it has no client,
    // performer or contact person.
    q.add(QStringLiteral("select Заказы.ID as ID, OrderNum, Фирма_ID, Клиенты.ID as C_ID, ПолноеНаим, EMAIL, Клиенты.StopMail as C_Stop,"));
    q.add(QStringLiteral("Исполнители.ID as W_ID, ИспПолнНаим, ИспEMAIL, Исполнители.StopMail as W_Stop,"));
    q.add(QStringLiteral("Заказчики.ФИО as Контакт, ИспКонтакты.ФИО as Агент, Пользователи.ФИО as Менеджер, UserMail,"));
    q.add(QStringLiteral("Пользователи.StopMail as U_Stop from Заказы"));
    q.add(QStringLiteral("left join Клиенты on Клиенты.ID=Заказы.Клиент_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Заказчики on Заказчики.ID=Заказы.Заказчик_ID"));
    q.add(QStringLiteral("left join ИспКонтакты on ИспКонтакты.ID=Заказы.ИспКонтакт_ID"));
    // The manager is the user recorded as the order's creator.
    q.add(QStringLiteral("left join Пользователи on Пользователи.ID=Заказы.Creator_ID"));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.bind(QStringLiteral("ID"), orderId).open();
    if (q.eof())
        return p;
    p.found = true;
    p.number = q.str(QStringLiteral("OrderNum"));
    // An order without a number is shown by its ID.
    if (p.number.isEmpty())
        p.number = QString::number(orderId);
    p.firm = q.integer(QStringLiteral("Фирма_ID"));
    p.client = q.integer(QStringLiteral("C_ID"));
    p.worker = q.integer(QStringLiteral("W_ID"));
    p.clientName = q.str(QStringLiteral("ПолноеНаим"));
    p.clientMail = q.str(QStringLiteral("EMAIL")).trimmed();
    p.workerName = q.str(QStringLiteral("ИспПолнНаим"));
    p.workerMail = q.str(QStringLiteral("ИспEMAIL")).trimmed();
    p.contact = q.str(QStringLiteral("Контакт"));
    p.agent = q.str(QStringLiteral("Агент"));
    p.manager = q.str(QStringLiteral("Менеджер"));
    p.managerMail = q.str(QStringLiteral("UserMail")).trimmed();
    p.clientStop = q.integer(QStringLiteral("C_Stop")) == 1;
    p.workerStop = q.integer(QStringLiteral("W_Stop")) == 1;
    p.managerStop = q.integer(QStringLiteral("U_Stop")) == 1;
    return p;
}

}  // namespace

// Empties what the window shows and the attachments. Order, firm and counterpart IDs, Subj,
// MesText and SendInfo stay as they were, so each caller has to set them for its own message.
// UserFileList is kept on purpose for showEvent.
void TOrderToWordForm::ClearFields()
{
    Faces->clear();
    Posta.clear();
    PostaLabel->clear();
    FileList.clear();
    CurSubject->clear();
    CurMessage->clear();
    // A mark left by a message given up would go to the next one's order;
    // the callers that mark one set it after clearing.
    SendType = 0;
    refreshAttachments();
}

// Builds greeting, MesText and signature from the members, not from the widgets. Subj, MesText,
// Firm and Firm_ID must therefore be set before the call, and a later change to them shows only
// after another call.
void TOrderToWordForm::GetDefaultMessage()
{
    CurSubject->setText(Subj);
    const QString signature = MessageSignature(m_ctx, m_ctx.session().UserID, Firm_ID, m_ctx.session().UserFullName, Firm);
    const QString body = QStringLiteral("Здравствуйте.\n\n") + MesText + QStringLiteral("\n\n") + signature;
    CurMessage->setPlainText(body.trimmed());
}

void TOrderToWordForm::EnablePDF(bool v)
{
    SaveBtn->setVisible(v);
}

// Looks for an active firm of this name and otherwise takes the active firm with the lowest ID;
// with no active firm Firm_ID becomes 0. The name in Firm is not touched, so callers read it
// afterwards by the ID found here.
void TOrderToWordForm::GetFirmID(const QString& name)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:N and Active=:A"));
    q.bind(QStringLiteral("N"), name).bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
    if (q.eof()) {
        q.sql(QStringLiteral("select ID from Фирмы where Active=:A order by ID"));
        q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
    }
    Firm_ID = q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

void TOrderToWordForm::AddRecipient(const QString& name, const QString& address)
{
    // The address goes in before the name: adding the first item to an empty combo box selects it
    // at once, and the handler of that change already reads Posta at index 0.
    Posta << address;
    Faces->addItem(name);
}

// Picks the recipient for a comma-separated list of order IDs. A contactType of 1 looks at the
// clients' contact persons, any other value at the performers'.
void TOrderToWordForm::SetDefaultContact(const QString& orders, int contactType)
{
    QList<qlonglong> ids;
    // Parts that are not numbers are dropped: "12, x,,15" gives 12 and 15.
    for (const QString& id : orders.split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        const qlonglong n = id.trimmed().toLongLong(&number);
        if (number)
            ids << n;
    }
    if (m_ctx.options().system.SendToContactFace && !ids.isEmpty()) {
        m_ctx.CheckConnection();
        const bool client = contactType == 1;
        const QString contacts = client ? QStringLiteral("Заказчики") : QStringLiteral("ИспКонтакты");
        Query q(m_ctx.db());
        // Distinct names of the orders' contact persons that have an address. Two orders with the
        // same person give one row and so a clear choice; two different persons give two rows and
        // no selection.
        q.sql(QStringLiteral("select distinct %1.ФИО as ФИО from Заказы, %1 where Заказы.ID in (%2) "
                             "and %1.ID=Заказы.%3 and %1.ContactMail<>''")
                  .arg(contacts, q.bindList(QStringLiteral("Заказы"), ids),
                       client ? QStringLiteral("Заказчик_ID") : QStringLiteral("ИспКонтакт_ID")));
        // The name is matched whole but without regard to case, so this finds entries added under
        // the bare name, without a prefix before it.
        q.open();
        // Orders of different contact persons leave the choice to the user.
        Faces->setCurrentIndex(q.recordCount() == 1 ? Faces->findText(q.str(QStringLiteral("ФИО")), Qt::MatchFixedString)
                                                    : -1);
        // With a single recipient there is nothing to choose, so it is taken even when the orders'
        // contact did not match.
        if (Faces->currentIndex() < 0 && Faces->count() == 1)
            Faces->setCurrentIndex(0);
    } else if (Faces->currentIndex() < 0 && Faces->count() > 0) {
        Faces->setCurrentIndex(0);
    }
    // Set directly because the change handler does not run when the index stays the same and
    // ignores -1, which here must empty the address.
    PostaLabel->setText(Faces->currentIndex() >= 0 ? Posta.value(Faces->currentIndex()) : QString());
}

// Rebuilds the list with "(нет)" in row 0 under ID 0. A setId of -1 asks for no preselection; an
// ID that is not in the list leaves row 0 current.
void TOrderToWordForm::TemplateListUpdate(int setId)
{
    Template->clear();
    Template->addItem(QStringLiteral("(нет)"), 0);
    for (const MailTemplate& t : MailTemplateStore(m_ctx).List())
        Template->addItem(t.Name, t.ID);
    if (setId != -1) {
        const int i = Template->findData(setId);
        if (i >= 0)
            Template->setCurrentIndex(i);
    }
}

// Puts the raw subject and body of the selected template into the window. If no template is loaded
// for the current entry, the message stays as it is.
void TOrderToWordForm::OpenTemplate()
{
    const auto t = MailTemplateStore(m_ctx).Load(Template->currentData().toInt());
    if (!t)
        return;
    CurSubject->setText(t->Subject);
    CurMessage->setPlainText(t->Body);
}

// Works on the text now in the window, so it has to follow OpenTemplate, and Order_ID and ByOrders
// must be set before it. The IDs it hands back replace the members; the firm among them decides
// which mail settings the send uses.
void TOrderToWordForm::FillTemplate()
{
    TemplateFilling filling(m_ctx);
    TemplateFilling::Input in{Order_ID, ByOrders, Client_ID, Worker_ID, Firm_ID};
    const TemplateFilling::Filled out = filling.Fill(in, CurSubject->text(), CurMessage->toPlainText(), 0, 0);
    Firm_ID = out.Firm_ID;
    Client_ID = out.Client_ID;
    Worker_ID = out.Worker_ID;
    ByOrders = out.ByOrders;
    CurSubject->setText(out.Subject);
    CurMessage->setPlainText(out.Body);
}

// Fills the recipients from the order: side 1 is the client, 2 the performer, 3 the manager, and 0
// the client and performer together. It returns false when the order does not exist or the single
// side asked for has its stop mark set. True does not promise a recipient, as none of them may
// have an address.
bool TOrderToWordForm::LoadSideRecipients(int orderId, int side)
{
    m_ctx.CheckConnection();
    const OrderParties p = readOrder(m_ctx, orderId);
    if (!p.found)
        return false;
    Faces->clear();
    Posta.clear();
    PostaLabel->clear();
    QString preferred;
    // Adds the active contact persons that have an address. The table and column names put into
    // the query are constants of this method; the ID and the flag are bound.
    const auto contacts = [&](const QString& table, const QString& owner, int id, const QString& prefix) {
        Query c(m_ctx.db(), QStringLiteral("select ФИО, ContactMail from %1 where %2=:ID and Активно=:A and ContactMail<>'' "
                                           "order by ФИО").arg(table, owner));
        c.bind(QStringLiteral("ID"), id).bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
        for (; !c.eof(); c.next())
            AddRecipient(prefix + c.str(QStringLiteral("ФИО")), c.str(QStringLiteral("ContactMail")).trimmed());
    };
    if (side == 1 || side == 0) {
        // The stop mark counts only when this side alone is asked for; side 0 lists both parties
        // regardless of their marks.
        if (side == 1 && p.clientStop)
            return false;
        if (!p.clientMail.isEmpty())
            AddRecipient(QStringLiteral("Клиент — ") + p.clientName, p.clientMail);
        contacts(QStringLiteral("Заказчики"), QStringLiteral("Клиент_ID"), p.client, QStringLiteral("Контакт Клт — "));
        // The text must equal the entry exactly as added above, prefix included, or the order's
        // own contact person is not found.
        preferred = QStringLiteral("Контакт Клт — ") + p.contact;
    }
    if (side == 2 || side == 0) {
        if (side == 2 && p.workerStop)
            return false;
        if (!p.workerMail.isEmpty())
            AddRecipient(QStringLiteral("Исполнитель — ") + p.workerName, p.workerMail);
        contacts(QStringLiteral("ИспКонтакты"), QStringLiteral("Исп_ID"), p.worker, QStringLiteral("Контакт Исп — "));
        // For side 0 the client's contact person remains the preferred one.
        if (side == 2)
            preferred = QStringLiteral("Контакт Исп — ") + p.agent;
    }
    if (side == 3) {
        if (p.managerStop)
            return false;
        if (!p.managerMail.isEmpty())
            AddRecipient(QStringLiteral("Менеджер — ") + p.manager, p.managerMail);
    }
    const int chosen = preferred.isEmpty() ? -1 : Faces->findText(preferred);
    // If the preferred person is not listed, for instance for want of an address, the first entry
    // is taken, which is the party's own address when it has one.
    Faces->setCurrentIndex(chosen >= 0 ? chosen : (Faces->count() > 0 ? 0 : -1));
    if (Faces->currentIndex() >= 0)
        PostaLabel->setText(Posta.value(Faces->currentIndex()));
    Firm_ID = p.firm;
    Client_ID = p.client;
    Worker_ID = p.worker;
    ClientNameLabel->setText(QStringLiteral("По заказу № ") + p.number);
    return true;
}

// Prepares a free message about an order to either party. As side 0 refuses nobody, false means
// that the order was not found; the fields are already cleared by then.
bool TOrderToWordForm::PrepareOrderMail(int orderId, const QString& byOrders)
{
    ClearFields();
    if (!LoadSideRecipients(orderId, 0))
        return false;
    const OrderParties p = readOrder(m_ctx, orderId);
    Order_ID = orderId;
    ByOrders = byOrders;
    SendMode = 0;
    TemplateListUpdate(-1);
    Template->setCurrentIndex(0);
    Subj = QStringLiteral("Сообщение по заказу № ") + p.number;
    MesText.clear();
    GetDefaultMessage();
    SendInfo = QStringLiteral("Сообщение");
    return true;
}

// Prepares a message to one client or performer with the contract attached. It is also the base of
// the payment document and request messages, which pass an empty file and number and then
// overwrite the order, the texts and SendInfo.
void TOrderToWordForm::PrepareContractMail(bool client, int counterpartyId, int firmId, const QString& file,
                                           const QString& numberText)
{
    m_ctx.CheckConnection();
    ClearFields();
    // A contract belongs to no order; methods built on this one set Order_ID afterwards where
    // there is one.
    Order_ID = 0;
    ByOrders.clear();
    Firm_ID = firmId;
    Query f(m_ctx.db(), QStringLiteral("select Firm, FirmFullName from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), firmId).open();
    Firm = f.eof() ? QString() : f.str(QStringLiteral("FirmFullName"));
    // The short name stands in when the firm has no full name.
    if (Firm.isEmpty() && !f.eof())
        Firm = f.str(QStringLiteral("Firm"));
    // Exactly one of the two IDs takes the counterpart; the other is zeroed so that nothing
    // remains from the previous message.
    Client_ID = client ? counterpartyId : 0;
    Worker_ID = client ? 0 : counterpartyId;
    SendMode = client ? 1 : 2;
    QString fullName;
    Query who(m_ctx.db(), client ? QStringLiteral("select ПолноеНаим as Имя, EMAIL as Адрес from Клиенты where ID=:ID")
                                 : QStringLiteral("select ИспПолнНаим as Имя, ИспEMAIL as Адрес from Исполнители where ID=:ID"));
    who.bind(QStringLiteral("ID"), counterpartyId).open();
    if (!who.eof()) {
        fullName = who.str(QStringLiteral("Имя"));
        const QString address = who.str(QStringLiteral("Адрес")).trimmed();
        // The performer stands first even without an address, as the journal has it.
        if (!address.isEmpty() || !client)
            AddRecipient(fullName, address);
    }
    Query c(m_ctx.db(), QStringLiteral("select ФИО, ContactMail from %1 where %2=:ID and Активно=:A and ContactMail<>'' order by ФИО")
                            .arg(client ? QStringLiteral("Заказчики") : QStringLiteral("ИспКонтакты"),
                                 client ? QStringLiteral("Клиент_ID") : QStringLiteral("Исп_ID")));
    c.bind(QStringLiteral("ID"), counterpartyId).bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
    for (; !c.eof(); c.next())
        AddRecipient(c.str(QStringLiteral("ФИО")), c.str(QStringLiteral("ContactMail")).trimmed());
    ClientNameLabel->setText(fullName);
    Faces->setCurrentIndex(Faces->count() > 0 ? 0 : -1);
    PostaLabel->setText(Posta.value(0));
    TemplateListUpdate(-1);
    Template->setCurrentIndex(0);
    Subj = QStringLiteral("Договор");
    MesText = QStringLiteral("Высылаю договор на оказание услуг.");
    GetDefaultMessage();
    SendInfo = (client ? QStringLiteral("Договор Клт № ") : QStringLiteral("Договор Исп № ")) + numberText;
    // AddFiles skips an empty path, so callers that pass none get a message without attachments
    // from here.
    AddFiles({file});
}

void TOrderToWordForm::PreparePayDocsMail(bool client, int counterpartyId, int firmId, int orderId,
                                          const QStringList& files, const QString& documentList)
{
    PrepareContractMail(client, counterpartyId, firmId, QString(), QString());
    // Only a client's message is tied to the order; for a performer the ID passed in is dropped.
    Order_ID = client ? orderId : 0;
    Subj = QStringLiteral("Счет за услуги");
    MesText = QStringLiteral("Высылаю платежные документы.");
    // Needed again because the base method has already built the message with the contract's
    // texts.
    GetDefaultMessage();
    SendInfo = documentList;
    AddFiles(files);
}

// Prepares a plain message to an address the caller already has. The firm is found by name with
// the fallback of GetFirmID, so the name used in the signature is read by the resulting ID.
void TOrderToWordForm::PrepareCounterpartMail(const CounterpartAddress& to, bool client, const QString& firmName,
                                              int orderId)
{
    m_ctx.CheckConnection();
    ClearFields();
    GetFirmID(firmName);
    Query f(m_ctx.db(), QStringLiteral("select Firm, FirmFullName from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), Firm_ID).open();
    Firm = f.eof() ? QString() : f.str(QStringLiteral("FirmFullName"));
    if (Firm.isEmpty() && !f.eof())
        Firm = f.str(QStringLiteral("Firm"));
    ClientNameLabel->setText(orderId > 0 ? QStringLiteral("По заказу № ") + QString::number(orderId)
                                         : QStringLiteral("По заказу"));
    Client_ID = client ? to.clientId : 0;
    Worker_ID = client ? 0 : to.workerId;
    // Without an address the recipient list stays empty, and the user can still type one into the
    // address field, which is what the send reads.
    if (!to.address.isEmpty())
        AddRecipient(to.name, to.address);
    Faces->setCurrentIndex(Faces->count() > 0 ? 0 : -1);
    PostaLabel->setText(Posta.value(0));
    TemplateListUpdate(-1);
    Template->setCurrentIndex(0);
    SendMode = client ? 1 : 2;
    Order_ID = orderId > 0 ? orderId : 0;
    ByOrders.clear();
    Subj = QStringLiteral("Сообщение");
    MesText.clear();
    GetDefaultMessage();
    SendInfo = QStringLiteral("Сообщение");
}

// Prepares a message tied to no order, for recipients the caller lists itself. The current firm
// signs it, or the default one when none is current.
void TOrderToWordForm::PrepareCardMail(int sendMode, int clientId, int workerId, const QString& label,
                                       const QList<QPair<QString, QString>>& recipients, const QStringList& files,
                                       const QString& fileNames)
{
    m_ctx.CheckConnection();
    ClearFields();
    const OwnFirms& firms = m_ctx.caches().Firms;
    GetFirmID(firms.CurrentFirmID != 0 ? firms.CurrentFirm : firms.DefaultFirm);
    Query f(m_ctx.db(), QStringLiteral("select Firm, FirmFullName from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), Firm_ID).open();
    Firm = f.eof() ? QString() : f.str(QStringLiteral("FirmFullName"));
    if (Firm.isEmpty() && !f.eof())
        Firm = f.str(QStringLiteral("Firm"));
    ClientNameLabel->setText(label);
    for (const auto& [name, address] : recipients)
        AddRecipient(name, address.trimmed());
    Faces->setCurrentIndex(Faces->count() > 0 ? 0 : -1);
    PostaLabel->setText(Posta.value(0));
    TemplateListUpdate(-1);
    Template->setCurrentIndex(0);
    SendMode = sendMode;
    Client_ID = clientId;
    Worker_ID = workerId;
    Order_ID = 0;
    ByOrders.clear();
    // The presence of files picks the wording: with them the subject is "Документы" and SendInfo
    // holds the file names, without them both are "Сообщение".
    const bool documents = !files.isEmpty();
    Subj = documents ? QStringLiteral("Документы") : QStringLiteral("Сообщение");
    MesText = documents ? QStringLiteral("Высылаю копии документов.") : QString();
    GetDefaultMessage();
    SendInfo = documents ? fileNames : QStringLiteral("Сообщение");
    AddFiles(files);
}

// Prepares the message that carries a request or another titled document to the performer. It
// starts from the contract message and replaces the recipient choice, order, marks and texts.
void TOrderToWordForm::PrepareRequestMail(int workerId, int firmId, const QString& file, const QString& fileNumber, int orderId,
                                          const QString& title, const QString& contact)
{
    PrepareContractMail(false, workerId, firmId, QString(), QString());
    // The performer stands first only with an address of its own.
    if (Faces->count() > 0 && Posta.value(0).isEmpty()) {
        // Name and address leave together, so the remaining rows still match. A selection change
        // during the removal sees Posta before it has shifted, which is why the address field is
        // set anew below.
        Faces->removeItem(0);
        Posta.removeFirst();
    }
    const int chosen = contact.isEmpty() ? -1 : Faces->findText(contact);
    Faces->setCurrentIndex(chosen >= 0 ? chosen : Faces->count() > 0 ? 0 : -1);
    // With no recipients the index is -1; it is raised to 0, and value(0) of the empty list gives
    // an empty address.
    PostaLabel->setText(Posta.value(std::max(0, Faces->currentIndex())));
    // The sent state belongs to the order, never to the number the file
    // is named by.
    Order_ID = orderId;
    ByOrders = orderId > 0 ? QString::number(orderId) : QString();
    SendMode = 2;
    // Must come after the base method, whose ClearFields resets the mark to 0.
    SendType = 2;
    // With number 17 and no title the subject is "Заявка № 17"; with the title "Акт" the subject
    // is "Акт", the text "Направляю Акт." and SendInfo "Акт по заказу № 17".
    if (title.isEmpty()) {
        Subj = QStringLiteral("Заявка № ") + fileNumber;
        MesText = QStringLiteral("Направляю заявку № ") + fileNumber + u'.';
        SendInfo = QStringLiteral("Заявка Исп № ") + fileNumber;
    } else {
        Subj = title;
        MesText = QStringLiteral("Направляю ") + title + u'.';
        SendInfo = title + QStringLiteral(" по заказу № ") + fileNumber;
    }
    GetDefaultMessage();
    AddFiles({file});
}

// The client's counterpart of PrepareRequestMail, with marks 1 in place of 2. No blank first entry
// has to be removed here, as the base method lists a client only with an address.
void TOrderToWordForm::PrepareClientRequestMail(int clientId, int firmId, const QString& file, const QString& fileNumber,
                                                int orderId, const QString& title, const QString& contact)
{
    PrepareContractMail(true, clientId, firmId, QString(), QString());
    int chosen = -1;
    // Takes the first entry equal to the contact's name in any letter case and then stops. An
    // empty name skips the search, so the first entry is chosen.
    for (int i = 0; !contact.isEmpty() && i < Faces->count() && chosen < 0; ++i)
        if (Faces->itemText(i).compare(contact, Qt::CaseInsensitive) == 0)
            chosen = i;
    Faces->setCurrentIndex(chosen >= 0 ? chosen : Faces->count() > 0 ? 0 : -1);
    PostaLabel->setText(Posta.value(std::max(0, Faces->currentIndex())));
    Order_ID = orderId;
    ByOrders = orderId > 0 ? QString::number(orderId) : QString();
    SendMode = 1;
    SendType = 1;
    if (title.isEmpty()) {
        Subj = QStringLiteral("Заявка № ") + fileNumber;
        MesText = QStringLiteral("Направляю заявку № ") + fileNumber + u'.';
        SendInfo = QStringLiteral("Заявка Клт № ") + fileNumber;
    } else {
        Subj = title;
        MesText = QStringLiteral("Направляю ") + title + u'.';
        SendInfo = title + QStringLiteral(" по заказу № ") + fileNumber;
    }
    GetDefaultMessage();
    AddFiles({file});
}

// Prepares a message with an order's files to the client, the performer and their contact persons.
// The parties come as names and are looked up among the active ones; their IDs are then used to
// load the contacts.
void TOrderToWordForm::PrepareOrderFilesMail(int orderId, const QString& firm, const QString& client, const QString& worker,
                                             const QStringList& files, const QString& names)
{
    m_ctx.CheckConnection();
    const QVariant yes = m_ctx.dialect().GetBool(true);
    ClearFields();
    GetFirmID(firm);
    Query f(m_ctx.db(), QStringLiteral("select FirmFullName, Firm from Фирмы where ID=:ID"));
    f.bind(QStringLiteral("ID"), Firm_ID).open();
    Firm = f.eof() ? QString() : f.str(QStringLiteral("FirmFullName"));
    if (Firm.isEmpty() && !f.eof())
        Firm = f.str(QStringLiteral("Firm"));
    Query c(m_ctx.db(), QStringLiteral("select ID, ПолноеНаим, EMAIL from Клиенты where Организация=:N and Активно=:A"));
    c.bind(QStringLiteral("N"), client).bind(QStringLiteral("A"), yes).open();
    const int clientId = c.eof() ? 0 : c.integer(QStringLiteral("ID"));
    QString label = c.eof() ? QString() : c.str(QStringLiteral("ПолноеНаим"));
    // A client without an address is left out of the recipients but still named in the label.
    if (!c.eof() && !c.str(QStringLiteral("EMAIL")).trimmed().isEmpty())
        AddRecipient(QStringLiteral("Клиент — ") + c.str(QStringLiteral("ПолноеНаим")), c.str(QStringLiteral("EMAIL")).trimmed());
    Query cc(m_ctx.db(), QStringLiteral("select ФИО, ContactMail from Заказчики where Клиент_ID=:ID and Активно=:A and ContactMail<>'' "
                                        "order by ФИО"));
    cc.bind(QStringLiteral("ID"), clientId).bind(QStringLiteral("A"), yes).open();
    for (; !cc.eof(); cc.next())
        AddRecipient(QStringLiteral("Контакт Клт — ") + cc.str(QStringLiteral("ФИО")), cc.str(QStringLiteral("ContactMail")).trimmed());
    int workerId = 0;
    if (!worker.isEmpty()) {
        Query w(m_ctx.db(), QStringLiteral("select ID, ИспПолнНаим, ИспEMAIL from Исполнители where Исполнитель=:N and Активно=:A"));
        w.bind(QStringLiteral("N"), worker).bind(QStringLiteral("A"), yes).open();
        if (!w.eof()) {
            workerId = w.integer(QStringLiteral("ID"));
            label += QStringLiteral(" / ") + w.str(QStringLiteral("ИспПолнНаим"));
            // The performer is listed even when the address is blank, and the address field is
            // then empty for that entry.
            AddRecipient(QStringLiteral("Исполнитель — ") + w.str(QStringLiteral("ИспПолнНаим")), w.str(QStringLiteral("ИспEMAIL")).trimmed());
        }
        Query wc(m_ctx.db(), QStringLiteral("select ФИО, ContactMail from ИспКонтакты where Исп_ID=:ID and Активно=:A and ContactMail<>'' "
                                            "order by ФИО"));
        wc.bind(QStringLiteral("ID"), workerId).bind(QStringLiteral("A"), yes).open();
        for (; !wc.eof(); wc.next())
            AddRecipient(QStringLiteral("Контакт Исп — ") + wc.str(QStringLiteral("ФИО")), wc.str(QStringLiteral("ContactMail")).trimmed());
    }
    ClientNameLabel->setText(label);
    Faces->setCurrentIndex(Faces->count() > 0 ? 0 : -1);
    PostaLabel->setText(Posta.value(0));
    TemplateListUpdate(-1);
    Template->setCurrentIndex(0);
    SendMode = 0;
    Order_ID = orderId;
    // Without an order the message is not tied to the counterparts either, though they were found
    // and stay in the recipient list.
    Client_ID = orderId > 0 ? clientId : 0;
    Worker_ID = orderId > 0 ? workerId : 0;
    ByOrders = orderId > 0 ? QString::number(orderId) : QString();
    Subj = QStringLiteral("Документы");
    MesText = QStringLiteral("Высылаю документы по заказу № ") + (orderId > 0 ? QString::number(orderId) : QString()) + u'.';
    GetDefaultMessage();
    SendInfo = names;
    AddFiles(files);
}

// Adds paths in the order given, skipping empty ones and exact repeats. Whether a file exists is
// checked only at sending.
void TOrderToWordForm::AddFiles(const QStringList& files)
{
    for (const QString& f : files) {
        if (!f.isEmpty() && !FileList.contains(f))
            FileList << f;
    }
    refreshAttachments();
}

void TOrderToWordForm::RemoveFile(int row)
{
    // Also covers the "(нет)" line: it sits in row 0 while FileList is empty, so 0 is already out
    // of range.
    if (row < 0 || row >= FileList.size())
        return;
    // The question is shown as markup, so the name is escaped before it goes in.
    const QString name = QFileInfo(FileList[row]).fileName();
    if (!m_ctx.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                      QStringLiteral("Вы действительно хотите удалить файл <b>") + name.toHtmlEscaped()
                                          + QStringLiteral("</b>?")))
        return;
    FileList.removeAt(row);
    refreshAttachments();
}

// Rebuilds the list so that row i shows FileList[i], which RemoveFile relies on. It has to follow
// every change of FileList. The visible text is only the file name, so the full path is kept in
// the item for opening it.
void TOrderToWordForm::refreshAttachments()
{
    AttachmentList->clear();
    if (FileList.isEmpty()) {
        AttachmentList->addItem(QStringLiteral("(нет)"));
        return;
    }
    for (const QString& f : FileList) {
        auto* item = new QListWidgetItem(QFileInfo(f).fileName(), AttachmentList);
        item->setData(Qt::UserRole, f);
        item->setToolTip(f);
    }
}

// Copies the attachments and returns how many were copied. A missing source or a name already
// present in the folder is skipped, never overwritten: of three files, one of them already there,
// the result is 2. Two attachments with the same file name from different folders give one copy.
int TOrderToWordForm::SaveFilesTo(const QString& folder)
{
    int copied = 0;
    for (const QString& f : FileList) {
        const QString target = QDir(folder).filePath(QFileInfo(f).fileName());
        if (QFileInfo::exists(f) && !QFileInfo::exists(target) && QFile::copy(f, target))
            ++copied;
    }
    return copied;
}

bool TOrderToWordForm::OKBtnClick()
{
    return send(true, false);
}

// Sends without asking anything; whatever needs the user's consent ends in a refusal, but errors
// are still shown.
bool TOrderToWordForm::SendNow()
{
    return send(false, false);
}

// Sends without questions and without error messages; the caller finds the reason in LastRun.
bool TOrderToWordForm::SendInRun()
{
    return send(false, true);
}

// From here until EndRun every message sent through send uses this one mailer, so the two calls
// must be paired.
void TOrderToWordForm::BeginRun()
{
    m_runMailer = std::make_unique<Mailer>(m_ctx);
    m_runMailer->KeepConnections = true;
}

void TOrderToWordForm::EndRun()
{
    m_runMailer.reset();
}

// The common path of the three ways to send. It returns true once the message has gone, which also
// closes the window, and false otherwise with the fields kept. With ask, missing files and a plain
// connection become questions; without it they stop the send. With quiet, refusals go into LastRun
// in place of a message box. If the user answers no, LastRun stays empty.
bool TOrderToWordForm::send(bool ask, bool quiet)
{
    // Events may be handled while a send is under way, so the disabled button also blocks a second
    // send started from code. The guard below enables it again on every way out.
    if (!OKBtn->isEnabled())
        return false;
    OKBtn->setEnabled(false);
    const auto idle = qScopeGuard([this] { OKBtn->setEnabled(true); });
    // Emptied first so that a refusal is never read together with the results of an earlier
    // message.
    m_lastRun = {};
    UserMessages& say = m_ctx.messages();
    QString recipients = PostaLabel->text().trimmed();
    // A refusal is shown, or, in a run, kept in LastRun for its summary.
    const auto refuse = [&](const QString& html, const QString& text) {
        if (quiet)
            m_lastRun.Results << MailResult{recipients, MailOutcome::Failed, text};
        else
            say.ShowInformation(kSendError, html);
        return false;
    };
    if (recipients.isEmpty())
        return refuse(QStringLiteral("Не указан <b>адрес электронной почты</b> получателя."),
                      QStringLiteral("Не указан адрес электронной почты получателя."));
    // The settings depend on the firm, so Firm_ID must be final by now, including any change made
    // by FillTemplate.
    MailSettings settings = LoadMailSettings(m_ctx, m_ctx.session().UserID, Firm_ID, MailPassword::AskWhenMissing);
    settings.CaFile = CaFile;
    if (!settings.Complete())
        return refuse(QStringLiteral("Отсутствуют <b>настройки почты</b>. Отправка невозможна."),
                      QStringLiteral("Отсутствуют настройки почты. Отправка невозможна."));
    // Plain SMTP only by hand, asked for this firm's server and this send
    // (the answer is not kept); a send without asking keeps the message for
    // its caller to show.
    bool plainConfirmed = false;
    if (settings.Plain()) {
        if (!ask) {
            // This outcome lets SendMailNotification tell an unprotected connection from other
            // failures and open the message for sending by hand.
            m_lastRun.Results << MailResult{recipients, MailOutcome::NotSecure, kMailNotSecureError};
            return false;
        }
        if (!say.AskQuestion(QStringLiteral("Подтверждение"), PlainMailQuestion(settings)))
            return false;
        plainConfirmed = true;
    }
    QStringList missing;
    for (const QString& f : FileList) {
        // A folder counts as missing too, since only regular files can be attached.
        if (!QFileInfo(f).isFile())
            missing << QFileInfo(f).fileName();
    }
    if (!missing.isEmpty()) {
        const QString list = missing.join(QStringLiteral(", ")).toHtmlEscaped();
        if (!ask)
            return refuse(QStringLiteral("Не найдены файлы <b>") + list + QStringLiteral("</b>."),
                          QStringLiteral("Не найдены файлы ") + missing.join(QStringLiteral(", ")) + u'.');
        if (!say.AskQuestion(QStringLiteral("Подтверждение"), QStringLiteral("Не найдены файлы <b>") + list
                                                                  + QStringLiteral("</b>.<br><br>Отправить письмо без них?")))
            return false;
    }
    const QString sender = settings.SenderAddress();
    // The sender's own address is added once. It is written back to the field, so another try
    // after a failure finds it there and does not add it again.
    if (CopyToMe->isChecked() && !SplitAddresses(recipients).contains(sender, Qt::CaseInsensitive)) {
        recipients += QStringLiteral("; ") + sender;
        PostaLabel->setText(recipients);
    }
    // The window stays while the message goes, so that a failure keeps it
    // for another try; it closes once the message went.
    MailDraft draft;
    draft.Order_ID = Order_ID;
    draft.SendType = SendType;
    draft.Firm_ID = Firm_ID;
    draft.Recipients = recipients;
    draft.Subject = CurSubject->text();
    draft.Body = CurMessage->toPlainText().trimmed();
    // Checked again because the user may have agreed to send without the missing files.
    for (const QString& f : FileList) {
        if (QFileInfo(f).isFile())
            draft.Files << f;
    }
    draft.SendInfo = SendInfo;
    draft.PlainConfirmed = plainConfirmed;
    Mailer single(m_ctx);
    // The run's mailer is used while a run is open, otherwise the one made for this message alone.
    m_lastRun = (m_runMailer ? *m_runMailer : single).Send(draft, settings);
    // The first result decides what the window does next; LastRun keeps the whole outcome for the
    // caller.
    const MailResult r = m_lastRun.Results.value(0);
    // The order stays with a message that did not go: another try marks it,
    // and a template picked meanwhile is filled for it.
    if (r.Outcome == MailOutcome::Sent || r.Outcome == MailOutcome::SentNotJournalled) {
        Order_ID = 0;
        SendType = 0;
        ByOrders.clear();
    }
    // The message has left, so this counts as success and the window closes; leaving it open would
    // invite sending the same letter twice.
    if (r.Outcome == MailOutcome::SentNotJournalled) {
        if (quiet) {
            accept();
            return true;
        }
        say.ShowInformation(QStringLiteral("Ошибка сохранения"),
                            QStringLiteral("Письмо <b>отправлено</b>, но не записано в журнал отправленных писем.<br><br>")
                                + r.Error.toHtmlEscaped());
        accept();
        return true;
    }
    if (r.Outcome != MailOutcome::Sent) {
        // The reason stays in LastRun, where the run's tally picks it up.
        if (quiet)
            return false;
        say.ShowInformation(kSendError, QStringLiteral("<b>") + r.Recipient.toHtmlEscaped() + QStringLiteral("</b><br><br>")
                                            + r.Error.toHtmlEscaped());
        return false;
    }
    accept();
    return true;
}

// Sends the composer's present subject and body with one given file to the given recipients,
// without showing the window or its error messages. FileList, the address field, the copy mark and
// the run's mailer play no part. Failures are written to the log and returned in the result.
MailRun TOrderToWordForm::SilentSend(const QString& file, const QString& recipients, int firmId)
{
    MailRun run;
    MailSettings settings = LoadMailSettings(m_ctx, m_ctx.session().UserID, firmId, MailPassword::AskWhenMissing);
    settings.CaFile = CaFile;
    // For failures before the send: records the reason for these recipients, logs it and returns
    // the run as it stands.
    const auto fail = [&](const QString& error) {
        run.Results << MailResult{recipients, MailOutcome::Failed, error};
        m_ctx.SaveToLog(QStringLiteral("Ошибка отправки: ") + recipients + QStringLiteral(" — ") + error);
        return run;
    };
    if (!QFileInfo(file).isFile()) {
        run.MissingFiles << file;
        return fail(QStringLiteral("Не найден файл ") + QFileInfo(file).fileName());
    }
    if (!settings.Complete())
        return fail(QStringLiteral("Отсутствуют настройки почты"));
    // Marks the composer as busy, so that send and SendMailNotification turn away until the guard
    // releases it.
    OKBtn->setEnabled(false);
    const auto idle = qScopeGuard([this] { OKBtn->setEnabled(true); });
    MailDraft draft;
    draft.Firm_ID = firmId;
    draft.Recipients = recipients;
    draft.Subject = CurSubject->text();
    draft.Body = CurMessage->toPlainText().trimmed();
    draft.Files = {file};
    draft.SendInfo = SendInfo;
    draft.Order_ID = Order_ID;
    draft.SendType = SendType;
    run = Mailer(m_ctx).Send(draft, settings);
    const MailResult r = run.Results.value(0);
    if (r.Outcome != MailOutcome::Sent && r.Outcome != MailOutcome::SentNotJournalled)
        m_ctx.SaveToLog(QStringLiteral("Ошибка отправки: ") + recipients + QStringLiteral(" — ") + r.Error);
    // The order and its mark are dropped after the attempt whatever its outcome, unlike in send,
    // which keeps them for another try.
    Order_ID = 0;
    SendType = 0;
    m_lastRun = run;
    return run;
}

}  // namespace kv
