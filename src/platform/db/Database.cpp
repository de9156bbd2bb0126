#include "platform/db/Database.h"

#include "platform/db/SqliteFunctions.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kv::db {

namespace {

QAtomicInt g_connectionCounter;

// The lock file beside a database file: beside its real place, so that
// every workstation holds the same lock whatever link or path it opened the
// file through.
QString usersFile(const QString& databaseFile)
{
    return RealFilePath(databaseFile) + QStringLiteral("-lock");
}

// A lock on the first byte of the lock file, owned by the open file (not by
// the process): two connections of one program see each other's locks as
// well as those of other programs and computers.
bool lockUsers(int fd, short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

}  // namespace

QString RealFilePath(const QString& path)
{
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + u'/' + file.fileName();
}

bool MapsFilePages(const QByteArray& fileSystemType)
{
    static const QByteArray local[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "zfs", "bcachefs", "tmpfs", "overlay"};
    return std::find(std::begin(local), std::end(local), fileSystemType) != std::end(local);
}

namespace {

// The server's messages are UTF-8 (the connection's character set), but the
// driver hands them over as Latin-1: "Unknown column 'Ð¤...'" for a Cyrillic
// name. A text whose every character is one byte, and whose bytes are UTF-8
// with at least one character of several bytes, is read again as UTF-8.
QString fromMisreadUtf8(const QString& text)
{
    bool wide = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        wide |= c.unicode() >= 0x80;
    }
    if (!wide)
        return text;
    const QByteArray bytes = text.toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? text : decoded;
}

}  // namespace

QString busyFileText()
{
    return QStringLiteral("База данных занята: на другом рабочем месте с ней выполняется долгая операция "
                          "(например, сжатие или обновление структуры). Повторите действие позже.");
}

QString sqliteErrorText(int code, const QString& message)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? busyFileText() : message;
}

QString errorText(const QSqlError& e)
{
    QString t = fromMisreadUtf8(e.databaseText().trimmed());
    if (t.isEmpty())
        t = fromMisreadUtf8(e.text().trimmed());
    // The file driver names SQLite's result code; the server's codes are
    // others (and never this text).
    bool isCode = false;
    const int code = e.nativeErrorCode().toInt(&isCode);
    if (isCode && (t == u"database is locked" || t.startsWith(QStringLiteral("database table is locked"))))
        return sqliteErrorText(code, t);
    return t;
}

Database::Database()
    : m_name(QStringLiteral("kv-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Database::open(const ConnectionParams& params)
{
    close();
    m_params = params;
    m_dialect = Dialect(params.backend);
    if (params.backend == Backend::SQLite)
        openSqlite();
    else
        openServer();
}

void Database::openSqlite()
{
    const QString path = m_params.filePath;
    if (!m_params.createIfMissing && !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    if (!QSqlDatabase::contains(m_name))
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    else
        m_db = QSqlDatabase::database(m_name, false);
    // A URI so that a missing file is never created by accident.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(m_params.createIfMissing ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
    m_db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, m_params.busyTimeoutMs)));
    takeFileShare();
    if (!m_db.open()) {
        dropFileShare();
        throw DriverError(errorText(m_db.lastError()));
    }

    sqlite3* handle = sqliteHandle();
    QString error;
    if (!handle || !registerSqliteFunctions(handle, &error)) {
        m_db.close();
        dropFileShare();
        throw DbError(handle ? error : QStringLiteral("Нет доступа к соединению SQLite"));
    }
    // SQLite opens lazily: read the schema now so that a file that is not a
    // database fails here, not at the first query.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QString msg = errorText(q.lastError());
        q.finish();
        m_db.close();
        dropFileShare();
        throw DriverError(msg);
    }
    q.finish();
    exec(QStringLiteral("pragma foreign_keys = off"));
    // On a disk of this machine the pages are read through a memory map (up
    // to SQLite's own bound, some 2 GB): a reload of a list or a report then
    // reads the system's cached pages in place instead of copying each. A
    // file reached through a link is judged by the folder it really lies in.
    if (MapsFilePages(QStorageInfo(QFileInfo(RealFilePath(path)).absolutePath()).fileSystemType()))
        exec(QStringLiteral("pragma mmap_size = 2147418112"));
}

void Database::takeFileShare()
{
    dropFileShare();
    const QByteArray path = QFile::encodeName(usersFile(m_params.filePath));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A folder that cannot be written holds no lock file: such a file is
    // not compacted either.
    if (fd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    while (!lockUsers(fd, F_RDLCK)) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            // A file system without such locks: the file is used unmarked.
            ::close(fd);
            return;
        }
        if (!told && m_params.onWait) {
            told = true;
            m_params.onWait();
        }
        if (waited.elapsed() >= m_params.busyTimeoutMs) {
            ::close(fd);
            throw DbError(QStringLiteral("Файл базы данных занят: на другом рабочем месте выполняется его сжатие. "
                                         "Повторите попытку позже."));
        }
        QThread::msleep(20);
    }
    m_usersFd = fd;
}

void Database::dropFileShare()
{
    if (m_usersFd >= 0)
        ::close(m_usersFd);
    m_usersFd = -1;
}

