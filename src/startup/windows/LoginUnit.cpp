/*
 * Asks for the login and password in a frameless window and hands them to the sign-in service.
 * FormShow fills the fields from what the service remembers and keeps that prefill for OKBtnClick,
 * which sends it back with the typed values. A refusal leaves the window open with the reason
 * shown; a success runs UserAuthorization and accepts the dialog. Keys reach the edits through
 * eventFilter first, and those left over arrive at keyPressEvent.
 */
#include "startup/windows/LoginUnit.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

const char* kEditStyle =
    "QLineEdit { border: 1px solid #B7C4D6; border-radius: 3px; padding: 4px 6px; background: white;"
    " font-size: 13px; }"
    "QLineEdit:focus { border-color: #2E75B6; }";

}  // namespace

TLoginForm::TLoginForm(SignInService& service, SettingsStore& settings, Session& session, QStringList* favorites,
                       QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      m_service(service),
      m_settings(settings),
      m_session(session),
      m_favorites(favorites)
{
    setWindowTitle(QStringLiteral("Авторизация пользователя"));

    LOGO = new QLabel(QStringLiteral("Kalvaro"), this);
    LOGO->setStyleSheet(QStringLiteral("color: white; font-size: 26px; font-weight: bold;"));
    LOGO->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; the filter lets eventFilter see the mouse release on it.
    LOGO->installEventFilter(this);

    auto* caption = new QLabel(QStringLiteral("Вход в программу"), this);
    caption->setStyleSheet(QStringLiteral("color: #DDE8F5; font-size: 12px;"));

    Login = new QLineEdit(this);
    Login->setStyleSheet(QString::fromLatin1(kEditStyle));
    ui::LimitToFormat(Login, 15);
    Password = new QLineEdit(this);
    Password->setStyleSheet(QString::fromLatin1(kEditStyle));
    Password->setEchoMode(QLineEdit::Password);
    Login->installEventFilter(this);
    Password->installEventFilter(this);
    // The mask character of the field.
    Password->setStyleSheet(Password->styleSheet() + QStringLiteral(" QLineEdit { lineedit-password-character: 9679; }"));

    // The prompts lie over the edits, where the typed text starts.
    LoginHint = new QLabel(QStringLiteral("Введите логин"), Login);
    PasswordHint = new QLabel(QStringLiteral("Введите пароль"), Password);
    for (QLabel* hint : {LoginHint, PasswordHint}) {
        hint->setStyleSheet(QStringLiteral("color: #9AA5B1; font-size: 13px; background: transparent;"));
        // A click on the prompt falls through to the edit beneath, which would otherwise not get
        // the focus there.
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* over = new QHBoxLayout(hint->parentWidget());
        over->setContentsMargins(8, 0, 0, 0);
        over->addWidget(hint);
    }
    for (QLineEdit* edit : {Login, Password})
        edit->setMinimumHeight(30);

    SavePassword = new QCheckBox(this);
    SavePassword->setChecked(true);
    SavePasswordLabel = new QLabel(QStringLiteral("Запомнить"), this);
    SavePasswordLabel->setStyleSheet(QStringLiteral("color: white;"));
    SavePasswordLabel->setCursor(Qt::PointingHandCursor);
    SavePasswordLabel->installEventFilter(this);

    OKBtn = new QPushButton(QStringLiteral("Войти"), this);
    OKBtn->setMinimumHeight(36);
    // Neither push button is auto-default, so Enter is not taken by the one that has the focus:
    // the window's own key handling decides what it does.
    OKBtn->setAutoDefault(false);
    OKBtn->setStyleSheet(QStringLiteral(
        "QPushButton { background: #F2A93B; color: #1F2A37; border: none; border-radius: 4px; font-size: 14px;"
        " font-weight: bold; } QPushButton:pressed { padding-left: 2px; padding-top: 2px; background: #E0962A; }"));
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &TLoginForm::OKBtnClick));

    CloseBtn = new QPushButton(QStringLiteral("✕"), this);
    CloseBtn->setMinimumSize(24, 24);
    CloseBtn->setFlat(true);
    CloseBtn->setAutoDefault(false);
    CloseBtn->setToolTip(QStringLiteral("Закрыть"));
    CloseBtn->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-size: 14px; }"
                                           "QPushButton:hover { color: #F2A93B; }"));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));

    // The cross sits in the corner, nearer the edges than the rest.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 8, 8, 26);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 14, 0, 0);
    titles->setSpacing(4);
    titles->addWidget(LOGO, 0, Qt::AlignLeft);
    titles->addWidget(caption);
    head->addLayout(titles, 1);
    head->addWidget(CloseBtn, 0, Qt::AlignTop);
    col->addLayout(head);
    col->addStretch(1);
    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(0, 0, 16, 0);
    fields->setSpacing(10);
    fields->addWidget(Login);
    fields->addWidget(Password);
    auto* remember = new QHBoxLayout;
    remember->setSpacing(4);
    remember->addWidget(SavePassword);
    remember->addWidget(SavePasswordLabel, 1);
    fields->addLayout(remember);
    fields->addSpacing(6);
    fields->addWidget(OKBtn);
    // Why the sign-in was refused, under the button until the user types.
    RefusalLabel = new QLabel(this);
    RefusalLabel->setObjectName(QStringLiteral("RefusalLabel"));
    RefusalLabel->setWordWrap(true);
    RefusalLabel->setTextFormat(Qt::RichText);
    RefusalLabel->setStyleSheet(QStringLiteral("color: #FFE2A8;"));
    RefusalLabel->hide();
    fields->addWidget(RefusalLabel);
    col->addLayout(fields);
    // textEdited comes only from the user's typing. With textChanged, the setText calls in
    // FormShow would hide the load error shown just before them.
    for (QLineEdit* edit : {Login, Password})
        connect(edit, &QLineEdit::textEdited, RefusalLabel, &QLabel::hide);
    ui::SetDesignedSize(this, {324, 284});

    Timer = new QTimer(this);
    // The prompts are not tied to the edits' signals: the timer looks at both fields every 10 ms,
    // so they follow text set from code too.
    Timer->setInterval(10);
    connect(Timer, &QTimer::timeout, this, ui::Guard(this, &TLoginForm::TimerTimer));
    Timer->start();
}

void TLoginForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the free area of the primary screen: with 1920 by 1040 free, a 324 by 284 window
    // goes to 959 - 161 = 798 and 519 - 141 = 378.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TLoginForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The shape depends on the window's size, so it is made anew at each resize.
    ui::SetRoundedShape(this);
}

void TLoginForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(1, QColor(0x2E, 0x75, 0xB6));
    p.fillRect(rect(), g);
}

void TLoginForm::TimerTimer()
{
    LoginHint->setVisible(Login->text().isEmpty());
    PasswordHint->setVisible(Password->text().isEmpty());
}

void TLoginForm::FormShow()
{
    // What this computer remembers is a convenience: when it cannot be read
    // the window opens empty and tells why (it is called before the
    // application's own loop, where nothing else would catch the error).
    try {
        // Kept in the member because OKBtnClick passes a copy of it to SignIn.
        m_box = m_service.LoadPrefill(m_settings);
    } catch (const db::DbError& e) {
        // Falls back to a default prefill, so the lines below run the same way after a failure.
        m_box = {};
        RefusalLabel->setText(e.message().toHtmlEscaped());
        RefusalLabel->show();
    }
    SavePassword->setVisible(m_box.savePasswordVisible);
    SavePasswordLabel->setVisible(m_box.savePasswordVisible);
    SavePassword->setChecked(m_box.savePasswordChecked);
    Login->setText(m_box.login);
    Password->setText(m_box.password);
    // Updates the prompts at once, so they do not lie over prefilled text until the first tick.
    TimerTimer();
    switch (m_box.focus) {
    case SignInService::Prefill::Focus::Login: Login->setFocus(); break;
    case SignInService::Prefill::Focus::Password: Password->setFocus(); break;
    case SignInService::Prefill::Focus::Remember: SavePassword->setFocus(); break;
    }
}

