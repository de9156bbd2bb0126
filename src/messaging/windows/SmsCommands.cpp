#include "messaging/windows/SmsCommands.h"

#include "messaging/windows/SmsLogUnit.h"
#include "messaging/windows/SmsServiceManagerUnit.h"
#include "messaging/windows/SmsTemplateUnit.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindSmsCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::SMSServiceManagerBtn,
                        [d] { TSMSServiceManagerForm::Open(d->ctx(), &d->Host(), d); });
    desktop.BindCommand(cmd::SMSTemplateManagerBtn,
                        [d] { TSMSTemplateManagerForm::Open(d->Host(), d->Command(cmd::SMSTemplateManagerBtn)); });
    desktop.BindCommand(cmd::SMSLogFormBtn, [d] { TSMSLogForm::Open(d->Host(), d->Command(cmd::SMSLogFormBtn)); });
}

}  // namespace kv
