/*
 * Stores, lists, fetches and deletes the files of orders on the local disk or an FTP server, gives
 * callers a local path to open, and sweeps files no row names. Both folder stores lay files out as
 * root, order ID, name, and check the name before using it in a path. Failure is a false or empty
 * result, with the reason written to error when the caller passed one. FTP exchanges run through
 * net::Waiting and have their results turned into messages by done. OrderFileWorkingCopy and
 * SweepOrderFiles work through the OrderFileStore interface, so they need not know which store
 * MakeOrderFileStore chose.
 */
#include "order/OrderFiles.h"

#include "order/OrderRecord.h"
#include "platform/db/Query.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>


namespace kv {

namespace {

// True means refused, with the reason set, so a caller returns false at once. It has to run before
// the name is joined to a folder, because only a plain name is sure to stay inside the order's
// folder.
bool refuseName(const QString& name, QString* error)
{
    if (IsPlainFileName(name))
        return false;
    if (error)
        *error = QStringLiteral("недопустимое имя файла");
    return true;
}

// A file to store that is missing or cannot be read.
bool refuseSource(const QString& path, QString* error)
{
    const QFileInfo source(path);
    if (source.isFile() && source.isReadable())
        return false;
    if (error)
        *error = QStringLiteral("файл не найден или недоступен для чтения");
    return true;
}

// The name of a working copy on the local disk: the file's own name, or,
// when it is longer than a name there may be (255 bytes), the same cut short
// with its extension kept.
QString LocalCopyName(const QString& name)
{
    // The limit is in UTF-8 bytes, not characters: a Cyrillic letter takes two, so 150 of them
    // with ".pdf" make 304 bytes.
    if (name.toUtf8().size() <= 255)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the very start, or one with more than 15 characters after it, does not begin an
    // extension; the name is then cut from its end.
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - suffix.size());
    // 150 Cyrillic letters with ".pdf" lose 25 letters: 125 of them take 250 bytes, 254 with the
    // extension.
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > 255) {
        base.chop(1);
        // Cutting the second half of a surrogate pair leaves a lone first half, which is no valid
        // character, so it goes too.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + suffix;
}

}  // namespace

QString DiskOrderFileStore::folder(int orderId) const
{
    return withSlash(m_root) + QString::number(orderId) + u'/';
}

bool DiskOrderFileStore::put(int orderId, const QString& sourcePath, const QString& name, QString* error)
{
    if (refuseName(name, error) || refuseSource(sourcePath, error))
        return false;
    return CopyIntoFolder(sourcePath, folder(orderId), name, error);
}

// A missing folder is an empty list and a success, since an order without files need not have one;
// an unreadable folder is a failure, so that it is not taken for empty. Hidden and system files
// are listed too.
bool DiskOrderFileStore::names(int orderId, QStringList* names, QString* error)
{
    const QDir dir(folder(orderId));
    names->clear();
    if (!dir.exists())
        return true;
    if (!dir.isReadable()) {
        if (error)
            *error = QStringLiteral("нет доступа к папке %1").arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    *names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return true;
}

bool DiskOrderFileStore::orderFolders(QList<int>* ids, QString* error)
{
    ids->clear();
    const QDir root(m_root);
    if (!root.exists())
        return true;
    if (!root.isReadable()) {
        if (error)
            *error = QStringLiteral("нет доступа к папке %1").arg(QDir::toNativeSeparators(root.path()));
        return false;
    }
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int id = name.toInt(&number);
        // The number must read back as the same text: "12" is an order's folder, while "012" is
        // not, although it converts to 12. Folders of other names are left out and so never swept.
        if (number && id > 0 && QString::number(id) == name)
            *ids << id;
    }
    return true;
}

