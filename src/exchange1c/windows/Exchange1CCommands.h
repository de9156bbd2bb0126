// The ribbon command "Обмен с 1С".
#pragma once

namespace kv {

class TDesktopForm;

void BindExchange1CCommands(TDesktopForm& desktop);

}  // namespace kv
