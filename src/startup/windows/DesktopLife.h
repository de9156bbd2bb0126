// The main window's life after its creation: the hand-over after the
// sign-in, the timers, the care of the database file and the shutdown.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace kv {

class AppContext;
class TDesktopForm;
class TDesktopUpdate;

class TDesktopLife : public QObject {
    Q_OBJECT

public:
    // Takes on the main window's close (the confirmation and the shutdown
    // steps) and its timers.
    explicit TDesktopLife(TDesktopForm& desk);
    ~TDesktopLife() override;

    // What a successful sign-in hands over to: loads what depends on the
    // user and lets the main window work.
    void UserAuthorization();
    // Binds the ribbon's commands (the program's binders, set at the start):
    // run once, at the start of UserAuthorization, since nothing of the main
    // window works before the sign-in. The ribbon is built as they bind, so
    // that the start up to the sign-in window builds none of it.
    std::function<void()> BindCommands;

    // Checks the connection every minute.
    QTimer* PingTimer = nullptr;
    void PingTimerTimer();
    // Starts the background send run every 15 s while MobileSending is
    // ticked and no earlier run still works.
    QTimer* SendTime = nullptr;
    void SendTimeTimer();
    // How the background run is started (replaced in tests).
    std::function<void()> startSendRun;
    // The update's check, news and download.
    TDesktopUpdate* Update = nullptr;
    // Starts the timers (after the sign-in), those of the update too.
    void StartTimers();

    // The clean-up statements; with compaction (the command) also compacts
    // the database file.
    void CompactDatabaseBtnClick(bool compact);
    // The manual backup: asks for the file, copies the database into it.
    void ReserveDatabaseBtnClick();
    // Copies the database into the backup folder (the setting, or the
    // program's "Резервные копии"); true when the copy is made.
    bool CreateBackup(const QString& UserPath);
    // At exit: the scheduled backup when it is due.
    void RunScheduledBackup();
    // The error of the last compaction or backup, "" after success.
    QString ResultMessage;
    // Asks where to save the manual backup; "" when cancelled (replaced in tests).
    std::function<QString(const QString& suggested)> chooseBackupFile;

    // The close of the main window: refused while an update downloads or a
    // request is waited for; the optional confirmation, then (once the child
    // windows agreed) the shutdown steps, each of which may fail without
    // stopping the exit.
    bool FormCloseQuery();
    void FormClose();

private:
    TDesktopForm& m_desk;
    AppContext& m_ctx;
};

}  // namespace kv
