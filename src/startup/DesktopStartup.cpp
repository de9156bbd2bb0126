#include "startup/DesktopStartup.h"

#include "journal/OrdersListQuery.h"
#include "platform/db/Query.h"
#include "platform/sys/SystemInfo.h"
#include "startup/CurrentSchema.h"
#include "startup/StartupFailure.h"
#include "shell/VatRates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrlQuery>

namespace kv {

namespace {

void writeReleaseNotes(const QString& programDir)
{
    const QString path = QDir(programDir).filePath(QStringLiteral("Innovations.txt"));
    const QString notes = BuiltInReleaseNotes();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const bool same = QString::fromUtf8(f.readAll()) == notes;
        f.close();
        if (same)
            return;
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(notes.toUtf8());
}

// Blanks shipped beside the program are kept read-only so that a document
// filled from one is never saved over it.
void protectBlanks(const QString& programDir)
{
    const QDir blanks(QDir(programDir).filePath(QStringLiteral("Бланки")));
    if (!blanks.exists())
        return;
    for (const QFileInfo& fi : blanks.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (!fi.isWritable())
            continue;
        QFile::setPermissions(fi.absoluteFilePath(),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

}  // namespace

QString BuiltInReleaseNotes()
{
    QFile f(QStringLiteral(":/startup/Innovations.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString ReadDatabaseFormat(db::Database& db)
{
    try {
        db::Query q(db, QStringLiteral("select Значение from Константы where Ключ='Ver_DB'"));
        q.open();
        return q.eof() ? QString() : q.str(QStringLiteral("Значение"));
    } catch (const db::DbError&) {
        return {};
    }
}

int NormaliseVat(db::Database& db, SettingsStore& settings, const QDate& today)
{
    const int standard = StandardVatRate(today);
    db::Query q(db, QStringLiteral("select Значение from Константы where Ключ='НДС'"));
    q.open();
    if (q.eof())
        return standard;
    bool ok = false;
    const int v = q.str(QStringLiteral("Значение")).trimmed().toInt(&ok);
    if (!ok)
        return standard;
    // A standard rate of an earlier law is today's standard rate.
    if (VatRateOn(today, v) != v) {
        // A database that takes no writes now (a read-only file, another
        // workstation's lock) still opens with the rate of the law; the next
        // start stores it.
        try {
            settings.SaveConstantValue(QStringLiteral("НДС"), QString::number(standard));
        } catch (const db::DbError&) {
        }
        return standard;
    }
    return v;
}

void SetDataFolders(DesktopEnvironment& env)
{
    env.DocDir = env.WorkDir + QStringLiteral("Файлы/");
    env.WebDocDir = QStringLiteral("/kv-files/");
    env.MisDocDir = env.WorkDir + QStringLiteral("Поручения/");
    env.WebMisDocDir = QStringLiteral("/kv-mission/");
    env.ActDocDir = env.WorkDir + QStringLiteral("Действия/");
    env.WebActDocDir = QStringLiteral("/kv-actions/");
    env.CardDir = env.WorkDir + QStringLiteral("Документы/");
    env.WebCardDir = QStringLiteral("/kv-docs/");
}

void RunDesktopCreate(DesktopEnvironment& env, db::Database& db, SettingsStore& settings,
                      const SchemaUpgrade& upgrade)
{
    // What every text column holds, read from the program's schema when a
    // store or an editor first asks.
    UseCurrentSchemaLengths();
    env.ProgramDir = withSlash(env.ProgramDir);
    env.AppDataDir = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    env.CurrentVersion = GetExeFileVersion();

    // Settings and the connection's plan.
    env.Settings = ProgramSettings::read(env.ProgramDir);
    env.Config = ReadConnectionConfig(env.ProgramDir);
    const ConnectionPlan plan = PlanConnection(env.Config, env.ProgramDir, env.Settings);
    env.InternetServer = plan.InternetServer;
    env.TerminalMode = plan.TerminalMode;
    env.WorkBase = plan.InternetServer ? QString() : plan.WorkBase;
    env.WorkDir = plan.WorkDir;

    // Connect. A server that does not answer keeps the start waiting for the
    // connect time-out of the connection (it covers the greeting as well):
    // the splash says what for.
    db::ConnectionParams p = plan.params;
    const QString where = plan.InternetServer
        ? p.host + u':' + QString::number(p.port)
        : QDir::toNativeSeparators(plan.WorkBase);
    auto status = [&env](const QString& text) {
        if (env.StartupStatus)
            env.StartupStatus(text);
    };
    status(plan.InternetServer ? QStringLiteral("Подключение к серверу %1…").arg(where)
                               : QStringLiteral("Открытие файла базы данных %1…").arg(where));
    // Kept with the connection for its reconnections: the environment lives
    // as long as it.
    p.onWait = [&env] {
        if (env.StartupStatus)
            env.StartupStatus(QStringLiteral("Файл базы данных занят: на другом рабочем месте выполняется его сжатие. "
                                             "Ожидание…"));
    };
    try {
        db.open(p);
    } catch (const db::DbError& e) {
        status({});
        const QString what = plan.InternetServer
            ? QStringLiteral("Сервер: %1, база данных \"%2\".").arg(where, p.database)
            : QStringLiteral("Файл: %1").arg(where);
        throw StartupFailure(QStringLiteral("Ошибка"),
                             QStringLiteral("Невозможно подключиться к базе данных.\n%1\nПричина: %2")
                                 .arg(what, e.message()),
                             QStringLiteral("Невозможно подключиться к базе данных"));
    }
    status({});

    SetDataFolders(env);
    env.Ati = QFileInfo::exists(env.ProgramDir + QStringLiteral("ati.api"));

    // The format gate: only a database of this program's format is opened.
    if (ReadDatabaseFormat(db) != kDatabaseFormat) {
        db.close();
        throw StartupFailure(QStringLiteral("Ошибка"), QStringLiteral("Недопустимый формат базы данных."));
    }

    env.NDS = NormaliseVat(db, settings, QDate::currentDate());

    if (env.Mode == RunMode::SendMode)
        return;

    writeReleaseNotes(env.ProgramDir);

    // A failed step stops the start: its message is shown and the program
    // ends, and the next start goes on from the last step confirmed.
    if (upgrade) {
        try {
            upgrade(env, db);
        } catch (const StartupFailure&) {
            db.close();
            throw;
        }
    }

    env.OrdersListQuery = BuildOrdersListQuery(env.InternetServer);
    env.CurBeginDate = env.CurEndDate = QDateTime::currentDateTime();
    env.LastTracking = QDateTime::currentDateTime().addSecs(-600);
    protectBlanks(env.ProgramDir);
}

}  // namespace kv
