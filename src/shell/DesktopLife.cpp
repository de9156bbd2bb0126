// The main window's life after its creation: the sign-in hand-over, the
// background send timer, the care of the database file and the shutdown.
#include "shell/DesktopUnit.h"

#include "platform/db/Query.h"
#include "shell/Messages.h"
#include "startup/DatabaseMaintenance.h"
#include "startup/SendModeLock.h"
#include "ui/StatusPanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTimer>

namespace kv {

namespace {

// Runs one step of the shutdown; a failure never stops the exit.
template <typename F>
void quietly(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

// The order matters: LoadRights has to finish before ApplyRights, because from that call on
// CommandAllowed judges each command by the loaded rights. Hiding by installation comes first, and
// ApplyRights only takes more commands away.
void TDesktopForm::UserAuthorization()
{
    SaveToLog(QStringLiteral("Вход в систему"));
    HideUnavailableCommands();
    LoadRights(ADOConnection1, Status_ID);
    // The user's settings, order states, journal columns and favourites are
    // loaded here as their windows arrive.
    ApplyRights();
    ApplyQuickAccessBar();
    // A stored value of 1 maximises the window whatever MaxWinState says. Otherwise it goes to
    // normal size only when MaxWinState is false, and with MaxWinState true it is left as it
    // stands.
    if (LoadParamValue(QStringLiteral("MaxWindowState")) == 1)
        showMaximized();
    else if (!MaxWinState)
        showNormal();
    StatusBar->setPanelText(3, UserFullName);
}

// -1 removes all the marks of this user, as closeEvent does; another value removes the mark of
// that order alone. Both statements are bound to UserID, so the marks of other users stay.
void TDesktopForm::NoUseNow(int Order_ID)
{
    db::Query q(ADOConnection1);
    if (Order_ID == -1) {
        q.sql(QStringLiteral("delete from UseNow where User_ID=:User_ID"));
    } else {
        q.sql(QStringLiteral("delete from UseNow where Order_ID=:Order_ID and User_ID=:User_ID"));
        q.bind(QStringLiteral("Order_ID"), Order_ID);
    }
    q.bind(QStringLiteral("User_ID"), UserID);
    q.exec();
}

// Each tick of the timer ends here at once while the option is off or the lock on the data folder
// is held, so a send run that outlasts the 15-second interval is not joined by a second one.
void TDesktopForm::SendTimeTimer()
{
    if (!MobileSending->isChecked() || SendModeLock::isHeld(WorkDir))
        return;
    // A handler in startSendRun takes the place of the second process. Without one the same
    // executable starts detached, so the send run goes on even if this window closes meanwhile.
    if (startSendRun)
        startSendRun();
    else
        QProcess::startDetached(QApplication::applicationFilePath(), {QStringLiteral("SendMode")});
}

// The clean-up runs whatever the arguments are; compaction follows only for a database file with
// compact set. One failed clean-up statement is enough to keep the file from being compacted.
void TDesktopForm::CompactDatabaseBtnClick(bool compact)
{
    const QStringList errors = RunCleanupStatements(ADOConnection1);
    if (!compact || InternetServer)
        return;
    if (!errors.isEmpty()) {
        ShowInformation(QStringLiteral("Ошибка операции"), errors.join(QStringLiteral("<br>")).toHtmlEscaped());
        return;
    }
    ResultMessage = CompactDatabaseFile(ADOConnection1);
    if (!ResultMessage.isEmpty())
        ShowInformation(QStringLiteral("Ошибка операции"), ResultMessage.toHtmlEscaped());
    else
        ShowInformation(QStringLiteral("Выполнено"),
                        QStringLiteral("<b>База данных</b> успешно <b>сжата</b> и <b>восстановлена</b>."));
}

void TDesktopForm::ReserveDatabaseBtnClick()
{
    QApplication::processEvents();
    const QString suggested = BackupFileName(QDate::currentDate());
    QString file;
    // A handler in chooseBackupFile replaces the dialog. Either way an empty name means that the
    // user gave up, and nothing is written or reported.
    if (chooseBackupFile) {
        file = chooseBackupFile(suggested);
    } else {
        QFileDialog dialog(this, QStringLiteral("Сохранить резервную копию базы данных"),
                           QDir(QDir::homePath()).filePath(suggested),
                           QStringLiteral("Базы данных Kalvaro (*.KV)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("KV"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    if (file.isEmpty())
        return;
    ResultMessage = BackupDatabaseTo(ADOConnection1, file);
    if (ResultMessage.isEmpty()) {
        SaveToLog(QStringLiteral("Резервная копия базы данных"));
        ShowInformation(QStringLiteral("Выполнено"),
                        QStringLiteral("<b>Резервная копия</b> файла базы данных <b>успешно сохранена</b>."));
    } else {
        ShowInformation(QStringLiteral("Ошибка операции"), ResultMessage.toHtmlEscaped());
    }
}

// Folder and file name are simply joined, so BackupFolder has to return its path with the
// separator at the end.
bool TDesktopForm::CreateBackup(const QString& UserPath)
{
    const QString target = BackupFolder(UserPath, ProgramDir) + BackupFileName(QDate::currentDate());
    QApplication::processEvents();
    ResultMessage = BackupDatabaseTo(ADOConnection1, target);
    // An empty message alone does not count as success: the file must also be there.
    // BackupLastTime is stored only then, so after a failure IsBackupDue still works from the time
    // of the last good copy.
    if (ResultMessage.isEmpty() && QFileInfo::exists(target)) {
        SaveConstantValue(QStringLiteral("BackupLastTime"), BackupTimeText(QDateTime::currentDateTime()));
        SaveToLog(QStringLiteral("Автоматическая плановая резервная копия базы данных"));
        ShowInformation(QStringLiteral("Резервное копирование"),
                        QStringLiteral("<b>Успешно выполнено</b><br>автоматическое плановое резервное копирование "
                                       "базы данных:<br>")
                            + target.toHtmlEscaped());
        return true;
    }
    ShowInformation(QStringLiteral("Ошибка резервного копирования"),
                    QStringLiteral("<b>Не удается</b><br>выполнить автоматическое плановое резервное копирование "
                                   "базы данных:<br>")
                        + target.toHtmlEscaped() + QStringLiteral("<br><br>") + ResultMessage.toHtmlEscaped());
    return false;
}

// Three conditions in turn: a database file rather than a server, a copy that is due, and a user
// who is charged with making it. closeEvent calls this while the connection is still open.
void TDesktopForm::RunScheduledBackup()
{
    if (InternetServer)
        return;
    if (!IsBackupDue(LoadConstantValue(QStringLiteral("BackupMode")), LoadConstantValue(QStringLiteral("BackupLastTime")),
                     QDateTime::currentDateTime()))
        return;
    if (!UserMakesBackup(LoadConstantValue(QStringLiteral("BackupUserGroup")), UserID))
        return;
    CreateBackup(LoadConstantValue(QStringLiteral("BackupPath")));
}

// Closing can be refused only in the first two steps, before the log, the marks or the folders are
// touched. Child windows that closed before another one refused stay closed.
void TDesktopForm::closeEvent(QCloseEvent* e)
{
    if (ConfirmExit->isChecked()
        && !AskQuestion(QStringLiteral("Завершение работы"),
                        QStringLiteral("Вы действительно хотите <b>закрыть программу?</b>"))) {
        e->ignore();
        return;
    }
    // The open windows are asked first, so that one with unsaved edits can
    // ask in turn; one that stays open keeps the program running.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->close()) {
            e->ignore();
            return;
        }
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Закрытие Kalvaro"));
    if (ADOConnection1.isOpen() && UserID != 0) {
        // Each step has its own guard, so a failed log entry or backup still lets the marks be
        // cleared. The clean-up precedes the backup, and the user's marks are reset after it.
        quietly([&] { SaveToLog(QStringLiteral("Завершение работы")); });
        RunCleanupStatements(ADOConnection1);
        if (!InternetServer)
            quietly([&] { RunScheduledBackup(); });
        showMinimized();
        // The session mark and the open-order marks of the user.
        quietly([&] {
            db::Query q(ADOConnection1, QStringLiteral("update Пользователи set ST=0 where ID=:ID"));
            q.bind(QStringLiteral("ID"), UserID).exec();
        });
        quietly([&] { NoUseNow(-1); });
    }
    // Working copies of documents and temporary map pages.
    if (!AppDataDir.isEmpty())
        QDir(AppDataDir + QStringLiteral("Kalvaro/TempWord/")).removeRecursively();
    // With an empty ProgramDir these paths would be relative, and the removal would hit folders of
    // the same names in the current directory.
    if (!ProgramDir.isEmpty()) {
        QDir(ProgramDir + QStringLiteral("Карты/")).removeRecursively();
        QDir(ProgramDir + QStringLiteral("Маршруты/")).removeRecursively();
    }
    // The timers stop before the connection closes, so no later tick can reach for a closed
    // database.
    PingTimer->stop();
    SendTime->stop();
    ADOConnection1.close();
    e->accept();
}

}  // namespace kv
