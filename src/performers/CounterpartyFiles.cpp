/*
 * Keeps the files attached to a record: a row of Документы for each file, and the file itself in
 * the record's folder on disk or on an FTP server. CounterpartyFiles works on two lists, the files
 * shown and the stored ones removed in the window. Add and Remove touch these lists alone, Save
 * carries them out, while Rename takes effect at once. Each removal and each attachment has its
 * own transaction, arranged so that a failure may leave a file without a row rather than a row
 * without its file. SweepCardFiles later clears such leftovers from a local store.
 */
#include "performers/CounterpartyFiles.h"

#include "platform/db/Query.h"
#include "platform/net/FtpClient.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/DocumentOutput.h"
#include "shell/ExtractData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>


#include <algorithm>

namespace kv {

namespace {

const QString kFileRows = QStringLiteral("Документы");
constexpr int kFileNameLength = 255;

// Stored files can be read by their users and are never programs.
constexpr QFileDevice::Permissions kStoredFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The messages are shown as HTML, so a file called "a<b>.pdf" would otherwise lose part of its
// name and turn the rest bold.
QString escapedName(const QString& name)
{
    return name.toHtmlEscaped();
}

// Where a row's file lies: ИмяФайла, or its name for the rows written before
// the rows kept it.
QString storedNameOf(const db::Query& q)
{
    const QString stored = q.str(QStringLiteral("ИмяФайла"));
    return stored.isEmpty() ? q.str(QStringLiteral("Файл")) : stored;
}

// One record's folder of the store, as the file step of a save and the sweep
// see it. The store tells the user of its own failures.
class CardFolder : public StoredFolder {
public:
    // Holds a reference to the store, which therefore has to outlive this object.
    CardFolder(CounterpartyFileStore& store, QString folder) : m_store(store), m_folder(std::move(folder)) {}
    bool put(const QString& source, const QString& name, QString* error) override
    {
        // The error is emptied even when the store fails, because the store has already shown its
        // own message. storeWaiting shows a second one only for a text that is not empty.
        if (error)
            error->clear();
        return m_store.put(m_folder, source, name);
    }
    bool remove(const QString& name, QString* error) override
    {
        if (error)
            error->clear();
        return m_store.remove(m_folder, name);
    }
    // Listing differs from the two calls above: the store shows nothing, and the error text goes
    // to the caller.
    bool names(QStringList* names, QString* error) override { return m_store.names(m_folder, names, error); }

private:
    CounterpartyFileStore& m_store;
    QString m_folder;
};

// The store used when the files lie in a folder this machine can reach. The path that localPath
// gives is the file itself, not a copy.
class DiskFileStore : public CounterpartyFileStore {
public:
    DiskFileStore(AppContext& ctx, QString root) : m_ctx(ctx), m_root(withSlash(std::move(root))) {}

    bool remote() const override { return false; }
    QString localPath(const QString& folder, const QString& name) const override
    {
        return m_root + folder + u'/' + name;
    }
    QString localFolder(const QString& folder) const override { return m_root + folder + u'/'; }

    bool put(const QString& folder, const QString& source, const QString& name) override
    {
        QString error;
        if (CopyIntoFolder(source, m_root + folder, name, &error))
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось сохранить файл</b> ")
                                                                       + escapedName(name) + QStringLiteral("<br>")
                                                                       + error.toHtmlEscaped());
        return false;
    }

    bool fetch(const QString& folder, const QString& name) override
    {
        // Nothing has to be brought here, so a fetch only confirms that the file is there.
        if (QFileInfo(localPath(folder, name)).isFile())
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Файл не найден</b>: ") + escapedName(name));
        return false;
    }

    bool remove(const QString& folder, const QString& name) override
    {
        QFile f(localPath(folder, name));
        // A file that is already gone counts as removed, so a removal can be repeated without an
        // error.
        if (!f.exists() || f.remove())
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось удалить файл</b> ")
                                                                       + escapedName(name) + QStringLiteral("<br>")
                                                                       + f.errorString().toHtmlEscaped());
        return false;
    }

