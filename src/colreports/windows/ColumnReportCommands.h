// The ribbon commands of the reports over the chosen orders whose columns
// the user chooses.
#pragma once

namespace kv {

class TDesktopForm;

// "Сводный отчет" and "Финансовый отчет" over the orders chosen in the
// journal; without a chosen order: "Не выбраны заказы.".
void BindColumnReportCommands(TDesktopForm& desktop);

}  // namespace kv
