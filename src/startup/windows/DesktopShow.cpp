#include "startup/windows/DesktopShow.h"

#include "shell/windows/CatalogueForms.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/DesktopUpdate.h"
#include "startup/windows/InnovationsUnit.h"
#include "startup/windows/TipsUnit.h"
#include "shell/windows/Messages.h"
#include "startup/windows/AboutUnit.h"
#include "startup/DesktopStartup.h"
#include "startup/windows/LoginUnit.h"
#include "startup/OneShotScript.h"
#include "startup/SendModeLock.h"
#include "sendqueue/SendQueue.h"
#include "startup/windows/SplashUnit.h"
#include "ui/ErrorReport.h"
#include "ui/Ribbon.h"

#include <QApplication>
#include <exception>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace kv {

namespace {

void offerScript(AppContext& ctx)
{
    const QString path = QDir(ctx.env().ProgramDir).filePath(kScriptFile);
    if (!QFile::exists(path))
        return;
    const auto screen = TSharedDialog::Placement::ScreenCenter;
    if (!AskQuestion(QStringLiteral("Скрипт"),
                     QStringLiteral("Обнаружен файл со скриптом. <b>Выполнить данный скрипт?</b>"), screen))
        return;
    try {
        RunScriptFile(ctx.db(), path);
    } catch (const db::DbError& e) {
        // The file stays and is offered again at the next start.
        ShowInformation(QStringLiteral("Ошибка"), e.message().toHtmlEscaped(), screen);
        return;
    }
    ShowInformation(QStringLiteral("Выполнено"), QStringLiteral("Скрипт выполнен."), screen);
}

}  // namespace

void ShowAboutBox(TDesktopForm& desktop)
{
    desktop.CheckConnection();
    TAboutForm about(desktop.env().Settings.serviceUrl(QStringLiteral("/")), &desktop);
    about.Version->setText(desktop.env().CurrentVersion);
    // The notes built into the program, over the about box.
    about.ChangesClick = [&desktop, &about] {
        ShowInnovations(&about, BuiltInReleaseNotes(), false,
                        [&desktop](const QString& url) { desktop.ctx().opener().open(url); });
    };
    about.exec();
}

void BindStartupCommands(TDesktopForm& desktop, TDesktopLife& life)
{
    desktop.BindCommand(cmd::AboutBtn, [&desktop] { ShowAboutBox(desktop); });
    desktop.BindCommand(cmd::HistoryBtn, [&life] { life.Update->OpenInnovations(false); });
    desktop.BindCommand(cmd::TipsBtn, [&desktop] {
        TTipsForm tips(&desktop);
        tips.exec();
    });
    desktop.BindCommand(cmd::LicenseBtn, [&desktop] {
        TLicenseForm license(&desktop);
        license.exec();
    });
    desktop.BindCommand(cmd::CompactDatabaseBtn, [&life] { life.CompactDatabaseBtnClick(true); });
    desktop.BindCommand(cmd::ReserveDatabaseBtn, [&life] { life.ReserveDatabaseBtnClick(); });
    desktop.BindCommand(cmd::CheckUpdateBtn, [&life] { life.Update->CheckUpdateBtnClick(); });
}

void ApplySmallScreenRule(TDesktopForm& desktop)
{
    if (const QScreen* s = desktop.screen(); s && s->geometry().height() <= 800) {
        desktop.showMaximized();
        desktop.MainMenu->setPanelsCollapsed(true);
        desktop.MaxWinState = true;
    }
}

bool RunDesktopShow(TDesktopForm& desktop, TDesktopLife& life, TSplashForm* splash, SecretStore* secrets,
                    const std::function<void(TDesktopForm&)>& openFirstWindows)
{
    if (splash) {
        splash->Fill();
        splash->close();
    }

    AppContext& ctx = desktop.ctx();
    SignInService service(ctx.db(), ctx.env().InternetServer, ctx.env().TerminalMode, Workstation::current(),
                          secrets, ctx.SecretScope());
    TLoginForm login(service, ctx.settings(), ctx.session(), &ctx.options().MY_FAV_LIST);
    login.info = [](const QString& title, const QString& html) {
        ShowInformation(title, html, TSharedDialog::Placement::ScreenCenter);
    };
    login.about = [&desktop] { ShowAboutBox(desktop); };
    login.help = [&ctx] {
        OpenHelpPage(ctx, QStringLiteral("zapusk_programmy.html"));
    };
    login.UserAuthorization = [&life] { life.UserAuthorization(); };
    // Modal over the whole program: nothing of the main window can be
    // reached before the sign-in.
    login.setWindowModality(Qt::ApplicationModal);
    login.FormShow();
    // The start-up benchmark (scripts/bench-startup) measures the start up to
    // here: the run ends as soon as the sign-in window is up.
    if (qEnvironmentVariableIsSet("KALVARO_STARTUP_PROBE"))
        QTimer::singleShot(0, &login, &QDialog::reject);
    login.exec();
    if (!login.signedIn()) {
        ctx.db().close();
        return false;
    }

    // The first child window: the orders journal. A failure to open it is
    // shown; the program goes on without it.
    if (openFirstWindows)
        ui::RunGuarded([&] { openFirstWindows(desktop); });

    offerScript(ctx);

    ApplySmallScreenRule(desktop);
    desktop.SettingsViewOnColumnSet();

    life.StartTimers();
    return true;
}

int RunSendMode(AppContext& ctx)
{
    SendModeLock lock(ctx.env().WorkDir);
    if (!lock.tryAcquire())
        return 0;
    try {
        RunSendTask(ctx);
    } catch (const std::exception&) {
        // Nobody watches this run: a row it had taken stays marked until the
        // mark is old, and a later run takes it up again.
        return 1;
    }
    return 0;
}

}  // namespace kv
