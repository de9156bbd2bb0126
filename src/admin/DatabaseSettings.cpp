/*
 * Loads and stores the backup settings and moves the running program to another database file. The
 * switch goes through stages: refusals that change nothing, a trial opening on a separate
 * connection, the reopening of the program's own connection with its upgrade, and then the writing
 * of the path to the ini file. A database or start-up failure in the later stages leads back to
 * the former file and environment. The backup settings and the log entry come last, when nothing
 * can call for going back any more.
 */
#include "admin/DatabaseSettings.h"

#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/AppContext.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsStore.h"
#include "startup/ConnectionSettings.h"
#include "startup/DesktopStartup.h"
#include "startup/StartupFailure.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const QString kTitle = QStringLiteral("Ошибка настроек");

// The file can be opened as a database of this program's format.
QString checkDatabaseFile(const QString& path)
{
    // A connection of its own, so the program's current database stays open and untouched while
    // the chosen file is tried.
    db::Database probe;
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.filePath = path;
    try {
        probe.open(p);
    } catch (const db::DbError&) {
        return QStringLiteral("Файл <b>%1</b> не является базой данных программы.").arg(path.toHtmlEscaped());
    }
    const QString format = ReadDatabaseFormat(probe);
    probe.close();
    if (format != kDatabaseFormat)
        return QStringLiteral("Файл <b>%1</b> не является базой данных программы или имеет недопустимый формат.")
            .arg(path.toHtmlEscaped());
    return {};
}

}  // namespace

BackupSettings LoadBackupSettings(SettingsStore& settings)
{
    BackupSettings b;
    bool ok = false;
    const int mode = settings.LoadConstantValue(QStringLiteral("BackupMode")).trimmed().toInt(&ok);
    // Text that is no number, or a number outside 1 to 3, counts as 0: both "abc" and "7" switch
    // the scheduled backup off.
    b.Mode = ok && mode >= 1 && mode <= 3 ? mode : 0;
    b.Path = settings.LoadConstantValue(QStringLiteral("BackupPath"));
    b.UserGroup = settings.LoadConstantValue(QStringLiteral("BackupUserGroup"));
    b.LastTime = settings.LoadConstantValue(QStringLiteral("BackupLastTime"));
    return b;
}

void SaveBackupSettings(SettingsStore& settings, const BackupSettings& b)
{
    // The same range is kept on writing, so a mode out of range is stored as 0.
    settings.SaveConstantValue(QStringLiteral("BackupMode"), QString::number(b.Mode >= 1 && b.Mode <= 3 ? b.Mode : 0));
    settings.SaveConstantValue(QStringLiteral("BackupPath"), b.Path);
    settings.SaveConstantValue(QStringLiteral("BackupUserGroup"), b.UserGroup);
}

void ClearBackupLastTime(SettingsStore& settings)
{
    settings.SaveConstantValue(QStringLiteral("BackupLastTime"), QString());
}

QString DefaultDatabaseFile(const QString& programDir)
{
    return withSlash(QDir(programDir).absolutePath()) + kDatabaseFileName;
}

bool SameDatabaseFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // The canonical path resolves links but is empty for a file that does not exist, so two
    // different missing files would compare equal. If either is missing, the cleaned absolute
    // paths are compared instead.
    if (!fa.exists() || !fb.exists())
        return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Choosing the file already in use skips the check and the reopening, and just stores the path and
