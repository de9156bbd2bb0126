/*
 * Ties the ribbon's e-mail commands and the mail buttons of other windows to the dialogs that
 * write and send mail. BindMessagingCommands registers handlers that run later, and each one holds
 * the desktop pointer, so the desktop must outlive them. Most handlers share one kept composer:
 * they leave if its OKBtn is disabled, fill it with a Prepare call, adjust single fields and then
 * show it with exec. Because the composer is reused, a switch changed for one message has to be
 * put back after exec.
 */
#include "messaging/windows/MessagingCommands.h"

#include "crm/Crm.h"
#include "crm/windows/CRMModulUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "journal/windows/JournalCommands.h"
#include "order/windows/OrderOpen.h"
#include "messaging/windows/MailTemplateManagerUnit.h"
#include "messaging/windows/OrderNotifications.h"
#include "messaging/windows/OrderToWordUnit.h"
#include "messaging/windows/PostaSettingsUnit.h"
#include "messaging/windows/SenderUnit.h"
#include "messaging/windows/SentLogUnit.h"
#include "shell/AppContext.h"
#include "messaging/windows/PartnerUnit.h"
#include "shell/CommandRights.h"
#include "shell/windows/CounterpartMailer.h"
#include "shell/windows/DesktopUnit.h"
#include "shell/windows/MassSendOpeners.h"
#include "shell/windows/PayDocsMailer.h"

