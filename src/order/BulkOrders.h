// Changes to many orders of the journal at once: their marks (payments,
// payment terms, documents received, the paper-copy marks of their
// payment documents, the performer and the own firms), their status, archive
// mark or edit lock, and the delivered-document marks. Each change checks the
// selection (not empty, every order within the user's data scope), the
// user's right to each change and every name it looks up before anything is
// written, then stores the orders in parts (one statement per mark and
// part); it logs each order, raises each order's version with a change
// notice (OrdersChanged) and lists the e-mail events to send.
#pragma once

#include "order/OrderRecord.h"
#include "order/OrderValidation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

// An e-mail event of the notification settings: the event, the order, the
// orders it speaks of (IDs joined by ",").
struct BulkMailEvent {
    QString event;
    int orderId = 0;
    QString byOrders;

    friend bool operator==(const BulkMailEvent&, const BulkMailEvent&) = default;
};

// What a bulk change did: a refusal (nothing written) or the events to send.
struct BulkOutcome {
    std::optional<OrderMessage> refusal;
    QList<BulkMailEvent> events;
    // The profit corrections that could not be computed (the correction was
    // taken as 0 and the profit stored all the same), one text per order.
    QStringList formulaFaults;
    // The orders stored, and whether the run was stopped before the last.
    int done = 0;
    bool stopped = false;
    bool ok() const { return !refusal; }
};

// A long change runs in parts, each stored in a transaction of its own:
// after each, progress(done, total) is told; false stops the run there, and
// what was stored stays stored and logged.
using BulkProgress = std::function<bool(int done, int total)>;

// The refusal of an empty selection: "Ошибка", "Не выбраны заказы.".
OrderMessage NoOrdersSelectedMessage();

// ---- Status, archive and lock ----

struct BulkStatus {
    enum class Page { Status, Archive, Lock };
    Page page = Page::Status;
    QString statusName;   // Status: the status chosen; empty removes the status
    bool on = true;       // Archive: hide (true) or restore; Lock: close (true) or open
};
BulkOutcome ApplyBulkStatus(AppContext& ctx, const QList<int>& orderIds, const BulkStatus& change,
                            const BulkProgress& progress = {});

// ---- Marks ----

struct PaymentMark {
    bool paid = true;
    QDate date;              // invalid: today
    QString paymentOrder;    // client and performer: the payment order (at most 20)
    bool clearPrepay = true; // when not paid: delete the partial payments
};
struct DocsMark {
    bool received = true;
    QDate date;
    QString info;            // at most 255
};
struct FlagMark {
    bool on = true;
    QDate date;
};
struct BulkMarks {
    std::optional<PaymentMark> clientPayment, workerPayment, dispPayment, bonusPayment;
    std::optional<FlagMark> clientLimit, workerLimit;
    std::optional<DocsMark> clientDocs, workerDocs;
    std::optional<FlagMark> scan, sent, orig;
    std::optional<QString> performer, clientFirm, workerFirm;
    // The profit recomputed from the stored sums: true with the profit
    // correction of the calculation formulas and the expenses, false the sums
    // alone.
    std::optional<bool> recalculateProfit;

    bool empty() const;
};
BulkOutcome ApplyBulkMarks(AppContext& ctx, const QList<int>& orderIds, const BulkMarks& marks,
                           const BulkProgress& progress = {});

// The profit of a stored order from its stored sums, as the order window
// computes it: the client's sum less the performer's, the dispatcher's, the
// bonus and the subcontractors' sums; withFormulas, also less the expenses
// and the correction of the calculation formulas for the order's payment
// types and firm (0 when the formula fails: its message is added to faults).
Money RecomputeOrderProfit(AppContext& ctx, int orderId, bool withFormulas, QStringList* faults = nullptr);

// ---- Delivered-document marks ----

struct DocumentMark {
    int kindId = 0;
    QString number;   // stored cut to 30
    QString note;     // stored cut to 255
    bool done = false;
    QDate date;
    int action = 0;   // the kind's DocAction
};
// Writes the marks of the edited rows to every order; a kind's actions set
// the payment terms and documents-received marks when done (cleared when
// not); defaultDays is the payment delay of counterparties without their own.
BulkOutcome ApplyDocumentMarks(AppContext& ctx, const QList<int>& orderIds, const QList<DocumentMark>& marks,
                               int defaultDays, const BulkProgress& progress = {});

// The order IDs of the list that lie within the user's data scope.
QList<int> OrdersInUserScope(AppContext& ctx, const QList<int>& orderIds);

}  // namespace kv
