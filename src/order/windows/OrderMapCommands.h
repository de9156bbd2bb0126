// The orders journal's two map commands: "Оптимальный мультимаршрут  →
// Яндекс.Карты" (the selected orders) and "Текущие заказы  →  Яндекс.Карты"
// (the orders under way). The page the web service makes is kept and
// opened in the browser. Also the automatic tracking of sent documents.
#pragma once

#include "order/OrderMaps.h"

namespace kv {

class TDesktopForm;

// The command's work; the page opened, or "" (a message said why).
QString ShowOrdersOnMap(TDesktopForm& desktop, MapKind kind);

// The two map commands, and the tracking of sent documents at each load of
// the orders journal.
void BindOrderMapCommands(TDesktopForm& desktop);

// The requests of the automatic tracking (tests trust their authority here).
extern net::HttpOptions TrackingHttpOptions;

}  // namespace kv
