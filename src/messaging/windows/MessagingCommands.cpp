#include "messaging/windows/MessagingCommands.h"

#include "documents/windows/PayDocsMail.h"
#include "firms/windows/DogovorUnit.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/OrderOpen.h"
#include "messaging/windows/MailTemplateManagerUnit.h"
#include "messaging/windows/OrderNotifications.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "messaging/windows/PostaSettingsUnit.h"
#include "messaging/windows/SentLogUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

TOrderToWordForm& Composer(TDesktopForm& desktop)
{
    auto* c = desktop.findChild<TOrderToWordForm*>(QStringLiteral("OrderToWordForm"), Qt::FindDirectChildrenOnly);
    if (!c)
        c = new TOrderToWordForm(desktop.ctx(), &desktop);
    return *c;
}

TPostaSettingsForm& PostaSettings(TDesktopForm& desktop)
{
    auto* s = desktop.findChild<TPostaSettingsForm*>(QStringLiteral("PostaSettingsForm"), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TPostaSettingsForm(desktop.ctx(), &desktop);
    return *s;
}

void MailAboutOrder(TDesktopForm& desktop, int orderId, const QString& byOrders)
{
    TOrderToWordForm& c = Composer(desktop);
    if (!c.OKBtn->isEnabled() || orderId <= 0)
        return;
    desktop.CheckConnection();
    if (!c.PrepareOrderMail(orderId, byOrders))
        return;
    c.EnablePDF(false);
    c.exec();
    c.EnablePDF(true);
}

void BindMessagingCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::PostaSettingsBtn, [d] {
        d->CheckConnection();
        TPostaSettingsForm& s = PostaSettings(*d);
        s.LoadData();
        s.exec();
    });
    desktop.BindCommand(cmd::SentLogBtn, [d] { TSentLogForm::Open(d->Host(), d->Command(cmd::SentLogBtn)); });
    desktop.BindCommand(cmd::MailTemplateManagerBtn,
                        [d] { TMailTemplateManagerForm::Open(d->Host(), d->Command(cmd::MailTemplateManagerBtn)); });
    desktop.BindCommand(cmd::MailSendBtn, [d] {
        const qint64 current = JournalCurrentOrder(*d);
        if (current <= 0)
            return;
        QStringList ids;
        for (const qint64 id : JournalSelectedOrders(*d))
            ids << QString::number(id);
        if (ids.isEmpty())
            ids << QString::number(current);
        MailAboutOrder(*d, int(current), ids.join(u','));
    });
    // "Отправить @" of the contract journals.
    SetContractMailer(desktop.Host(), [d](const ContractMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        c.PrepareContractMail(m.side == ContractSide::Client, m.counterpartyId, m.firmId, m.file, m.numberText);
        c.exec();
    });
    // "Отправить @" of the client payment documents.
    SetPayDocsMailer(desktop.Host(), [d](const PayDocsMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        c.PreparePayDocsMail(m.clientId, m.firmId, m.orderId, m.files, m.documentList);
        c.exec();
    });
    // The e-mails of the order window's saves.
    if (TOrderCommands* orders = TOrderCommands::Of(desktop)) {
        orders->MailNotification = [d](const QString& event, int orderId, const QString& byOrders) {
            SendMailNotification(*d, event, orderId, byOrders);
        };
    }
}

}  // namespace kv
