// The road distance of an order's route, measured by the route helper: a
// program of its own in the folder "Route" beside the main program. The
// order window writes the request Route/Route.ini (section Route, keys From
// and To), starts the helper and waits for its answer Route/Output.ini (key
// Way, the kilometres with a decimal comma). Without the helper the map page
// of the web service shows the route in the browser instead.
//
//   RouteHelper helper(env.ProgramDir);
//   const QString to = RouteDestination(loads, unloads);
//   helper.clearAnswer(from, to);
//   helper.writeRequest(from, to);
//   helper.start(false);
//   ... later: if (auto way = helper.readAnswer(from, to)) km = *way;
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The destination of a route: the points after the first loading point,
// joined by "|": the first unloading point, then for every further row its
// loading and its unloading point. A point empty after trimming is left out,
// and so is one equal (trimmed) to the point added last.
QString RouteDestination(const QStringList& loads, const QStringList& unloads);

class RouteHelper {
public:
    // The folder of the main program (with or without a trailing '/').
    explicit RouteHelper(const QString& programDir);

    QString folder() const { return m_folder; }
    QString program() const;
    QString requestFile() const;
    QString answerFile() const;

    // The helper is there and may be run.
    bool installed() const;
    // Removes the answer that would be taken for this route (one naming it,
    // or naming none): an old one before a request, so that it is never taken
    // for the new one, and the one read. An answer for another route is
    // another caller's, still to be read, and stays.
    void clearAnswer(const QString& from, const QString& to) const;
    // Writes the request; raises IniError when it cannot be written.
    void writeRequest(const QString& from, const QString& to) const;
    // Starts the helper on its own (not through a shell), "show" to keep its
    // map window open; false when it could not be started.
    bool start(bool show) const;
    // The distance answered ("0" when the answer names none); nothing while
    // there is no answer yet.
    std::optional<QString> readAnswer() const;
    // The same for the route asked: an answer that names another route (a
    // helper started earlier answering late) is none, and so is a file
    // without the section Route (removed or replaced while it was read).
    std::optional<QString> readAnswer(const QString& from, const QString& to) const;

private:
    QString m_folder;
};

// The query of the web service's map page ("/map") for a route: the
// addresses encoded, so that a "&" or "#" in an address stays in it.
QString RouteMapQuery(const QString& from, const QString& to, bool visible);
// The query of the web map's search page ("/maps/") for one address.
QString AddressMapQuery(const QString& address);

}  // namespace kv
