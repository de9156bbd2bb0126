// What every administration store keeps to: the right each command needs,
// and the one rule no change may break — at least one active user whose
// rights profile lets him keep the user accounts, so that the accounts can
// always be administered.
#pragma once

#include "shell/Catalogue.h"

#include <QString>

namespace kv {

class AppContext;

namespace db {
class Database;
}

namespace admin {

// How many active users hold a profile that grants ACCESS_CONTROL_USER (the
// profile's grants read as sign-in reads them).
int ActiveUserAdministrators(db::Database& db);

// Holds the rows of the active users until the transaction ends (on the
// server; the file database's transaction holds the whole file from its
// start). Every change that may take the right to keep the accounts from
// someone takes it first, before any other lock, so that two such changes on
// two workstations run one after the other and the later one counts what
// the earlier stored.
void LockAccounts(db::Database& db);

// "Ошибка удаления" / "Ошибка сохранения" with the text of the rule.
Refusal LastAdministrator(const QString& title);
inline const QString kLastAdministratorText = QStringLiteral(
    "В системе должен остаться хотя бы один <b>активный пользователь</b>, которому разрешено "
    "управление учетными записями пользователей.");

}  // namespace admin
}  // namespace kv