bool DiskOrderFileStore::remove(int orderId, const QString& name, QString* error)
{
    if (refuseName(name, error))
        return false;
    QFile f(folder(orderId) + name);
    // A file that is already gone counts as removed, so a removal can be repeated.
    if (!f.exists() || f.remove())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

// Builds the path without looking whether the file exists; the caller checks that.
QString DiskOrderFileStore::localPath(int orderId, const QString& name) const
{
    if (!IsPlainFileName(name))
        return {};
    return folder(orderId) + name;
}

bool FtpOrderFileStore::fetch(int orderId, const QString& name, const QString& target, QString* error)
{
    if (refuseName(name, error))
        return false;
    const QString dir = folder(orderId);
    // The call holds dir, name and target by reference, so they must live until Waiting returns
    // its result.
    return done(net::Waiting<net::FtpResult>([&] { return m_ftp.load(dir, name, target); }), error);
}

// Tries the sources in a fixed order: the user's own file, the store's file on disk, the content
// in the row, then the store's fetch. The first two are returned where they lie; only the last two
// write a copy under workDir.
QString OrderFileWorkingCopy(db::Database& db, OrderFileStore& store, const QString& workDir, int orderId,
                             const OrderFileRow& row, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (row.added())
        return QFileInfo::exists(row.sourcePath) ? row.sourcePath : fail(QStringLiteral("файл не найден"));
    // The stored name finds the file, while row.name, which may have been changed in the window,
    // only names the copy.
    const QString stored = row.storedName.isEmpty() ? row.name : row.storedName;
    // Both names become part of a path, so both are checked.
    if (!IsPlainFileName(stored) || !IsPlainFileName(row.name) || orderId <= 0)
        return fail(QStringLiteral("недопустимое имя файла"));
    const QString local = store.localPath(orderId, stored);
    // A store that gives a local path has the last word: if the file is not there, the row's
    // content is not tried.
    if (!local.isEmpty())
        return QFileInfo::exists(local) ? local : fail(QStringLiteral("файл не найден"));
    if (workDir.isEmpty())
        return fail(QStringLiteral("не указана папка файлов"));
    const QString dir = QDir(workDir).filePath(QString::number(orderId));
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("не удается создать папку ") + dir);
    const QString target = QDir(dir).filePath(LocalCopyName(row.name));
    // The earlier copy goes first, so that if the steps below fail it cannot be taken for the
    // current file.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("не удается заменить ") + target);
    db::Query q(db);
    // The row by where the file lies: a file renamed in the window keeps its
    // old name in the row until the order is saved. The database compares
    // names without case, so "Скан.pdf" finds "скан.pdf" too: the row is
    // the one whose name is exactly the file's.
    q.add(QStringLiteral("select Файл, Описание, ИмяФайла from Файлы where Заказ_ID=:ID and (ИмяФайла=:Ключ"));
    q.add(QStringLiteral("or ((ИмяФайла is null or ИмяФайла='') and Описание=:Имя)) order by ID"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Ключ"), stored).bind(QStringLiteral("Имя"), stored).open();
    bool found = false;
    QByteArray content;
    for (; !q.eof() && !found; q.next()) {
        const QString key = q.str(QStringLiteral("ИмяФайла"));
        // The same rule as in the query: the key is ИмяФайла, or Описание where that is empty.
        // This comparison is exact, unlike the database's.
        if ((key.isEmpty() ? q.str(QStringLiteral("Описание")) : key) == stored) {
            found = true;
            content = q.value(QStringLiteral("Файл")).toByteArray();
        }
    }
    // Content in the row is used whichever store is set. Empty content depends on the store: with
    // the files in the database a found row is an empty file and is written as such, otherwise the
    // file is fetched from the store.
    if (!content.isEmpty() || store.inDatabase()) {
        if (!found)
            return fail(QStringLiteral("файл не найден"));
        // QSaveFile puts the file under its name only at commit, so a failed write leaves no
        // partial copy at the target.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
            return fail(out.errorString());
        return target;
    }
    QString why;
    if (!store.fetch(orderId, stored, target, &why))
        return fail(why);
    return target;
}

FtpOrderFileStore::FtpOrderFileStore(net::FtpOptions options, QString webRoot)
    : m_ftp(options), m_host(options.host), m_root(std::move(webRoot))
{
    // Makes the root absolute: "kv-files" becomes "/kv-files", and order 12 gets "/kv-files/12/".
    if (!m_root.startsWith(u'/'))
        m_root.prepend(u'/');
}

QString FtpOrderFileStore::folder(int orderId) const
{
    return withSlash(m_root) + QString::number(orderId) + u'/';
}

// Turns a result into the bool and message of the interface. A lost connection and a bad name get
// messages of their own; for other failures the client's text is passed on.
bool FtpOrderFileStore::done(const net::FtpResult& r, QString* error) const
{
    if (r.ok)
        return true;
    if (error) {
        if (r.failure == net::FtpFailure::Connect)
            *error = QStringLiteral("нет связи с файловым сервером %1").arg(m_host);
        else if (r.failure == net::FtpFailure::BadName)
            *error = QStringLiteral("недопустимое имя файла");
        else
            *error = r.error;
    }
    return false;
}

bool FtpOrderFileStore::put(int orderId, const QString& sourcePath, const QString& name, QString* error)
{
    if (refuseName(name, error) || refuseSource(sourcePath, error))
        return false;
    const QString dir = folder(orderId);
    return done(net::Waiting<net::FtpResult>([&] { return m_ftp.store(sourcePath, dir, name); }), error);
}

bool FtpOrderFileStore::names(int orderId, QStringList* names, QString* error)
{
    const QString dir = folder(orderId);
    // Cleared before the exchange, so the list is empty on failure and for a folder that does not
    // exist yet.
    names->clear();
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] { return m_ftp.list(dir); });
    if (r.ok) {
        *names = r.names;
        return true;
    }
    // No folder yet: no files.
    if (r.failure == net::FtpFailure::Folder)
        return true;
    return done(r, error);
}

