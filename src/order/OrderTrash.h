// The orders trash: "Удалить" moves an order into the trash (its client
// reference negated, its driver's busy days freed), a second "Удалить" or
// "Очистить корзину" deletes it for good with every row that hangs on it,
// "Восстановить заказ" brings it back with its busy days. Each command runs
// in one transaction, checks the user's rights and data scope itself, writes
// the audit log and posts the change notices.
//
//   OrderTrash trash(ctx);
//   if (trash.StateOf(id) == OrderTrash::State::Live) trash.MoveToTrash(id);
#pragma once

#include <QList>

namespace kv {

class AppContext;
class OrderFileStore;

namespace db {
class Database;
}

class OrderTrash {
public:
    explicit OrderTrash(AppContext& ctx, OrderFileStore* files = nullptr);

    enum class State { Missing, Live, Trashed };
    // Where the order stands; Missing also for an order outside the user's
    // data scope. Database errors reach the caller.
    State StateOf(int orderId);

    // Live -> trashed. False (nothing written) when the order is not live
    // or the user lacks ACCESS_ORDER_DEL.
    bool MoveToTrash(int orderId);
    // Trashed -> gone. False when the order is not in the trash or the user
    // lacks ACCESS_TRASH_EMPTY.
    bool DeleteForGood(int orderId);
    // Trashed -> live, its driver's busy days booked again.
    bool Restore(int orderId);
    // Every trashed order of the user's data scope, for good; the number
    // deleted (0 without ACCESS_TRASH_EMPTY).
    int EmptyTrash();
    // The trashed orders of the user's data scope, oldest first.
    QList<int> TrashedOrders();

    // Deletes an order and every row that hangs on it, re-totals the payment
    // documents it was on (a document left without orders is deleted), counts
    // again what the invoices left to other orders were paid and unlinks the
    // preorder made into it. Runs inside the caller's transaction (read as
    // committed); checks nothing.
    void Purge(int orderId);

private:
    bool inScope(int orderId, bool trashed);
    void removeFiles(const QList<int>& orderIds);
    // Tells the journals of payment documents of the sides whose documents
    // the purges since the last call changed.
    void postDocumentNotices();

    AppContext& m_ctx;
    OrderFileStore* m_files = nullptr;
    bool m_clientDocuments = false, m_workerDocuments = false;
};

}  // namespace kv
