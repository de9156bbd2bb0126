/*
 * Connects the ribbon's SMS buttons to the windows behind them, once for a main window. Each
 * handler runs at the click, so the rights and the current order are read then, not when the
 * binding is made. SendSMS is reached two ways: from the SMS button with the journal's order, and
 * from the order window through a hook. The performers' mailing comes in through an opener
 * registered with the window's host.
 */
#include "messaging/windows/SmsCommands.h"

#include "journal/windows/JournalCommands.h"
#include "messaging/windows/SmsConfirmUnit.h"
#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SmsLogUnit.h"
#include "messaging/windows/SmsServiceManagerUnit.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "messaging/windows/TelephonyCommands.h"
#include "order/windows/OrderOpen.h"
#include "shell/AppContext.h"
#include "shell/CommandRights.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MassSendOpeners.h"

namespace kv {

void BindSmsCommands(TDesktopForm& desktop)
{
    // The handlers copy this pointer and run long after the function returns, so the desktop must
    // outlive its bindings.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::SMSServiceManagerBtn,
                        [d] { TSMSServiceManagerForm::Open(d->ctx(), &d->Host(), d); });
    desktop.BindCommand(cmd::SMSTemplateManagerBtn,
                        [d] { TSMSTemplateManagerForm::Open(d->Host(), d->Command(cmd::SMSTemplateManagerBtn)); });
    desktop.BindCommand(cmd::SMSLogFormBtn, [d] { TSMSLogForm::Open(d->Host(), d->Command(cmd::SMSLogFormBtn)); });
    desktop.BindCommand(cmd::NotificationManagerBtn, [d] {
        if (!d->ctx().rights().ACCESS_CONTROL_SMS_LIST) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        TNotificationManagerForm::Open(d->Host(), d->Command(cmd::NotificationManagerBtn));
    });
    // "SMS": the SMS dialog of the journal's order.
    desktop.BindCommand(cmd::SMSSendBtn, [d] {
        if (!d->ctx().rights().ACCESS_ORDER_SMS) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        d->CheckConnection();
        // A positive number opens the dialog; with zero or less the click does nothing more.
        const qint64 order = JournalCurrentOrder(*d);
        if (order > 0)
            SendSMS(*d, int(order));
    });
    // "SMS-рассылка" of a list of performers (the occupancy board): the one
    // mass SMS window, on its performers' and drivers' pages, limited to them.
    SetMassSendOpener(desktop.Host(), MassSendKind::Sms, [d](const QList<int>& performers) {
        if (!d->ctx().rights().ACCESS_CONTROL_SMS_LIST) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        if (performers.isEmpty())
            return;
        // OpenForPerformers is given 64-bit ids, so the int list is copied element by element.
        QList<qlonglong> ids;
        for (const int id : performers)
            ids << id;
        TNotificationManagerForm::OpenForPerformers(d->Host(), d->Command(cmd::NotificationManagerBtn), ids);
    });
    BindTelephonyCommands(desktop);
    // The order window's saves offer the SMS dialog when the setting asks.
    if (TOrderCommands* orders = TOrderCommands::Of(desktop))
        orders->SmsNotification = [d](int orderId) { SendSMS(*d, orderId); };
}

}  // namespace kv
