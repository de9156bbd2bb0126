// The text about an order that "В буфер обмена" puts on the clipboard, for
// passing an order on by messenger or e-mail: the client, the performer,
// the route point by point and the cargo, each section when chosen.
#pragma once

#include <QString>

namespace kv {

namespace db {
class Database;
}

struct ClipboardSections {
    bool client = true;   // "Клиент"
    bool worker = false;  // "Исполнитель"
    bool route = false;   // "Маршрут"
    bool cargo = false;   // "Груз"
};

// The text, lines joined by "\r\n"; empty when the order is not found. With
// hideContacts the client's phones, e-mails and contact persons are left
// out (also where they stand in for a route point's contact). Database
// errors reach the caller.
QString OrderClipboardText(db::Database& db, int orderId, const ClipboardSections& sections, bool hideContacts);

}  // namespace kv
