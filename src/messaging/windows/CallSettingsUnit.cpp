/*
 * Lets a user enter the codes, numbers and keys of Mango Office or Megafon, and asks the relay for
 * a balance or a connection. The constructor only lays out the two tabs and wires the links.
 * LoadData has to run before Settings() is used, since it also takes the stored keys into
 * m_mangoSign and m_megafonKey, which Settings() returns where a key field is blank. Saving and
 * the balance request both read Settings(), so they work from the same values. The relay's
 * addresses and both requests use the host from relayHost().
 */
#include "messaging/windows/CallSettingsUnit.h"

#include "shell/AppContext.h"
#include "shell/ServiceSecrets.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace callsettings {

// Decodes the literal as UTF-8, so the Russian captions come out whole whatever the system's own
// code page is.
QString csText(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace callsettings

using namespace callsettings;

// Creates the widgets empty. Object names repeat the member names, and the values arrive later
// through LoadData.
TCallSettingsForm::TCallSettingsForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("CallSettingsForm"));
    setWindowTitle(csText("Виртуальные АТС"));
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    // Makes one editable field held to the given length. With secret set the text is masked while
    // typed, but text() still returns it in full, which Settings() relies on.
    auto edit = [](QWidget* parent, const char* name, int limit, bool secret) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        ui::LimitToFormat(e, limit);
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        // Wide enough for 32 zeros in the field's own font, so the width follows the font and not
        // a fixed pixel count.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(u'0') * 32);
        return e;
    };
    // Makes a read-only field with a copy link beside it. The field and link parameters are
    // references to the member pointers, so the call itself sets for example MangoServer and
    // MangoServerCopy. The returned layout has no parent yet and must be handed to addRow.
    auto copyRow = [this](QWidget* parent, QLineEdit*& field, QLabel*& link, const char* name, const char* hint) {
        field = new QLineEdit(parent);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(true);
        auto* l = new ui::TLinkLabel(csText("Скопировать"), parent);
        l->setObjectName(QString::fromLatin1(name) + QStringLiteral("Copy"));
        l->setToolTip(csText(hint));
        link = l;
        // The pointer is captured by value, so it must be set before this line. The text is read
        // at the click, which is why the link copies what LoadData put in later.
        connect(l, &ui::TLinkLabel::clicked, this, ui::Guard([field] { QApplication::clipboard()->setText(field->text()); }));
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(l);
        return row;
    };
    const char* serverHint = "Копировать адрес внешней системы для Виртуальной АТС";

    auto* mango = new QWidget(Pages);
    auto* mf = new QFormLayout(mango);
    MangoKey = edit(mango, "MangoKey", kCallCodeLength, true);
    MangoSign = edit(mango, "MangoSign", kCallCodeLength, true);
    MangoPhone = edit(mango, "MangoPhone", kCallPhoneLength, false);
    MangoInternal = edit(mango, "MangoInternal", kCallInternalLength, false);
    mf->addRow(csText("Уникальный код вашей АТС:"), MangoKey);
    mf->addRow(csText("Ключ для создания подписи:"), MangoSign);
    mf->addRow(csText("Мой номер телефона (или SIP):"), MangoPhone);
    mf->addRow(csText("Мой внутренний номер:"), MangoInternal);
    mf->addRow(csText("Сервер Kalvaro:"), copyRow(mango, MangoServer, MangoServerCopy, "MangoServer", serverHint));
    // Kept in a local of the link type because BalanceBtn is a plain QLabel pointer, which has no
    // clicked signal. The connection at the end of the constructor uses this local.
    auto* balance = new ui::TLinkLabel(csText("Узнать"), mango);
    balance->setObjectName(QStringLiteral("BalanceBtn"));
    balance->setToolTip(csText("Запрос текушего баланса Манго Офис"));
    BalanceBtn = balance;
    mf->addRow(csText("Баланс:"), BalanceBtn);
    auto* connectLink = new ui::TLinkLabel(csText("Подключиться"), mango);
    connectLink->setObjectName(QStringLiteral("ConnectBtn"));
    ConnectBtn = connectLink;
    mf->addRow(QString(), ConnectBtn);
    connect(connectLink, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ConnectBtnClick(); }));
    Pages->addTab(mango, csText("Манго Офис"));

    auto* megafon = new QWidget(Pages);
    auto* gf = new QFormLayout(megafon);
    MegafonVats = edit(megafon, "MegafonVats", kCallCodeLength, false);
    MegafonKey = edit(megafon, "MegafonKey", kCallCodeLength, true);
    MegafonPhone = edit(megafon, "MegafonPhone", kCallPhoneLength, false);
    gf->addRow(csText("Адрес Виртуальной АТС:"), MegafonVats);
    gf->addRow(csText("Ключ для авторизации в Виртуальной АТС:"), MegafonKey);
    gf->addRow(csText("Мой номер телефона:"), MegafonPhone);
    gf->addRow(csText("Сервер Kalvaro:"), copyRow(megafon, MegafonServer, MegafonServerCopy, "MegafonServer", serverHint));
    gf->addRow(csText("Ключ авторизации на сервере Kalvaro:"),
               copyRow(megafon, MegafonCode, MegafonCodeCopy, "MegafonCode",
                       "Копировать ключ авторизации во внешней системе для Виртуальной АТС"));
    Pages->addTab(megafon, csText("Мегафон"));
    root->addWidget(Pages);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(csText("Сохранить"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setDefault(true);
    CancelBtn = new QPushButton(csText("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, ui::Guard([this] { SaveBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    connect(balance, &ui::TLinkLabel::clicked, this, ui::Guard([this] { BalanceBtnClick(); }));
}

// Nothing is sent unless the user agrees. The name is escaped only for the question, which is
// shown as rich text; the relay gets it as it stands.
void TCallSettingsForm::ConnectBtnClick()
{
    const QString name = m_ctx.session().UserFullName;
    if (!m_ctx.messages().AskQuestion(
            csText("Подключение Манго Офис"),
            csText("В службу поддержки будет отправлен <b>запрос на подключение к Манго Офис</b> с вашим именем: <b>")
                + name.toHtmlEscaped() + csText("</b>.<br><br>Отправить запрос?")))
        return;
    // Options set in httpOptions by the owner of the form replace the defaults for this request.
    TelephonyClient relay(relayHost(), httpOptions.value_or(TelephonyClient::DefaultOptions()));
    if (relay.RequestMangoConnection(name))
        m_ctx.messages().ShowInformation(csText("Манго Офис"), csText("<b>Запрос на подключение</b> отправлен."));
    else
        m_ctx.messages().ShowInformation(csText("Ошибка"), csText("Не удалось отправить запрос на подключение."));
}

void TCallSettingsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, QStringLiteral("telefoniya.html"));
        return;
    }
    QDialog::keyPressEvent(e);
}

