// The ribbon commands of the performers' windows, and the links of the
// client card to the windows of files, relation history, bank accounts and
// addresses that this subsystem holds.
#pragma once

namespace kv {

class TDesktopForm;

void BindPerformersCommands(TDesktopForm& desktop);

}  // namespace kv
