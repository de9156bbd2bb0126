// The marks of orders that a user has open in an order window (UseNow):
// another user who opens such an order is told who works on it.
#pragma once

namespace kv {

class AppContext;

// Removes the signed-in user's open-order marks: the one of Order_ID, or
// every one with -1. Errors reach the caller.
void NoUseNow(AppContext& ctx, int Order_ID);

}  // namespace kv
