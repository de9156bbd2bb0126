/*
 * Takes the process from its first line to the end of the event loop. The command line picks one
 * of two paths: a send run builds the desktop with no splash and returns what RunSendMode gives,
 * while the other modes first settle the updater question, then show a splash and build the
 * desktop while it is up. Both paths hand UpgradeDatabaseSchema to FormCreate and turn a
 * StartupFailure into a message and an exit.
 */
#include "startup/Entry.h"

#include "shell/DesktopUnit.h"
#include "shell/InputBoxUnit.h"
#include "shell/LongMessageInformationUnit.h"
#include "shell/MessageInformationUnit.h"
#include "shell/MessageQuestionUnit.h"
#include "startup/DesktopShow.h"
#include "startup/RunMode.h"
#include "startup/SchemaUpgrade.h"
#include "startup/SplashUnit.h"
#include "startup/StartupFailure.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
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



void showUpdaterMissing()
{
    TMessageInformation box;
    box.Position = TSharedDialog::Placement::ScreenCenter;
    box.AutoClose->setChecked(false);
    box.setWindowTitle(QStringLiteral("Ошибка обновления"));
    box.Message->setHTMLText(QStringLiteral("<b>Новая версия</b> программы загружена, но <b>программа обновления</b> "
                                            "не найдена рядом с программой.<br><br>"
                                            "Программа будет запущена <b>без обновления</b>."));
    box.exec();
}

// The result becomes the process's exit code, so a failed start ends with 0, as a hand-over to the
// updater does. The support page is opened only when the failure carries a support text and an
// address can be formed; spaces in the text are escaped, so "no file" is sent as about=no%20file.
int fatal(const StartupFailure& f, const ProgramSettings& settings)
{
    QMessageBox::critical(nullptr, f.title, f.text);
    if (!f.supportAbout.isEmpty()) {
        QString about = f.supportAbout;
        const QString url = settings.serviceUrl(QStringLiteral("/support/"),
                                                QStringLiteral("about=") + about.replace(u' ', QStringLiteral("%20")));
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    }
    return 0;
}

}  // namespace

void CreateSharedWindows(TDesktopForm& desktop, TSplashForm& splash)
{
    // No event loop runs yet, so pending events are handled by hand before each step of the
    // splash.
    const auto step = [&splash] {
        QApplication::processEvents();
        splash.UpPB();
    };
    new TMessageQuestion(&desktop);
    step();
    new TMessageInformation(&desktop);
    step();
    new TLongMessageInformation(&desktop);
    step();
    new TInputBoxForm(&desktop);
    step();
    desktop.ApplyColorScheme();
}

int RunKalvaro(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvaro"));
    ui::ApplyApplicationLook(app);
    const QString programDir = QApplication::applicationDirPath();
    const RunMode mode = ParseRunMode(QApplication::arguments().mid(1));

    if (mode == RunMode::SendMode) {
        auto desktop = std::make_unique<TDesktopForm>();
        try {
            desktop->FormCreate(mode, programDir, &UpgradeDatabaseSchema);
        } catch (const StartupFailure& f) {
            return fatal(f, ProgramSettings::read(programDir));
        }
        return RunSendMode(*desktop);
    }

    // Such a run goes on to a normal start after the message and is not handed to the updater
    // again, so a failed update cannot loop.
    if (mode == RunMode::ErrorUpdate) {
        showUpdateFailure();
    } else {
        switch (CheckUpdateHandover(mode, programDir)) {
        case UpdateHandover::StartUpdater:
            // Detached, the updater outlives this process, which ends before a desktop is made.
            QProcess::startDetached(QDir(programDir).filePath(kUpdaterFile), {kUpdaterArgument}, programDir);
            return 0;
        case UpdateHandover::UpdaterMissing:
            showUpdaterMissing();
            break;
        case UpdateHandover::None:
            break;
        }
    }

    auto* splash = new TSplashForm;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setApplicationDisplayName(QStringLiteral("Kalvaro"));

    auto desktop = std::make_unique<TDesktopForm>();
    // The desktop keeps this callback and may outlive the splash: the QPointer turns null once the
    // splash is deleted, and later texts are dropped. It is set before FormCreate because
    // UpgradeDatabaseSchema takes StartupStatus from its environment.
    desktop->StartupStatus = [splash = QPointer<TSplashForm>(splash)](const QString& text) {
        if (splash)
            splash->SetStatus(text);
    };
    try {
        desktop->FormCreate(mode, programDir, &UpgradeDatabaseSchema);
    } catch (const StartupFailure& f) {
        splash->close();
        return fatal(f, ProgramSettings::read(programDir));
    }
    QApplication::processEvents();
    splash->UpPB();
    CreateSharedWindows(*desktop, *splash);

    BindStartupCommands(*desktop);
    desktop->showMaximized();
    // Held here until the event loop ends, since RunDesktopShow gets only a raw pointer.
    const std::unique_ptr<SecretStore> secrets = makeDesktopSecretStore();
    if (!RunDesktopShow(*desktop, splash, secrets.get()))
        return 0;
    return QApplication::exec();
}

}  // namespace kv
