#include "startup/windows/DesktopLife.h"

#include "order/CalcFormulas.h"
#include "order/OpenOrderMarks.h"
#include "platform/db/Query.h"
#include "platform/net/Waiting.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/Messages.h"
#include "startup/DatabaseMaintenance.h"
#include "startup/SendModeLock.h"
#include "startup/windows/DesktopUpdate.h"
#include "ui/ErrorReport.h"
#include "ui/WindowSize.h"
#include "ui/StatusPanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <utility>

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

TDesktopLife::TDesktopLife(TDesktopForm& desk) : QObject(&desk), m_desk(desk), m_ctx(desk.ctx())
{
    PingTimer = new QTimer(this);
    PingTimer->setInterval(60000);
    connect(PingTimer, &QTimer::timeout, this, ui::Guard(this, &TDesktopLife::PingTimerTimer));
    SendTime = new QTimer(this);
    SendTime->setInterval(15000);
    connect(SendTime, &QTimer::timeout, this, ui::Guard(this, &TDesktopLife::SendTimeTimer));
    desk.OnCloseQuery = [this] { return FormCloseQuery(); };
    desk.OnClose = [this] { FormClose(); };
    Update = new TDesktopUpdate(desk);
}

TDesktopLife::~TDesktopLife()
{
    m_desk.OnCloseQuery = nullptr;
    m_desk.OnClose = nullptr;
}

void TDesktopLife::UserAuthorization()
{
    if (BindCommands)
        std::exchange(BindCommands, {})();
    m_ctx.SaveToLog(QStringLiteral("Вход в систему"));
    m_desk.HideUnavailableCommands();
    m_ctx.rights().LoadRights(m_ctx.db(), m_ctx.session().Status_ID);
    m_desk.LoadUserSetting();
    m_desk.LoadOrderStates();
    // The journal reads its column set with the user's settings when it
    // opens; the settings view fills its column page from the journal.
    m_desk.LoadFavorites();
    m_desk.ApplyRights();
    m_desk.ApplyQuickAccessBar();
    LoadProfitRules(m_ctx.db(), m_ctx.caches());
    // Maximised as the user left it, and at the first start (nothing stored
    // yet); otherwise a normal window that fills the screen's work area.
    if (m_desk.LoadParamValue(QStringLiteral("MaxWindowState")) != 0) {
        m_desk.showMaximized();
    } else {
        m_desk.showNormal();
        ui::PlaceInWorkArea(&m_desk, true);
    }
    m_desk.StatusBar->setPanelText(3, m_ctx.session().UserFullName);
    // The own firms, the currencies and payment wordings, the request blanks:
    // after the options (the currency, the firm multi-selection) and the
    // rights (the group of printed requests).
    m_desk.LoadFirmList();
    m_desk.LoadFinances();
    m_desk.LoadBlanks();
}

void TDesktopLife::StartTimers()
{
    PingTimer->start();
    SendTime->start();
    Update->Start();
}

void TDesktopLife::PingTimerTimer()
{
    try {
        m_ctx.CheckConnection();
    } catch (const db::DbError& e) {
        // The timer keeps running and tries again a minute later.
        ui::ShowApplicationError(e.message());
    }
}

void TDesktopLife::SendTimeTimer()
{
    if (!m_ctx.options().system.MobileSending || SendModeLock::isHeld(m_ctx.env().WorkDir))
        return;
    if (startSendRun)
        startSendRun();
    else
        QProcess::startDetached(QApplication::applicationFilePath(), {QStringLiteral("SendMode")});
}

namespace {

// What the sweep of files no row names did, for the end message.
QString sweptText(const SweepResult& swept)
{
    QString text;
    if (swept.removed > 0)
        text += QStringLiteral("<br>Удалено файлов, не указанных ни в одной записи: <b>%1</b> (%2 МБ).")
                    .arg(swept.removed)
                    .arg(QString::number(double(swept.bytes) / (1024.0 * 1024.0), 'f', 1));
    if (!swept.problems.isEmpty())
        text += QStringLiteral("<br>Не удалось удалить: ") + swept.problems.join(QStringLiteral("; ")).toHtmlEscaped();
    return text;
}

}  // namespace

void TDesktopLife::CompactDatabaseBtnClick(bool compact)
{
    const QStringList errors = RunCleanupStatements(m_ctx.db());
    if (!compact)
        return;
    // The files no row names go first (whatever the compaction does).
    const SweepResult swept = RemoveUnnamedFiles(m_ctx);
    if (m_ctx.env().InternetServer)
        return;
    if (!errors.isEmpty()) {
        QStringList lines;
        for (const QString& e : errors)
            lines << e.toHtmlEscaped();
        ShowInformation(QStringLiteral("Ошибка операции"), lines.join(QStringLiteral("<br>")));
        return;
    }
    ResultMessage = CompactDatabaseFile(m_ctx.db());
    if (!ResultMessage.isEmpty())
        ShowInformation(QStringLiteral("Ошибка операции"), ResultMessage.toHtmlEscaped() + sweptText(swept));
    else
        ShowInformation(QStringLiteral("Выполнено"),
                        QStringLiteral("<b>База данных</b> успешно <b>сжата</b> и <b>восстановлена</b>.") + sweptText(swept));
}

