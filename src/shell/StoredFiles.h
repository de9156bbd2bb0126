// Files kept for rows of the database (an order's files, the files of a
// client's or a performer's card): one folder per owner, each file named by a
// row. A row and its file change together so that no kill splits them:
//
// - a new file is put under a name nothing lies under in its folder (its own
//   name when free, else a name of its own), before its row is written, and
//   taken away again when the row is not committed; the row keeps where it
//   lies (the name it was put under);
// - a file whose row goes is removed once the removal is committed;
// - a rename changes the row alone: the file stays where it lies.
//
// A save cut short anywhere leaves its rows naming whole files and at worst a
// file that no row names, or a ".part" copy that never reached its place;
// SweepFolder removes those, under the lock the saves take.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

// One owner's folder of stored files, on the local disk or a file server.
class StoredFolder {
public:
    virtual ~StoredFolder() = default;
    // Copies the local file in under the name (one nothing lies under).
    // False with the reason ("" when the user was told already).
    virtual bool put(const QString& source, const QString& name, QString* error) = 0;
    // Deletes a file; a missing file is no failure.
    virtual bool remove(const QString& name, QString* error) = 0;
    // The names of the files that lie there (none while the folder is
    // missing). False with the reason when they cannot be read.
    virtual bool names(QStringList* names, QString* error) = 0;
};

// The file part of one save of such rows. put() before the row that names
// the file is written; finish() once the rows are committed; undo() when
// they are not.
class FileStep {
public:
    explicit FileStep(StoredFolder& folder) : m_folder(folder) {}

    // Where the files of rows the save keeps lie, and where those of rows it
    // removes lie (removed by finish()): no new file is put there.
    void keep(const QString& storedName) { m_kept << storedName; }
    void drop(const QString& storedName) { m_dropped << storedName; }

    // Puts the local file for a new row named `name`: under that name when
    // nothing lies under it (nor is kept or dropped here), otherwise under a
    // name of its own. Returns where it was put; "" with the reason.
    QString put(const QString& source, const QString& name, QString* error);

    // After the commit: removes the files of the removed rows. What could not
    // be removed, "name: reason" (a file left so is one no row names).
    QStringList finish();
    // After a failure: takes away the files put.
    void undo();

    const QStringList& written() const { return m_written; }
    const QStringList& dropped() const { return m_dropped; }

private:
    StoredFolder& m_folder;
    QStringList m_present;
    bool m_listed = false;
    bool m_presentKnown = true;
    QStringList m_kept;
    QStringList m_dropped;
    QStringList m_written;
};

// Removes the files of the folder; what could not be removed, "name: reason".
QStringList RemoveStoredFiles(StoredFolder& folder, const QStringList& names);

// A name of its own for a file of that name: "акт~1f2e3d4c.pdf", the
// extension kept, short enough for any file system.
QString UniqueStoredName(const QString& name);

// Copies a local file into a folder of the local disk under the name: written
// beside its place first (".<random>.part"), then put in place in one step,
// so that the name shows either what lay there or the whole new file; the
// folder is made when missing. Stored files can be read by their users and
// are never programs. False with the reason.
bool CopyIntoFolder(const QString& source, const QString& folder, const QString& name, QString* error);

// What a sweep of folders did: the files removed (and their bytes where
// known), and what could not be done.
struct SweepResult {
    int removed = 0;
    qint64 bytes = 0;
    QStringList problems;

    SweepResult& operator+=(const SweepResult& o)
    {
        removed += o.removed;
        bytes += o.bytes;
        problems += o.problems;
        return *this;
    }
};

// Removes the files of the folder that no row names: `present`, what lay in
// the folder when it was listed, less `named`, where the rows' files lie as
// read after the listing while holding what the saves of the folder's rows
// take first (the owner's row, the rows themselves). A save that was putting
// a file when the folder was listed is waited for by that read and its row
// is read; one that began after the read puts nothing that was listed; so
// only files no committed row names are removed, and the copies left
// half-made. `localFolder`, where the folder lies on the local disk ("" on a
// file server), gives the sizes removed.
SweepResult SweepFolder(StoredFolder& folder, const QStringList& present, const QStringList& named,
                        const QString& localFolder = {});

}  // namespace kv