bool Database::holdFileAlone(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (isServer() || !isOpen())
        return fail(QStringLiteral("Файл базы данных не открыт."));
    if (m_usersFd < 0)
        return fail(QStringLiteral("Не удается проверить, открыт ли файл базы данных на других рабочих местах: "
                                   "нет доступа к файлу %1.")
                        .arg(usersFile(m_params.filePath)));
    if (lockUsers(m_usersFd, F_WRLCK))
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return fail(QStringLiteral("Файл базы данных открыт на другом рабочем месте."));
    if (errno == EBADF)
        return fail(QStringLiteral("Нет права записи в файл %1.").arg(usersFile(m_params.filePath)));
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
}

void Database::releaseFileAlone()
{
    if (m_usersFd >= 0)
        lockUsers(m_usersFd, F_RDLCK);
}

void Database::openServer()
{
    if (!QSqlDatabase::contains(m_name))
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    else
        m_db = QSqlDatabase::database(m_name, false);
    m_db.setHostName(m_params.host);
    m_db.setPort(m_params.port);
    m_db.setUserName(m_params.user);
    m_db.setPassword(m_params.password);
    m_db.setDatabaseName(m_params.database);
    m_db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1")
                               .arg(m_params.connectTimeoutSeconds));
    if (!m_db.open())
        throw DriverError(errorText(m_db.lastError()));
    exec(QStringLiteral("set names utf8mb4 collate utf8mb4_general_ci"));
}

sqlite3* SqliteHandleOf(const QSqlDatabase& db)
{
    if (!db.isValid())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.constData());
    return nullptr;
}

sqlite3* Database::sqliteHandle()
{
    if (!m_db.isValid() || isServer())
        return nullptr;
    return SqliteHandleOf(m_db);
}

void Database::close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    dropFileShare();
    m_depth = 0;
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

bool Database::ping()
{
    if (!isOpen())
        return false;
    if (!isServer())
        return true;
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("select 1"));
}

void Database::reconnect()
{
    const ConnectionParams p = m_params;
    close();
    open(p);
}

void Database::exec(const QString& sql)
{
    noteStatement(sql);
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        throw DriverError(errorText(q.lastError()), sql);
}

void Database::beginTransaction(Isolation isolation)
{
    if (m_depth == 0) {
        if (!isServer()) {
            exec(QStringLiteral("begin immediate"));
        } else {
            // For the next transaction only.
            if (isolation == Isolation::ReadCommitted)
                exec(QStringLiteral("set transaction isolation level read committed"));
            exec(QStringLiteral("start transaction"));
        }
    } else {
        exec(QStringLiteral("savepoint kv_%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::beginRead()
{
    if (m_depth > 0) {
        exec(QStringLiteral("savepoint kv_%1").arg(m_depth));
    } else if (!isServer()) {
        // Deferred: the first read takes the shared lock, kept to the end.
        exec(QStringLiteral("begin"));
    } else {
        exec(QStringLiteral("set transaction isolation level repeatable read"));
        exec(QStringLiteral("start transaction with consistent snapshot, read only"));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("Нет открытой транзакции"));
    // The level stays open until the database has ended it: a COMMIT or a
    // RELEASE that fails leaves it for the guard to roll back.
    if (m_depth == 1)
        exec(QStringLiteral("commit"));
    else
        exec(QStringLiteral("release savepoint kv_%1").arg(m_depth - 1));
    --m_depth;
    if (m_depth == 0) {
        // Stored: what waited for it runs now, each once.
        auto waiting = std::move(m_afterCommit);
        m_afterCommit.clear();
        for (auto& [level, f] : waiting)
            f();
    } else {
        // Kept by the enclosing level, rolled back with it.
        for (auto& entry : m_afterCommit)
            entry.first = std::min(entry.first, m_depth);
    }
}

void Database::afterCommit(std::function<void()> f)
{
    if (m_depth == 0)
        f();
    else
        m_afterCommit.emplace_back(m_depth, std::move(f));
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    const int level = m_depth;
    std::erase_if(m_afterCommit, [level](const auto& entry) { return entry.first >= level; });
    --m_depth;
    if (m_depth == 0) {
        // SQLite may have rolled back by itself already (a failed COMMIT
        // after a full disk, an interrupted statement).
        sqlite3* h = sqliteHandle();
        if (h && sqlite3_get_autocommit(h))
            return;
        exec(QStringLiteral("rollback"));
    } else {
        exec(QStringLiteral("rollback to savepoint kv_%1").arg(m_depth));
        exec(QStringLiteral("release savepoint kv_%1").arg(m_depth));
    }
}

Transaction::Transaction(Database& db, Isolation isolation) : m_db(db)
{
    m_db.beginTransaction(isolation);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (...) {
        // The connection is gone: the server has rolled back already.
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

ReadTransaction::ReadTransaction(Database& db) : m_db(db)
{
    m_db.beginRead();
}

ReadTransaction::~ReadTransaction()
{
    try {
        m_db.commit();
    } catch (...) {
        try {
            m_db.rollback();
        } catch (...) {
            // The connection is gone, and the transaction with it.
        }
    }
}

}  // namespace kv::db
