#include "startup/DesktopShow.h"

#include "shell/DesktopUnit.h"
#include "shell/LongMessageInformationUnit.h"
#include "shell/Messages.h"
#include "startup/AboutUnit.h"
#include "startup/DesktopStartup.h"
#include "startup/LoginUnit.h"
#include "startup/OneShotScript.h"
#include "startup/SendModeLock.h"
#include "startup/SplashUnit.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace {

// The key under which this database's remembered passwords are kept.
QString secretScope(const TDesktopForm& d)
{
    if (d.InternetServer)
        return QStringLiteral("%1:%2/%3")
            .arg(d.ADOConnection1.params().host)
            .arg(d.ADOConnection1.params().port)
            .arg(d.ADOConnection1.params().database);
    return d.WorkBase;
}

void offerScript(TDesktopForm& d)
{
    const QString path = QDir(d.ProgramDir).filePath(kScriptFile);
    if (!QFile::exists(path))
        return;
    const auto screen = TSharedDialog::Placement::ScreenCenter;
    if (!AskQuestion(QStringLiteral("Скрипт"),
                     QStringLiteral("Обнаружен файл со скриптом. <b>Выполнить данный скрипт?</b>"), screen))
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowInformation(QStringLiteral("Ошибка"), f.errorString().toHtmlEscaped(), screen);
        return;
    }
    const QString script = QString::fromUtf8(f.readAll());
    f.close();
    try {
        RunScript(d.ADOConnection1, script);
    } catch (const db::DbError& e) {
        // The file stays and is offered again at the next start.
        ShowInformation(QStringLiteral("Ошибка"), e.message().toHtmlEscaped(), screen);
        return;
    }
    QFile::remove(path);
    ShowInformation(QStringLiteral("Выполнено"), QStringLiteral("Скрипт выполнен."), screen);
}

void showReleaseNotes()
{
    const QString html = BuiltInReleaseNotes().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    if (!LongMessageInformation) {
        ShowInformation(QStringLiteral("Список изменений"), html);
        return;
    }
    LongMessageInformation->setWindowTitle(QStringLiteral("Список изменений"));
    LongMessageInformation->LongMessage->setHTMLText(html);
    LongMessageInformation->exec();
}

}  // namespace

void ShowAboutBox(TDesktopForm& desktop)
{
    desktop.CheckConnection();
    TAboutForm about(desktop.Settings.serviceUrl(QStringLiteral("/")), &desktop);
    about.Version->setText(desktop.CurrentVersion);
    about.ChangesClick = [] { showReleaseNotes(); };
    about.exec();
}

void BindStartupCommands(TDesktopForm& desktop)
{
    desktop.BindCommand(QStringLiteral("AboutBtn"), [&desktop] { ShowAboutBox(desktop); });
    desktop.BindCommand(QStringLiteral("CompactDatabaseBtn"), [&desktop] { desktop.CompactDatabaseBtnClick(true); });
    desktop.BindCommand(QStringLiteral("ReserveDatabaseBtn"), [&desktop] { desktop.ReserveDatabaseBtnClick(); });
}

bool RunDesktopShow(TDesktopForm& desktop, TSplashForm* splash, SecretStore* secrets)
{
    if (splash) {
        splash->Fill();
        splash->close();
    }

    SignInService service(desktop.ADOConnection1, desktop.InternetServer, desktop.TerminalMode,
                          Workstation::current(), secrets, secretScope(desktop));
    TLoginForm login(service, desktop.settings(), desktop, nullptr);
    login.info = [](const QString& title, const QString& html) {
        ShowInformation(title, html, TSharedDialog::Placement::ScreenCenter);
    };
    login.about = [&desktop] { ShowAboutBox(desktop); };
    login.help = [&desktop] {
        const QString url = desktop.Settings.serviceUrl(QStringLiteral("/help/zapusk_programmy.html"));
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    };
    login.UserAuthorization = [&desktop] { desktop.UserAuthorization(); };
    login.show();
    login.FormShow();
    login.exec();
    if (!login.signedIn()) {
        desktop.ADOConnection1.close();
        return false;
    }

    offerScript(desktop);

    // Small screens: the window maximised and the ribbon as tabs only.
    if (const QScreen* s = desktop.screen(); s && s->geometry().height() <= 800) {
        desktop.showMaximized();
        desktop.MainMenu->setPanelsCollapsed(true);
        desktop.MaxWinState = true;
    }

    desktop.PingTimer->start();
    desktop.SendTime->start();
    return true;
}

int RunSendMode(TDesktopForm& desktop)
{
    SendModeLock lock(desktop.WorkDir);
    if (!lock.tryAcquire())
        return 0;
    // The queued documents are sent here once the send queue exists.
    return 0;
}

}  // namespace kv
