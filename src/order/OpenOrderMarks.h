// The marks of orders that a user has open in an order window (UseNow):
// another user who saves such an order is asked first. Each window keeps the
// mark it wrote and removes only that one when it closes, so that a second
// window of the same order stays marked.
#pragma once

namespace kv {

class AppContext;

// Marks Order_ID as open by the signed-in user now; each call adds a mark.
// Returns the mark's ID. Errors reach the caller.
int UseNow(AppContext& ctx, int Order_ID);

// Removes one mark of the signed-in user by the ID UseNow gave; nothing for
// 0. Errors reach the caller.
void NoUseNowMark(AppContext& ctx, int markId);

// Removes the signed-in user's open-order marks: those of Order_ID, or every
// one with -1 (none when another workstation has taken the user's session
// over, Пользователи.PC). Errors reach the caller.
void NoUseNow(AppContext& ctx, int Order_ID);

}  // namespace kv
