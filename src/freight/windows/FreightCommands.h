// The main window's commands of the freight exchange: "АТИ сервис" (the
// sign-in dialog), "Разместить груз  →  АТИ" (the journal's current order
// as a load offer) and the firm cards the order window asks for.
#pragma once

namespace kv {

class TDesktopForm;

void BindFreightCommands(TDesktopForm& desktop);

}  // namespace kv
