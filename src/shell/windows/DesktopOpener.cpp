#include "shell/windows/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace kv {

namespace {

// Whether the desktop names a program for files of this kind. The launcher
// hands a file it has no program for to nobody, and says so only on its
// error output; asked first, the program can tell the user. When the desktop
// cannot be asked, the launcher is left to try.
bool desktopHasProgramFor(const QString& file)
{
    const QString kind = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kind});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool DesktopOpener::open(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    const QUrl asUrl(fileOrAddress);
    // Web pages, e-mail, and the phone and messenger links of the cards.
    static const QStringList schemes = {QStringLiteral("http"),  QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel"),
                                        QStringLiteral("whatsapp"), QStringLiteral("skype")};
    const bool web = asUrl.isValid() && schemes.contains(asUrl.scheme());
    if (web)
        return QDesktopServices::openUrl(asUrl);
    const QFileInfo file(fileOrAddress);
    if (!file.exists() || !desktopHasProgramFor(file.absoluteFilePath()))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace kv