    bool names(const QString& folder, QStringList* names, QString* error) override
    {
        names->clear();
        const QDir dir(m_root + folder);
        // A record without a folder simply has no files yet. An unreadable folder is a failure
        // instead, so that it is not taken for an empty one.
        if (!dir.exists())
            return true;
        if (!dir.isReadable()) {
            *error = QStringLiteral("нет доступа к папке %1").arg(QDir::toNativeSeparators(dir.path()));
            return false;
        }
        *names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return true;
    }

    bool folders(QStringList* folders, QString* error) override
    {
        folders->clear();
        const QDir dir(m_root);
        if (!dir.exists())
            return true;
        if (!dir.isReadable()) {
            *error = QStringLiteral("нет доступа к папке %1").arg(QDir::toNativeSeparators(dir.path()));
            return false;
        }
        *folders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        return true;
    }

private:
    AppContext& m_ctx;
    QString m_root;
};

// The file store of the server installation; the files fetched from it are
// kept in the local folder of the record, which serves as a cache.
class FtpFileStore : public CounterpartyFileStore {
public:
    // The web root gets a leading slash, so "cards/" becomes "/cards/" and each server folder is
    // built as an absolute path.
    FtpFileStore(AppContext& ctx, QString webRoot, QString cacheRoot)
        : m_ctx(ctx), m_webRoot(withSlash(std::move(webRoot))), m_cache(withSlash(std::move(cacheRoot)))
    {
        if (!m_webRoot.startsWith(u'/'))
            m_webRoot.prepend(u'/');
    }

    bool remote() const override { return true; }
    QString localPath(const QString& folder, const QString& name) const override
    {
        return m_cache + folder + u'/' + name;
    }

    bool put(const QString& folder, const QString& source, const QString& name) override
    {
        // The file goes straight to the server; the cache is filled by fetch alone.
        return m_ctx.extractData().FTPSave(source, webDir(folder), name);
    }

    bool fetch(const QString& folder, const QString& name) override
    {
        const QString local = localPath(folder, name);
        // The record's cache folder may not exist before its first fetch.
        QDir().mkpath(QFileInfo(local).absolutePath());
        // Every fetch brings the file again.
        QFile::remove(local);
        // The older copy was deleted before the load, so a failed load cannot leave it behind to
        // be opened as the current file.
        if (!m_ctx.extractData().FTPLoad(webDir(folder), name, local))
            return false;
        QFile::setPermissions(local, kStoredFilePermissions);
        return true;
    }

    bool remove(const QString& folder, const QString& name) override
    {
        // The cached copy goes as well.
        QFile::remove(localPath(folder, name));
        ExtractData& x = m_ctx.extractData();
        if (x.FTPServer.isEmpty())
            return x.FTPDelete(webDir(folder), name);
        const net::FtpClient ftp(x.FileStoreOptions());
        const QString dir = webDir(folder);
        // Connecting and deleting run inside Waiting, which hands back their result. The messages
        // come after it, outside the waiting call.
        const net::FtpResult r = net::Waiting<net::FtpResult>([&] {
            net::FtpResult removed = ftp.remove(dir, name);
            // A transfer failure is the one case that may just mean that the file is missing, so
            // only this one is looked into further; the others are returned as they are.
            if (removed.ok || removed.failure != net::FtpFailure::Transfer)
                return removed;
            // Refused: no failure when the file is not there (any more).
            const net::FtpResult listed = ftp.list(dir);
            // A folder that does not exist holds no such file either. If the name is still listed,
            // or the listing fails in another way, the first refusal stands.
            if ((listed.ok && !listed.names.contains(name)) || listed.failure == net::FtpFailure::Folder)
                return net::FtpResult{true, net::FtpFailure::None, {}, {}};
            return removed;
        });
        if (r.ok)
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                         r.failure == net::FtpFailure::Connect
                                             ? QStringLiteral("<b>Невозможно подключиться </b> к FTP-серверу.")
                                             : QStringLiteral("<b>Не удалось удалить файл </b> на FTP-сервере."));
        return false;
    }

    bool names(const QString& folder, QStringList* names, QString* error) override
    {
        return list(webDir(folder), names, error);
    }
    bool folders(QStringList* folders, QString* error) override { return list(m_webRoot, folders, error); }

