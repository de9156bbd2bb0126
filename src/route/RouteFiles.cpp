/*
 * Turns the helper's files and the map page's text into values and back, keeping no state of its
 * own between calls. The settings and the request are joined by MapPageAddress into the address to
 * load; the text of the loaded page goes through DistanceFromPageText, and its result goes into
 * the answer with the request it belongs to. What is absent is told by an empty optional or an
 * empty page address, which the caller has to check. The test for the browser's files stands apart
 * and is of use before a page is loaded.
 */
#include "route/RouteFiles.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace kv::route {

namespace {

const QString kSection = QStringLiteral("Route");

// Percent-encoding works on the UTF-8 bytes and yields plain ASCII, so fromLatin1 loses nothing.
// The "|" between points becomes "%7C".
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QString RequestPath(const QString& helperFolder)
{
    return QDir(helperFolder).filePath(QStringLiteral("Route.ini"));
}

QString AnswerPath(const QString& helperFolder)
{
    return QDir(helperFolder).filePath(QStringLiteral("Output.ini"));
}

HelperSettings ReadHelperSettings(const QString& helperFolder)
{
    HelperSettings s;
    QDir programDir(helperFolder);
    programDir.cdUp();
    const IniFile config(programDir.filePath(QStringLiteral("config.ini")));
    const int seconds = config.readInteger(kSection, QStringLiteral("TimeLimit"), 0);
    // A missing, zero or negative limit keeps the default. The product is taken in 64 bits and
    // capped: 45 gives 45000, while 3000000 seconds would be 3000000000 ms, more than an int
    // holds, and becomes the largest int.
    if (seconds > 0)
        s.timeLimitMs = int(std::min<qint64>(qint64(seconds) * 1000, std::numeric_limits<int>::max()));
    QString page = config.readString(kSection, QStringLiteral("MapPage")).trimmed();
    // A page named in full wins; the host is looked at only without one.
    if (page.isEmpty()) {
        const QString host = config.readString(QStringLiteral("Service"), QStringLiteral("Host")).trimmed();
        if (!host.isEmpty()) {
            // "/map" under the host's path, whether the setting ends in a
            // slash or not.
            QUrl base(host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host);
            // A host setting ending in "/app/" gives the path "/app/map", and one without a path
            // gives "/map".
            QString path = base.path();
            while (path.endsWith(u'/'))
                path.chop(1);
            base.setPath(path + QStringLiteral("/map"));
            page = base.toString();
        }
    }
    // Only a web page: a file or another scheme is never loaded.
    const QUrl url(page);
    const QString scheme = url.scheme().toLower();
    // Query and fragment are cut off because MapPageAddress appends its own "?from=", which would
    // not be read as the query after an existing "?" or "#". An address that fails the test leaves
    // mapPage empty, and FormCreate reports that as a missing setting.
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http"))
        s.mapPage = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    return s;
}

std::optional<RouteRequest> TakeRequest(const QString& helperFolder)
{
    const IniFile ini(RequestPath(helperFolder));
    if (!ini.exists())
        return std::nullopt;
    RouteRequest r;
    r.from = ini.readString(kSection, QStringLiteral("From"));
    r.to = ini.readString(kSection, QStringLiteral("To"));
    // Removed only after both keys are read; a request left in place would be answered again at
    // the next start.
    QFile::remove(ini.path());
    return r;
}

QString MapPageAddress(const QString& mapPage, const RouteRequest& request, bool show)
{
    QString address = mapPage + QStringLiteral("?from=") + encoded(request.from) + QStringLiteral("&to=") + encoded(request.to);
    if (show)
        address += QStringLiteral("&visible=1");
    return address;
}

std::optional<QString> DistanceFromPageText(const QString& text)
{
    // The pair "\r\n" stands first so that it counts as one break; taken as two it would add empty
    // lines and shift the third line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    if (lines.size() < 3 || !lines[2].contains(QStringLiteral("км")))
        return std::nullopt;
    // A number of digits with blanks or points between its groups and an
    // optional decimal part, then "км".
    static const QRegularExpression distance(QStringLiteral("([0-9][0-9\\x{00A0}\\x{202F} .,]*?)\\s*км"));
    // Takes the first number that runs up to "км" with only blanks between: in "5 ч 340 км" the 5
    // is passed over, as the letter after it breaks the match, and 340 is found.
    const QRegularExpressionMatch m = distance.match(lines[2]);
    if (!m.hasMatch())
        return std::nullopt;
    QString number = m.captured(1);
    // For "1 234,5" this leaves "1234.5", which is split below into "1234" and "5" and returned as
    // "1234,5".
    number.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    number.replace(u',', u'.');
    // The last point is the decimal one (as the page writes it), the others
    // separate groups: "1.234.5" is 1234,5.
    const qsizetype last = number.lastIndexOf(u'.');
    QString whole = number, decimals;
    if (last >= 0) {
        whole = number.left(last).remove(u'.');
        decimals = number.mid(last + 1);
    }
    if (whole.isEmpty())
        return std::nullopt;
    // A number without a point, or with nothing after its last one, comes back without a comma.
    return decimals.isEmpty() ? whole : whole + u',' + decimals;
}

void WriteAnswer(const QString& helperFolder, const RouteRequest& request, const QString& way)
{
    IniFile(AnswerPath(helperFolder))
        .writeStrings(kSection, {{QStringLiteral("From"), request.from},
                                 {QStringLiteral("To"), request.to},
                                 {QStringLiteral("Way"), way}});
}

QStringList MissingBrowserFiles()
{
    const auto place = [](const char* variable, const QString& installed) {
        const QString set = qEnvironmentVariable(variable);
        return set.isEmpty() ? installed : set;
    };
    // The first variable replaces the whole path of the process, the second only the folder, to
    // which the file name is then added. A variable set to an empty value counts as not set.
    const QStringList needed = {
        place("QTWEBENGINEPROCESS_PATH",
              QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess")),
        place("QTWEBENGINE_RESOURCES_PATH", QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources")) +
            QStringLiteral("/qtwebengine_resources.pak"),
    };
    QStringList missing;
    for (const QString& file : needed)
        if (!QFileInfo(file).isFile())
            missing << QDir::toNativeSeparators(file);
    return missing;
}

QString MissingBrowserFilesText(const QStringList& missing)
{
    // Both values go in by a single arg call, so a "%1" or "%2" within a file path is not taken
    // for a placeholder.
    return QStringLiteral("Не найдены файлы браузера (Qt WebEngine %1): %2")
        .arg(QString::fromLatin1(QT_VERSION_STR), missing.join(QStringLiteral(", ")));
}

}  // namespace kv::route
