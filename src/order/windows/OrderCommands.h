// The ribbon commands of the order window and of the order saving, pricing
// and payments windows.
#pragma once

namespace kv {

class TDesktopForm;

void BindOrderCommands(TDesktopForm& desktop);
// Once the orders journal is open: its double click, F2, F3 and Enter open
// the journal's order in an order window.
void AttachOrderWindowsToJournal(TDesktopForm& desktop);

}  // namespace kv
