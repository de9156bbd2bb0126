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
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

const QString kFileRows = QStringLiteral("Документы");
constexpr int kFileNameLength = 255;

// Stored files can be read by their users and are never programs.
constexpr QFileDevice::Permissions kStoredFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString escapedName(const QString& name)
{
    return name.toHtmlEscaped();
}

// Replaces `to` by `from` in one step.
bool replaceStoredFile(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

class DiskFileStore : public CounterpartyFileStore {
public:
    DiskFileStore(AppContext& ctx, QString root) : m_ctx(ctx), m_root(withSlash(std::move(root))) {}

    bool remote() const override { return false; }
    QString localPath(const QString& folder, const QString& name) const override
    {
        return m_root + folder + u'/' + name;
    }

    bool put(const QString& folder, const QString& source, const QString& name) override
    {
        const QString dir = m_root + folder + u'/';
        QString error;
        if (!QDir().mkpath(dir)) {
            error = QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(dir));
        } else {
            // Copied beside its place first, so that the name shows either
            // the old content or the whole new one.
            const QString part = dir + u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
            QFile in(source);
            if (in.copy(part)) {
                QFile::setPermissions(part, kStoredFilePermissions);
                if (replaceStoredFile(part, dir + name, &error))
                    return true;
            } else {
                error = in.errorString();
            }
            QFile::remove(part);
        }
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось сохранить файл</b> ")
                                                                       + escapedName(name) + QStringLiteral("<br>")
                                                                       + error.toHtmlEscaped());
        return false;
    }

    bool fetch(const QString& folder, const QString& name) override
    {
        if (QFileInfo(localPath(folder, name)).isFile())
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"),
                                         QStringLiteral("<b>Файл не найден</b>: ") + escapedName(name));
        return false;
    }

    bool rename(const QString& folder, const QString& from, const QString& to) override
    {
        const QString target = localPath(folder, to);
        QString error;
        if (QFileInfo::exists(target))
            error = QStringLiteral("файл с таким именем уже есть в папке");
        else if (!QFile::rename(localPath(folder, from), target))
            error = QStringLiteral("файл не найден или недоступен");
        else
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось переименовать файл</b> ")
                                                                       + escapedName(from) + QStringLiteral("<br>") + error);
        return false;
    }

    bool remove(const QString& folder, const QString& name) override
    {
        QFile f(localPath(folder, name));
        if (!f.exists() || f.remove())
            return true;
        m_ctx.messages().ShowInformation(QStringLiteral("Ошибка"), QStringLiteral("<b>Не удалось удалить файл</b> ")
                                                                       + escapedName(name) + QStringLiteral("<br>")
                                                                       + f.errorString().toHtmlEscaped());
        return false;
    }

private:
    AppContext& m_ctx;
    QString m_root;
};

