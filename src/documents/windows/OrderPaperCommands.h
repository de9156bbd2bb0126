// The ribbon commands of the small papers of the journal's current order:
// "Сведения по заказу", the business-trip order, the trip certificate and
// the service job (each asking its number), the forwarding instruction and
// the forwarder's receipt by form.
#pragma once

namespace kv {

class TDesktopForm;
enum class TripPaper;

// The paper of the journal's current order: its number asked in the number
// dialog, then issued and shown.
void TripPaperBtnClick(TDesktopForm& desktop, TripPaper paper);

void BindOrderPaperCommands(TDesktopForm& desktop);

}  // namespace kv