void TLoginForm::OKBtnClick()
{
    // One sign-in at a time: a second Enter while the first one works (or
    // after it succeeded) does nothing.
    if (m_working || m_signedIn)
        return;
    m_working = true;
    // Clears m_working on every way out: a refusal, a success, or an exception other than DbError.
    // Without it one failed attempt would block all later ones.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_working};
    // Works on a copy, so a refused attempt leaves the loaded prefill as it was for the next try.
    SignInService::Prefill box = m_box;
    box.savePasswordChecked = SavePassword->isChecked();
    std::optional<SignInMessage> refusal;
    try {
        // An empty result means the user is signed in; otherwise it holds the reason.
        refusal = m_service.SignIn(Login->text(), Password->text(), box, m_session, m_favorites);
    } catch (const db::DbError& e) {
        // The label shows rich text, so a database message is escaped; the service's own refusals
        // are put in as HTML.
        refusal = SignInMessage{QStringLiteral("Ошибка"), e.message().toHtmlEscaped()};
    }
    if (refusal) {
        RefusalLabel->setText(refusal->text);
        RefusalLabel->show();
        return;
    }
    RefusalLabel->hide();
    // Told once, at this sign-in: the box is stored unticked, so the next
    // sign-in does not ask again unless the user ticks it.
    if (m_service.passwordNotRemembered() && info) {
        const SignInMessage m = SignInService::passwordNotRememberedMessage();
        info(m.title, m.text);
    }
    // Runs before m_signedIn is set: if it throws, the window stays open and the user can try
    // again.
    if (UserAuthorization)
        UserAuthorization();
    // Never reset, so it keeps further clicks out after m_working is cleared.
    m_signedIn = true;
    accept();
}

void TLoginForm::clearBoth()
{
    Login->clear();
    Password->clear();
    Login->setFocus();
}

void TLoginForm::keyPressEvent(QKeyEvent* e)
{
    // Keys that reach the window itself (neither edit took them).
    if (e->key() == Qt::Key_Escape) {
        reject();
    } else if (e->key() == Qt::Key_F1) {
        if (help)
            help();
    } else if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::ControlModifier) {
        clearBoth();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Reached when the focus is outside the edits, for instance on the check box. It signs in
        // with whatever the fields hold, empty or not, and the service judges them.
        OKBtnClick();
    } else {
        QDialog::keyPressEvent(e);
    }
}

// The edits' own keys: Enter moves on or signs in, Ctrl+Backspace empties.
bool TLoginForm::editKey(QLineEdit* edit, QKeyEvent* e)
{
    // Taken before the edit's own Ctrl+Backspace, which deletes one word. In the login field it
    // empties both fields, since the password belongs to that login; in the password field only
    // the password.
    if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::ControlModifier) {
        if (edit == Login)
            clearBoth();
        else
            Password->clear();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // With "anna" typed and no password, Enter moves to the password; with both filled it signs
    // in. In an empty field it does nothing, but true is still returned, or the key would go on to
    // keyPressEvent and sign in.
    QLineEdit* other = edit == Login ? Password : Login;
    if (!edit->text().isEmpty() && other->text().isEmpty())
        other->setFocus();
    else if (!edit->text().isEmpty())
        OKBtnClick();
    return true;
}

bool TLoginForm::eventFilter(QObject* o, QEvent* e)
{
    // The casts in editKey's call rest on this test of the event type and the object. Returning
    // true keeps the key from the edit.
    if (e->type() == QEvent::KeyPress && (o == Login || o == Password)) {
        if (editKey(static_cast<QLineEdit*>(o), static_cast<QKeyEvent*>(e)))
            return true;
    } else if (e->type() == QEvent::MouseButtonRelease) {
        if (o == SavePasswordLabel) {
            SavePassword->toggle();
            return true;
        }
        // Without an about handler the click is passed on like any other event.
        if (o == LOGO && about) {
            about();
            return true;
        }
    } else if (o == SavePasswordLabel && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        // Underlined while the mouse is over it, to show that the text can be clicked.
        QFont f = SavePasswordLabel->font();
        f.setUnderline(e->type() == QEvent::Enter);
        SavePasswordLabel->setFont(f);
    }
    return QDialog::eventFilter(o, e);
}

void TLoginForm::mousePressEvent(QMouseEvent* e)
{
    // Remembers where the window was gripped: pressed at (130, 120) with the window at (100, 100),
    // the offset is (30, 20).
    m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TLoginForm::mouseMoveEvent(QMouseEvent* e)
{
    // The window has no title bar, so it is dragged by its surface. With an offset of (30, 20),
    // moving the mouse to (200, 150) puts the corner at (170, 130).
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPosition().toPoint() - m_dragFrom);
}

}  // namespace kv
