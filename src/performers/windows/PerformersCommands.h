// The ribbon commands of the performers' windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindPerformersCommands(TDesktopForm& desktop);

}  // namespace kv