private:
    QString webDir(const QString& folder) const { return m_webRoot + folder + u'/'; }

    // Serves both the files of one folder and the folders of the root. The names are cleared
    // first, so a failure or a missing folder leaves an empty list, and the return value tells the
    // two apart.
    bool list(const QString& dir, QStringList* names, QString* error)
    {
        names->clear();
        const net::FtpClient ftp(m_ctx.extractData().FileStoreOptions());
        const net::FtpResult r = net::Waiting<net::FtpResult>([&] { return ftp.list(dir); });
        if (r.ok) {
            *names = r.names;
            return true;
        }
        // No folder yet: no files.
        if (r.failure == net::FtpFailure::Folder)
            return true;
        *error = r.failure == net::FtpFailure::Connect ? QStringLiteral("нет связи с файловым сервером") : r.error;
        return false;
    }

    AppContext& m_ctx;
    QString m_webRoot;
    QString m_cache;
};

}  // namespace

// The kinds have to stay without gaps: FileFolderName uses the number as an index, and
// SweepCardFiles counts up from 1 until this returns false. A new kind needs a prefix there and a
// case in Editable.
bool IsFileOwnerKind(int docType)
{
    return docType >= 1 && docType <= 7;
}

QString FileFolderName(int docType, int id)
{
    // The position is the kind less one: kind 1 with id 12 gives "CLT_12", kind 7 with id 5 gives
    // "TXP_5". These names are those of folders already on disk, so changing a prefix would part
    // the rows from their files.
    static const char* const prefixes[] = {"CLT_", "WRK_", "DRV_", "TRT_", "TLR_", "EXP_", "TXP_"};
    // Checked before the array is indexed; a number outside the range gives an empty name.
    if (!IsFileOwnerKind(docType))
        return {};
    return QString::fromLatin1(prefixes[docType - 1]) + QString::number(id);
}

bool IsStorableFileName(const QString& name)
{
    return name.size() <= kFileNameLength && net::FtpClient::IsPlainName(name);
}

// Gives a path that can be handed on for opening. An ordinary file is returned as it is; an
// executable one or a .desktop file is replaced by a copy without the execute permission. Empty
// when that copy cannot be made.
QString OpenableCopy(AppContext& ctx, const QString& path)
{
    const QFileInfo info(path);
    const bool program = info.isExecutable() || info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0;
    if (!program)
        return path;
    // Splits at the last dot, so "setup.tar.sh" becomes "setup.tar" and ".sh". A name without a
    // suffix gets no trailing dot.
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString copy = FreeFileName(DocumentWorkFolder(ctx), info.completeBaseName(), extension);
    if (!QFile::copy(path, copy))
        return {};
    // QFile::copy carries the permissions over, so they have to be set again on the copy.
    QFile::setPermissions(copy, kStoredFilePermissions);
    return copy;
}

// Returns an empty string on success, otherwise the text of the error.
QString SaveFileCopy(const QString& source, const QString& target)
{
    // Saving a file onto itself is already done. Going on would delete the target, which is the
    // source as well.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return {};
    if (!QFileInfo::exists(target))
        return QFile::copy(source, target) ? QString() : QStringLiteral("не удается записать ") + target;
    // QFile::copy does not overwrite, so an existing target needs this way round. The new content
    // is first written in full beside it, "act.pdf" by way of "act.pdf.kvpart", and a copy that
    // fails leaves the old file as it was.
    const QString temp = target + QStringLiteral(".kvpart");
    // A partial file left by an earlier run would make the copy fail.
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return QStringLiteral("не удается записать ") + temp;
    // QFile::rename does not overwrite either, so the old file has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return QStringLiteral("не удается записать ") + target;
    }
    return {};
}

