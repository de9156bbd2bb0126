/*
 * Runs the modal dialog for the gateway account and the order's SMS templates. Open puts the
 * stored account into the fields, and Account reads them back as one SmsAccount that saving, the
 * balance query and the refresh of the sender names share, so the gateway is asked with what the
 * fields hold now and not with what was last saved. The stored password stays outside the fields,
 * in m_storedPassword, and Account falls back on it. Templates are listed and deleted here but
 * edited in a child window of the host, for which the dialog closes first. The host has to be set
 * before LoadData, which shows or hides the template buttons by it.
 */
#include "messaging/windows/SmsServiceManagerUnit.h"

#include "messaging/SmsTemplates.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/Messages.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TSMSServiceManagerForm::TSMSServiceManagerForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SMSServiceManagerForm"));
    setWindowTitle(S("SMS-уведомления"));
    build();
    ui::SetDesignedSize(this, {460, 440});
}

void TSMSServiceManagerForm::build()
{
    auto* col = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A field of the column of SMS of its name, as long as the column.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        // The name is set before the limit, because the next line reads it back as the name of the
        // column.
        e->setObjectName(QString::fromUtf8(name));
        ui::LimitToColumn(e, QStringLiteral("SMS"), e->objectName());
        return e;
    };
    ServiceAddress = edit("ServiceAddress");
    ServiceLogin = edit("ServiceLogin");
    ServicePass = edit("ServicePass");
    ServicePass->setEchoMode(QLineEdit::Password);
    form->addRow(S("SMS-шлюз:"), ServiceAddress);
    form->addRow(S("Логин:"), ServiceLogin);
    form->addRow(S("Пароль:"), ServicePass);

    auto* senderRow = new QHBoxLayout;
    FromName = new QComboBox(this);
    FromName->setObjectName(QStringLiteral("FromName"));
    // Only an editable combo box has a line edit; without this call lineEdit() below would be
    // null. It also lets the user enter a sender name that is not on the list.
    FromName->setEditable(true);
    ui::LimitToColumn(FromName->lineEdit(), QStringLiteral("SMS"), QStringLiteral("FromName"));
    senderRow->addWidget(FromName, 1);
    auto* update = new ui::TLinkLabel(S("Обновить"), this);
    update->setObjectName(QStringLiteral("UpdateSendersBtn"));
    UpdateSendersBtn = update;
    senderRow->addWidget(update);
    form->addRow(S("Отправитель:"), senderRow);

    auto* balance = new ui::TLinkLabel(S("Узнать"), this);
    balance->setObjectName(QStringLiteral("BalanceBtn"));
    BalanceBtn = balance;
    form->addRow(S("Баланс:"), balance);
    col->addLayout(form);

    col->addWidget(new QLabel(S("Шаблоны SMS-уведомлений по заказу:"), this));
    Templates = new QTableWidget(0, 2, this);
    Templates->setObjectName(QStringLiteral("Templates"));
    // The hidden column 0 holds the template's id as text, and currentTemplateId reads it back
    // from there; column 1 is the name the user sees.
    Templates->setColumnHidden(0, true);
    Templates->horizontalHeader()->setVisible(false);
    Templates->horizontalHeader()->setStretchLastSection(true);
    Templates->verticalHeader()->setVisible(false);
    Templates->setSelectionBehavior(QAbstractItemView::SelectRows);
    Templates->setSelectionMode(QAbstractItemView::SingleSelection);
    Templates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(Templates, 1);

    auto* templateButtons = new QHBoxLayout;
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of
        // the fields would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    NewTemplateBtn = button("NewTemplateBtn", "Создать");
    EditTemplateBtn = button("EditTemplateBtn", "Редактировать");
    DeleteTemplateBtn = button("DeleteTemplateBtn", "Удалить");
    templateButtons->addWidget(NewTemplateBtn);
    templateButtons->addWidget(EditTemplateBtn);
    templateButtons->addWidget(DeleteTemplateBtn);
    templateButtons->addStretch(1);
    col->addLayout(templateButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SaveBtn = button("SaveBtn", "Сохранить");
    CancelBtn = button("CancelBtn", "Отмена");
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    col->addLayout(buttons);

    connect(update, &ui::TLinkLabel::clicked, this, ui::Guard([this] { UpdateSendersBtnClick(); }));
    connect(balance, &ui::TLinkLabel::clicked, this, ui::Guard([this] { BalanceBtnClick(); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    connect(DeleteTemplateBtn, &QPushButton::clicked, this,
            ui::Guard([this] { DeleteTemplateBtnClick(); }));
    // The editor opens as a child window of the main window; the dialog
    // closes first.
    auto openEditor = [this](bool existing) {
        // The id is 0 for a new template. For an existing one 0 means that no row is chosen, and
        // the dialog then stays open.
        const qint64 id = existing ? currentTemplateId() : 0;
        if (existing && id == 0)
            return;
        // The host and the id are copied out before reject(), so opening the editor needs nothing
        // from the dialog that is closing.
        TChildWindowHost* h = host;
        reject();
        if (h)
            ui::RunGuarded([h, id] { TSMSTemplateForm::Open(*h, id, nullptr); });
    };
    connect(NewTemplateBtn, &QPushButton::clicked, this, ui::Guard([openEditor] { openEditor(false); }));
    connect(EditTemplateBtn, &QPushButton::clicked, this, ui::Guard([openEditor] { openEditor(true); }));
    connect(Templates, &QTableWidget::cellDoubleClicked, this, ui::Guard([openEditor] { openEditor(true); }));
}

void TSMSServiceManagerForm::Open(AppContext& ctx, TChildWindowHost* host, QWidget* parent)
{
    ctx.CheckConnection();
    TSMSServiceManagerForm dialog(ctx, parent);
    // LoadData reads host to decide whether the template buttons show, so the assignment has to
    // come before it. The dialog lives on the stack, and exec() holds it until it is closed.
    dialog.host = host;
    dialog.LoadData(true);
    dialog.exec();
}

void TSMSServiceManagerForm::LoadData(bool templateList)
{
    NewTemplateBtn->setVisible(host != nullptr);
    EditTemplateBtn->setVisible(host != nullptr);
    const std::optional<SmsAccount> a = SmsAccountStore(m_ctx).Load();
    // With no stored account the fields and m_storedPassword stay as they are.
    if (a) {
        ServiceAddress->setText(a->address);
        ServiceLogin->setText(a->login);
        // A stored password is never shown; an empty field keeps it.
        m_storedPassword = a->password;
        ServicePass->clear();
        ServicePass->setPlaceholderText(a->password.isEmpty() ? QString() : S("сохранен на этом компьютере"));
        // Adding items to an empty combo box makes the first one current, so the stored sender is
        // set last. The box is editable, so the name shows even when it is not among the items.
        FromName->clear();
        FromName->addItems(a->senderNames);
        FromName->setCurrentText(a->fromName);
    }
    if (templateList)
        loadTemplates();
}

void TSMSServiceManagerForm::loadTemplates()
{
    const QList<SmsTemplate> list = SmsTemplates(m_ctx).List();
    Templates->setRowCount(0);
    for (const SmsTemplate& t : list) {
        const int row = Templates->rowCount();
        Templates->insertRow(row);
        Templates->setItem(row, 0, new QTableWidgetItem(QString::number(t.id)));
        Templates->setItem(row, 1, new QTableWidgetItem(t.name));
    }
    // Selecting the first row gives the edit and delete commands a target at once. An empty list
    // has no current row, and currentTemplateId then returns 0.
    if (Templates->rowCount() > 0)
        Templates->selectRow(0);
}

// Takes the id from the hidden column of the current row. The result 0 means "nothing chosen", and
// the callers stop on it.
qint64 TSMSServiceManagerForm::currentTemplateId() const
{
    const int row = Templates->currentRow();
    if (row < 0 || !Templates->item(row, 0))
        return 0;
    return Templates->item(row, 0)->text().toLongLong();
}

QString TSMSServiceManagerForm::currentTemplateName() const
{
    const int row = Templates->currentRow();
    return row < 0 || !Templates->item(row, 1) ? QString() : Templates->item(row, 1)->text();
}

SmsAccount TSMSServiceManagerForm::Account() const
{
    SmsAccount a;
    a.address = ServiceAddress->text().trimmed();
    a.login = ServiceLogin->text().trimmed();
    // The password is not trimmed as the other fields are, since a space can be part of it. With
    // "abc" stored, an empty field gives "abc" and a typed " x" gives " x".
    a.password = ServicePass->text().isEmpty() ? m_storedPassword : ServicePass->text();
    a.fromName = FromName->currentText().trimmed();
    // Only the items of the list are collected. A name that was merely typed goes out as fromName
    // and is not added to senderNames.
    for (int i = 0; i < FromName->count(); ++i)
        a.senderNames << FromName->itemText(i);
    return a;
}

bool TSMSServiceManagerForm::SaveBtnClick()
{
    m_ctx.CheckConnection();
    bool kept = true;
    // A false result means there was no settings record to write to; the dialog then stays open
    // with the input intact.
    if (!SmsAccountStore(m_ctx).Save(Account(), &kept)) {
        ShowInformation(S("Ошибка сохранения"), S("В базе данных нет записи <b>SMS-настроек</b>."));
        return false;
    }
    // The account itself is saved by now, so this is only a notice and the dialog still closes as
    // accepted.
    if (!kept)
        ShowInformation(S("SMS-настройки"), ServiceSecrets::NotRememberedText());
    accept();
    return true;
}

void TSMSServiceManagerForm::BalanceBtnClick()
{
    SmsGateway gateway(m_ctx, Account(), httpOptions);
    ShowInformation(S("Баланс"), gateway.Balance());
}

void TSMSServiceManagerForm::UpdateSendersBtnClick()
{
    const SmsAccount a = Account();
    // Without a login and a password, typed or stored, the gateway is not asked at all.
    if (a.login.isEmpty() || a.password.isEmpty())
        return;
    SmsGateway gateway(m_ctx, a, httpOptions);
    const std::optional<QStringList> names = gateway.SenderNames();
    // No answer leaves the present list and the chosen name untouched.
    if (!names)
        return;
    // clear() also empties the edit text, so the chosen name is kept first. If the gateway offers
    // A and B, a chosen B stays, while a chosen C gives way to A.
    const QString chosen = FromName->currentText();
    FromName->clear();
    FromName->addItems(*names);
    FromName->setCurrentText(names->contains(chosen) ? chosen : names->first());
    // The list drops down only in a dialog on screen; on a hidden one just the items change.
    if (isVisible())
        FromName->showPopup();
}

void TSMSServiceManagerForm::DeleteTemplateBtnClick()
{
    const qint64 id = currentTemplateId();
    // isVisible() is false as long as the dialog itself is not shown, so a call on a hidden dialog
    // deletes nothing.
    if (id == 0 || !DeleteTemplateBtn->isVisible())
        return;
    if (!AskQuestion(S("Подтверждение удаления"), S("Вы действительно хотите <b>удалить SMS-шаблон?</b>")))
        return;
    // The question can stay open for a long time, so the connection is checked after it, right
    // before the delete.
    m_ctx.CheckConnection();
    SmsTemplates(m_ctx).Remove(id);
    loadTemplates();
}

void TSMSServiceManagerForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("sms_nastrojki.html"));
        return;
    }
    // The remaining keys go to QDialog, which among other things closes the dialog on Escape.
    QDialog::keyPressEvent(e);
}

}  // namespace kv
