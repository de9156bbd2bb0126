// Files attached to a client, a performer, a driver, a vehicle, a trailer,
// an office expense or a transport expense: ordinary files in one folder per
// record ("WRK_15"), under Документы/ of the data folder, or on the FTP file
// store of a server installation (/kv-docs/WRK_15/), each listed by a row of
// Документы.
//
// CounterpartyFiles is the list of one record as its window shows it: files
// added there wait until the save, and so do the removals; a rename takes
// effect at once. The save removes only what the user removed in this window
// (a file attached meanwhile from another window stays). A row and its file
// change as one step (shell/StoredFiles.h): a new file is put under a name
// nothing lies under and its row, which keeps where it lies
// (Документы.ИмяФайла), is committed with it or not at all; a removed row's
// file goes once the removal is committed; a rename changes the row alone.
// One record never has two files of one name: the second attachment of a
// name (from another workstation at the same moment too) is refused inside
// the transaction that would write its row. Failures are told through the
// context's messages.
#pragma once

#include "shell/Catalogue.h"
#include "shell/StoredFiles.h"

#include <QList>
#include <QString>

#include <memory>

namespace kv {

class AppContext;

// The kinds of record (Документы.Тип).
enum class FileOwner { Client = 1, Worker = 2, Driver = 3, Vehicle = 4, Trailer = 5, Expense = 6, TransportExpense = 7 };

bool IsFileOwnerKind(int docType);
// The record's folder: the kind's prefix and the key ("CLT_15", "TXP_7").
QString FileFolderName(int docType, int id);
// A name the store keeps: a plain file name (no folder part, not "." or
// ".."), at most 255 characters.
bool IsStorableFileName(const QString& name);

struct AttachedFile {
    QString name;
    int rowId = 0;    // the Документы row; 0 while the file waits for the save
    QString source;   // a waiting file: where the user picked it
    QString storedName;  // a stored file: where it lies in the record's folder

    bool pending() const { return rowId == 0; }
};

// Where a record's files are kept; see MakeFileStore.
class CounterpartyFileStore {
public:
    virtual ~CounterpartyFileStore() = default;
    virtual bool remote() const = 0;
    // The file's local path: in the record's folder, or its cached copy.
    virtual QString localPath(const QString& folder, const QString& name) const = 0;
    // Each false after telling the user why.
    virtual bool put(const QString& folder, const QString& source, const QString& name) = 0;
    // Brings a remote file into its cached copy (nothing to do locally).
    virtual bool fetch(const QString& folder, const QString& name) = 0;
    // A missing file is no failure.
    virtual bool remove(const QString& folder, const QString& name) = 0;
    // The names of the files in the record's folder (none while it is
    // missing), and the records' folders; false with the reason.
    virtual bool names(const QString& folder, QStringList* names, QString* error) = 0;
    virtual bool folders(QStringList* folders, QString* error) = 0;
    // The folder on the local disk ("" on a file server).
    virtual QString localFolder(const QString&) const { return {}; }
};

// The path to hand to the desktop's opener: the file itself, or, when the
// file could be run as a program, a copy of it in the working folder that
// cannot; "" when no copy could be made. An attached file is shown, never
// run.
QString OpenableCopy(AppContext& ctx, const QString& path);

// "Сохранить как" of a stored file: copies source to target, replacing a
// file the user agreed to replace; the copy goes beside it first, so that a
// failed copy keeps the old file. "" when done, else what went wrong.
QString SaveFileCopy(const QString& source, const QString& target);

// The FTP file store when the database is a server and the store's host is
// set and not "localhost"; else the folder Документы/ of the data folder.
std::unique_ptr<CounterpartyFileStore> MakeFileStore(AppContext& ctx);
// The same choice for another kind of files: the FTP store's folder webRoot
// ("/kv-mission/"), or the local folder localRoot, which also caches what is
// fetched from the FTP store.
std::unique_ptr<CounterpartyFileStore> MakeFileStore(AppContext& ctx, const QString& webRoot, const QString& localRoot);

class CounterpartyFiles {
public:
    CounterpartyFiles(AppContext& ctx, int docType, int id);
    CounterpartyFiles(AppContext& ctx, int docType, int id, std::unique_ptr<CounterpartyFileStore> store);
    ~CounterpartyFiles();

    int docType() const { return m_docType; }
    int id() const { return m_id; }
    bool remote() const { return m_store->remote(); }
    const QList<AttachedFile>& files() const { return m_files; }

    // Whether the signed-in user may change the record's files: the right to
    // edit such records (ACCESS_EDITOR_CLT_EDIT, _WRK_EDIT, _DRV_EDIT,
    // _TRP_EDIT, _TLR_EDIT; ACCESS_OPERATION_EXPEN_EDIT,
    // ACCESS_OPERATION_TRANSEXPEN_EDIT).
    bool Editable() const;

    // The stored files of the record.
    void Load();
    // A picked or dropped file waits for the save; refused when a listed
    // file has its name.
    Refusal Add(const QString& path);
    // Takes the file off the list; a stored one is removed by the save.
    void Remove(int index);
    // Renames the file at once: the stored file's row (the file stays where
    // it lies), or the waiting file itself in its folder. Refused for a name
    // with a folder part or ".." and for a name another file of the record
    // has.
    Refusal Rename(int index, const QString& newName);
    // The local path of the file, fetched from the store when it lies there;
    // "" (after a message) when it could not be had.
    QString Fetch(int index);
    // Removes what the user removed, then stores the waiting files, each
    // with its row in one step. True when everything was done; otherwise the
    // list shows what is stored and what still waits.
    bool Save();

private:
    void info(const QString& title, const QString& html);
    QString folder() const;
    int indexOf(const QString& name) const;
    // Whether another row of the record than `except` has the name.
    bool nameTaken(const QString& name, int except = 0);
    bool removeStored(const AttachedFile& f);
    bool storeWaiting(const AttachedFile& f);

    AppContext& m_ctx;
    int m_docType;
    int m_id;
    std::unique_ptr<CounterpartyFileStore> m_store;
    QList<AttachedFile> m_files;
    // Stored rows the user removed from the list, with their names.
    QList<AttachedFile> m_removed;
};

// Removes what lies in the records' folders that no row of Документы names:
// files whose rows a save cut short removed, files put by a save that was not
// committed, copies left half-made. Each folder is swept while its rows are
// held as a save holds them, so that no save puts a file there meanwhile.
// Only a store on the local disk is swept.
SweepResult SweepCardFiles(AppContext& ctx);

}  // namespace kv
