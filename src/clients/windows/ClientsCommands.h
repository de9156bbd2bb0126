// The ribbon commands of the clients, tariffs and formulas windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindClientsCommands(TDesktopForm& desktop);

}  // namespace kv
