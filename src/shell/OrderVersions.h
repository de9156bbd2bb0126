// The one routine for a write to stored orders made outside their window
// (bulk marks, document marks, the profit recomputation, the payment spread,
// the notes, documents that set due dates or payments...): the orders'
// version (Заказы.Версия) rises, so a window that read an order before
// stores nothing over the change unseen (its save meets the "Одновременный
// доступ" message), and a change notice goes out for each order, so the
// windows of this workstation read what changed. It runs inside the
// caller's transaction (the notices wait for its commit).
#pragma once

#include <QList>

namespace kv {

class AppContext;

namespace db {
class Database;
}

void OrdersChanged(AppContext& ctx, const QList<int>& orderIds);
inline void OrderChanged(AppContext& ctx, int orderId) { OrdersChanged(ctx, {orderId}); }

// The version alone, for a write whose own notices say more (the trash).
void RaiseOrderVersions(db::Database& db, const QList<int>& orderIds);

}  // namespace kv
