// The marks of orders that a user has open in an order window (UseNow):
// another user who saves such an order is asked first.
#pragma once

namespace kv {

class AppContext;

// Marks Order_ID as open by the signed-in user now; each call adds a mark.
// Errors reach the caller.
void UseNow(AppContext& ctx, int Order_ID);

// Removes the signed-in user's open-order marks: the one of Order_ID, or
// every one with -1. Errors reach the caller.
void NoUseNow(AppContext& ctx, int Order_ID);

}  // namespace kv
