/*
 * Connects the ribbon's order commands to the windows they open and hands those windows the
 * callbacks they need from other parts of the program. BindOrderCommands runs first: it binds the
 * buttons, sets the category links of the client and performer cards and creates the
 * TOrderCommands object. AttachOrderWindowsToJournal comes later, when the journal is open, and
 * routes the journal's own opening of orders to that same object. The handlers look up the journal
 * and the current order at the click, not at binding time.
 */
#include "order/windows/OrderCommands.h"

#include "order/windows/BulkCommands.h"

#include "journal/windows/JournalCommands.h"
#include "journal/windows/OrdersListUnit.h"
#include "order/windows/DebtReportUnit.h"
#include "order/windows/DispCreditReportUnit.h"
#include "order/windows/DispManagerUnit.h"
#include "order/windows/FormulaUnit.h"
#include "order/windows/OrderOpen.h"
#include "order/windows/PayCalendarUnit.h"
#include "order/windows/PieceSetUnit.h"
#include "order/windows/ReferenceListUnits.h"
#include "clients/windows/ClientEditUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/ChildForm.h"
#include "shell/windows/DesktopUnit.h"

namespace kv {

void BindOrderCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::DispManagerBtn,
                        [d] { TDispManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::DispManagerBtn)); });
    desktop.BindCommand(cmd::SourceManagerBtn,
                        [d] { TSourceManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::SourceManagerBtn)); });
    desktop.BindCommand(cmd::AdvManagerBtn,
                        [d] { TAdvManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::AdvManagerBtn)); });
    desktop.BindCommand(cmd::GroupManagerBtn,
                        [d] { TGroupManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::GroupManagerBtn)); });
    // "Изменить" beside the category of the client and the performer cards:
    // the window on the card's page, the new category handed back.
    const auto categories = [](TChildForm& card, int slot) {
        // A card without a host opens nothing. The host's frame need not be the main window; in
        // that case the category window opens with no ribbon command passed to it.
        if (TChildWindowHost* host = card.host()) {
            auto* frame = qobject_cast<TDesktopForm*>(host->frame());
            TGroupManagerForm::Open(*host, card.Ref(), slot, frame ? frame->Command(cmd::GroupManagerBtn) : nullptr);
        }
    };
    // The links belong to the card classes, not to one card, so they outlive this function; each
    // therefore holds its own copy of the lambda.
    TClientEditForm::CardLinks().Categories = [categories](TClientEditForm& card) { categories(card, 6); };
    TWorkerEditForm::CardLinks().Categories = [categories](TWorkerEditForm& card) { categories(card, 41); };
    desktop.BindCommand(cmd::FormulaBtn, [d] { TFormulaForm::Open(d->Host(), d->Command(cmd::FormulaBtn)); });
    // "Проведение оплаты": a payment spread over the unpaid orders.
    const std::pair<CommandId, PieceSide> pieceSets[] = {{cmd::CLT_SetPiecePaymentBtn, PieceSide::Client},
                                                         {cmd::WRK_SetPiecePaymentBtn, PieceSide::Worker},
                                                         {cmd::DSP_SetPiecePaymentBtn, PieceSide::Disp}};
    // The pair is copied into the handler under its own names, because C++17 does not let a lambda
    // capture structured bindings and the array is gone when the button is pressed.
    for (const auto& [id, side] : pieceSets)
        desktop.BindCommand(id, [d, id = id, side = side] {
            if (TPieceSetForm* w = TPieceSetForm::Open(d->Host(), side, d->Command(id))) {
                // TOrderCommands is created further down, so it is looked up when a notification
                // is due. Capturing it here would need the creation to be moved up.
                w->MailNotification = [d](const QString& event, int orderId, const QString& byOrders) {
                    if (TOrderCommands* orders = TOrderCommands::Of(*d))
                        orders->SendMailNotification(event, orderId, byOrders);
                };
            }
        });
    desktop.BindCommand(cmd::DebitReportBtn,
                        [d] { TDebtReportForm::Open(d->Host(), DebtSide::Debtor, d->Command(cmd::DebitReportBtn)); });
    desktop.BindCommand(cmd::CreditReportBtn,
                        [d] { TDebtReportForm::Open(d->Host(), DebtSide::Creditor, d->Command(cmd::CreditReportBtn)); });
    desktop.BindCommand(cmd::DispCreditReportBtn,
                        [d] { TDispCreditReportForm::Open(d->Host(), d->Command(cmd::DispCreditReportBtn)); });
    desktop.BindCommand(cmd::PayCalendarBtn, [d] {
        if (TPayCalendarForm* w = TPayCalendarForm::Open(d->Host(), d->Command(cmd::PayCalendarBtn))) {
            w->ShowInJournal = [d](const SqlCondition& condition) {
                TOrdersListForm* journal = OrdersJournalOf(*d);
                if (!journal)
                    return;
                // Both parts of the filter must be set before LoadData, which is what makes the
                // journal show the orders behind the calendar's condition.
                journal->Journal().FilterType = PaymentCalendar;
                journal->Journal().FilterData = condition;
                journal->LoadData();
            };
        }
    });

    // The handlers below keep this bare pointer, so the object must live as long as the commands
    // stay bound.
    auto* orders = new TOrderCommands(desktop);
    desktop.BindCommand(cmd::OrderCreateBtn, [orders] { orders->OrderCreateBtnClick(); });
    desktop.BindCommand(cmd::OrderEditBtn, [orders, d] {
        // A journal of payment documents (or an invoice picker) in front
        // opens the card of its current document.
        if (TChildForm* w = d->ActiveChild(); w && w->metaObject()->indexOfMethod("PDEdit()") >= 0) {
            // PDEdit is called by name through the meta-object, so the window must declare it as a
            // slot or Q_INVOKABLE without parameters. The windows that have it need no common base
            // class.
            QMetaObject::invokeMethod(w, "PDEdit");
            return;
        }
        orders->LoadOrder(JournalCurrentOrder(*d), 1);
    });
    desktop.BindCommand(cmd::OrderPaymentBtn, [orders, d] { orders->LoadOrder(JournalCurrentOrder(*d), 2); });
    desktop.BindCommand(cmd::OrderDublicateBtn, [orders, d] {
        // The connection is checked before the current order is read for copying, and likewise for
        // the preorder copy below.
        d->CheckConnection();
        orders->LoadOrder(JournalCurrentOrder(*d), 3);
    });
    desktop.BindCommand(cmd::PreorderCopyBtn, [orders, d] {
        d->CheckConnection();
        orders->LoadOrder(JournalCurrentOrder(*d), 5);
    });
}

void AttachOrderWindowsToJournal(TDesktopForm& desktop)
{
    // Needs both the open journal and an earlier BindOrderCommands. If either is absent nothing is
    // attached, and the caller has to call again later.
    TOrdersListForm* journal = OrdersJournalOf(desktop);
    TOrderCommands* orders = TOrderCommands::Of(desktop);
    if (!journal || !orders)
        return;
    journal->LoadOrder = [orders](qint64 id, int mode) { orders->LoadOrder(id, mode); };
    AttachBulkCommandsToJournal(desktop);
}

}  // namespace kv
