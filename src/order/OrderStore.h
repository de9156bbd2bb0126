// Storing an order: the checks, then in one transaction the order's row in
// Заказы and its money row in Оплата, the number, the child rows and the
// driver's busy days, the payment documents, balances and invoices that hang
// on the order, the converted preorder, the audit line with the change log,
// and the notice that the journal listens to. On any failure nothing is kept
// and the database's message is shown; the record is left as it was. A
// preorder is stored the same way into Предзаказы.
//
// What the order window, the journal's bulk commands and the imports call:
//
//   OrderRecord r;               // filled from the window, or LoadOrderRecord
//   OrderSaveResult res = SaveOrder(ctx, r, options, {ctx.messages(), files});
//   if (res.saved()) ... res.mailEvents ...
#pragma once

#include "order/OrderRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class AppContext;
class OrderFileStore;

struct OrderSaveRequest {
    UserMessages& messages;
    OrderFileStore& files;
    // "Записать": the window stays open; a new order is marked as open by
    // the user (UseNow), and the mark's ID returned.
    bool keepOpen = false;
    // One step of the window's progress bar.
    std::function<void()> progress = {};
};

struct OrderSaveResult {
    enum class Outcome {
        NotStored,  // read-only, or nothing to store
        Saved,
        Refused,    // a check stopped the save (step), or the user answered "Нет"
        Failed,     // the database refused; error holds its message
    };
    Outcome outcome = Outcome::NotStored;
    int step = 0;
    QString error;
    bool created = false;
    // E-mail events to send for the order, in order ("CLT_PAY", "STATUS_3"...).
    QStringList mailEvents;
    // Files not stored, "name: reason".
    QStringList filesNotStored;
    // The open-order mark written for a new order kept open; 0 for none.
    int openMark = 0;

    bool saved() const { return outcome == Outcome::Saved; }
};

// Checks and stores the record (an order or, in DraftMode, a preorder). On
// success the record is what was stored: its ID, its number, the IDs of its
// rows, the states remembered for the notifications and the reference of
// the change log.
OrderSaveResult SaveOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, const OrderSaveRequest& how);

// Stores a new order in a minimal form (client, contact, vehicle type, days,
// source, firms, number, sums) before a window that needs the order's ID;
// nothing when the order is stored already. The full save later updates it.
OrderSaveResult QuickSaveOrder(AppContext& ctx, OrderRecord& r, const OrderOptions& o, UserMessages& d);

// Reads a stored order into the record: values, names and rows. What the
// window shows (the ...Shown fields, SpecOffered) is the caller's and is
// kept; the reference of the change log and the remembered states are
// taken. False when there is no such order.
bool LoadOrderRecord(AppContext& ctx, int orderId, OrderRecord& r, const OrderOptions& o);
// The same for a stored preorder (DraftMode).
bool LoadPreorderRecord(AppContext& ctx, int preorderId, OrderRecord& r);

}  // namespace kv
