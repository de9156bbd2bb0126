// Databases made for a benchmark or a developers' tool and dropped again: a
// file, or a database on the server that KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER and _PASSWORD name. Also what the kill tests share: the folder their
// trials work in and the arguments that tell a worker process its database.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kv::scratch {

// Whether the environment names a server.
bool HaveServer();
// The server the environment names, with the database given (none: no
// database chosen).
db::ConnectionParams ServerParams(const QString& database = {});
// The file database at the path (not made when it is missing).
db::ConnectionParams FileParams(const QString& path);

// The database `name` on the server, new and empty (one of that name is
// dropped first).
void MakeServerDatabase(const QString& name);
// Drops the database `name` on the server, when there is one.
void DropServerDatabase(const QString& name);

// The base database on an open empty database, its administrator with the
// password given.
void CreateBase(db::Database& db, const QString& adminPassword);
// The base database brought up to the current schema; `folder` (ending in
// "/") is the upgrade's program and data folder.
void CreateCurrent(db::Database& db, const QString& adminPassword, const QString& folder);

// A new empty database: the file at `where` (made on the first open with
// newParams) or the server database named `where`, made anew at once and
// dropped again with this object.
class ScratchDatabase {
public:
    ScratchDatabase(db::Backend backend, const QString& where);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool server() const { return m_server; }
    // The file path or the server database's name.
    const QString& where() const { return m_where; }
    db::ConnectionParams params() const;
    // params(), the file made when it is missing.
    db::ConnectionParams newParams() const;
    // The arguments that give a worker process this database:
    // "--file PATH" or "--database NAME".
    QStringList workerArgs() const;

private:
    bool m_server;
    QString m_where;
};

// Reads one option of workerArgs(); false when the option is another one.
bool ReadWorkerDatabase(const QString& option, const QString& value, db::ConnectionParams* params);

// The folder the kill tests make their trials in: memory when the system
// has such a file system (a kill loses nothing the system has been given, so
// the disk adds only time), else the temporary folder.
QString KillTestScratchBase();

}  // namespace kv::scratch