std::unique_ptr<CounterpartyFileStore> MakeFileStore(AppContext& ctx)
{
    return MakeFileStore(ctx, ctx.env().WebCardDir, ctx.env().CardDir);
}

// The FTP store is chosen only for a server installation with a host that is neither empty nor
// "localhost" in any letter case. Otherwise the files are used directly under the local root,
// which for the FTP store is merely the cache.
std::unique_ptr<CounterpartyFileStore> MakeFileStore(AppContext& ctx, const QString& webRoot, const QString& localRoot)
{
    if (ctx.env().InternetServer) {
        const QString host = ctx.extractData().FTPServer.trimmed();
        if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
            return std::make_unique<FtpFileStore>(ctx, webRoot, localRoot);
    }
    return std::make_unique<DiskFileStore>(ctx, localRoot);
}

CounterpartyFiles::CounterpartyFiles(AppContext& ctx, int docType, int id)
    : CounterpartyFiles(ctx, docType, id, MakeFileStore(ctx))
{
}

CounterpartyFiles::CounterpartyFiles(AppContext& ctx, int docType, int id, std::unique_ptr<CounterpartyFileStore> store)
    : m_ctx(ctx), m_docType(docType), m_id(id), m_store(std::move(store))
{
}

CounterpartyFiles::~CounterpartyFiles() = default;

void CounterpartyFiles::info(const QString& title, const QString& html)
{
    m_ctx.messages().ShowInformation(title, html);
}

QString CounterpartyFiles::folder() const
{
    return FileFolderName(m_docType, m_id);
}

// Compares exactly, letter case included. nameTaken leaves the comparison to the database, so a
// name that passes here can still be refused there.
int CounterpartyFiles::indexOf(const QString& name) const
{
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].name == name)
            return i;
    return -1;
}

// Each kind follows the right to edit its own record. A number that matches no kind falls out of
// the switch and is refused.
bool CounterpartyFiles::Editable() const
{
    const Rights& r = m_ctx.rights();
    switch (FileOwner(m_docType)) {
    case FileOwner::Client:
        return r.ACCESS_EDITOR_CLT_EDIT;
    case FileOwner::Worker:
        return r.ACCESS_EDITOR_WRK_EDIT;
    case FileOwner::Driver:
        return r.ACCESS_EDITOR_DRV_EDIT;
    case FileOwner::Vehicle:
        return r.ACCESS_EDITOR_TRP_EDIT;
    case FileOwner::Trailer:
        return r.ACCESS_EDITOR_TLR_EDIT;
    case FileOwner::Expense:
        return r.ACCESS_OPERATION_EXPEN_EDIT;
    case FileOwner::TransportExpense:
        return r.ACCESS_OPERATION_TRANSEXPEN_EDIT;
    }
    return false;
}

void CounterpartyFiles::Load()
{
    // Both lists start afresh, so changes not yet saved are lost. Save copies what failed before
    // it calls this.
    m_files.clear();
    m_removed.clear();
    if (!IsFileOwnerKind(m_docType))
        return;
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Файл, ИмяФайла from Документы where Тип=:Тип and Контрагент_ID=:ID order by ID"));
    q.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("ID"), m_id);
    for (q.open(); !q.eof(); q.next())
        m_files.append({q.str(QStringLiteral("Файл")), q.integer(QStringLiteral("ID")), {}, storedNameOf(q)});
}

// Only notes the path; nothing is copied or written before Save, so the source has to stay in
// place until then.
Refusal CounterpartyFiles::Add(const QString& path)
{
    if (!Editable())
        return catalogue::AccessDenied();
    const QFileInfo source(path);
    const QString name = source.fileName();
    // Files removed in this window are no longer in the list, so "act.pdf" can be removed and
    // another "act.pdf" attached before one Save.
    if (indexOf(name) >= 0)
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("Файл ") + escapedName(name) + QStringLiteral(" — <b>уже существует</b>.")};
    if (!IsStorableFileName(name))
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("<b>Недопустимое имя файла</b>: ") + escapedName(name) + u'.'};
    if (!source.isFile())
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("Файл ") + escapedName(name) + QStringLiteral(" <b>не найден</b>.")};
    // Row 0 as nothing is stored yet. The path is made absolute, so a later change of the working
    // folder does not matter.
    m_files.append({name, 0, source.absoluteFilePath()});
    return {};
}

