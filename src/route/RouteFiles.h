// The route helper's side of its exchange with the order window: the
// request Route.ini (section Route, keys From and To) and the answer
// Output.ini (From, To and Way) in the helper's own folder, the map page it
// loads and the distance it reads off the page's text.
//
// The map page is a page of the program's web service: the host is the
// setting Host of section [Service] in config.ini of the program folder (the
// folder above the helper's), reached over https unless the setting names
// its scheme; section [Route] may name the whole page address instead
// (MapPage) and the helper's time limit in seconds (TimeLimit).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::route {

struct RouteRequest {
    QString from;
    QString to;  // several points joined by "|", passed on as they are
};

struct HelperSettings {
    QString mapPage;        // "https://host/map"; "" when no host is set
    int timeLimitMs = 30000;
};

// The settings beside the main program (helperFolder/..).
HelperSettings ReadHelperSettings(const QString& helperFolder);

// Reads the request and deletes it at once; nothing when there is none.
std::optional<RouteRequest> TakeRequest(const QString& helperFolder);

// The page address with both addresses percent-encoded, so that "&", "#" or
// "+" in an address stay in it; "&visible=1" for the map shown to the user.
QString MapPageAddress(const QString& mapPage, const RouteRequest& request, bool show);

// The distance the page shows: the third line of its text holds a number
// followed by "км" ("12.5 км", "340 км", "1 234,5 км"). The number comes
// back with a decimal comma and without group separators ("12,5", "1234,5");
// nothing when the third line shows no distance.
std::optional<QString> DistanceFromPageText(const QString& text);

// Writes From, To and Way into Output.ini in one save (the file appears
// whole, never half-written); other lines of an old answer stay. Raises
// kv::IniError when it cannot be written.
void WriteAnswer(const QString& helperFolder, const RouteRequest& request, const QString& way);

// The browser's runtime files the helper cannot run without: its process
// (QTWEBENGINEPROCESS_PATH, else the one installed with Qt) and its
// resources (QTWEBENGINE_RESOURCES_PATH, else the installed ones). Those
// missing, by their full path; empty when all are there.
QStringList MissingBrowserFiles();

// What the helper tells when they are missing.
QString MissingBrowserFilesText(const QStringList& missing);

QString RequestPath(const QString& helperFolder);
QString AnswerPath(const QString& helperFolder);

}  // namespace kv::route
