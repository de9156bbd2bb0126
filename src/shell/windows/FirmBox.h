// The own-firm box of the dialogs: the user's firms with their IDs, and the
// working firm chosen (the one of the main window), else the main firm,
// else the first.
#pragma once

class QComboBox;

namespace kv {

struct OwnFirms;

// Adds the firms (name, ID) to the box and chooses as SelectWorkingFirm.
void AddOwnFirms(const OwnFirms& firms, QComboBox* box);
// Chooses, in a box whose items carry firm IDs, the working firm, else the
// main firm, else the first item.
void SelectWorkingFirm(const OwnFirms& firms, QComboBox* box);

}  // namespace kv