void CounterpartyFiles::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const AttachedFile f = m_files.takeAt(index);
    // A file that was never stored is just forgotten. A stored one is remembered, and its row and
    // file go at the next Save.
    if (!f.pending())
        m_removed.append(f);
}

Refusal CounterpartyFiles::Rename(int index, const QString& newName)
{
    if (index < 0 || index >= m_files.size())
        return {};
    AttachedFile& f = m_files[index];
    // An unchanged name counts as done, before the right is even checked.
    if (newName == f.name)
        return {};
    if (!Editable())
        return catalogue::AccessDenied();
    if (!IsStorableFileName(newName))
        return {QStringLiteral("Ошибка переименования"),
                QStringLiteral("<b>Недопустимое имя файла</b>: ") + escapedName(newName) + u'.'};
    if (indexOf(newName) >= 0)
        return {QStringLiteral("Ошибка переименования"),
                QStringLiteral("Файл ") + escapedName(newName) + QStringLiteral(" — <b>уже существует</b>.")};
    m_ctx.CheckConnection();
    if (f.pending()) {
        // The waiting file is the user's own: it gets the name in its folder.
        const QString target = QFileInfo(f.source).absolutePath() + u'/' + newName;
        // A file already lying under the new name is left alone, and the rename is refused.
        if (QFileInfo::exists(target) || !QFile::rename(f.source, target))
            return {QStringLiteral("Ошибка переименования"),
                    QStringLiteral("<b>Не удалось переименовать файл</b> ") + escapedName(f.name) + u'.'};
        f.source = target;
        f.name = newName;
    } else {
        // The row alone: the file keeps where it lies, which the row names
        // from now on. Another row of the name (one attached meanwhile) is
        // refused inside the transaction.
        const Refusal taken{QStringLiteral("Ошибка переименования"),
                            QStringLiteral("Файл ") + escapedName(newName) + QStringLiteral(" — <b>уже существует</b>.")};
        // Answers the common case before a transaction is opened. The unique index still catches a
        // name taken after this check, which ends in the handler below.
        if (nameTaken(newName, f.rowId))
            return taken;
        db::Database& db = m_ctx.db();
        try {
            db::Transaction tr(db);
            if (const Refusal gone = catalogue::Gone(db, QStringLiteral("Документы"), f.rowId,
                                                     QStringLiteral("Файл <b>удален</b> другим пользователем.")))
                return {QStringLiteral("Ошибка переименования"), gone.html};
            // ИмяФайла has to be written along with the name. An old row with Файл "act.pdf" and
            // an empty ИмяФайла finds its file by Файл; renamed to "new.pdf" alone it would look
            // for a file that does not exist. Now it keeps "act.pdf" as the place.
            db::Query(db, QStringLiteral("update Документы set Файл=:Файл, ИмяФайла=:ИмяФайла where ID=:ID"))
                .bind(QStringLiteral("Файл"), newName)
                .bind(QStringLiteral("ИмяФайла"), f.storedName)
                .bind(QStringLiteral("ID"), f.rowId)
                .exec();
            m_ctx.notices().post({kFileRows, f.rowId, Change::Kind::Changed});
            tr.commit();
        } catch (const db::DbError&) {
            // The transaction object is already destroyed here, so this query runs outside it. It
            // tells a name taken meanwhile from other database errors, which are passed on to the
            // caller.
            if (nameTaken(newName, f.rowId))
                return taken;
            throw;
        }
        // Changed only after the commit, so a refusal leaves the list showing what is stored.
        f.name = newName;
    }
    m_ctx.SaveToLog(QStringLiteral("Переименование документа ") + newName);
    return {};
}

