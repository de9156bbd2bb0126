// The ribbon commands of administration: "Учетные записи пользователей",
// "Статусы полномочий", "Журнал действий", "Настройки БД" and "Пароли служб
// из базы" (the passwords and keys that older versions kept in the database
// taken over by this workstation, then removed from the database).
#pragma once

namespace kv {

class TDesktopForm;

void BindAdminCommands(TDesktopForm& desktop);

// "Пароли служб из базы": asks, then clears the database of the services'
// secrets; what was done is told.
void ClearServiceSecretsBtnClick(TDesktopForm& desktop);

}  // namespace kv
