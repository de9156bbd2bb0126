/*
 * Gathers facts about the computer from Linux system files, Qt and the output of libreoffice. The
 * workstation ID is a chain: the machine ID gives a serial, the firmware date is appended, and
 * MD5String turns both into text that is cut to 20 characters. An unreadable source gives an empty
 * string, so the chain still ends in an ID. The search for another instance walks /proc separately
 * and keeps no state.
 */
#include "platform/sys/SystemInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

namespace kv {

namespace {

QString readFirstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

}  // namespace

QString GetVolumeSerial()
{
    QString id = readFirstLine(QStringLiteral("/etc/machine-id"));
    if (id.isEmpty())
        id = readFirstLine(QStringLiteral("/var/lib/dbus/machine-id"));
    // Eight hexadecimal digits fill 32 bits exactly: 0000001f becomes 31. A shorter ID or a
    // non-hexadecimal digit gives an empty serial.
    if (id.size() < 8)
        return {};
    bool ok = false;
    const quint32 serial = id.left(8).toUInt(&ok, 16);
    return ok ? QString::number(serial) : QString();
}

QString GetBiosDate(const QString& kind)
{
    if (kind != u"NT")
        return {};
    return readFirstLine(QStringLiteral("/sys/class/dmi/id/bios_date"));
}

QString MD5String(const QString& text)
{
    // The byte count equals the character count: only the first half of the
    // characters' bytes enter the digest.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    utf16.truncate(text.size());
    const QByteArray digest = QCryptographicHash::hash(utf16, QCryptographicHash::Md5);
    QString out;
    // Bytes below 16 add one character (0x0A adds A), so the text has 16 to 32 characters. Padding
    // them would change the workstation IDs derived from it.
    for (unsigned char b : digest)
        out += QString::number(b, 16).toUpper();
    return out;
}

QString GetWorkstationID()
{
    return MD5String(GetVolumeSerial() + GetBiosDate(QStringLiteral("NT"))).left(20);
}

QString GetComputerNetName()
{
    return QSysInfo::machineHostName();
}

namespace {

// The desktop a process shows its windows on: its X display and Wayland
// display, as its environment names them.
QByteArray desktopOf(const QByteArray& environ)
{
    QByteArray x, wayland;
    // The entries are NAME=value separated by zero bytes; mid skips the name and the equals sign.
    for (const QByteArray& var : environ.split('\0')) {
        if (var.startsWith("DISPLAY="))
            x = var.mid(8);
        else if (var.startsWith("WAYLAND_DISPLAY="))
            wayland = var.mid(16);
    }
    return x + '\n' + wayland;
}

// Must join the two names just as desktopOf does, since the results are compared byte for byte.
QByteArray ownDesktop()
{
    return qgetenv("DISPLAY") + '\n' + qgetenv("WAYLAND_DISPLAY");
}

}  // namespace

qint64 FindOtherInstance()
{
    // The workstation is this user's desktop: copies run by other users, or
    // on another display of this computer, are other workstations.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const uint ownUser = QFileInfo(QStringLiteral("/proc/self")).ownerId();
    const QByteArray desktop = ownDesktop();
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Entries of /proc that are not numbers are not processes.
        if (!ok || pid == ownPid)
            continue;
        QString name = QFileInfo(QFile::symLinkTarget(proc.filePath(entry + QStringLiteral("/exe")))).fileName();
        if (name.isEmpty())
            name = readFirstLine(proc.filePath(entry + QStringLiteral("/comm")));
        // Linux adds this mark to the link when the program file was removed or replaced, so a
        // copy started before an update still matches.
        name.remove(QStringLiteral(" (deleted)"));
        if (name != self || QFileInfo(proc.filePath(entry)).ownerId() != ownUser)
            continue;
        QFile environ(proc.filePath(entry + QStringLiteral("/environ")));
        // A process whose environment cannot be read is passed over.
        if (environ.open(QIODevice::ReadOnly) && desktopOf(environ.readAll()) == desktop)
            return pid;
    }
    return 0;
}

QString GetExeFileVersion()
{
    return QStringLiteral(KV_VERSION);
}

namespace detail {

QString officeVersionFromText(const QString& versionOutput)
{
    static const QRegularExpression re(QStringLiteral(R"(LibreOffice\s+(\d+\.\d+))"));
    const auto m = re.match(versionOutput);
    return m.hasMatch() ? QStringLiteral("LibreOffice ") + m.captured(1) : QString();
}

}  // namespace detail

QString GetWindowsVersionName()
{
    QString name = QSysInfo::prettyProductName().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Unknown (%1 %2)").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    // Blocks the caller for up to 3 seconds for the start and 15 for the output; on failure the
    // name goes out without the office part.
    QProcess p;
    p.start(QStringLiteral("libreoffice"), {QStringLiteral("--version")});
    QString office;
    if (p.waitForStarted(3000) && p.waitForFinished(15000))
        office = detail::officeVersionFromText(QString::fromLocal8Bit(p.readAllStandardOutput()));
    else
        p.kill();
    return office.isEmpty() ? name : name + QStringLiteral(", Office ") + office;
}

}  // namespace kv