// The file store of the server installation; the files fetched from it are
// kept in the local folder of the record, which serves as a cache.
class FtpFileStore : public CounterpartyFileStore {
public:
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
        return m_ctx.extractData().FTPSave(source, webDir(folder), name);
    }

    bool fetch(const QString& folder, const QString& name) override
    {
        const QString local = localPath(folder, name);
        QDir().mkpath(QFileInfo(local).absolutePath());
        // Every fetch brings the file again.
        QFile::remove(local);
        if (!m_ctx.extractData().FTPLoad(webDir(folder), name, local))
            return false;
        QFile::setPermissions(local, kStoredFilePermissions);
        return true;
    }

    bool rename(const QString& folder, const QString& from, const QString& to) override
    {
        return m_ctx.extractData().FTPRename(webDir(folder), from, to);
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
        const net::FtpResult r = net::Waiting<net::FtpResult>([&] {
            net::FtpResult removed = ftp.remove(dir, name);
            if (removed.ok || removed.failure != net::FtpFailure::Transfer)
                return removed;
            // Refused: no failure when the file is not there (any more).
            const net::FtpResult listed = ftp.list(dir);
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

private:
    QString webDir(const QString& folder) const { return m_webRoot + folder + u'/'; }

    AppContext& m_ctx;
    QString m_webRoot;
    QString m_cache;
};

}  // namespace

bool IsFileOwnerKind(int docType)
{
    return docType >= 1 && docType <= 7;
}

QString FileFolderName(int docType, int id)
{
    static const char* const prefixes[] = {"CLT_", "WRK_", "DRV_", "TRT_", "TLR_", "EXP_", "TXP_"};
    if (!IsFileOwnerKind(docType))
        return {};
    return QString::fromLatin1(prefixes[docType - 1]) + QString::number(id);
}

bool IsStorableFileName(const QString& name)
{
    return name.size() <= kFileNameLength && net::FtpClient::IsPlainName(name);
}

QString OpenableCopy(AppContext& ctx, const QString& path)
{
    const QFileInfo info(path);
    const bool program = info.isExecutable() || info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0;
    if (!program)
        return path;
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString copy = FreeFileName(DocumentWorkFolder(ctx), info.completeBaseName(), extension);
    if (!QFile::copy(path, copy))
        return {};
    QFile::setPermissions(copy, kStoredFilePermissions);
    return copy;
}

std::unique_ptr<CounterpartyFileStore> MakeFileStore(AppContext& ctx)
{
    const DesktopEnvironment& env = ctx.env();
    if (env.InternetServer) {
        const QString host = ctx.extractData().FTPServer.trimmed();
        if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
            return std::make_unique<FtpFileStore>(ctx, env.WebCardDir, env.CardDir);
    }
    return std::make_unique<DiskFileStore>(ctx, env.CardDir);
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

int CounterpartyFiles::indexOf(const QString& name) const
{
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].name == name)
            return i;
    return -1;
}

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
    m_files.clear();
    m_removed.clear();
    if (!IsFileOwnerKind(m_docType))
        return;
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Файл from Документы where Тип=:Тип and Контрагент_ID=:ID order by ID"));
    q.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("ID"), m_id);
    for (q.open(); !q.eof(); q.next())
        m_files.append({q.str(QStringLiteral("Файл")), q.integer(QStringLiteral("ID")), {}});
}

Refusal CounterpartyFiles::Add(const QString& path)
{
    if (!Editable())
        return catalogue::AccessDenied();
    const QFileInfo source(path);
    const QString name = source.fileName();
    if (indexOf(name) >= 0)
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("Файл ") + escapedName(name) + QStringLiteral(" — <b>уже существует</b>.")};
    if (!IsStorableFileName(name))
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("<b>Недопустимое имя файла</b>: ") + escapedName(name) + u'.'};
    if (!source.isFile())
        return {QStringLiteral("Ошибка добавления"),
                QStringLiteral("Файл ") + escapedName(name) + QStringLiteral(" <b>не найден</b>.")};
    m_files.append({name, 0, source.absoluteFilePath()});
    return {};
}

void CounterpartyFiles::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const AttachedFile f = m_files.takeAt(index);
    if (!f.pending())
        m_removed.append(f);
}

Refusal CounterpartyFiles::Rename(int index, const QString& newName)
{
    if (index < 0 || index >= m_files.size())
        return {};
    AttachedFile& f = m_files[index];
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
        if (QFileInfo::exists(target) || !QFile::rename(f.source, target))
            return {QStringLiteral("Ошибка переименования"),
                    QStringLiteral("<b>Не удалось переименовать файл</b> ") + escapedName(f.name) + u'.'};
        f.source = target;
        f.name = newName;
    } else {
        if (!m_store->rename(folder(), f.name, newName))
            return {};
        db::Database& db = m_ctx.db();
        db::Transaction tr(db);
        db::Query(db, QStringLiteral("update Документы set Файл=:Файл where ID=:ID"))
            .bind(QStringLiteral("Файл"), newName)
            .bind(QStringLiteral("ID"), f.rowId)
            .exec();
        m_ctx.notices().post({kFileRows, f.rowId, Change::Kind::Changed});
        tr.commit();
        f.name = newName;
    }
    m_ctx.SaveToLog(QStringLiteral("Переименование документа ") + newName);
    return {};
}

