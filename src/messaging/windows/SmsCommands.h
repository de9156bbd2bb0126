// The ribbon's SMS commands: the gateway settings, the template list and
// the journal of sent SMS.
#pragma once

namespace kv {

class TDesktopForm;

void BindSmsCommands(TDesktopForm& desktop);

}  // namespace kv
