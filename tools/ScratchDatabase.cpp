/*
 * Turns an environment-named server or a file path into connection parameters, and makes, fills
 * and drops the databases that tools work on. ScratchDatabase ties a server database to an
 * object's lifetime through the make and drop functions. Its workerArgs() and ReadWorkerDatabase()
 * are two ends of one path: a parent writes the arguments, its worker process turns them back into
 * parameters.
 */
#include "ScratchDatabase.h"

#include "startup/NewDatabase.h"
#include "startup/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>

namespace kv::scratch {

bool HaveServer()
{
    // The host alone decides; a variable set to an empty text counts as no server.
    return !qEnvironmentVariableIsEmpty("KALVARO_TEST_MYSQL_HOST");
}

db::ConnectionParams ServerParams(const QString& database)
{
    db::ConnectionParams p;
    p.backend = db::Backend::MariaDB;
    p.host = qEnvironmentVariable("KALVARO_TEST_MYSQL_HOST");
    p.port = qEnvironmentVariable("KALVARO_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt();
    p.user = qEnvironmentVariable("KALVARO_TEST_MYSQL_USER");
    p.password = qEnvironmentVariable("KALVARO_TEST_MYSQL_PASSWORD");
    p.database = database;
    return p;
}

db::ConnectionParams FileParams(const QString& path)
{
    db::ConnectionParams p;
    p.filePath = path;
    return p;
}

void MakeServerDatabase(const QString& name)
{
    db::Database admin;
    // No database is chosen here, because the one named may not exist yet.
    admin.open(ServerParams());
    admin.exec(QStringLiteral("drop database if exists %1").arg(name));
    admin.exec(QStringLiteral("create database %1 character set utf8mb4 collate utf8mb4_general_ci").arg(name));
}

void DropServerDatabase(const QString& name)
{
    db::Database admin;
    admin.open(ServerParams());
    admin.exec(QStringLiteral("drop database if exists %1").arg(name));
}

void CreateBase(db::Database& db, const QString& adminPassword)
{
    AdminAccount admin;
    admin.password = adminPassword;
    CreateBaseDatabase(db, admin);
}

void CreateCurrent(db::Database& db, const QString& adminPassword, const QString& folder)
{
    // The upgrade works on the base tables, so they must be there first.
    CreateBase(db, adminPassword);
    SchemaUpgradeOptions o;
    o.programDir = folder;
    o.workDir = folder;
    RunSchemaUpgrade(db, o);
}

ScratchDatabase::ScratchDatabase(db::Backend backend, const QString& where)
    : m_server(backend == db::Backend::MariaDB), m_where(where)
{
    if (m_server)
        MakeServerDatabase(m_where);
}

ScratchDatabase::~ScratchDatabase()
{
    // A file stays on disk; whoever owns its folder removes it.
    if (!m_server)
        return;
    // An exception leaving a destructor would end the program. After a failed drop the database
    // remains until MakeServerDatabase() is called with its name again.
    try {
        DropServerDatabase(m_where);
    } catch (const db::DbError&) {
    }
}

db::ConnectionParams ScratchDatabase::params() const
{
    return m_server ? ServerParams(m_where) : FileParams(m_where);
}

db::ConnectionParams ScratchDatabase::newParams() const
{
    db::ConnectionParams p = params();
    p.createIfMissing = true;
    return p;
}

QStringList ScratchDatabase::workerArgs() const
{
    // Only the name travels: host, user and password reach the worker through the environment it
    // inherits.
    return {m_server ? QStringLiteral("--database") : QStringLiteral("--file"), m_where};
}

bool ReadWorkerDatabase(const QString& option, const QString& value, db::ConnectionParams* params)
{
    if (option == u"--file")
        *params = FileParams(value);
    else if (option == u"--database")
        *params = ServerParams(value);
    else
        return false;
    return true;
}

QString KillTestScratchBase()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    // The path has no slash at its end, so callers add their own.
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

}  // namespace kv::scratch
