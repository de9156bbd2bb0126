// The ribbon commands of the document windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindDocumentsCommands(TDesktopForm& desktop);

}  // namespace kv
