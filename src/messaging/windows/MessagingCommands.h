// The ribbon commands of e-mail: "E-Mail" about the journal's order, "E-Mail
// шаблоны" and "Журнал E-Mail"; and the one composer of the run.
#pragma once

#include <QString>

namespace kv {

class TDesktopForm;
class TOrderToWordForm;

void BindMessagingCommands(TDesktopForm& desktop);

// The composer of the run: made on first use, kept with the main window.
TOrderToWordForm& Composer(TDesktopForm& desktop);

// "E-Mail": a free message about the order, the selected orders listed.
void MailAboutOrder(TDesktopForm& desktop, int orderId, const QString& byOrders);

}  // namespace kv
