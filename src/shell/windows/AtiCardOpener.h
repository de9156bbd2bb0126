// "Сведения АТИ" of the order window's client and performer menus: the
// freight-exchange card of a firm, found by its INN. The program sets the
// opener on the window host when it has the freight-exchange card; while
// none is set (or the exchange is not installed) the items are hidden.
#pragma once

#include <QString>

#include <functional>

namespace kv {

class TChildWindowHost;

using AtiCardOpener = std::function<void(const QString& inn)>;

void SetAtiCardOpener(TChildWindowHost& host, AtiCardOpener opener);
// The host's opener; empty when none was set (or without a host).
AtiCardOpener FindAtiCardOpener(TChildWindowHost* host);

}  // namespace kv
