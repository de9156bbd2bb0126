// The one connection of the program: an SQLite file (the file database) or a
// MariaDB/MySQL server. Every query of every window runs on it.
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"


#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct sqlite3;

namespace kv::db {

struct ConnectionParams {
    Backend backend = Backend::SQLite;
    // File database.
    QString filePath;
    bool createIfMissing = false;
    // Server.
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    int connectTimeoutSeconds = 10;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection; throws DbError with the database's message. A file
    // that is missing (unless createIfMissing) or is not a database fails here.
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const;

    const ConnectionParams& params() const { return m_params; }
    const Dialect& dialect() const { return m_dialect; }
    Backend backend() const { return m_dialect.backend(); }
    bool isServer() const { return m_dialect.isServer(); }

    // Server: a round trip to the server. File: whether the file is open.
    bool ping();
    // Closes and opens again with the same settings; throws on failure.
    void reconnect();

    // Runs one statement without parameters (DDL and the like).
    void exec(const QString& sql);

    // Transactions nest: the outermost begins and commits, inner levels use
    // save points. On the file database the outermost takes the write lock at
    // once (BEGIN IMMEDIATE), so two workstations never deadlock. A commit
    // that fails leaves its level open, for the guard (or rollback()) to end.
    void beginTransaction();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // Runs f once what is being written is stored: at once outside a
    // transaction, else after the outermost commit. Dropped when the level
    // it was given in is rolled back.
    void afterCommit(std::function<void()> f);

    QSqlDatabase& qt() { return m_db; }
    // The SQLite handle of a file database (nullptr on the server).
    ::sqlite3* sqliteHandle();
    QString connectionName() const { return m_name; }

private:
    void openSqlite();
    void openServer();

    QString m_name;
    QSqlDatabase m_db;
    ConnectionParams m_params;
    Dialect m_dialect;
    int m_depth = 0;
    // Waiting for the commit, with the transaction level they were given in.
    std::vector<std::pair<int, std::function<void()>>> m_afterCommit;
};

// Rolls back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

}  // namespace kv::db
