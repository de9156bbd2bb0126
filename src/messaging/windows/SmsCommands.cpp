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
        const qint64 order = JournalCurrentOrder(*d);
        if (order > 0)
            SendSMS(*d, int(order));
    });
    // "SMS-рассылка" for a list of performers (the order history, the
    // occupancy board): under the same right as the ribbon's.
    MassSendOpeners openers = FindMassSendOpeners(&desktop.Host());
    openers.sms = [d](const QList<qlonglong>& performers) {
        if (!d->ctx().rights().ACCESS_CONTROL_SMS_LIST) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        TNotificationManagerForm::OpenForPerformers(d->Host(), d->Command(cmd::NotificationManagerBtn), performers);
    };
    SetMassSendOpeners(desktop.Host(), openers);
    BindTelephonyCommands(desktop);
    // The order window's saves offer the SMS dialog when the setting asks.
    if (TOrderCommands* orders = TOrderCommands::Of(desktop))
        orders->SmsNotification = [d](int orderId) { SendSMS(*d, orderId); };
}

}  // namespace kv
