// The ribbon commands of the own firms' windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindFirmsCommands(TDesktopForm& desktop);

}  // namespace kv
