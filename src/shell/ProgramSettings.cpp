/*
 * Reads the installation's hosts and defaults from the ini file and builds web addresses from
 * them. The member function for the program's own service and the static one for outside services
 * both go through pageUrl, which yields an empty text for a host it cannot use. Callers can
 * therefore treat an unset host and an unusable one alike.
 */
#include "shell/ProgramSettings.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QUrl>

namespace kv {

ProgramSettings ProgramSettings::read(const QString& programDir)
{
    ProgramSettings s;
    const IniFile ini(QDir(programDir).filePath(kConfigIni));
    // Without the file the built-in member values stand.
    if (!ini.exists())
        return s;
    // The current member value goes in as the fallback, so the built-in one stays when the key is
    // missing.
    s.defaultServerPassword = ini.readString(QStringLiteral("Defaults"), QStringLiteral("ServerPassword"),
                                             s.defaultServerPassword);
    s.serviceHost = ini.readString(QStringLiteral("Service"), QStringLiteral("Host"));
    s.lookupHost = ini.readString(QStringLiteral("Service"), QStringLiteral("LookupHost"));
    s.trackingHost = ini.readString(QStringLiteral("Service"), QStringLiteral("TrackingHost"));
    s.mapHost = ini.readString(QStringLiteral("Service"), QStringLiteral("MapHost"));
    s.parcelHost = ini.readString(QStringLiteral("Service"), QStringLiteral("ParcelHost"));
    s.atiHost = ini.readString(QStringLiteral("Service"), QStringLiteral("AtiHost"));
    s.atiTokenPage = ini.readString(QStringLiteral("Service"), QStringLiteral("AtiTokenPage"));
    s.atiSite = ini.readString(QStringLiteral("Service"), QStringLiteral("AtiSite"));
    s.atiLoadsPage = ini.readString(QStringLiteral("Service"), QStringLiteral("AtiLoadsPage"));
    s.insurerApi = ini.readString(QStringLiteral("Service"), QStringLiteral("InsurerApi"), s.insurerApi);
    return s;
}

namespace {

QString pageUrl(const QString& host, const QString& defaultScheme, const QString& path, const QString& query)
{
    if (host.trimmed().isEmpty())
        return {};
    QString base = host.trimmed();
    // The test looks for "://" and not for a parsed scheme, since QUrl would take "localhost" in
    // "localhost:8080" for the scheme.
    if (!base.contains(QStringLiteral("://")))
        base.prepend(defaultScheme + QStringLiteral("://"));
    QUrl url(base);
    const QString scheme = url.scheme().toLower();
    // An explicit scheme other than these two, such as ftp, gives no address.
    if (scheme != u"http" && scheme != u"https")
        return {};
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Replaces a path written in the host setting. The new path must begin with '/': after a host,
    // QUrl holds a relative path invalid and returns an empty text.
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

QString ProgramSettings::serviceUrl(const QString& path, const QString& query) const
{
    return pageUrl(serviceHost, QStringLiteral("https"), path, query);
}

bool ProgramSettings::plainHttpHost(const QString& host)
{
    const QString h = host.trimmed();
    // The second test also finds "http:name", which lacks the slashes but still parses with the
    // scheme http.
    return h.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
           || QUrl(h).scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0;
}

QString ProgramSettings::outsideUrl(const QString& host, const QString& path, const QString& query)
{
    return pageUrl(host, QStringLiteral("https"), path, query);
}

}  // namespace kv
