// The ribbon commands of the expense kinds.
#pragma once

namespace kv {

class TDesktopForm;

void BindFinanceCommands(TDesktopForm& desktop);

}  // namespace kv
