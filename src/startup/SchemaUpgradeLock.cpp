#include "startup/SchemaUpgradeLock.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace kv::upgrade {

using db::DbError;
using db::Query;

namespace {

void waiting(const SchemaUpgradeOptions& o)
{
    if (o.status)
        o.status(QStringLiteral("Структура базы данных обновляется на другом рабочем месте. Ожидание…"));
}

void done(const SchemaUpgradeOptions& o)
{
    if (o.status)
        o.status({});
}

}  // namespace

UpgradeLock::UpgradeLock(db::Database& db, const SchemaUpgradeOptions& o) : m_db(db)
{
    const QString busy = QStringLiteral("Структура базы данных обновляется на другом рабочем месте.\n"
                                        "Повторите запуск программы позже.");
    if (db.isServer()) {
        // The lock is named after the database, since locks are shared by
        // all databases of a server and their names are limited to 64.
        const QByteArray hash = QCryptographicHash::hash(db.params().database.toUtf8(),
                                                         QCryptographicHash::Sha1).toHex();
        m_name = QStringLiteral("kalvaro-upgrade-") + QString::fromLatin1(hash.left(32));
        // Asked at once first: a start that has to wait says so.
        Query q(db, QStringLiteral("select GET_LOCK(:N, :T) as L"));
        try {
            q.bind(QStringLiteral("N"), m_name).bind(QStringLiteral("T"), 0).open();
            if (!q.isNull(QStringLiteral("L")) && q.integer(QStringLiteral("L")) != 1 && o.lockTimeoutSeconds > 0) {
                waiting(o);
                q.bind(QStringLiteral("T"), o.lockTimeoutSeconds).open();
            }
        } catch (const DbError& e) {
            throw SchemaUpgradeError(0, e.message());
        }
        done(o);
        if (q.isNull(QStringLiteral("L")))
            throw SchemaUpgradeError(0, QStringLiteral("Не удалось заблокировать базу данных для обновления."));
        if (q.integer(QStringLiteral("L")) != 1)
            throw SchemaUpgradeError(0, busy);
        m_held = true;
        return;
    }
    // A lock file beside the database file's real place serves every
    // workstation that opens it, whatever link or path it goes through.
    const QString real = db::RealFilePath(db.params().filePath);
    m_file = std::make_unique<QLockFile>(QFileInfo(real).absoluteDir().filePath(QStringLiteral("upgrade.lock")));
    // A lock left by a workstation that stopped on another computer is
    // taken over after an hour; one of this computer at once.
    m_file->setStaleLockTime(3600 * 1000);
    bool locked = m_file->tryLock(0);
    if (!locked && m_file->error() == QLockFile::LockFailedError && o.lockTimeoutSeconds > 0) {
        waiting(o);
        locked = m_file->tryLock(o.lockTimeoutSeconds * 1000);
    }
    done(o);
    if (!locked) {
        if (m_file->error() == QLockFile::LockFailedError)
            throw SchemaUpgradeError(0, busy);
        throw SchemaUpgradeError(0, QStringLiteral("Не удалось создать файл блокировки в папке базы данных \"%1\".")
                                        .arg(QDir::toNativeSeparators(QFileInfo(real).absolutePath())));
    }
}

UpgradeLock::~UpgradeLock()
{
    if (m_held) {
        try {
            Query q(m_db, QStringLiteral("select RELEASE_LOCK(:N) as L"));
            q.bind(QStringLiteral("N"), m_name).open();
        } catch (const DbError&) {
            // A lost connection has released the lock with it.
        }
    }
}

}  // namespace kv::upgrade
