#include "shell/StoredFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// Stored files can be read by their users and are never programs.
constexpr QFileDevice::Permissions kStoredFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

const QString kPartSuffix = QStringLiteral(".part");

}  // namespace

QString FileStep::put(const QString& source, const QString& name, QString* error)
{
    if (!m_listed) {
        m_listed = true;
        QString why;
        m_presentKnown = m_folder.names(&m_present, &why);
    }
    auto taken = [this](const QString& n) {
        return m_present.contains(n) || m_kept.contains(n) || m_dropped.contains(n) || m_written.contains(n);
    };
    QString storedAs = name;
    if (!m_presentKnown || taken(storedAs)) {
        do
            storedAs = UniqueStoredName(name);
        while (taken(storedAs));
    }
    if (!m_folder.put(source, storedAs, error))
        return {};
    m_written << storedAs;
    m_present << storedAs;
    return storedAs;
}

QStringList FileStep::finish()
{
    return RemoveStoredFiles(m_folder, m_dropped);
}

void FileStep::undo()
{
    RemoveStoredFiles(m_folder, m_written);
    m_written.clear();
}

QStringList RemoveStoredFiles(StoredFolder& folder, const QStringList& names)
{
    QStringList problems;
    for (const QString& name : names) {
        QString error;
        if (!folder.remove(name, &error))
            problems << name + QStringLiteral(": ") + error;
    }
    return problems;
}

QString UniqueStoredName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    const QString mark = u'~' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // File systems take 255 bytes of a name; whole characters go, never half
    // of a pair (the name would not read back as itself).
    while (!base.isEmpty() && (base + mark + suffix).toUtf8().size() > 240) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + mark + suffix;
}

bool CopyIntoFolder(const QString& source, const QString& folder, const QString& name, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(dir)));
    // Copied beside its place first, so that the name shows either the old
    // content or the whole new one.
    const QString part = dir + u'.' + QUuid::createUuid().toString(QUuid::Id128) + kPartSuffix;
    QFile in(source);
    if (!in.copy(part)) {
        const QString why = in.errorString();
        QFile::remove(part);
        return fail(why);
    }
    QFile::setPermissions(part, kStoredFilePermissions);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(dir + name).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(why);
    }
    return true;
}

SweepResult SweepFolder(StoredFolder& folder, const QStringList& present, const QStringList& named,
                        const QString& localFolder)
{
    SweepResult r;
    const QString dir = localFolder.isEmpty() || localFolder.endsWith(u'/') ? localFolder : localFolder + u'/';
    for (const QString& name : present) {
        // A copy left half-made is a file no row names as well.
        if (named.contains(name))
            continue;
        // On the local disk: what is there still (a save may have removed it
        // since the listing) and its size.
        const QFileInfo local(dir + name);
        if (!dir.isEmpty() && !local.exists())
            continue;
        const qint64 size = dir.isEmpty() ? 0 : local.size();
        QString error;
        if (!folder.remove(name, &error)) {
            r.problems << name + QStringLiteral(": ") + error;
            continue;
        }
        ++r.removed;
        r.bytes += size;
    }
    return r;
}

}  // namespace kv
