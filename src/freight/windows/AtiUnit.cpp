/*
 * Keeps one exchange client and one sign-in dialog for each window host and lets other windows
 * reach them. Both are created together on first use and live in a holder object under the host,
 * so the token and account state are shared by every window of that host. The dialog keeps no
 * account state of its own: it passes typed, pasted or cleared tokens to the client and redraws
 * itself from the client's fields. Commands that need the exchange call EnsureAtiAuthorized first
 * and go on only when it returns true.
 */
#include "freight/windows/AtiUnit.h"

#include "freight/AtiExchange.h"
#include "shell/AppContext.h"
#include "shell/Opener.h"
#include "shell/ProgramSettings.h"
#include "shell/ServiceSecrets.h"
#include "shell/UserMessages.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kv {

namespace {

// Both the constructor and the lookup in holder use this name; it is how an existing holder is
// recognised, so no other direct child of the host may carry it.
const char* const kHolderName = "AtiServiceHolder";

// Keeps the exchange client and its dialog under the window host.
class ServiceHolder : public QObject {
public:
    // The host becomes the parent and so deletes the holder along with itself. The client is
    // created before the dialog, which takes a reference to it.
    explicit ServiceHolder(TChildWindowHost& host) : QObject(&host)
    {
        setObjectName(QString::fromLatin1(kHolderName));
        AppContext& ctx = HostContext(host);
        exchange = std::make_unique<freight::AtiExchange>(ctx);
        dialog = std::make_unique<TAtiForm>(ctx, *exchange, host.frame());
    }
    ~ServiceHolder() override
    {
        // The dialog goes first because it refers to the client.
        dialog.reset();
        exchange.reset();
    }
    std::unique_ptr<freight::AtiExchange> exchange;
    std::unique_ptr<TAtiForm> dialog;
};

// Finds the host's holder or creates it, so repeated calls with one host give the same client and
// dialog.
ServiceHolder& holder(TChildWindowHost& host)
{
    auto* h = host.findChild<ServiceHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
    if (!h)
        h = new ServiceHolder(host);
    return *h;
}

// A clipboard text that may be a token: longer than 10 and shorter than 40
// characters, on one line.
bool tokenLike(const QString& s)
{
    // Lengths from 11 to 39 pass. A space anywhere also rules the text out, which drops ordinary
    // phrases; the caller has already trimmed the ends.
    return s.size() > 10 && s.size() < 40 && !s.contains(u'\n') && !s.contains(u' ');
}

}  // namespace

TAtiForm& AtiDialog(TChildWindowHost& host)
{
    return *holder(host).dialog;
}

freight::AtiExchange& AtiService(TChildWindowHost& host)
{
    return *holder(host).exchange;
}

// Loads the kept token and returns true when the client accepts it. Otherwise it runs the dialog
// and returns false whatever the user did there, so the interrupted command has to be started
// again.
bool EnsureAtiAuthorized(TChildWindowHost& host)
{
    TAtiForm& dialog = AtiDialog(host);
    if (dialog.LoadAutorization())
        return true;
    dialog.exec();
    return false;
}

