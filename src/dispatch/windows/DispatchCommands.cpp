/*
 * Connects the dispatcher's commands on the main window with the windows they open, and supplies
 * the callbacks through which those windows reach order entry, mailing and reports. The command
 * handlers keep the desktop they were bound for, while the callbacks are static hooks that receive
 * the desktop with each call. Data for a new order or preorder travels in the Preorder_ID and
 * Presets fields of TOrderCommands, which are set just before the opening call and cleared just
 * after it.
 */
#include "dispatch/windows/DispatchCommands.h"

#include "dispatch/Preorders.h"
#include "dispatch/windows/FastFilterUnit.h"
#include "dispatch/windows/GlobalSearchUnit.h"
#include "dispatch/windows/OrdersHistoryUnit.h"
#include "dispatch/windows/PreorderUnit.h"
#include "dispatch/windows/StateManagerUnit.h"
#include "messaging/MailSettings.h"
#include "messaging/windows/NotificationManagerUnit.h"
#include "messaging/windows/SenderUnit.h"
#include "messaging/windows/TelephonyCommands.h"
#include "order/windows/OrderOpen.h"
#include "shell/AppContext.h"
#include "platform/office/Spreadsheet.h"
#include "shell/CommandRights.h"
#include "shell/DocumentOutput.h"
#include "shell/ReferenceCaches.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/Ribbon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

