// The orders journal's "Отправить УПД  →  ЭДО": the EDO export dialog for
// the current order's document.
#pragma once

namespace kv {

class AppContext;
class TDesktopForm;

// The document the order hands over: its transfer document, else its act,
// else its VAT invoice, else its invoice; 0 when it has none.
int OrderEdoDocument(AppContext& ctx, int orderId);

void BindEdoCommands(TDesktopForm& desktop);

}  // namespace kv
