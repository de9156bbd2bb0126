// Where the files of orders are kept: in a folder per order on the local
// disk (the file database, or a server whose file store is "localhost"), in
// the rows of Файлы themselves (a server without a file store), or on the
// FTP file store of a server. The order's save talks to the store through
// this interface.
//
// The save writes a new file before the row that records it is committed,
// and takes it away again when the save fails; a file whose row is removed is
// deleted once the removal is committed. A new file is written under its own
// name only where nothing lies under that name in the order's folder;
// otherwise (a file of the same name replaced in the same save, or one whose
// removal is not finished) under a name of its own, which its row keeps
// (Файлы.ИмяФайла). So a stored row always names a whole file: a save killed
// at any moment leaves at worst a file that no row names.
#pragma once

#include "platform/net/FtpClient.h"
#include "shell/StoredFiles.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

namespace db {
class Database;
}
class AppContext;
struct OrderFileRow;

class OrderFileStore {
public:
    virtual ~OrderFileStore() = default;
    // True when the files go into the rows of Файлы (column Файл) and the
    // store keeps nothing itself.
    virtual bool inDatabase() const { return false; }
    // Copies the local file into the order's folder under the plain name,
    // replacing a file of that name. False with the reason.
    virtual bool put(int orderId, const QString& sourcePath, const QString& name, QString* error) = 0;
    // Deletes a file of the order's folder; a missing file is no error.
    virtual bool remove(int orderId, const QString& name, QString* error) = 0;
    // The names of the files in the order's folder (none while it is
    // missing). False with the reason when they cannot be read.
    virtual bool names(int orderId, QStringList* names, QString* error) = 0;
    // Where a stored file of the order can be read as it lies ("" when the
    // store keeps it elsewhere and it has to be fetched).
    virtual QString localPath(int, const QString&) const { return {}; }
    // Copies a stored file of the order to the local path. False with the
    // reason.
    virtual bool fetch(int, const QString&, const QString&, QString* error)
    {
        if (error)
            *error = QStringLiteral("файл не хранится в папке");
        return false;
    }
    // The orders that have a folder in the store, for the sweep of files no
    // row names (none where the store is not swept).
    virtual bool orderFolders(QList<int>* ids, QString*)
    {
        ids->clear();
        return true;
    }
    // The order's folder on the local disk ("" elsewhere).
    virtual QString localFolder(int) const { return {}; }
};

// The folder root + order ID + "/" on the local disk.
class DiskOrderFileStore : public OrderFileStore {
public:
    explicit DiskOrderFileStore(QString root) : m_root(std::move(root)) {}
    QString folder(int orderId) const;
    bool put(int orderId, const QString& sourcePath, const QString& name, QString* error) override;
    bool remove(int orderId, const QString& name, QString* error) override;
    bool names(int orderId, QStringList* names, QString* error) override;
    QString localPath(int orderId, const QString& name) const override;
    bool orderFolders(QList<int>* ids, QString* error) override;
    QString localFolder(int orderId) const override { return folder(orderId); }

private:
    QString m_root;
};

// The files in the rows of Файлы.
class DatabaseOrderFileStore : public OrderFileStore {
public:
    bool inDatabase() const override { return true; }
    bool put(int, const QString&, const QString&, QString*) override { return true; }
    bool remove(int, const QString&, QString*) override { return true; }
    bool names(int, QStringList* names, QString*) override
    {
        names->clear();
        return true;
    }
};

// The folder web root + order ID + "/" on the server's FTP file store
// ("/kv-files/12/"). Each call is one exchange with the server; the
// interface waits for it.
class FtpOrderFileStore : public OrderFileStore {
public:
    FtpOrderFileStore(net::FtpOptions options, QString webRoot);
    QString folder(int orderId) const;
    bool put(int orderId, const QString& sourcePath, const QString& name, QString* error) override;
    bool remove(int orderId, const QString& name, QString* error) override;
    bool names(int orderId, QStringList* names, QString* error) override;
    bool fetch(int orderId, const QString& name, const QString& target, QString* error) override;

private:
    bool done(const net::FtpResult& r, QString* error) const;
    net::FtpClient m_ftp;
    QString m_host;
    QString m_root;
};

// The store the settings of the run name: the local folder DocDir with the
// file database or with the file store "localhost", the database rows on a
// server without a file store, otherwise the file server.
std::unique_ptr<OrderFileStore> MakeOrderFileStore(AppContext& ctx);

// Removes what lies in the orders' folders that no row of Файлы names: the
// files of rows a save cut short removed, files put by a save that was not
// committed, copies left half-made, and the files of orders deleted since.
// Each folder is listed, then its order's row is locked as a save locks it
// first and its rows read (see SweepFolder). Only a store on the local disk
// is swept.
SweepResult SweepOrderFiles(db::Database& db, OrderFileStore& store);

// The local path of a file of the order to open, save or send: a file not
// stored yet is read where the user took it from; a stored file where the
// store keeps it on disk, else from the row's content or the file server,
// copied into workDir + order ID + "/" + its name, cut short with its
// extension kept where the local disk takes no name that long (the copy there
// before is replaced). "" with the reason when it cannot be had.
QString OrderFileWorkingCopy(db::Database& db, OrderFileStore& store, const QString& workDir, int orderId,
                             const OrderFileRow& row, QString* error);

// One order's folder of the store, as the file step of a save and the sweep
// of leftovers see it (see shell/StoredFiles.h).
class OrderFolder : public StoredFolder {
public:
    OrderFolder(OrderFileStore& store, int orderId) : m_store(store), m_orderId(orderId) {}
    bool put(const QString& source, const QString& name, QString* error) override
    {
        return m_store.put(m_orderId, source, name, error);
    }
    bool remove(const QString& name, QString* error) override { return m_store.remove(m_orderId, name, error); }
    bool names(QStringList* names, QString* error) override { return m_store.names(m_orderId, names, error); }

private:
    OrderFileStore& m_store;
    int m_orderId;
};

}  // namespace kv
