/*
 * Connects the freight exchange to the main window: three commands, the links of the client and
 * performer cards, and two openers the host keeps for other windows. The handlers stay bound after
 * the binding call returns, so they hold pointers to the desktop or its host, and both must
 * outlive them. Sign-in goes through the host's shared dialog and exchange client. A cargo draft
 * is copied field by field into a posting, converted with the exchange dictionary and then shown
 * in the posting window.
 */
#include "freight/windows/FreightCommands.h"

#include "clients/windows/ClientEditUnit.h"
#include "documents/PDUnit.h"
#include "freight/AtiDictionary.h"
#include "order/CounterpartyInn.h"
#include "freight/CounterpartyReport.h"
#include "freight/windows/ATICardUnit.h"
#include "freight/windows/AddGruzUnit.h"
#include "freight/windows/AtiUnit.h"
#include "journal/windows/JournalCommands.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/AppContext.h"
#include "shell/Rights.h"
#include "shell/UserMessages.h"
#include "shell/windows/AtiCardOpener.h"
#include "shell/windows/ChildForm.h"
#include "shell/Clock.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindFreightCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    // The token is read and checked before the modal dialog opens, so the user sees the outcome at
    // once.
    desktop.BindCommand(cmd::AtiBtn, [d] {
        TAtiForm& dialog = AtiDialog(d->Host());
        dialog.LoadAutorization();
        dialog.exec();
    });
    desktop.BindCommand(cmd::ATIOrderGruzBtn, [d] {
        d->CheckConnection();
        // An ID of 0 means the journal has no current order, and the command ends quietly.
        const qint64 id = JournalCurrentOrder(*d);
        if (id == 0)
            return;
        TAddGruzForm::OpenForOrder(d->Host(), id, QStringLiteral("AddOrderGruzForm"));
    });
    desktop.BindCommand(cmd::CommonAtiReportBtn, [d] {
        // The right is tested before the connection check and before any order is collected;
        // without it the command does nothing.
        if (!d->ctx().rights().ACCESS_REPORT_TRUST)
            return;
        d->CheckConnection();
        QList<int> orders;
        for (const qint64 id : JournalSelectedOrders(*d))
            orders << int(id);
        if (orders.isEmpty())
            return;
        freight::AtiExchange& exchange = AtiService(d->Host());
        // The report calls this for the figures of a firm by its INN. It borrows the local
        // exchange reference, so it must not be kept after this handler ends.
        const freight::FirmLookup lookup = [d, &exchange](const QString& inn) {
            freight::AtiExchange::Figures f = exchange.GetCard(inn);
            if (f.noToken) {
                // Signing in; this firm stays empty, the next one tries again.
                TAtiForm& dialog = AtiDialog(d->Host());
                dialog.ShowKept();
                dialog.exec();
            }
            return f;
        };
        // The bar starts with the first progress call, because the total is known just then; a
        // report that fails earlier never opens it. The flag is captured by reference and lives as
        // long as the handler.
        bool started = false;
        const report::ReportProgress progress = [d, &started](int, int total) {
            if (!started)
                d->StartProgressBar(total, QStringLiteral("Идет формирование:"));
            started = true;
            d->NextProgressBarAction();
            return true;
        };
        try {
            freight::CounterpartyReport(d->ctx(), orders, lookup, progress);
        } catch (const DocumentError& e) {
            // The bar is taken down before the message, so it does not stay behind it. Other
            // exceptions also clear the bar below, then travel on to the caller.
            d->HideProgressBarAction();
            d->ctx().messages().ShowInformation(e.title(), e.html());
        } catch (...) {
            d->HideProgressBarAction();
            throw;
        }
    });
    // "Сведения АТИ" of the client card.
    TClientEditForm::CardLinks().AtiCard = [](TClientEditForm& card, const QString& inn) {
        // The link belongs to the card class, not to one window, so the host comes from the card
        // passed in; a card without one does nothing.
        if (card.host())
            OpenAtiCard(*card.host(), InnOf(inn));
    };
    // The same card from the performer card.
    TWorkerEditForm::CardLinks().AtiCard = [](TWorkerEditForm& card, const QString& inn) {
        if (card.host())
            OpenAtiCard(*card.host(), InnOf(inn));
    };
    TChildWindowHost* host = &desktop.Host();
    SetAtiCardOpener(desktop.Host(), [host](const QString& inn) { OpenAtiCard(*host, inn); });
    // The order window's cargo, as it holds it.
    SetAtiPostingOpener(desktop.Host(), [host](const CargoDraft& d, int windowNumber) {
        AppContext& ctx = HostContext(*host);
        freight::CargoPosting p;
        p.dateFrom = d.start;
        p.dateTo = d.end;
        p.load = d.load;
        p.unload = d.unload;
        p.cargo = d.cargo;
        p.mass = d.mass;
        p.volume = d.volume;
        p.carType = d.carType;
        p.loadKind = d.loadKind;
        p.unloadKind = d.unloadKind;
        p.sum = d.sum;
        p.payType = d.payType;
        {
            // The dictionary is needed for this conversion alone and is released before the window
            // opens. Today's date comes from the context's clock.
            freight::AtiDictionary dictionary(ctx.env().ProgramDir);
            p = freight::PostingOf(p, ctx.clock().today(), dictionary);
        }
        // The order window's number becomes part of the name: window 3 gives "AddGruzForm3".
        TAddGruzForm::Open(*host, p, QStringLiteral("AddGruzForm%1").arg(windowNumber));
    });
}

}  // namespace kv
