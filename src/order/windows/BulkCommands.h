// The main window's commands on the journal's current and selected orders:
// "Свойства", "Установить признаки", "Присвоить статус", "Документы по
// заказам", the trash ("Удалить", "Корзина", "Восстановить заказ",
// "Очистить корзину") and the journal's "Скопировать" > "В буфер обмена".
#pragma once

namespace kv {

class TDesktopForm;

void BindBulkCommands(TDesktopForm& desktop);
// Once the journal is open: its "Скопировать" submenu.
void AttachBulkCommandsToJournal(TDesktopForm& desktop);

// The trash commands, as their buttons run them.
void DeleteCurrentOrder(TDesktopForm& desktop);
void ToggleTrashView(TDesktopForm& desktop);
void RestoreCurrentOrder(TDesktopForm& desktop);
void CleanTrash(TDesktopForm& desktop);
// "В буфер обмена": the current order's text with the ticked sections.
void CopyCurrentOrder(TDesktopForm& desktop);

}  // namespace kv
