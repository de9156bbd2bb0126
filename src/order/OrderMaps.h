// The web maps of orders made by the product's web service ([Service] Host
// of config.ini): the best route through the loading and unloading points
// of the chosen orders, and the unloading points of the orders under way.
// The service takes the points as a JSON array and answers an HTML page,
// which is kept in "Маршруты" or "Карты" of the program folder.
#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct MapPoint {
    QString Unload;
    QString Comments;
};

// [{"Unload":"…","Comments":"…"},…] compact, UTF-8; double quotes and
// backslashes are escaped, but for the two characters "\n" a comment holds,
// which reach the service as a line break.
QByteArray MapPointsJson(const QList<MapPoint>& points);

// The loading, then the unloading addresses of the orders as returned,
// split at "; " and trimmed, each once (case ignored), without double
// quotes.
QList<MapPoint> RouteMapPoints(AppContext& ctx, const QList<qint64>& orders);

// The orders that have started and not yet ended, with an unloading
// address, of the user's clients: the address and a comment of the end
// day, the vehicle type and payload, the performer's contact and phone.
QList<MapPoint> CurrentOrderMapPoints(AppContext& ctx);

enum class MapKind { Route, CurrentOrders };

struct MapResult {
    bool sent = false;     // the service answered
    QString file;          // the page kept ("" when it could not be saved)
};

// Posts the points to the service (the kind's path) and keeps the answer
// (an empty page when the service did not answer) as "dd-MM-yyyy__HH-mm.html"
// in the kind's folder of the program folder.
MapResult MakeOrderMap(AppContext& ctx, MapKind kind, const QList<MapPoint>& points,
                       const net::HttpOptions& options = {});

}  // namespace kv