// Returns the path of a local file ready to be opened, or an empty string. On a failure the user
// has already been told, here or by the store; only an index out of range is silent.
QString CounterpartyFiles::Fetch(int index)
{
    if (index < 0 || index >= m_files.size())
        return {};
    const AttachedFile& f = m_files[index];
    if (f.pending()) {
        // A waiting file is opened from where the user picked it, and may have been moved since.
        if (QFileInfo(f.source).isFile())
            return f.source;
        info(QStringLiteral("Ошибка"), QStringLiteral("<b>Файл не найден</b>: ") + escapedName(f.name));
        return {};
    }
    // The stored name comes from the row and becomes part of a path, so it has to meet the same
    // rule as a newly attached one.
    if (!IsStorableFileName(f.storedName)) {
        info(QStringLiteral("Ошибка"), QStringLiteral("<b>Недопустимое имя файла</b>: ") + escapedName(f.name) + u'.');
        return {};
    }
    // Goes by the stored name, not the shown one, as the two differ after a rename.
    return m_store->fetch(folder(), f.storedName) ? m_store->localPath(folder(), f.storedName) : QString();
}

bool CounterpartyFiles::nameTaken(const QString& name, int except)
{
    // Compared as the database compares (the unique index of the names).
    db::Query q(m_ctx.db(), QStringLiteral("select ID from Документы where Тип=:Тип and Контрагент_ID=:Контр and Файл=:Файл and ID<>:ID"));
    // The excepted row is the file's own, so a rename does not run into itself.
    q.bind(QStringLiteral("Тип"), m_docType)
        .bind(QStringLiteral("Контр"), m_id)
        .bind(QStringLiteral("Файл"), name)
        .bind(QStringLiteral("ID"), except)
        .open();
    return !q.isEmpty();
}

// The row goes, and once that is committed its file (unless another row of
// the record names the same file, as two rows of one name once could).
bool CounterpartyFiles::removeStored(const AttachedFile& f)
{
    db::Database& db = m_ctx.db();
    // Declared outside the try block, as the file step has to live on after the transaction: the
    // file is deleted only once the commit has succeeded.
    CardFolder place(*m_store, folder());
    FileStep step(place);
    try {
        db::Transaction tr(db);
        // Type and owner are matched again and the row is held, so the stored name read here is
        // the current one and not the one from when the window was loaded.
        db::Query row(db, QStringLiteral("select Файл, ИмяФайла from Документы where ID=:ID and Тип=:Тип and Контрагент_ID=:Контр")
                              + db.dialect().forUpdate());
        row.bind(QStringLiteral("ID"), f.rowId).bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контр"), m_id).open();
        // Someone else has removed the row already, which is the result the user wanted.
        if (row.isEmpty())
            return true;
        const QString stored = storedNameOf(row);
        db::Query(db, QStringLiteral("delete from Документы where ID=:ID")).bind(QStringLiteral("ID"), f.rowId).exec();
        // Read after the delete, so the row itself is not among them and any match is truly
        // another row using the file.
        db::Query others(db, QStringLiteral("select Файл, ИмяФайла from Документы where Тип=:Тип and Контрагент_ID=:Контр"));
        others.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контр"), m_id).open();
        bool shared = false;
        for (; !others.eof(); others.next())
            shared = shared || storedNameOf(others) == stored;
        // Only noted here. If the commit fails, finish() is not reached and the file stays with
        // its row.
        if (!shared && IsStorableFileName(stored))
            step.drop(stored);
        m_ctx.notices().post({kFileRows, f.rowId, Change::Kind::Deleted});
        tr.commit();
    } catch (const db::DbError& e) {
        info(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось удалить файл</b> ") + escapedName(f.name)
                                           + QStringLiteral("<br>") + e.message().toHtmlEscaped());
        return false;
    }
    // A file left here (the store failed, having told why) is one no row
    // names: the maintenance run removes it.
    step.finish();
    return true;
}

