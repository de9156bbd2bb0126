// The ribbon command "Обмен с РосБизнесСофт".
#pragma once

namespace kv {

class TDesktopForm;

void BindRBSCommands(TDesktopForm& desktop);

}  // namespace kv
