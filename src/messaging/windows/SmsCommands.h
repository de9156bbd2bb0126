// The ribbon's SMS commands: the gateway settings and the template list.
#pragma once

namespace kv {

class TDesktopForm;

void BindSmsCommands(TDesktopForm& desktop);

}  // namespace kv