bool FtpOrderFileStore::remove(int orderId, const QString& name, QString* error)
{
    if (refuseName(name, error))
        return false;
    const QString dir = folder(orderId);
    // The removal and the listing that may follow run inside one wait.
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] {
        net::FtpResult removed = m_ftp.remove(dir, name);
        // Only a failed transfer can mean that the file is missing; other failures, such as no
        // connection, are returned as they are.
        if (removed.ok || removed.failure != net::FtpFailure::Transfer)
            return removed;
        // Refused: no error when the file is not there (any more).
        const net::FtpResult listed = m_ftp.list(dir);
        // Success needs proof: a listing without the name, or no folder. If the listing itself
        // fails otherwise, the error of the removal is the one reported.
        if ((listed.ok && !listed.names.contains(name)) || listed.failure == net::FtpFailure::Folder)
            return net::FtpResult{true, net::FtpFailure::None, {}, {}};
        return removed;
    });
    return done(r, error);
}

// Works in two passes: a cheap comparison without locks picks the suspect folders, then each of
// these is checked again under its order's lock before anything is removed. Problems are collected
// in the result, and one folder's problem does not stop the others.
SweepResult SweepOrderFiles(db::Database& db, OrderFileStore& store)
{
    SweepResult result;
    QList<int> ids;
    QString error;
    if (!store.orderFolders(&ids, &error)) {
        result.problems << error;
        return result;
    }
    if (ids.isEmpty())
        return result;
    // Where the rows' files lie, by order: read at once, so that only the
    // folders holding something more are looked at again under the lock.
    QHash<int, QStringList> named;
    {
        db::Query q(db, QStringLiteral("select Заказ_ID, Описание, ИмяФайла from Файлы"));
        for (q.open(); !q.eof(); q.next()) {
            const QString stored = q.str(QStringLiteral("ИмяФайла"));
            // Uses the same fallback as the working copy: a row without ИмяФайла has its file
            // under Описание.
            named[q.integer(QStringLiteral("Заказ_ID"))] << (stored.isEmpty() ? q.str(QStringLiteral("Описание")) : stored);
        }
    }
    for (const int id : std::as_const(ids)) {
        QStringList present;
        if (!store.names(id, &present, &error)) {
            result.problems << error;
            continue;
        }
        const QStringList rows = named.value(id);
        // Skips a folder whose files all have rows, which spares it the transaction and the lock.
        if (std::all_of(present.begin(), present.end(), [&](const QString& n) { return rows.contains(n); }))
            continue;
        try {
            // The order's row as its save locks it first: a save putting a
            // file there is waited for (a new order's row too, until its
            // save ends), then its rows are read.
            db::Transaction tx(db, db::Isolation::ReadCommitted);
            db::Query order(db, QStringLiteral("select ID from Заказы where ID=:ID") + db.dialect().forUpdate());
            order.bind(QStringLiteral("ID"), id).open();
            // Read only after the lock is held. With ReadCommitted this query sees rows committed
            // while the lock was waited for, so the files of a save that has just ended are known.
            db::Query q(db, QStringLiteral("select Описание, ИмяФайла from Файлы where Заказ_ID=:ID"));
            q.bind(QStringLiteral("ID"), id).open();
            QStringList now;
            for (; !q.eof(); q.next()) {
                const QString stored = q.str(QStringLiteral("ИмяФайла"));
                now << (stored.isEmpty() ? q.str(QStringLiteral("Описание")) : stored);
            }
            OrderFolder folder(store, id);
            // The names in present were listed before the lock and those in now read under it, so
            // a listed file of a save still running then has its row in now once that save
            // commits.
            result += SweepFolder(folder, present, now, store.localFolder(id));
            // The commit comes after the sweep, so the order's row stays locked while files are
            // removed.
            tx.commit();
        } catch (const db::DbError& e) {
            // A database error costs only this folder; the loop goes on. The rmdir below takes
            // away only an empty directory, so files left here stay.
            result.problems << e.message();
        }
        // The folder of a deleted order goes as well once it is empty.
        if (!store.localFolder(id).isEmpty())
            QDir().rmdir(store.localFolder(id));
    }
    return result;
}

std::unique_ptr<OrderFileStore> MakeOrderFileStore(AppContext& ctx)
{
    const DesktopEnvironment& env = ctx.env();
    // Keeps the part before the first colon: "files:2121" gives "files".
    const QString host = env.Config[5].section(u':', 0, 0).trimmed();
    // This test comes first because without a server the disk is used whatever the host says, even
    // when it is empty.
    if (!env.InternetServer || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return std::make_unique<DiskOrderFileStore>(env.DocDir);
    if (host.isEmpty())
        return std::make_unique<DatabaseOrderFileStore>();
    return std::make_unique<FtpOrderFileStore>(ctx.extractData().FileStoreOptions(), env.WebDocDir);
}

}  // namespace kv