// the backup settings. The caller tells the outcome from the refusal in the result.
DatabaseSwitchResult ApplyDatabaseSettings(AppContext& ctx, const QString& typedPath, const BackupSettings& backup,
                                           const DatabaseUpgrade& upgrade)
{
    DatabaseSwitchResult r;
    if (!ctx.rights().ACCESS_CONTROL_SYSTEM) {
        r.refusal = catalogue::AccessDenied();
        return r;
    }
    DesktopEnvironment& env = ctx.env();
    db::Database& db = ctx.db();
    if (env.InternetServer || db.isServer()) {
        r.refusal = {kTitle, QStringLiteral("С базой данных на сервере <b>файл базы данных</b> не выбирается.")};
        return r;
    }
    const QString path = QDir::cleanPath(QFileInfo(typedPath.trimmed()).absoluteFilePath());
    if (typedPath.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        r.refusal = {kTitle, QStringLiteral("Путь к базе данных указан неверно.")};
        return r;
    }
    // A path the next start would take for a folder is not stored.
    if (!StartOpensAsFile(path)) {
        r.refusal = {kTitle, QStringLiteral("Файл базы данных <b>%1</b> не может быть открыт при запуске программы: "
                                            "переименуйте его в <b>%2</b> или дайте ему другое имя.")
                                 .arg(QFileInfo(path).fileName().toHtmlEscaped(), kDatabaseFileName)};
        return r;
    }
    // Worked out once, before env.WorkBase changes: the error handling of the ini file further
    // down still needs to know whether a switch took place.
    const bool other = !SameDatabaseFile(path, env.WorkBase);
    if (other) {
        if (const QString why = checkDatabaseFile(path); !why.isEmpty()) {
            r.refusal = {kTitle, why};
            return r;
        }
    }

    // The switch: the chosen file opened and brought up to date, or the
    // program back on its file as it was.
    const db::ConnectionParams before = db.params();
    // A whole copy, because the switch changes the file, the work folder and the data folders
    // together.
    const DesktopEnvironment envBefore = env;
    // Closes whichever database is open by now and puts the environment back before reopening the
    // former file. It escapes the reason itself, so callers pass plain text.
    const auto restore = [&](const QString& why) {
        if (db.isOpen())
            db.close();
        env = envBefore;
        db.open(before);
        r.refusal = {kTitle, QStringLiteral("Не удалось переключиться на базу данных <b>%1</b>:<br>%2<br><br>"
                                            "Программа продолжает работу с прежней базой данных.")
                                 .arg(path.toHtmlEscaped(), why.toHtmlEscaped())};
    };
    if (other) {
        db::ConnectionParams p = before;
        p.backend = db::Backend::SQLite;
        p.filePath = path;
        // If the file vanished after the check, opening must fail and not create an empty database
        // in its place.
        p.createIfMissing = false;
        // The same Database object is closed and reopened, so references to it held elsewhere in
        // the program stay valid.
        db.close();
        try {
            db.open(p);
            // Read again on the program's own connection, as the file may have changed since the
            // trial opening. The exception takes the same way back as a failed opening.
            if (ReadDatabaseFormat(db) != kDatabaseFormat)
                throw db::DbError(QStringLiteral("Недопустимый формат базы данных."));
            // The environment must name the new file and folders before the upgrade runs, since
            // the upgrade receives it.
            env.WorkBase = path;
            env.WorkDir = withSlash(QFileInfo(path).absolutePath());
            SetDataFolders(env);
            if (upgrade)
                upgrade(env, db);
        } catch (const db::DbError& e) {
            restore(e.message());
            return r;
        } catch (const StartupFailure& e) {
            restore(e.text);
            return r;
        }
    }

    // Only now the path: empty for the default file of start-up.
    const QString stored = SameDatabaseFile(path, DefaultDatabaseFile(env.ProgramDir)) ? QString() : path;
    // Written after the new file has opened and been upgraded, so a file that fails there does not
    // become the one for the next start.
    try {
        IniFile(QDir(env.ProgramDir).filePath(kConfigIni)).writeString(QStringLiteral("Common"),
                                                                      QStringLiteral("DataBasePath"), stored);
    } catch (const IniError& e) {
        // When the path cannot be stored, a completed switch is undone too, so that the running
        // program and the next start do not use different files. Without a switch there is nothing
        // to undo.
        if (other) {
            restore(e.message());
        } else {
            r.refusal = {kTitle, e.message().toHtmlEscaped()};
        }
        return r;
    }
    SaveBackupSettings(ctx.settings(), backup);
    ctx.SaveToLog(QStringLiteral("Изменение настроек базы данных: ") + path);
    if (QFileInfo::exists(QDir(env.ProgramDir).filePath(kConfigSet)))
        r.note = QStringLiteral("Рядом с программой есть файл <b>config.set</b>: при следующем запуске программа "
                                "откроет базу данных, указанную в нем, а не выбранную здесь.");
    return r;
}

}  // namespace kv