namespace kv {

namespace {

// The firm of a new preorder: the working firm, or the main one when all
// firms are chosen.
QString preorderFirm(TDesktopForm& d, const QString& chosen = {})
{
    // A chosen name counts only while FirmList contains it; an empty or unknown one falls through
    // to the working firm.
    const ReferenceCaches& c = d.ctx().caches();
    if (!chosen.isEmpty() && c.Firms.FirmList.contains(chosen))
        return chosen;
    return c.Firms.CurrentFirmID != 0 ? c.Firms.CurrentFirm : c.Firms.DefaultFirm;
}

// Opens the mailing window and fills it from the preorder: the subject, the page of performers,
// the vehicle type and a letter with times, addresses, cargo and signature. Nothing in this
// function sends the letter.
void offerToPerformers(TDesktopForm& d, const PreorderRow& p)
{
    TSenderForm* s = TSenderForm::Open(d.Host(), d.Command(cmd::MailSenderBtn));
    if (!s)
        return;
    s->CurSubject->setText(p.vehicleType);
    // The page is found by its caption, so renaming that tab in the mailing window must be
    // followed here; without a match the current page stays.
    for (int i = 0; i < s->Pages->count(); ++i)
        if (s->Pages->tabText(i) == u"Исполнители")
            s->Pages->setCurrentIndex(i);
    // findText gives -1 for a type the list doesn't have, and the selection then stays as it was.
    if (int i = s->AutoType->findText(p.vehicleType); i >= 0)
        s->AutoType->setCurrentIndex(i);
    // Stays behind the choice of page and type, so that whatever it reads of them already belongs
    // to this preorder.
    s->LoadWRK();
    const QString when = QStringLiteral("dd.MM.yyyy — hh:mm");
    QStringList lines = {QStringLiteral("Здравствуйте."), QString()};
    // An invalid date gives an empty string, so the label then stands without a time. The same
    // goes for the end below.
    QString load = QStringLiteral("Загрузка:  ") + p.start.toString(when);
    if (!p.load.isEmpty())
        load += QStringLiteral("  >>>  ") + TrimAddressList(p.load);
    QString unload = QStringLiteral("Разгрузка:  ") + p.end.toString(when);
    if (!p.unload.isEmpty())
        unload += QStringLiteral("  >>>  ") + TrimAddressList(p.unload);
    lines << load << unload;
    // Only filled fields are named, so a load with no volume reads like "трубы, мест: 4, вес: 2".
    // With none filled the letter has no cargo line.
    QStringList cargo;
    if (!p.cargo.isEmpty())
        cargo << p.cargo;
    if (!p.places.isEmpty())
        cargo << QStringLiteral("мест: ") + p.places;
    if (!p.weight.isEmpty())
        cargo << QStringLiteral("вес: ") + p.weight;
    if (!p.volume.isEmpty())
        cargo << QStringLiteral("объем: ") + p.volume;
    if (!cargo.isEmpty())
        lines << cargo.join(QStringLiteral(", ")).trimmed();
    // The user's signature of the preorder's firm closes the letter.
    AppContext& ctx = d.ctx();
    // The row carries the firm's name only, so its ID is looked up again; it is 0 when no active
    // firm has that name.
    lines << MessageSignature(ctx, ctx.session().UserID, PreorderFirmId(ctx, p.firm), ctx.session().UserFullName, p.firm);
    // appendPlainText adds to whatever the message already holds. The whole is then set again
    // without blank lines at its ends, and the cursor goes to the start so that the letter shows
    // from its first line.
    s->CurMessage->appendPlainText(lines.join(u'\n'));
    s->CurMessage->setPlainText(s->CurMessage->toPlainText().trimmed());
    s->CurMessage->moveCursor(QTextCursor::Start);
}

}  // namespace

void BindDispatchCommands(TDesktopForm& desktop)
{
    // The handlers below copy this pointer, so they may run only while the desktop exists. They
    // ask for Command at the click, not at binding.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::PreorderBtn, [d] { TPreorderForm::Open(d->Host(), d->Command(cmd::PreorderBtn)); });
    desktop.BindCommand(cmd::StateManagerBtn,
                        [d] { TStateManagerForm::Open(d->Host(), d->Command(cmd::StateManagerBtn)); });
    desktop.BindCommand(cmd::GlobalSearchBtn,
                        [d] { TGlobalSearchForm::Open(d->Host(), d->Command(cmd::GlobalSearchBtn)); });
    // "Контрагент" stands on the quick-access bar only.
    if (QAction* contragent = desktop.PageCommand(cmd::ContragentBtn, QStringLiteral("Контрагент"))) {
        // Both steps depend on PageCommand having returned an action; without one there is nothing
        // to show or to bind.
        desktop.MainMenu->addQuickAccess(contragent);
        desktop.BindCommand(cmd::ContragentBtn,
                            [d] { TFastFilterForm::Open(d->Host(), d->Command(cmd::ContragentBtn)); });
    }

    desktop.BindCommand(cmd::OrdersHistoryBtn,
                        [d] { TOrdersHistoryForm::Open(d->Host(), d->Command(cmd::OrdersHistoryBtn)); });
    // The history window hands over 64-bit IDs while this list holds int, so each is narrowed and
    // has to fit an int. The SMS callback below passes them on unchanged.
    TOrdersHistoryForm::MailPerformers() = [](TDesktopForm& dk, const QList<qlonglong>& ids) {
        QList<int> workers;
        for (const qlonglong id : ids)
            workers << int(id);
        TSenderForm::OpenWorkers(dk.Host(), workers);
    };
    TOrdersHistoryForm::SmsPerformers() = [](TDesktopForm& dk, const QList<qlonglong>& ids) {
        TNotificationManagerForm::OpenForPerformers(dk.Host(), dk.Command(cmd::NotificationManagerBtn), ids);
    };

    TPreorderForm::NewPreorder() = [](TDesktopForm& dk, const QString& firm) {
        // Of may give null, and the request is then dropped silently, as in the other order
        // callbacks here.
        if (TOrderCommands* c = TOrderCommands::Of(dk))
            c->NewPreorder(preorderFirm(dk, firm));
    };
    TPreorderForm::EditPreorder() = [](TDesktopForm& dk, int id) {
        if (TOrderCommands* c = TOrderCommands::Of(dk))
            c->EditPreorder(id);
    };
    // The preorder goes to the new order window only; a refused opening
    // leaves nothing for a later, unrelated order.
    TPreorderForm::CreateOrder() = [](TDesktopForm& dk, int id) {
        TOrderCommands* c = TOrderCommands::Of(dk);
        if (!c)
            return;
        c->Preorder_ID = id;
        // The click takes no argument, so the order window has to pick up Preorder_ID during this
        // call: the next line clears it.
        c->OrderCreateBtnClick();
        c->Preorder_ID = 0;
    };
    // The rows may come in any order, as the workbook sorts its own copy by start.
    TPreorderForm::ListReport() = [](TDesktopForm& dk, const QList<PreorderRow>& rows) {
        ShowDocument(dk.ctx(), PreorderListWorkbook(dk.ctx(), rows), QStringLiteral("Журнал предзаказов"));
        dk.ctx().SaveToLog(QStringLiteral("Выгрузка предзаказов"));
    };
    TPreorderForm::OfferWorker() = [](TDesktopForm& dk, const PreorderRow& p) { offerToPerformers(dk, p); };

    TGlobalSearchForm::NewOrder() = [](TDesktopForm& dk, const TGlobalSearchForm::NewOrderPresets& p) {
        TOrderCommands* c = TOrderCommands::Of(dk);
        if (!c)
            return;
        // The values are matched by position, so their sequence must follow the fields of Presets.
        c->Presets = {p.client, p.customer, p.worker, p.agent, p.driver, p.disp};
        TOrderForm* w = c->OrderCreateBtnClick();
        // Cleared whether or not a window opened, so these names can't turn up in a later order.
        // Only then is w tested, as it is null when no window came.
        c->Presets = {};
        // A caller's number picks the contact person who owns it.
        if (w && !p.phone.isEmpty() && !p.client.isEmpty())
            w->SetClient(p.phone);
    };
    TGlobalSearchForm::NewPreorder() = [](TDesktopForm& dk, const TGlobalSearchForm::NewOrderPresets& p) {
        TOrderCommands* c = TOrderCommands::Of(dk);
        if (!c)
            return;
        // The four empty places stand for worker, agent, driver and disp, none of which a preorder
        // row has.
        c->Presets = {p.client, p.customer, {}, {}, {}, {}};
        // No firm is passed, so the working firm or the main one is taken.
        c->NewPreorder(preorderFirm(dk));
        c->Presets = {};
    };

    // An incoming call opens the counterparty search on the caller's number
    // for users who may search; the others get the caller's client card.
    IncomingCallSearch() = [](TDesktopForm& dk, const QString& phone) {
        // The result tells the caller whether the search window took the call; false leaves the
        // call to be handled there.
        if (!dk.ctx().rights().ACCESS_GLOBAL_SEARCH)
            return false;
        TGlobalSearchForm::OpenForCall(dk.Host(), phone);
        return true;
    };
}

}  // namespace kv