// The row first: a second attachment of the name (from another workstation
// at the same moment too) waits here for the first one's end and is refused
// then. The file is put while the row is held, under a name nothing lies
// under; the row names where it lies; both are committed together.
bool CounterpartyFiles::storeWaiting(const AttachedFile& f)
{
    // Prepared once, because the same refusal can arise before the transaction, inside it and
    // after a database error.
    const Refusal taken{QStringLiteral("Ошибка добавления"),
                        QStringLiteral("Файл ") + escapedName(f.name) + QStringLiteral(" — <b>уже существует</b>.")};
    if (nameTaken(f.name)) {
        info(taken.title, taken.html);
        return false;
    }
    db::Database& db = m_ctx.db();
    CardFolder place(*m_store, folder());
    FileStep step(place);
    try {
        db::Transaction tr(db);
        // Asked again inside, since another workstation may have stored the name after the first
        // check.
        if (nameTaken(f.name)) {
            info(taken.title, taken.html);
            return false;
        }
        // ИмяФайла starts empty because the place is known only after the file is put; the update
        // below fills it in before the commit.
        db::Query q(db, QStringLiteral("insert into Документы (Тип, Контрагент_ID, Файл, ИмяФайла) values (:Тип, :Контрагент_ID, :Файл, '')"));
        q.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контрагент_ID"), m_id).bind(QStringLiteral("Файл"), f.name);
        q.exec();
        const int row = int(q.lastInsertId());
        QString error;
        // The name that comes back may differ from the one asked for, so it is this one that the
        // row has to keep.
        const QString stored = step.put(f.source, f.name, &error);
        if (stored.isEmpty()) {
            if (!error.isEmpty())
                info(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось сохранить файл</b> ") + escapedName(f.name)
                                                   + QStringLiteral("<br>") + error.toHtmlEscaped());
            // Leaves without the commit, so the inserted row does not stay behind without a file.
            return false;
        }
        db::Query(db, QStringLiteral("update Документы set ИмяФайла=:ИмяФайла where ID=:ID"))
            .bind(QStringLiteral("ИмяФайла"), stored)
            .bind(QStringLiteral("ID"), row)
            .exec();
        m_ctx.notices().post({kFileRows, row, Change::Kind::Created});
        tr.commit();
    } catch (const db::DbError& e) {
        // The file may already be in the folder when the update or the commit fails. It is taken
        // back, as no row will name it.
        step.undo();
        // A second attachment of the same name fails on the unique index. Asking again once the
        // transaction is over turns that into the usual refusal instead of a raw database message.
        if (nameTaken(f.name))
            info(taken.title, taken.html);
        else
            info(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось сохранить файл</b> ") + escapedName(f.name)
                                               + QStringLiteral("<br>") + e.message().toHtmlEscaped());
        return false;
    }
    return true;
}

// Each file is handled by itself, so one failure does not undo the others. Returns true only when
// everything went through; otherwise the failed items stay queued for the next call.
bool CounterpartyFiles::Save()
{
    if (!Editable()) {
        info(catalogue::AccessDenied().title, catalogue::AccessDenied().html);
        return false;
    }
    m_ctx.CheckConnection();
    bool whole = true;

    // What the user removed in this window, and nothing else.
    QList<AttachedFile> removeFailed;
    // Removals come before attachments, since a removed file may have to free its name for a new
    // one in the same save.
    for (const AttachedFile& f : std::as_const(m_removed)) {
        if (!removeStored(f)) {
            removeFailed.append(f);
            whole = false;
        }
    }

    // Gathered apart, because Load empties the lists they would otherwise be kept in.
    QList<AttachedFile> waiting;
    for (const AttachedFile& f : std::as_const(m_files)) {
        if (f.pending() && !storeWaiting(f)) {
            waiting.append(f);
            whole = false;
        }
    }
    if (whole) {
        // Replaces the waiting entries by rows with their keys and stored names.
        Load();
        return true;
    }
    // What is stored now, and what still waits.
    Load();
    // The row of a failed removal still exists and Load has brought it back. It is hidden again
    // and returned to the removed list, so the window keeps showing what the user chose.
    for (const AttachedFile& f : std::as_const(removeFailed)) {
        const int i = indexOf(f.name);
        if (i >= 0)
            m_files.removeAt(i);
        m_removed.append(f);
    }
    // If the second of three new files failed, the first and third are now stored rows and the
    // second follows at the end, still waiting.
    m_files += waiting;
    return false;
}

