// The ribbon commands of the expenses: "Хозрасходы по месяцам" and
// "Транспортные расходы".
#pragma once

namespace kv {

class TDesktopForm;

void BindExpenseCommands(TDesktopForm& desktop);

}  // namespace kv
