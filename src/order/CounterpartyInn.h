// The INN of an order's client or performer, as the freight-exchange card
// looks a firm up: the taxpayer number before the "/" of "ИНН/КПП".
#pragma once

#include <QString>

namespace kv {

namespace db {
class Database;
}

// The INN part of "ИНН/КПП" (all of it when it has no "/"), trimmed.
QString InnOf(const QString& innKpp);
// The INN of the active client (Клиенты.ID) or performer (Исполнители.ID);
// "" when there is no such row.
QString CounterpartyInn(db::Database& db, bool performer, int id);

}  // namespace kv
