#include "startup/DatabaseMaintenance.h"

#include "platform/db/DateText.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteFunctions.h"
#include "order/OrderFiles.h"
#include "performers/CounterpartyFiles.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>

namespace kv {

namespace {

const QString kSweepDateKey = QStringLiteral("FileSweepDate");

const char* const kCleanup[] = {
    "delete from Заказы where НачалоЗаказа is null",
    "update Заказы set Счет_ID=0 where Счет_ID is null",
    "update Заказы set СФ_ID=0 where СФ_ID is null",
    "update Заказы set Акт_ID=0 where Акт_ID is null",
    "update Заказы set УПД_ID=0 where УПД_ID is null",
    "update Заказы set ИспСчет_ID=0 where ИспСчет_ID is null",
    "update Заказы set ИспСФ_ID=0 where ИспСФ_ID is null",
    "update Заказы set ИспАкт_ID=0 where ИспАкт_ID is null",
    "update Заказы set ИспКонтакт_ID=1 where ИспКонтакт_ID is null or ИспКонтакт_ID=0",
    "update Платежи set ContractType=1 where ContractType is null",
    "update ИспПлатежи set ContractType=1 where ContractType is null",
    "delete from Инфо where ПозИнфо=''",
    "delete from Доставлены where Доставлен=False and НомерДокумента='' and Комментарий=''",
    "delete from BusyInfo where Order_ID in (select ID from Заказы where Done=True)",
};

QString sqliteError(sqlite3* h)
{
    return QString::fromUtf8(sqlite3_errmsg(h));
}

// Copies the whole database src into the file dest (one transaction).
QString copyDatabase(sqlite3* src, const QString& dest, int busyTimeoutMs)
{
    sqlite3* out = nullptr;
    const QByteArray path = QFile::encodeName(dest);
    if (sqlite3_open_v2(path.constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString e = out ? sqliteError(out) : QStringLiteral("out of memory");
        sqlite3_close(out);
        return e;
    }
    sqlite3_busy_timeout(out, busyTimeoutMs);
    sqlite3_backup* b = sqlite3_backup_init(out, "main", src, "main");
    if (!b) {
        const QString e = sqliteError(out);
        sqlite3_close(out);
        return e;
    }
    // The busy handler of the destination waits for other writers; a source
    // that is busy is retried within the same time.
    int rc = SQLITE_OK;
    int waited = 0;
    do {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= busyTimeoutMs)
                break;
            sqlite3_sleep(50);
            waited += 50;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    const QString e = rc == SQLITE_DONE ? QString() : sqliteError(out);
    sqlite3_close(out);
    return e;
}

// Copies the whole database src into the connection dest, which holds its
// file alone (one transaction there).
QString copyInto(sqlite3* src, sqlite3* dest)
{
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b)
        return sqliteError(dest);
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE ? QString() : sqliteError(dest);
}

// SQLite's check of the open file through the program's connection (the
// collation CI is registered there): "" when it finds nothing, else its
// message. The quick check reads every page and every tree; it does not
// compare indexes with their tables, which a compaction rebuilds anyway.
QString checkFile(db::Database& db)
{
    QStringList problems;
    try {
        db::Query q(db, QStringLiteral("pragma quick_check(10)"));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString r = q.value(0).toString();
            if (r != u"ok")
                problems << r;
        }
    } catch (const db::DbError& e) {
        // A file another workstation holds is busy, not damaged.
        if (e.message().startsWith(db::busyFileText()))
            return e.message();
        problems << e.message();
    }
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Файл базы данных поврежден: %1").arg(problems.join(QStringLiteral("; ")));
}

QString tempNameBeside(const QString& file, const QString& prefix)
{
    QTemporaryFile t(QFileInfo(file).absolutePath() + u'/' + prefix + QStringLiteral("XXXXXX.tmp"));
    if (!t.open())
        return {};
    const QString name = t.fileName();
    t.close();
    t.remove();  // only the name is wanted
    return name;
}

}  // namespace

QStringList RunCleanupStatements(db::Database& db)
{
    QStringList errors;
    for (const char* sql : kCleanup) {
        try {
            db.exec(QString::fromUtf8(sql));
        } catch (const db::DbError& e) {
            errors << e.message();
        }
    }
    return errors;
}

SweepResult RemoveUnnamedFiles(AppContext& ctx)
{
    SweepResult r;
    const std::unique_ptr<OrderFileStore> orders = MakeOrderFileStore(ctx);
    r += SweepOrderFiles(ctx.db(), *orders);
    r += SweepCardFiles(ctx);
    try {
        db::Query up(ctx.db(), ctx.dialect().upsert(QStringLiteral("Константы"), {QStringLiteral("Ключ")}, {QStringLiteral("Значение")}));
        up.bind(QStringLiteral("Ключ"), kSweepDateKey)
            .bind(QStringLiteral("Значение"), ctx.clock().today().toString(Qt::ISODate))
            .exec();
    } catch (const db::DbError& e) {
        r.problems << e.message();
    }
    return r;
}