QString TCallSettingsForm::relayHost() const { return m_ctx.env().Settings.serviceHost; }

// Fills the fields for the user of the session, then picks the tab and the visible links from what
// is stored.
void TCallSettingsForm::LoadData()
{
    m_ctx.CheckConnection();
    const CallSettings s = LoadCallSettings(m_ctx, m_ctx.session().UserID);
    // Unlike the two keys below, this code is put into its masked field, so clearing the field
    // clears the code on saving.
    MangoKey->setText(s.MangoKey);
    // The keys are never shown: an empty field keeps the key stored.
    m_mangoSign = s.MangoSign;
    m_megafonKey = s.MegafonKey;
    MangoSign->clear();
    // The placeholder is the only sign that a key is stored, as the field itself stays empty.
    MangoSign->setPlaceholderText(s.MangoSign.isEmpty() ? QString() : csText("сохранен на этом компьютере"));
    MangoPhone->setText(s.MangoPhone);
    MangoInternal->setText(s.MangoInternal);
    MegafonVats->setText(s.MegafonVats);
    MegafonKey->clear();
    MegafonKey->setPlaceholderText(s.MegafonKey.isEmpty() ? QString() : csText("сохранен на этом компьютере"));
    MegafonPhone->setText(s.MegafonPhone);
    MegafonCode->setText(s.MegafonCode);
    // Used just to build the two addresses to copy, so it needs no request options.
    const TelephonyClient relay(relayHost());
    MangoServer->setText(relay.Url(QStringLiteral("/mango/")));
    MegafonServer->setText(relay.Url(QStringLiteral("/megafon/")));
    ConnectBtn->setVisible(s.MangoKey.isEmpty());
    // Megafon's tab opens first only when Megafon alone is set up. With both exchanges set up, or
    // neither, the Mango tab opens.
    Pages->setCurrentIndex(s.megafon() && !s.mango() ? 1 : 0);
    SaveBtn->setFocus();
}

// Collects the fields with outer blanks removed. It changes nothing, so it can be called before
// saving.
CallSettings TCallSettingsForm::Settings() const
{
    CallSettings s;
    s.MangoKey = MangoKey->text().trimmed();
    // Blanks alone count as empty: with "abc" stored, typing two spaces gives "abc", typing " xyz
    // " gives "xyz". A stored key can thus be replaced here but not erased.
    s.MangoSign = MangoSign->text().trimmed().isEmpty() ? m_mangoSign : MangoSign->text().trimmed();
    s.MangoPhone = MangoPhone->text().trimmed();
    s.MangoInternal = MangoInternal->text().trimmed();
    s.MegafonVats = MegafonVats->text().trimmed();
    s.MegafonKey = MegafonKey->text().trimmed().isEmpty() ? m_megafonKey : MegafonKey->text().trimmed();
    s.MegafonPhone = MegafonPhone->text().trimmed();
    // The field is read-only, so the code goes back just as LoadData set it.
    s.MegafonCode = MegafonCode->text();
    return s;
}

// A false result from SaveCallSettings brings up a message but does not keep the dialog open.
void TCallSettingsForm::SaveBtnClick()
{
    m_ctx.CheckConnection();
    const bool kept = SaveCallSettings(m_ctx, m_ctx.session().UserID, Settings());
    m_ctx.SaveToLog(csText("Изменение настроек виртуальной АТС"));
    if (!kept)
        m_ctx.messages().ShowInformation(csText("Виртуальные АТС"), ServiceSecrets::NotRememberedText());
    accept();
}

// Works from the fields as they stand now, so new codes can be tried before they are saved.
void TCallSettingsForm::BalanceBtnClick()
{
    TelephonyClient relay(relayHost(), httpOptions.value_or(TelephonyClient::DefaultOptions()));
    // Without a usable Mango set-up no request is made; the empty result then leads to the same
    // error message as a failed one.
    const std::optional<QString> balance = Settings().mango() ? relay.MangoBalance(Settings()) : std::nullopt;
    if (balance)
        m_ctx.messages().ShowInformation(csText("Манго Офис"), csText("<b>Ваш баланс:</b>   ") + balance->toHtmlEscaped() + csText(" руб."));
    else
        m_ctx.messages().ShowInformation(csText("Ошибка"), csText("Ошибка запроса баланса."));
}

}  // namespace kv