namespace kv {

// The composer is found by its object name among the direct children of the desktop, so the form
// must carry exactly that name, or each call would make another one. The reference belongs to the
// desktop; callers must not delete it.
TOrderToWordForm& Composer(TDesktopForm& desktop)
{
    auto* c = desktop.findChild<TOrderToWordForm*>(QStringLiteral("OrderToWordForm"), Qt::FindDirectChildrenOnly);
    if (!c)
        c = new TOrderToWordForm(desktop.ctx(), &desktop);
    return *c;
}

// Works like Composer: a lookup by object name, and creation with the desktop as parent when
// nothing is found.
TPostaSettingsForm& PostaSettings(TDesktopForm& desktop)
{
    auto* s = desktop.findChild<TPostaSettingsForm*>(QStringLiteral("PostaSettingsForm"), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TPostaSettingsForm(desktop.ctx(), &desktop);
    return *s;
}

// orderId is the order the message is about, while byOrders is the comma-separated list of order
// numbers that goes with it. The OKBtn test comes before any preparation, since preparing would
// overwrite the fields of the shared composer.
void MailAboutOrder(TDesktopForm& desktop, int orderId, const QString& byOrders)
{
    TOrderToWordForm& c = Composer(desktop);
    if (!c.OKBtn->isEnabled() || orderId <= 0)
        return;
    desktop.CheckConnection();
    // A failed preparation leaves before the PDF switch is touched, so there is nothing to
    // restore.
    if (!c.PrepareOrderMail(orderId, byOrders))
        return;
    // Switched off for this message only. The contract and payment handlers never call EnablePDF
    // themselves and rely on finding it on.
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
        // The dialog is kept between openings, so the settings are read again each time before it
        // is shown.
        s.LoadData();
        s.exec();
    });
    desktop.BindCommand(cmd::MailSenderBtn, [d] { TSenderForm::Open(d->Host(), d->Command(cmd::MailSenderBtn)); });
    desktop.BindCommand(cmd::PartnerBtn, [d] { TPartnerForm::Open(*d, d->Command(cmd::PartnerBtn)); });
    desktop.BindCommand(cmd::SentLogBtn, [d] { TSentLogForm::Open(d->Host(), d->Command(cmd::SentLogBtn)); });
    desktop.BindCommand(cmd::MailTemplateManagerBtn,
                        [d] { TMailTemplateManagerForm::Open(d->Host(), d->Command(cmd::MailTemplateManagerBtn)); });
    desktop.BindCommand(cmd::MailSendBtn, [d] {
        // Without a current order the command does nothing, even if rows are selected.
        const qint64 current = JournalCurrentOrder(*d);
        if (current <= 0)
            return;
        QStringList ids;
        for (const qint64 id : JournalSelectedOrders(*d))
            ids << QString::number(id);
        // With order 15 current and 15 and 18 selected, the list becomes "15,18"; with nothing
        // selected it is just "15".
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
    // "E-Mail рассылка" of the CRM: its contacts, or the clients and performers.
    SetCrmMailer(desktop.Host(), [d](int contactType) {
        // These two contact types have their own opener; the other types use the ordinary mailing
        // window with its clients and performers.
        if (contactType == crm::Potential || contactType == crm::Other) {
            TSenderForm::OpenCrm(d->Host(), contactType);
        } else if (TSenderForm* w = TSenderForm::Open(d->Host())) {
            // A window that mails CRM contacts lists the clients and the
            // performers again.
            if (w->CRMMode && !w->Sending()) {
                // The CRM mode is left before the lists are read again. A window that is still
                // sending is not touched, so its run keeps its lists.
                w->LeaveCRM();
                w->LoadData(false);
                w->LoadCLT();
                w->LoadWRK();
            }
            // Page 1 is the performers' page. A window that stayed in CRM mode because it is
            // sending keeps the page it shows.
            if (contactType == crm::Performer && !w->CRMMode)
                w->Pages->setCurrentIndex(1);
        }
    });
    // "Отправить @" of the payment documents: the counterparty and its
    // contacts, the documents attached, the documents' subject and text.
    SetPayDocsMailer(desktop.Host(), [d](const PayDocsMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        // The preparation comes first; the order list, contact and subject set below then have the
        // last word over what it filled in.
        c.PreparePayDocsMail(m.client, m.counterpartyId, m.firmId, m.orderId, m.files, m.description);
        c.ByOrders = m.byOrders;
        if (m.contactOfOrders)
            c.SetDefaultContact(m.byOrders, m.client ? 1 : 2);
        // An empty subject keeps the prepared message, and m.text is then not used either.
        // Otherwise both fields are set before GetDefaultMessage is called.
        if (!m.subject.isEmpty()) {
            c.Subj = m.subject;
            c.MesText = m.text;
            c.GetDefaultMessage();
        }
        c.exec();
    });
    // "Отправить E-mail" of the order window's menus: one counterpart.
    SetCounterpartMailer(desktop.Host(), [d](const CounterpartMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        d->CheckConnection();
        const QString firmName = m.client ? m.clientName : m.workerName;
        const QString person = m.client ? m.clientFace : m.agent;
        // The address is looked up by name, so a firm name is always needed, and a person's name
        // too when the mail goes to a contact.
        if (firmName.isEmpty() || (m.contact && person.isEmpty()))
            return;
        const CounterpartAddress to = FindCounterpartAddress(d->ctx(), m.client, m.contact, firmName, person);
        c.PrepareCounterpartMail(to, m.client, m.firm, m.orderId);
        c.EnablePDF(false);
        c.exec();
        c.EnablePDF(true);
    });
    // "Написать" of the cards: a free message to the card's addresses; the
    // files of a record's files window.
    SetCardMailer(desktop.Host(), [d](const CardMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        d->CheckConnection();
        c.PrepareCardMail(m.sendMode, m.clientId, m.workerId, m.label, m.recipients, m.files, m.fileNames);
        c.EnablePDF(false);
        c.exec();
        c.EnablePDF(true);
    });
    // "E-mail рассылка" of a list of performers (the occupancy board).
    SetMassSendOpener(desktop.Host(), MassSendKind::Mail, [d](const QList<int>& performers) {
        // The right is tested before the list, so a user without it gets the refusal even for an
        // empty list; with the right, an empty list opens nothing.
        if (!d->ctx().rights().ACCESS_CONTROL_MAIL) {
            d->ctx().messages().ShowInformation(kAccessDeniedTitle, kAccessDeniedText);
            return;
        }
        if (!performers.isEmpty())
            TSenderForm::OpenWorkers(d->Host(), performers);
    });
    // "Отправить @" of a subcontractor's request.
    SetRequestMailer(desktop.Host(), [d](const RequestMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        // A positive clientId makes this a client's request; otherwise workerId names the
        // addressee.
        if (m.clientId > 0)
            c.PrepareClientRequestMail(m.clientId, m.firmId, m.file, m.fileNumber, m.orderId, m.title, m.contact);
        else
            c.PrepareRequestMail(m.workerId, m.firmId, m.file, m.fileNumber, m.orderId, m.title, m.contact);
        // Cleared after the preparation and before exec, for a request that sending must not mark
        // as sent.
        if (!m.marksSent)
            c.SendType = 0;
        c.exec();
    });
    // "Отправить @" of an order's attached files; no PDF copy of them.
    SetOrderFilesMailer(desktop.Host(), [d](const OrderFilesMail& m) {
        TOrderToWordForm& c = Composer(*d);
        if (!c.OKBtn->isEnabled())
            return;
        c.PrepareOrderFilesMail(m.orderId, m.firm, m.client, m.worker, m.files, m.names);
        c.EnablePDF(false);
        c.exec();
        c.EnablePDF(true);
    });
    // The e-mails of the payments booked outside the order window.
    SetOrderEventMailer(desktop.Host(), [d](const QString& event, int orderId, const QString& byOrders) {
        SendMailNotification(*d, event, orderId, byOrders);
    });
    // The e-mails of the order window's saves.
    if (TOrderCommands* orders = TOrderCommands::Of(desktop)) {
        orders->MailNotification = [d](const QString& event, int orderId, const QString& byOrders) {
            SendMailNotification(*d, event, orderId, byOrders);
        };
        orders->MailRun = [d](const QList<KeptMailEvent>& events) { SendMailNotifications(*d, events); };
    }
}

}  // namespace kv
