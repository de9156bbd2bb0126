// The ribbon commands of the order saving, pricing and payments windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindOrderCommands(TDesktopForm& desktop);

}  // namespace kv
