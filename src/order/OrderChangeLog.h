// The change log of an order: when a stored order is saved again, the audit
// line "Редактирование заказа № ..." carries in its description every value
// that changed since the order was loaded or last saved, one line a change
// ("Изменение суммы заказа: 10000  >>  12000"). A snapshot lists the
// record's values with their names as the log reads them; two snapshots are
// compared by key, so rows added or removed between them show as additions
// and removals. A change of the order's status is also logged on a line of
// its own.
#pragma once

#include "order/OrderRecord.h"

#include <QList>
#include <QStringList>

namespace kv {

// The values of the record as the window shows them (check boxes "Есть" or
// "Нет", dates "dd.mm.yyyy", times "hh:nn"), in the order of the window;
// values of hidden parts are left out.
QList<ChangeEntry> MakeChangeSnapshot(const OrderRecord& r, const OrderOptions& o);

struct ChangeText {
    // The lines joined by line feeds.
    QString text;
    // Audit actions of status changes: "Статус заказа № 12 - Выполнен" or
    // "Удаление статуса заказа № 12".
    QStringList statusActions;
};

// Compares the current snapshot with the reference one.
ChangeText BuildChangeText(const QList<ChangeEntry>& reference, const QList<ChangeEntry>& current, int orderId);

}  // namespace kv
