#include "startup/windows/Entry.h"

#include "shell/AppContext.h"
#include "shell/HelpLinks.h"
#include "shell/windows/BellPlayer.h"
#include "shell/windows/DesktopOpener.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/DialogMessages.h"
#include "shell/windows/MessageInformationUnit.h"
#include "startup/DesktopStartup.h"
#include "startup/windows/DesktopLife.h"
#include "startup/windows/DesktopShow.h"
#include "startup/RunMode.h"
#include "startup/SchemaUpgrade.h"
#include "startup/windows/SplashUnit.h"
#include "startup/StartupFailure.h"
#include "ui/GuardedApplication.h"
#include "ui/HtmlLabel.h"
#include "ui/Ribbon.h"
#include "ui/TextLimits.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace kv {

namespace {

void showUpdateFailure()
{
    TMessageInformation box;
    box.Position = TSharedDialog::Placement::ScreenCenter;
    box.setWindowTitle(QStringLiteral("Ошибка обновления"));
    box.Message->setHTMLText(
        QStringLiteral("<b>Невозможно обновить программу</b>, так как файл занят другим процессом.<br>"
                       "<b>Причина</b>: программа используется другим пользователем.<br><br>"
                       "<b>Обновление</b> будет выполнено автоматически при следующем запуске."));
    box.exec();
}

// A new version waits beside the program but cannot be installed now: the
// user is told why, and the program starts without it.
void showUpdaterProblem(const QString& why)
{
    TMessageInformation box;
    box.Position = TSharedDialog::Placement::ScreenCenter;
    box.AutoClose->setChecked(false);
    box.setWindowTitle(QStringLiteral("Ошибка обновления"));
    box.Message->setHTMLText(QStringLiteral("<b>Новая версия</b> программы загружена, но ") + why
                             + QStringLiteral(".<br><br>Программа будет запущена <b>без обновления</b>."));
    box.exec();
}

int fatal(const StartupFailure& f, const ProgramSettings& settings)
{
    QMessageBox::critical(nullptr, f.title, f.message());
    if (!f.supportAbout.isEmpty()) {
        const QString url = FailureSupportUrl(settings, f.supportAbout);
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    }
    // The start failed: whoever started the program learns it from the code.
    return 1;
}

// Any other failure of the start (a database error the steps do not expect)
// ends the program with its reason told, not with an abort.
StartupFailure unexpectedFailure(const std::exception& e)
{
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    return StartupFailure(QStringLiteral("Ошибка"),
                          QStringLiteral("Ошибка при запуске программы.\nПричина: %1")
                              .arg(d ? d->message() : QString::fromLocal8Bit(e.what())));
}

// Qt's own texts (the file and colour dialogs, the standard buttons) in
// Russian, from the translations that come with Qt.
void loadQtTranslations(QApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : {QStringLiteral("qtbase_ru"), QStringLiteral("qt_ru")}) {
        auto* t = new QTranslator(&app);
        if (t->load(name, folder))
            QApplication::installTranslator(t);
        else
            delete t;
    }
}

// The status note of the main window: where its data lie.
void showConnectionNote(TDesktopForm& desktop)
{
    const AppContext& ctx = desktop.ctx();
    if (ctx.env().InternetServer)
        desktop.StatusBar->setNote(QStringLiteral("Сервер: %1").arg(desktop.ADOConnection1.params().host));
    else
        desktop.StatusBar->setNote(QStringLiteral("База данных: %1").arg(ctx.env().WorkBase));
}

}  // namespace

int RunKalvaro(int argc, char** argv, const CommandBinder& bindCommands, const FirstWindows& openFirstWindows)
{
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvaro"));
    loadQtTranslations(app);
    ui::ApplyApplicationLook(app);
    ui::InstallTextInputRules(app);
    ui::RefuseOutsideResources(app);
    const QString programDir = QApplication::applicationDirPath();
    const RunMode mode = ParseRunMode(QApplication::arguments().mid(1));

    AppContext ctx;
    ctx.env().Mode = mode;
    ctx.env().ProgramDir = programDir;
    // The sign-in's remembered passwords and the services' secrets.
    ctx.setSecretStore(std::shared_ptr<SecretStore>(makeDesktopSecretStore()));

    if (mode == RunMode::SendMode) {
        // Nobody watches this run, and the main window starts a new one
        // every 15 seconds: one that cannot start ends with its code alone,
        // without a message box (nor a support page) that would wait for a
        // click, a new one each time, while the database is out of reach.
        try {
            RunDesktopCreate(ctx.env(), ctx.db(), ctx.settings(), &UpgradeDatabaseSchema);
        } catch (const std::exception&) {
            return 1;
        }
        return RunSendMode(ctx);
    }

    if (mode == RunMode::ErrorUpdate) {
        showUpdateFailure();
    } else {
        switch (CheckUpdateHandover(mode, programDir)) {
        case UpdateHandover::StartUpdater:
            if (QProcess::startDetached(QDir(programDir).filePath(kUpdaterFile), {kUpdaterArgument}, programDir))
                return 0;
            // Ending all the same would end every start without a word, the
            // new version waiting for an updater that never runs.
            showUpdaterProblem(QStringLiteral("<b>программу обновления</b> не удалось запустить"));
            break;
        case UpdateHandover::UpdaterMissing:
            showUpdaterProblem(QStringLiteral("<b>программа обновления</b> не найдена рядом с программой"));
            break;
        case UpdateHandover::None:
            break;
        }
    }

    auto* splash = new TSplashForm;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    // The splash is mapped before anything else exists to receive events.
    QApplication::processEvents();

    // What the start waits for shows on the splash.
    ctx.env().StartupStatus = [splash = QPointer<TSplashForm>(splash)](const QString& text) {
        if (splash)
            splash->SetStatus(text);
    };
    try {
        RunDesktopCreate(ctx.env(), ctx.db(), ctx.settings(), &UpgradeDatabaseSchema);
    } catch (const StartupFailure& f) {
        splash->close();
        return fatal(f, ProgramSettings::read(programDir));
    } catch (const std::exception& e) {
        splash->close();
        return fatal(unexpectedFailure(e), ProgramSettings::read(programDir));
    }
    ctx.setOpener(std::make_shared<DesktopOpener>());
    ctx.setMessages(std::make_shared<DialogMessages>());
    InstallRequestWaitCursor();
    SetBellFolder(ctx.env().ProgramDir);

    TDesktopForm desktop(ctx);
    auto* life = new TDesktopLife(desktop);
    showConnectionNote(desktop);
    splash->UpPB();
    // The message and input dialogs are made when first shown.
    desktop.InstallSharedDialogs();

    // The commands are bound at the sign-in (nothing of the main window
    // works before it), and the ribbon is built as they bind: the start up to
    // the sign-in window builds none of it, nor what the binders make (the
    // reminder centre). The ribbon is laid out once, after every command is
    // bound.
    life->BindCommands = [&desktop, life, &bindCommands] {
        desktop.MainMenu->beginUpdate();
        BindStartupCommands(desktop, *life);
        if (bindCommands)
            bindCommands(desktop);
        desktop.MainMenu->endUpdate();
    };
    // The main window shows at the sign-in (maximised, or as the user left
    // it), not behind the sign-in window: nothing of it can be used before.
    if (!RunDesktopShow(desktop, *life, splash, ctx.secretStore(), openFirstWindows))
        return 0;
    return QApplication::exec();
}

}  // namespace kv
