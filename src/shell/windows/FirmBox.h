// The own-firm box of the dialogs: the user's firms with their IDs, and the
// working firm chosen (the one of the main window), else the main firm,
// else the first.
#pragma once

class QComboBox;

namespace kv {

class AppContext;
struct OwnFirms;

// The user's own firms, read first when the list is not loaded yet.
const OwnFirms& LoadedOwnFirms(AppContext& ctx);
// The box emptied, then given the user's own firms as AddOwnFirms does.
void FillOwnFirms(AppContext& ctx, QComboBox* box);

// Adds the firms (name, ID) to the box and chooses as SelectWorkingFirm.
void AddOwnFirms(const OwnFirms& firms, QComboBox* box);
// Chooses, in a box whose items carry firm IDs, the working firm, else the
// main firm, else the first item.
void SelectWorkingFirm(const OwnFirms& firms, QComboBox* box);

}  // namespace kv
