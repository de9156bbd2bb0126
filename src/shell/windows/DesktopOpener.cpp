#include "shell/windows/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace kv {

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
    return QDesktopServices::openUrl(web ? asUrl
                                         : QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath()));
}

}  // namespace kv
