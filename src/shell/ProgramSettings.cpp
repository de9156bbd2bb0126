#include "shell/ProgramSettings.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QUrl>

namespace kv {

ProgramSettings ProgramSettings::read(const QString& programDir)
{
    ProgramSettings s;
    const IniFile ini(QDir(programDir).filePath(kConfigIni));
    if (!ini.exists())
        return s;
    s.defaultServerPassword = ini.readString(QStringLiteral("Defaults"), QStringLiteral("ServerPassword"),
                                             s.defaultServerPassword);
    s.serviceHost = ini.readString(QStringLiteral("Service"), QStringLiteral("Host"));
    return s;
}

QString ProgramSettings::serviceUrl(const QString& path, const QString& query) const
{
    if (serviceHost.isEmpty())
        return {};
    QString base = serviceHost;
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("http://"));
    QUrl url(base);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace kv
