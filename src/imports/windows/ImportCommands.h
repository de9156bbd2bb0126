// The ribbon commands of the imports: "Импорт данных" (workbooks) and
// "Офис-обмен" (another office's database file).
#pragma once

namespace kv {

class TDesktopForm;

void BindImportCommands(TDesktopForm& desktop);

}  // namespace kv