TAtiForm::TAtiForm(AppContext& ctx, freight::AtiExchange& exchange, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_exchange(exchange)
{
    setObjectName(QStringLiteral("AtiForm"));
    setWindowTitle(QStringLiteral("Авторизация на АТИ"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Logo = new ui::TLinkLabel(QStringLiteral("<b>АТИ</b>"), this);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setToolTip(QStringLiteral("Сайт АТИ"));
    top->addWidget(Logo, 0, Qt::AlignTop);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Ваш токен:"), this), 0, 0);
    Token = new QLineEdit(this);
    Token->setObjectName(QStringLiteral("Token"));
    // The token is a password to the account: typed and pasted, never shown.
    Token->setEchoMode(QLineEdit::Password);
    ui::LimitToFormat(Token, 255);
    g->addWidget(Token, 0, 1);
    auto* comment = new QLabel(QStringLiteral("Ключ авторизации на АТИ"), this);
    g->addWidget(comment, 1, 1);
    GetTokenBtn = new ui::TLinkLabel(QStringLiteral("Получить токен"), this);
    GetTokenBtn->setObjectName(QStringLiteral("GetTokenBtn"));
    g->addWidget(GetTokenBtn, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Аккаунт АТИ:"), this), 3, 0);
    auto* kinds = new QHBoxLayout;
    Type1 = new QCheckBox(QStringLiteral("Общий"), this);
    Type1->setObjectName(QStringLiteral("Type1"));
    Type2 = new QCheckBox(QStringLiteral("Личный"), this);
    Type2->setObjectName(QStringLiteral("Type2"));
    auto* group = new QButtonGroup(this);
    // An exclusive group makes the two check boxes behave like radio buttons: exactly one stays
    // checked.
    group->setExclusive(true);
    group->addButton(Type1);
    group->addButton(Type2);
    Type1->setChecked(true);
    kinds->addWidget(Type1);
    kinds->addWidget(Type2);
    kinds->addStretch(1);
    g->addLayout(kinds, 3, 1);
    UserCaption = new QLabel(QStringLiteral("Авторизованный пользователь:"), this);
    g->addWidget(UserCaption, 4, 0, 1, 2);
    Username = new QLabel(this);
    Username->setObjectName(QStringLiteral("Username"));
    Username->setTextFormat(Qt::PlainText);
    Username->setWordWrap(true);
    g->addWidget(Username, 5, 0, 1, 2);
    LogoutBtn = new ui::TLinkLabel(QStringLiteral("Выйти из системы"), this);
    LogoutBtn->setObjectName(QStringLiteral("LogoutBtn"));
    g->addWidget(LogoutBtn, 6, 0, 1, 2);
    g->setColumnStretch(1, 1);
    top->addLayout(g, 1);
    v->addLayout(top);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    Timer = new QTimer(this);
    // Two looks at the clipboard a second, but only after GetTokenClick starts the timer.
    Timer->setInterval(500);

    connect(OKBtn, &QPushButton::clicked, this, ui::Guard([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    connect(LogoutBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { LogoutClick(); }));
    connect(GetTokenBtn, &ui::TLinkLabel::clicked, this, ui::Guard([this] { GetTokenClick(); }));
    connect(Logo, &ui::TLinkLabel::clicked, this, ui::Guard([this] {
        const QString site = m_ctx.env().Settings.atiSite;
        if (!site.isEmpty())
            m_ctx.opener().open(site);
    }));
    connect(Timer, &QTimer::timeout, this, ui::Guard([this] { TimerTick(); }));
    connect(Token, &QLineEdit::textChanged, this, ui::Guard([this] { checkTyped(); }));
    // Hides the account lines until the client reports an accepted token; it needs all the labels
    // to exist.
    ShowAccount();
    ui::SetDesignedSize(this, {470, 250});
}

bool TAtiForm::LoadAutorization()
{
    const bool ok = m_exchange.LoadAutorization();
    // The fields are refreshed even when the token is not accepted, so the dialog opens with what
    // the client holds.
    ShowKept();
    return ok;
}

void TAtiForm::ShowKept()
{
    // Setting the text fires checkTyped; the flag keeps it from checking again a token that comes
    // from the client itself.
    m_loading = true;
    Token->setText(m_exchange.Token);
    (m_exchange.Personal ? Type2 : Type1)->setChecked(true);
    m_loading = false;
    ShowAccount();
}

// Redraws the account lines from the client, so it has to be called after anything that may change
// the authorization.
void TAtiForm::ShowAccount()
{
    const bool shown = m_exchange.Authorized;
    UserCaption->setVisible(shown);
    Username->setVisible(shown);
    LogoutBtn->setVisible(shown);
    Username->setText(shown ? m_exchange.AccountName : QString());
}

void TAtiForm::checkTyped()
{
    if (m_loading || !isVisible())
        return;
    // Runs on each change of the text while the dialog is visible, including a token put in by
    // TimerTick.
    m_exchange.CheckToken(Token->text());
    ShowAccount();
}

void TAtiForm::OKBtnClick()
{
    // A failure to store the token is only reported; the dialog still closes as accepted.
    if (!m_exchange.StoreToken(Token->text(), Type2->isChecked()))
        m_ctx.messages().ShowInformation(windowTitle(), ServiceSecrets::NotRememberedText());
    accept();
}

void TAtiForm::LogoutClick()
{
    if (!m_ctx.messages().AskQuestion(QStringLiteral("Подтверждение выхода"),
                                      QStringLiteral("Вы действительно хотите <b>закрыть текущую авторизацию на АТИ?</b>")))
        return;
    // The flag stops the clearing from starting a check of its own; the check is made once, below.
    m_loading = true;
    Token->clear();
    m_loading = false;
    // The empty token is stored at once, without waiting for the save button, so cancelling the
    // dialog afterwards does not undo the logout.
    m_exchange.StoreToken(QString(), Type2->isChecked());
    m_exchange.CheckToken(QString());
    ShowAccount();
}

void TAtiForm::GetTokenClick()
{
    const QString page = m_ctx.env().Settings.atiTokenPage;
    if (!page.isEmpty())
        m_ctx.opener().open(page);
    // Started even when no page is set, so a token copied from elsewhere is picked up too.
    Timer->start();
}

void TAtiForm::TimerTick()
{
    // Any text in the field, typed or pasted, ends the watch, so the clipboard never overwrites
    // what the user entered.
    if (!Token->text().isEmpty()) {
        Timer->stop();
        return;
    }
    const QString text = QApplication::clipboard()->text().trimmed();
    // A 32-character word is taken and, through textChanged, checked straight away; an 8-character
    // one is ignored and the watch goes on.
    if (tokenLike(text))
        Token->setText(text);
    if (!Token->text().isEmpty())
        Timer->stop();
}

// Accepting and rejecting both end here, so the clipboard is no longer read once the dialog has
// closed.
void TAtiForm::done(int r)
{
    Timer->stop();
    QDialog::done(r);
}

void TAtiForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(m_ctx, kAtiHelpPage);
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kv
