// The ribbon commands of e-mail: "E-Mail" about the journal's order, "E-Mail
// шаблоны", "Журнал E-Mail" and "E-Mail настройки"; and the one composer of
// the run.
#pragma once

#include <QString>

namespace kv {

class TDesktopForm;
class TOrderToWordForm;
class TPostaSettingsForm;

void BindMessagingCommands(TDesktopForm& desktop);

// The composer of the run: made on first use, kept with the main window.
TOrderToWordForm& Composer(TDesktopForm& desktop);

// The mail settings dialog of the run.
TPostaSettingsForm& PostaSettings(TDesktopForm& desktop);

// "E-Mail": a free message about the order, the selected orders listed.
void MailAboutOrder(TDesktopForm& desktop, int orderId, const QString& byOrders);

}  // namespace kv