void TDesktopLife::ReserveDatabaseBtnClick()
{
    const QString suggested = BackupFileName(m_ctx.clock().today());
    QString file;
    if (chooseBackupFile) {
        file = chooseBackupFile(suggested);
    } else {
        QFileDialog dialog(&m_desk, QStringLiteral("Сохранить резервную копию базы данных"),
                           QDir(QDir::homePath()).filePath(suggested),
                           QStringLiteral("Базы данных Kalvaro (*.KV)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("KV"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    if (file.isEmpty())
        return;
    ResultMessage = BackupDatabaseTo(m_ctx.db(), file);
    if (ResultMessage.isEmpty()) {
        m_ctx.SaveToLog(QStringLiteral("Резервная копия базы данных"));
        ShowInformation(QStringLiteral("Выполнено"),
                        QStringLiteral("<b>Резервная копия</b> файла базы данных <b>успешно сохранена</b>."));
    } else {
        ShowInformation(QStringLiteral("Ошибка операции"), ResultMessage.toHtmlEscaped());
    }
}

bool TDesktopLife::CreateBackup(const QString& UserPath)
{
    const QString target = BackupFolder(UserPath, m_ctx.env().ProgramDir) + BackupFileName(m_ctx.clock().today());
    ResultMessage = BackupDatabaseTo(m_ctx.db(), target);
    if (ResultMessage.isEmpty() && QFileInfo::exists(target)) {
        m_desk.SaveConstantValue(QStringLiteral("BackupLastTime"), BackupTimeText(m_ctx.clock().now()));
        m_ctx.SaveToLog(QStringLiteral("Автоматическая плановая резервная копия базы данных"));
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

void TDesktopLife::RunScheduledBackup()
{
    if (m_ctx.env().InternetServer)
        return;
    if (!IsBackupDue(m_desk.LoadConstantValue(QStringLiteral("BackupMode")),
                     m_desk.LoadConstantValue(QStringLiteral("BackupLastTime")), m_ctx.clock().now()))
        return;
    if (!UserMakesBackup(m_desk.LoadConstantValue(QStringLiteral("BackupUserGroup")), m_ctx.session().UserID))
        return;
    CreateBackup(m_desk.LoadConstantValue(QStringLiteral("BackupPath")));
}

bool TDesktopLife::FormCloseQuery()
{
    // A request being waited for ends first (its time-out is short).
    if (net::IsWaiting())
        return false;
    if (Update->Downloading()) {
        ShowInformation(QStringLiteral("Идет загрузка обновления"),
                        QStringLiteral("Пожалуйста, дождитесь окончания загрузки обновления."));
        return false;
    }
    return !m_ctx.options().system.ConfirmExit
           || AskQuestion(QStringLiteral("Завершение работы"),
                          QStringLiteral("Вы действительно хотите <b>закрыть программу?</b>"));
}

void TDesktopLife::FormClose()
{
    // The taskbar shows the window's caption: it tells that the program is
    // closing. (No application display name: the window system would append
    // it to every caption.)
    m_desk.setWindowTitle(QStringLiteral("Закрытие Kalvaro"));
    db::Database& db = m_ctx.db();
    const DesktopEnvironment& env = m_ctx.env();
    if (db.isOpen() && m_ctx.session().UserID != 0) {
        quietly([&] { m_ctx.SaveToLog(QStringLiteral("Завершение работы")); });
        RunCleanupStatements(db);
        // Once a day, by the first workstation that closes: the files no
        // row names.
        quietly([&] {
            if (UnnamedFilesSweepDue(db, m_ctx.clock().today()))
                RemoveUnnamedFiles(m_ctx);
        });
        if (!env.InternetServer)
            quietly([&] { RunScheduledBackup(); });
        m_desk.showMinimized();
        // The options, the favourites and the end of the session mark, then
        // the open-order marks of the user.
        quietly([&] { m_desk.SaveUserSetting(); });
        quietly([&] { NoUseNow(m_ctx, -1); });
    }
    // Working copies of documents and temporary map pages.
    if (!env.AppDataDir.isEmpty())
        QDir(env.AppDataDir + QStringLiteral("Kalvaro/TempWord/")).removeRecursively();
    if (!env.ProgramDir.isEmpty()) {
        QDir(env.ProgramDir + QStringLiteral("Карты/")).removeRecursively();
        QDir(env.ProgramDir + QStringLiteral("Маршруты/")).removeRecursively();
    }
    PingTimer->stop();
    SendTime->stop();
    db.close();
}

}  // namespace kv
