// What an order's save keeps in step with the order's money: the totals of
// the client's and the performer's payment documents that include the
// order, the counterparty those documents are made out to, an overpayment by
// partial payments turned into the counterparty's advance balance (the paid
// part of the order's invoices follows through the payment booking). Everything here runs inside the save's
// transaction, after the order's own rows are written; balances change by
// relative updates only.
#pragma once

#include "order/OrderRecord.h"
#include "order/OrderValidation.h"

#include <array>

namespace kv {

namespace db {
class Database;
}

// A refusal found while storing: the transaction is rolled back and the
// message shown.
struct OrderRefusal {
    int step = 0;
    OrderMessage message;
};

// The stored order's counterparties, document links and sums.
struct StoredOrderLinks {
    bool found = false;
    bool hasMoneyRow = false;          // its row of Оплата is there
    int version = 0;                   // Заказы.Версия (null counts as 0)
    int client = 0;                    // as stored: negated in the trash
    int worker = 0;
    std::array<int, 4> clientDocs{};   // Счет_ID, СФ_ID, Акт_ID, УПД_ID
    std::array<int, 4> workerDocs{};   // ИспСчет_ID, ИспСФ_ID, ИспАкт_ID, ИспУПД_ID
    Money clientSum;                   // СуммаКлиенту
    Money workerSum;                   // СуммаИсполнителю
};

// Reads them; with lock, the order's rows stay locked until the transaction
// ends (on the server; the file database's transaction holds the file).
StoredOrderLinks ReadOrderLinks(db::Database& db, int orderId, bool lock);
// Locks the payment documents the order is linked to, in the order of their
// IDs, so that two saves of orders of one document run one after the other.
void LockOrderDocuments(db::Database& db, const StoredOrderLinks& links);
// True when a document the order is linked to on that side holds another
// order too.
bool DocumentsHoldOthers(db::Database& db, int orderId, const StoredOrderLinks& links, bool clientSide);

// What the document step did, for the messages shown after the save.
struct DocumentChanges {
    bool clientTotals = false;
    bool workerTotals = false;
};

// Re-totals the documents whose order's sum changed (to the sum of their
// orders' sums) and moves them to a new client or a new real performer;
// throws OrderRefusal when a document to move holds other orders.
DocumentChanges UpdateOrderDocuments(db::Database& db, int orderId, const StoredOrderLinks& stored, int newClient,
                                     Money newClientSum, int newWorker, Money newWorkerSum);

// The sum of the order's partial payments: from the client (client) or to
// the performer.
Money PartialPaymentsOf(db::Database& db, int orderId, bool client);

// Moves what the partial payments exceed the sum to pay by to the advance
// balance of the client (or the performer) and brings the order's partial
// payments down to that sum by a negative payment. Nothing when they do not
// exceed it. True when moved.
bool MoveOverpayment(db::Database& db, int orderId, bool client, int counterpartyId, Money sumToPay, const QDateTime& now);

}  // namespace kv
