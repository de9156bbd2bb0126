/*
 * Edits the signed-in user's mail account, either the common one or that of a firm picked at the
 * top. GetFirmID turns the picked name into UseFirmID, and GetData fills the fields and notes in
 * m_shownSuffix which set of keys they came from. OKBtnClick writes to the set of the present
 * choice, which may be another one than the fields were read from; the stored password then has to
 * be brought along. LoadData has to run before the form is used, since the constructor leaves the
 * firm list and the fields empty.
 */
#include "messaging/windows/PostaSettingsUnit.h"

#include "messaging/MailSettings.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/ErrorReport.h"
#include "ui/TextLimits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Stands at index 0 of the list. The code tests the index and not this text.
const QString kCommon = QStringLiteral("(общие настройки для всех фирм)");
// Shown only as a placeholder, so it can never be read back as a password.
const QString kPasswordKept = QStringLiteral("сохранен на этом компьютере");

}  // namespace

TPostaSettingsForm::TPostaSettingsForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("PostaSettingsForm"));
    setWindowTitle(QStringLiteral("Почтовые настройки"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    CLT_Firm = new QComboBox(this);
    CLT_Firm->setObjectName(QStringLiteral("CLT_Firm"));
    auto* firmLabel = new QLabel(QStringLiteral("<b>Для фирмы:</b>"), this);
    form->addRow(firmLabel, CLT_Firm);
    const auto line = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, length);
        ui::RefuseIllFormedText(e);
        return e;
    };
    SMTP = line("SMTP", 255);
    form->addRow(QStringLiteral("Сервер исходящей почты (SMTP):"), SMTP);
    // Five characters are enough for the highest port, 65535.
    Port = line("Port", 5);
    Port->setValidator(nullptr);
    Security = new QComboBox(this);
    Security->setObjectName(QStringLiteral("Security"));
    // The item's data is what is stored, not its caption, so captions can be reworded freely. This
    // first entry is also the fallback for a value GetData does not find.
    Security->addItem(QStringLiteral("SSL на порту 465, иначе STARTTLS"), QString());
    Security->addItem(QStringLiteral("SSL"), QStringLiteral("SSL"));
    Security->addItem(QStringLiteral("STARTTLS"), QStringLiteral("STARTTLS"));
    Security->addItem(QStringLiteral("Без шифрования (небезопасно)"), QStringLiteral("NONE"));
    auto* port = new QHBoxLayout;
    port->addWidget(Port);
    port->addWidget(Security, 1);
    form->addRow(QStringLiteral("Порт, шифрование:"), port);
    Login = line("Login", 50);
    form->addRow(QStringLiteral("Логин:"), Login);
    Password = line("Password", 50);
    Password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль:"), Password);
    EMail = line("EMail", 50);
    form->addRow(QStringLiteral("E-Mail отправителя:"), EMail);
    SenderName = line("SenderName", 50);
    form->addRow(QStringLiteral("Имя отправителя:"), SenderName);
    root->addLayout(form);
    root->addWidget(new QLabel(QStringLiteral("Подпись:"), this));
    Signature = new QPlainTextEdit(this);
    Signature->setObjectName(QStringLiteral("Signature"));
    ui::RefuseIllFormedText(Signature);
    root->addWidget(Signature, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    QFont bold = OKBtn->font();
    bold.setBold(true);
    OKBtn->setFont(bold);
    SaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    // Both buttons save in the same way; the argument only decides whether the dialog closes
    // afterwards.
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(true); }));
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(false); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    // activated fires only on the user's own choice, so filling the list in LoadData does not
    // start another load. Edits not yet saved are replaced by the settings of the new choice.
    connect(CLT_Firm, &QComboBox::activated, this, ui::Guard([this] {
        LoadData();
        OKBtn->setFocus();
    }));
    resize(520, 480);
}

void TPostaSettingsForm::LoadData()
{
    // The list is filled once only: a refill would set the choice back to index 0 and the chosen
    // firm would be lost.
    if (!m_listed) {
        m_listed = true;
        CLT_Firm->clear();
        CLT_Firm->addItem(kCommon);
        CLT_Firm->addItems(m_ctx.caches().Firms.FirmList);
        CLT_Firm->setCurrentIndex(0);
    }
    GetFirmID();
    GetData();
}

