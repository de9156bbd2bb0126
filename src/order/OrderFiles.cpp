#include "order/OrderFiles.h"

#include "order/OrderRecord.h"
#include "platform/db/Query.h"
#include "platform/net/Waiting.h"
#include "shell/AppContext.h"
#include "shell/ExtractData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// Replaces `to` by `from` in one step, as the file system renames.
bool replaceFile(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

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

}  // namespace

QString DiskOrderFileStore::folder(int orderId) const
{
    return withSlash(m_root) + QString::number(orderId) + u'/';
}

bool DiskOrderFileStore::put(int orderId, const QString& sourcePath, const QString& name, QString* error)
{
    if (refuseName(name, error) || refuseSource(sourcePath, error))
        return false;
    const QString dir = folder(orderId);
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Copied beside its place first, so that the name shows either the old
    // content or the whole new one.
    const QString part = dir + u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    QFile in(sourcePath);
    if (!in.copy(part)) {
        if (error)
            *error = in.errorString();
        QFile::remove(part);
        return false;
    }
    if (!replaceFile(part, dir + name, error)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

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

bool DiskOrderFileStore::remove(int orderId, const QString& name, QString* error)
{
    if (refuseName(name, error))
        return false;
    QFile f(folder(orderId) + name);
    if (!f.exists() || f.remove())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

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
    return done(net::Waiting<net::FtpResult>([&] { return m_ftp.load(dir, name, target); }), error);
}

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
    const QString stored = row.storedName.isEmpty() ? row.name : row.storedName;
    if (!IsPlainFileName(stored) || !IsPlainFileName(row.name) || orderId <= 0)
        return fail(QStringLiteral("недопустимое имя файла"));
    const QString local = store.localPath(orderId, stored);
    if (!local.isEmpty())
        return QFileInfo::exists(local) ? local : fail(QStringLiteral("файл не найден"));
    if (workDir.isEmpty())
        return fail(QStringLiteral("не указана папка файлов"));
    const QString dir = QDir(workDir).filePath(QString::number(orderId));
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("не удается создать папку ") + dir);
    const QString target = QDir(dir).filePath(row.name);
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("не удается заменить ") + target);
    db::Query q(db);
    q.add(QStringLiteral("select Файл from Файлы where Заказ_ID=:ID and Описание=:Описание"));
    q.bind(QStringLiteral("ID"), orderId).bind(QStringLiteral("Описание"), row.name).open();
    const QByteArray content = q.eof() ? QByteArray() : q.value(QStringLiteral("Файл")).toByteArray();
    if (!content.isEmpty() || store.inDatabase()) {
        if (q.eof())
            return fail(QStringLiteral("файл не найден"));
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
    if (!m_root.startsWith(u'/'))
        m_root.prepend(u'/');
}

QString FtpOrderFileStore::folder(int orderId) const
{
    return withSlash(m_root) + QString::number(orderId) + u'/';
}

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
    const net::FtpResult r = net::Waiting<net::FtpResult>([&] {
        net::FtpResult removed = m_ftp.remove(dir, name);
        if (removed.ok || removed.failure != net::FtpFailure::Transfer)
            return removed;
        // Refused: no error when the file is not there (any more).
        const net::FtpResult listed = m_ftp.list(dir);
        if ((listed.ok && !listed.names.contains(name)) || listed.failure == net::FtpFailure::Folder)
            return net::FtpResult{true, net::FtpFailure::None, {}, {}};
        return removed;
    });
    return done(r, error);
}

QString UniqueStoredName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString mark = u'~' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // File systems take 255 bytes of a name.
    while (!base.isEmpty() && (base + mark + suffix).toUtf8().size() > 240)
        base.chop(1);
    return base + mark + suffix;
}

std::unique_ptr<OrderFileStore> MakeOrderFileStore(AppContext& ctx)
{
    const DesktopEnvironment& env = ctx.env();
    const QString host = env.Config[5].section(u':', 0, 0).trimmed();
    if (!env.InternetServer || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return std::make_unique<DiskOrderFileStore>(env.DocDir);
    if (host.isEmpty())
        return std::make_unique<DatabaseOrderFileStore>();
    return std::make_unique<FtpOrderFileStore>(ctx.extractData().FileStoreOptions(), env.WebDocDir);
}

}  // namespace kv