bool UnnamedFilesSweepDue(db::Database& db, const QDate& today)
{
    db::Query q(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ"));
    q.bind(QStringLiteral("Ключ"), kSweepDateKey).open();
    const QDate last = q.eof() ? QDate() : QDate::fromString(q.str(QStringLiteral("Значение")), Qt::ISODate);
    return !last.isValid() || last < today;
}

QString CompactDatabaseFile(db::Database& db, int busyTimeoutMs, const std::function<void()>& whileHeld)
{
    sqlite3* h = db.sqliteHandle();
    if (!h)
        return QStringLiteral("Сжатие доступно только для файла базы данных.");
    if (const QString damaged = checkFile(db); !damaged.isEmpty())
        return damaged;
    // The file for this connection alone, from the copy to its return: no
    // other workstation may have it open, and none opens it meanwhile.
    QString why;
    if (!db.holdFileAlone(&why))
        return QStringLiteral("Сжатие невозможно: %1 Закройте программу на других рабочих местах и повторите "
                              "сжатие.")
            .arg(why);
    // SQLite's own exclusive lock as well, kept between the statements, for
    // whatever else (another program) might reach the file.
    const QString file = db.params().filePath;
    QString copy;
    QString error;
    sqlite3_busy_timeout(h, busyTimeoutMs);
    try {
        db.exec(QStringLiteral("pragma locking_mode=exclusive"));
        db.exec(QStringLiteral("begin exclusive"));
        db.exec(QStringLiteral("commit"));
    } catch (const db::DbError& e) {
        error = e.message();
    }
    sqlite3_busy_timeout(h, db.params().busyTimeoutMs);
    if (error.isEmpty()) {
        copy = tempNameBeside(file, QStringLiteral("KV"));
        if (copy.isEmpty())
            error = QStringLiteral("Не удается создать временный файл рядом с файлом базы данных.");
    }
    if (error.isEmpty()) {
        try {
            db::Query(db, QStringLiteral("vacuum into :Копия")).bind(QStringLiteral("Копия"), copy).exec();
        } catch (const db::DbError& e) {
            error = e.message();
        }
    }
    if (error.isEmpty() && whileHeld)
        whileHeld();
    // The compacted copy is checked before it replaces anything, then copied
    // back into the file through this connection, in one transaction.
    sqlite3* c = nullptr;
    if (error.isEmpty()) {
        if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error = c ? sqliteError(c) : QStringLiteral("out of memory");
        } else if (QString e; !db::registerSqliteFunctions(c, &e)) {
            error = e;
        } else {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(c, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW) {
                const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                if (r != u"ok")
                    error = r;
            } else {
                error = sqliteError(c);
            }
            sqlite3_finalize(st);
            if (error.isEmpty())
                error = copyInto(c, h);
        }
        sqlite3_close(c);
    }
    if (!copy.isEmpty())
        QFile::remove(copy);
    // Back to sharing: the lock goes with the next read.
    try {
        db.exec(QStringLiteral("pragma locking_mode=normal"));
        db::Query(db, QStringLiteral("select count(*) from sqlite_master")).open();
    } catch (const db::DbError& e) {
        if (error.isEmpty())
            error = e.message();
    }
    db.releaseFileAlone();
    return error;
}

QString BackupDatabaseTo(db::Database& db, const QString& target, int busyTimeoutMs)
{
    sqlite3* h = db.sqliteHandle();
    if (!h)
        return QStringLiteral("Резервная копия делается только для файла базы данных.");
    const QFileInfo fi(target);
    if (fi.exists() && fi.canonicalFilePath() == QFileInfo(db.params().filePath).canonicalFilePath())
        return QStringLiteral("Резервную копию нельзя сохранить поверх рабочего файла базы данных.");
    if (const QString damaged = checkFile(db); !damaged.isEmpty())
        return damaged;
    if (!QDir().mkpath(fi.absolutePath()))
        return QStringLiteral("Не удается создать папку %1").arg(fi.absolutePath());
    const QString temp = tempNameBeside(target, QStringLiteral("DataBASE_"));
    if (temp.isEmpty())
        return QStringLiteral("Не удается записать в папку %1").arg(fi.absolutePath());
    QString error = copyDatabase(h, temp, busyTimeoutMs);
    if (error.isEmpty()
        && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0)
        error = QStringLiteral("Не удается записать файл %1").arg(fi.absoluteFilePath());
    if (!error.isEmpty())
        QFile::remove(temp);
    return error;
}

QString BackupFileName(const QDate& day)
{
    return QStringLiteral("DataBASE_") + day.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".KV");
}

QString BackupFolder(const QString& setting, const QString& programDir)
{
    QString dir = setting.trimmed();
    if (dir.isEmpty())
        dir = QDir(programDir).filePath(QStringLiteral("Резервные копии"));
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool IsBackupDue(const QString& mode, const QString& lastTime, const QDateTime& now)
{
    bool ok = false;
    const int m = mode.trimmed().toInt(&ok);
    if (!ok || m == 0)
        return false;
    QDateTime last = db::parseDateTimeText(lastTime);
    if (!last.isValid())
        last = now.addSecs(-2160LL * 3600);
    const qint64 hours = m == 1 ? 24 : m == 2 ? 168 : m == 3 ? 720 : 0;
    return now > last.addSecs(hours * 3600);
}

bool UserMakesBackup(const QString& userGroup, int userId)
{
    if (userGroup.trimmed().isEmpty())
        return true;
    for (const QString& part : userGroup.split(u','))
        if (part.trimmed() == QString::number(userId))
            return true;
    return false;
}

QString BackupTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace kv
