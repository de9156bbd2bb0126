// The e-mails of an order event (a payment or documents mark set, a status
// reached): for each template bound to the event and each side it mails
// (client, performer, manager, unless the side refuses mail), the composer
// is filled with the side's recipients and the template filled for the
// order, then sends at once (automatic sending with an address) or is shown.
#pragma once

#include <QString>

namespace kv {

class TDesktopForm;

void SendMailNotification(TDesktopForm& desktop, const QString& event, int orderId, const QString& byOrders);

}  // namespace kv