// Removes files that no row names. It covers a local store only; with a remote one the result
// comes back empty. A problem with one folder is recorded and the run goes on to the next, while a
// failure to list the folders ends it.
SweepResult SweepCardFiles(AppContext& ctx)
{
    SweepResult result;
    std::unique_ptr<CounterpartyFileStore> store = MakeFileStore(ctx);
    if (store->remote())
        return result;
    QStringList folders;
    QString error;
    if (!store->folders(&folders, &error)) {
        result.problems << error;
        return result;
    }
    db::Database& db = ctx.db();
    // Where the rows' files lie, by folder: read at once, so that only the
    // folders holding something more are looked at again under the lock.
    QHash<QString, QStringList> named;
    {
        // This reading holds no locks, so it serves only to pick folders worth a closer look;
        // nothing is deleted on its word.
        db::Query q(db, QStringLiteral("select Тип, Контрагент_ID, Файл, ИмяФайла from Документы"));
        for (q.open(); !q.eof(); q.next())
            named[FileFolderName(q.integer(QStringLiteral("Тип")), q.integer(QStringLiteral("Контрагент_ID")))]
                << storedNameOf(q);
    }
    static const QRegularExpression folderName(QStringLiteral("^([A-Z]{3})_(\\d+)$"));
    for (const QString& f : std::as_const(folders)) {
        // Folders that do not follow the pattern are not ours to touch and are passed over.
        const QRegularExpressionMatch m = folderName.match(f);
        if (!m.hasMatch())
            continue;
        int docType = 0;
        // Finds the kind by its prefix: "DRV_15" begins like FileFolderName(3, 1), which is
        // "DRV_1", up to the underscore, so the kind is 3 and the id 15.
        for (int t = 1; IsFileOwnerKind(t); ++t)
            if (FileFolderName(t, 1).startsWith(m.captured(1) + u'_'))
                docType = t;
        const int id = m.captured(2).toInt();
        // The name is built again and compared. "CLT_007" reads as id 7 and would give "CLT_7", so
        // it is skipped, as is a number too large for an int, which reads as 0.
        if (docType == 0 || FileFolderName(docType, id) != f)
            continue;
        QStringList present;
        if (!store->names(f, &present, &error)) {
            result.problems << error;
            continue;
        }
        const QStringList& rows = named[f];
        // Each file present has its row, so no lock is needed. This also holds for a folder
        // without files, which is left as it is.
        if (std::all_of(present.begin(), present.end(), [&](const QString& n) { return rows.contains(n); }))
            continue;
        try {
            // Listed first, then the rows read as a save holds them.
            db::Transaction tr(db, db::Isolation::ReadCommitted);
            // The rows are read anew and held until the commit. A file stored after the listing is
            // not in the listed names, so it cannot be mistaken for a leftover.
            db::Query q(db, QStringLiteral("select ID, Файл, ИмяФайла from Документы where Тип=:Тип and Контрагент_ID=:Контр")
                                + db.dialect().forUpdate());
            q.bind(QStringLiteral("Тип"), docType).bind(QStringLiteral("Контр"), id).open();
            QStringList now;
            for (; !q.eof(); q.next())
                now << storedNameOf(q);
            CardFolder place(*store, f);
            // Runs before the commit, while the rows are still held, and adds its outcome to the
            // total for all folders.
            result += SweepFolder(place, present, now, store->localFolder(f));
            tr.commit();
        } catch (const db::DbError& e) {
            result.problems << e.message();
        }
        // An emptied folder goes as well.
        if (!store->localFolder(f).isEmpty())
            QDir().rmdir(store->localFolder(f));
    }
    return result;
}

}  // namespace kv