QString CounterpartyFiles::Fetch(int index)
{
    if (index < 0 || index >= m_files.size())
        return {};
    const AttachedFile& f = m_files[index];
    if (f.pending()) {
        if (QFileInfo(f.source).isFile())
            return f.source;
        info(QStringLiteral("Ошибка"), QStringLiteral("<b>Файл не найден</b>: ") + escapedName(f.name));
        return {};
    }
    if (!IsStorableFileName(f.name)) {
        info(QStringLiteral("Ошибка"), QStringLiteral("<b>Недопустимое имя файла</b>: ") + escapedName(f.name) + u'.');
        return {};
    }
    return m_store->fetch(folder(), f.name) ? m_store->localPath(folder(), f.name) : QString();
}

bool CounterpartyFiles::Save()
{
    if (!Editable()) {
        info(catalogue::AccessDenied().title, catalogue::AccessDenied().html);
        return false;
    }
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    bool whole = true;

    // What the user removed in this window, and nothing else.
    QList<AttachedFile> removeFailed;
    for (const AttachedFile& f : std::as_const(m_removed)) {
        db::Query row(db, QStringLiteral("select Файл from Документы where ID=:ID and Тип=:Тип and Контрагент_ID=:Контр"));
        row.bind(QStringLiteral("ID"), f.rowId).bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контр"), m_id).open();
        if (row.isEmpty())
            continue;
        const QString stored = row.str(QStringLiteral("Файл"));
        if (IsStorableFileName(stored) && !m_store->remove(folder(), stored)) {
            removeFailed.append(f);
            whole = false;
            continue;
        }
        db::Transaction tr(db);
        db::Query(db, QStringLiteral("delete from Документы where ID=:ID"))
            .bind(QStringLiteral("ID"), f.rowId)
            .exec();
        m_ctx.notices().post({kFileRows, f.rowId, Change::Kind::Deleted});
        tr.commit();
    }

    QList<AttachedFile> waiting;
    for (const AttachedFile& f : std::as_const(m_files)) {
        if (!f.pending())
            continue;
        // Another window may have attached a file of this name meanwhile.
        db::Query taken(db, QStringLiteral("select ID, Файл from Документы where Тип=:Тип and Контрагент_ID=:Контр"));
        taken.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контр"), m_id).open();
        bool exists = false;
        for (; !taken.eof(); taken.next())
            exists = exists || taken.str(QStringLiteral("Файл")) == f.name;
        if (exists) {
            info(QStringLiteral("Ошибка добавления"),
                 QStringLiteral("Файл ") + escapedName(f.name) + QStringLiteral(" — <b>уже существует</b>."));
            waiting.append(f);
            whole = false;
            continue;
        }
        if (!m_store->put(folder(), f.source, f.name)) {
            waiting.append(f);
            whole = false;
            continue;
        }
        db::Transaction tr(db);
        db::Query q(db, QStringLiteral("insert into Документы (Тип, Контрагент_ID, Файл) values (:Тип, :Контрагент_ID, :Файл)"));
        q.bind(QStringLiteral("Тип"), m_docType).bind(QStringLiteral("Контрагент_ID"), m_id).bind(QStringLiteral("Файл"), f.name);
        q.exec();
        m_ctx.notices().post({kFileRows, int(q.lastInsertId()), Change::Kind::Created});
        tr.commit();
    }
    if (whole)
        return true;
    // What is stored now, and what still waits.
    Load();
    for (const AttachedFile& f : std::as_const(removeFailed)) {
        const int i = indexOf(f.name);
        if (i >= 0)
            m_files.removeAt(i);
        m_removed.append(f);
    }
    m_files += waiting;
    return false;
}

}  // namespace kv