// Gives 0 for the first entry, for an empty list, and for a name that has no active firm in the
// table.
void TPostaSettingsForm::GetFirmID()
{
    UseFirmID = 0;
    if (CLT_Firm->currentIndex() <= 0)
        return;
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID from Фирмы where Firm=:N and Active=:A"));
    q.bind(QStringLiteral("N"), CLT_Firm->currentText()).bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true)).open();
    UseFirmID = q.eof() ? 0 : q.integer(QStringLiteral("ID"));
}

void TPostaSettingsForm::GetData()
{
    m_ctx.CheckConnection();
    const int user = m_ctx.session().UserID;
    const MailSettings s = LoadMailSettings(m_ctx, user, UseFirmID);
    m_shownSuffix = s.Suffix;
    SenderName->setText(s.SenderName);
    EMail->setText(s.EMail);
    Login->setText(s.Login);
    // A stored password is never shown: the field stays empty and says that
    // there is one; an empty field keeps it.
    Password->clear();
    Password->setPlaceholderText(s.Password.isEmpty() ? QString() : kPasswordKept);
    SMTP->setText(s.SMTP);
    Port->setText(s.Port);
    // The stored value is normalised first, so " ssl " finds "SSL". A value that is not in the
    // list gives -1 and selects the first entry.
    const int security = Security->findData(s.Security.trimmed().toUpper());
    Security->setCurrentIndex(security < 0 ? 0 : security);
    // The signature is not part of MailSettings but a constant of its own, under the same kind of
    // suffix: "_7_3" gives SIGNATURE_7_3.
    Signature->setPlainText(
        m_ctx.settings().LoadConstantValue(QStringLiteral("SIGNATURE") + MailSettingsSuffix(m_ctx.settings(), user, UseFirmID)));
}

void TPostaSettingsForm::OKBtnClick(bool close)
{
    GetFirmID();
    const int user = m_ctx.session().UserID;
    const int firm = CLT_Firm->currentIndex() > 0 ? UseFirmID : 0;
    // Asked only when the common settings are saved while some firm has its own. A "no" leaves the
    // firms' settings alone, and the common ones are stored either way.
    if (firm == 0 && HasFirmMailSettings(m_ctx.db(), user)
        && m_ctx.messages().AskQuestion(QStringLiteral("Подтверждение удаления"),
                                        QStringLiteral("<b>Удалить почтовые настройки</b> для других фирм?")))
        DeleteFirmMailSettings(m_ctx, user);
    MailSettings s;
    s.SenderName = SenderName->text();
    s.EMail = EMail->text();
    s.Login = Login->text();
    s.Password = Password->text();
    s.SMTP = SMTP->text();
    s.Port = Port->text();
    s.Security = Security->currentData().toString();
    // Values shown from the common settings and stored for a firm take the
    // common password along.
    const QString target = firm > 0 ? QStringLiteral("_%1_%2").arg(user).arg(firm) : QStringLiteral("_%1").arg(user);
    // Example: user 7 picks firm 3, and the fields were read from "_7". The target is "_7_3", so
    // an empty password field makes the password of "_7" be read and stored for the firm. With
    // equal suffixes nothing needs copying. A password that is not found counts as empty.
    if (s.Password.isEmpty() && !m_shownSuffix.isEmpty() && m_shownSuffix != target)
        s.Password = m_ctx.secrets().Read(MailPasswordKey(m_shownSuffix)).value_or(QString());
    const bool kept = StoreMailSettings(m_ctx, user, firm, s, Signature->toPlainText());
    m_ctx.SaveToLog(QStringLiteral("Редактирование почтовых настроек"));
    // Set only after the store has succeeded. A second "Записать" then finds source and target
    // equal and copies nothing.
    m_shownSuffix = target;
    // The typed password does not stay in the field. The placeholder changes only if one was
    // stored just now; otherwise it keeps what GetData set.
    Password->clear();
    if (!s.Password.isEmpty())
        Password->setPlaceholderText(kPasswordKept);
    // The message does not stop the saving: the dialog still closes when asked to.
    if (!kept)
        m_ctx.messages().ShowInformation(QStringLiteral("Почтовые настройки"), ServiceSecrets::NotRememberedText());
    if (close)
        accept();
}

// Other keys go to QDialog, where Escape rejects the dialog without saving.
void TPostaSettingsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("pochtovye_nastrojki.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kv
