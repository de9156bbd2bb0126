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

// The SQLite handle of a connection of Qt's SQLite driver; nullptr for any
// other driver.
::sqlite3* SqliteHandleOf(const QSqlDatabase& db);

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
    // File database: how long a statement waits for another connection's
    // lock, and an opening for the file while another connection holds it
    // alone (compaction).
    int busyTimeoutMs = 15000;
    // File database: called once when the opening begins to wait for another
    // connection that holds the file alone (a compaction), so that the user
    // is told what the start waits for.
    std::function<void()> onWait;
};

// A database file's real path: the links to it and to its folders resolved
// (a file that is not there yet: its folder's real path and its name).
// Workstations that reach one file through different links or paths name the
// same file by it.
QString RealFilePath(const QString& path);

// Whether a database file on a file system of this type (as the system names
// it: "ext4", "nfs4", "cifs", "fuse.sshfs"...) is read through a memory map:
// only on the disks of this machine. Over a network share a map is not kept
// in step with what other computers write, and a lost link would end the
// program instead of failing a statement.
bool MapsFilePages(const QByteArray& fileSystemType);

// How a transaction sees what other connections commit meanwhile (server
// only; the file database's transactions hold the whole file).
enum class Isolation {
    Default,        // the server's own (repeatable read): one view from the first read
    ReadCommitted,  // each statement sees what is committed when it runs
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
    // On the server a transaction may ask for its isolation; a level inside
    // another keeps the outer one's.
    void beginTransaction(Isolation isolation = Isolation::Default);
    // A transaction that only reads, and reads one consistent state: on the
    // file database it holds the file's shared lock from its first read to
    // its end (writers wait for it); on the server it reads one snapshot
    // taken at its start. Ended by commit() or rollback(). Inside another
    // transaction it is a level of that one.
    void beginRead();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // Runs f once what is being written is stored: at once outside a
    // transaction, else after the outermost commit. Dropped when the level
    // it was given in is rolled back.
    void afterCommit(std::function<void()> f);

    // The file database, held by this connection alone: false with the
    // reason while another connection (of this program or another, on this
    // computer or another) has the file open. While held, no other connection
    // of the program opens the file (it waits busyTimeoutMs, then fails).
    // releaseFileAlone() gives it back.
    bool holdFileAlone(QString* error);
    void releaseFileAlone();

    // Test seam: called with the text of each statement before it runs
    // (the transactions' own statements too).
    void setStatementHook(std::function<void(const QString&)> hook) { m_statementHook = std::move(hook); }
    void noteStatement(const QString& sql) const
    {
        if (m_statementHook)
            m_statementHook(sql);
    }

    QSqlDatabase& qt() { return m_db; }
    // The SQLite handle of a file database (nullptr on the server).
    ::sqlite3* sqliteHandle();
    QString connectionName() const { return m_name; }

private:
    void openSqlite();
    void openServer();
    void takeFileShare();
    void dropFileShare();

    QString m_name;
    QSqlDatabase m_db;
    ConnectionParams m_params;
    Dialect m_dialect;
    int m_depth = 0;
    // The lock file beside a database file: every connection holds a shared
    // lock on it while open, a compaction an exclusive one.
    int m_usersFd = -1;
    std::function<void(const QString&)> m_statementHook;
    // Waiting for the commit, with the transaction level they were given in.
    std::vector<std::pair<int, std::function<void()>>> m_afterCommit;
};

// Rolls back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database& db, Isolation isolation = Isolation::Default);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// A read of one consistent state (Database::beginRead), ended when it goes.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database& m_db;
};

}  // namespace kv::db
