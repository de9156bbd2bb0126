// The ribbon's SMS commands: the gateway settings, the template list, the
// journal of sent SMS and "SMS" for the journal's order; and the SMS dialog
// that the order window's save offers.
#pragma once

namespace kv {

class TDesktopForm;

void BindSmsCommands(TDesktopForm& desktop);

}  // namespace kv
