#include "shell/windows/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kv {

bool DesktopOpener::open(const QString& fileOrAddress)
{
    if (fileOrAddress.isEmpty())
        return false;
    const QUrl asUrl(fileOrAddress);
    const bool web = asUrl.isValid()
                     && (asUrl.scheme() == u"http" || asUrl.scheme() == u"https" || asUrl.scheme() == u"mailto");
    return QDesktopServices::openUrl(web ? asUrl
                                         : QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath()));
}

}  // namespace kv
