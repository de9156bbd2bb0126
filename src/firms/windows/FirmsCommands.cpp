/*
 * Connects the windows for terms, contracts, staff, firms and payment conditions to the places
 * that open them. LinkCards fills the link functions of the client and worker cards, and
 * BindFirmsCommands runs it and then binds the ribbon commands to the desktop. The functions
 * stored there run later, on a click, and take the host and the ids at that moment.
 */
#include "firms/windows/FirmsCommands.h"

#include "clients/windows/ClientEditUnit.h"
#include "firms/windows/ClientPriceUnit.h"
#include "firms/windows/DogovorUnit.h"
#include "firms/windows/FirmManagerUnit.h"
#include "firms/windows/StaffEditUnit.h"
#include "firms/windows/WorkerPriceUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/windows/ChildWindowHost.h"
#include "firms/windows/PayCondManagerUnit.h"
#include "shell/windows/DesktopUnit.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kv {

namespace {

// The links are set through the classes, not through one card. Each lambda captures nothing and
// reads the id and name from the card passed to it, so it suits whichever card calls it.
void LinkCards()
{
    TClientEditForm::CardLinks().Terms = [](TClientEditForm& card) {
        TClientPriceForm::Open(*card.host(), card.ClientID(), card.ClientOrganization->text());
    };
    TClientEditForm::CardLinks().Contracts = [](TClientEditForm& card) {
        TDogovorForm::Open(*card.host(), ContractSide::Client, card.ClientID(), card.ClientOrganization->text());
    };
    TWorkerEditForm::CardLinks().Terms = [](TWorkerEditForm& card) {
        TWorkerPriceForm::Open(*card.host(), card.ID, card.WorkerName->text());
    };
    TWorkerEditForm::CardLinks().Contracts = [](TWorkerEditForm& card) {
        TDogovorForm::Open(*card.host(), ContractSide::Worker, card.ID, card.WorkerName->text());
    };
    TWorkerEditForm::CardLinks().Staff = [](TWorkerEditForm& card, int staffId) {
        TStaffEditForm* w = TStaffEditForm::Open(*card.host(), card.ID, card.WorkerName->text(), staffId);
        // Without a window there is nothing to attach the refresh to.
        if (!w)
            return;
        // The staff window may outlive the card. QPointer turns null when the card is destroyed,
        // so a late refresh does nothing.
        QPointer<TWorkerEditForm> owner(&card);
        w->OwnerRefresh = [owner] {
            if (owner)
                owner->SwitchList(owner->ListMode);
        };
    };
}

}  // namespace

void BindFirmsCommands(TDesktopForm& desktop)
{
    LinkCards();
    // The lambdas copy this pointer, so the desktop must live as long as its bindings.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::FirmManagerBtn, [d] { TFirmManagerForm::Open(d->Host(), d->Command(cmd::FirmManagerBtn)); });
    desktop.BindCommand(cmd::CLT_ContractBtn, [d] {
        // Id 0 and an empty name open the contracts without a particular client.
        TDogovorForm::Open(d->Host(), ContractSide::Client, 0, {}, d->Command(cmd::CLT_ContractBtn));
    });
    desktop.BindCommand(cmd::WRK_ContractBtn, [d] {
        TDogovorForm::Open(d->Host(), ContractSide::Worker, 0, {}, d->Command(cmd::WRK_ContractBtn));
    });
    desktop.BindCommand(cmd::ClientPayCondManagerBtn, [d] {
        // 21 is odd and selects the clients' wordings; 22 below is even and selects the
        // performers'.
        TPayCondManagerForm::Open(d->Host(), 21, d->Command(cmd::ClientPayCondManagerBtn));
    });
    desktop.BindCommand(cmd::WorkerPayCondManagerBtn, [d] {
        TPayCondManagerForm::Open(d->Host(), 22, d->Command(cmd::WorkerPayCondManagerBtn));
    });
}

}  // namespace kv
