// The e-mails of an order event (a payment or documents mark set, a status
// reached): for each template bound to the event and each side it mails
// (client, performer, manager, unless the side refuses mail), the composer
// is filled with the side's recipients and the template filled for the
// order, then sends at once (automatic sending with an address) or is shown.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class TDesktopForm;
struct KeptMailEvent;

// The tally of a run of notifications: the messages sent, those that did
// not go and the first reason.
struct NotificationRun {
    int sent = 0;
    int notSent = 0;
    QString firstError;
};

// With a run, every message goes at once (automatic sending or not) and
// nothing is shown; the outcome is added to the run.
void SendMailNotification(TDesktopForm& desktop, const QString& event, int orderId, const QString& byOrders,
                          NotificationRun* run = nullptr);

// The events of a bulk run the user agreed to at once: sent one after the
// other without a composer, with the progress shown and a stop between
// events; what did not go is told once at the end.
NotificationRun SendMailNotifications(TDesktopForm& desktop, const QList<KeptMailEvent>& events);

}  // namespace kv
