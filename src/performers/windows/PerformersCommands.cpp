/*
 * Connects this subsystem's windows to the places they are opened from. BindPerformersCommands
 * binds the performers' ribbon command on the desktop, then has LinkClientCard fill the client
 * card's links. The card's buttons thus reach these windows through stored functions, which take
 * the client's number and name from the card at the moment of the call.
 */
#include "performers/windows/PerformersCommands.h"

#include "clients/windows/ClientEditUnit.h"
#include "performers/BankAccounts.h"
#include "performers/CounterpartyFiles.h"
#include "performers/RelationHistory.h"
#include "performers/windows/BankManagerUnit.h"
#include "performers/windows/ContragentDocUnit.h"
#include "performers/windows/KladrUnit.h"
#include "performers/windows/RelationHistoryUnit.h"
#include "performers/windows/WorkerManagerUnit.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"

#include <QLineEdit>
#include <QPointer>

namespace kv {

namespace {

// The client card's links to the windows of this subsystem: the client's
// files, relation history, bank accounts and the address dialog.
void LinkClientCard()
{
    // CardLinks() is taken by reference, so the assignments below change the card's own set of
    // links and not a copy.
    TClientEditForm::Links& links = TClientEditForm::CardLinks();
    links.Documents = [](TClientEditForm& card) {
        TContragentDocForm::Open(*card.host(), int(FileOwner::Client), card.ClientID(), card.ClientOrganization->text(),
                                 QStringLiteral("ClientDocForm"));
    };
    links.Relations = [](TClientEditForm& card) {
        TRelationHistoryForm::Open(*card.host(), int(RelationKind::Client), card.ClientID(),
                                   card.ClientOrganization->text(), QStringLiteral("ClientRelationHistoryForm"));
    };
    links.BankAccounts = [](TClientEditForm& card) {
        TBankManagerForm::Open(*card.host(), BankOwner::Client, card.ClientID(), card.ClientOrganization->text(),
                               QStringLiteral("ClientBankManagerForm"));
    };
    links.Address = [](TClientEditForm& card, int kind) {
        static const QString captions[] = {QStringLiteral("Юридический адрес: "), QStringLiteral("Фактический адрес: "),
                                           QStringLiteral("Почтовый адрес: ")};
        QLineEdit* const fields[] = {card.Address, card.FaktAddress, card.PostAddress};
        // Turns the kinds 3, 4 and 5 into the indexes 0, 1 and 2 of both arrays. A kind outside
        // that range is bound to the nearest end, so 9 gives 2 and cannot read past the arrays.
        const int i = qBound(0, kind - 3, 2);
        // ClientID() is 0 for a card not stored yet, and the caption then names a new client.
        const QString name = card.ClientID() != 0 ? card.ClientOrganization->text() : QStringLiteral("Новый клиент");
        TKladrForm* dialog = TKladrForm::Open(*card.host(), 3 + i, captions[i] + name, fields[i], QStringLiteral("ClientKladrForm"));
        if (dialog) {
            // The card writes the address itself (a private person's fields).
            QPointer<TClientEditForm> owner(&card);
            // The dialog can outlive the card, hence the QPointer, which is null once the card is
            // destroyed. With Deliver set, the dialog no longer writes to fields[i] itself; that
            // field only supplied the starting text.
            dialog->Deliver = [owner, kind = 3 + i](const QString& address) {
                if (owner)
                    owner->SetAddress(kind, address);
            };
        }
    };
}

}  // namespace

void BindPerformersCommands(TDesktopForm& desktop)
{
    // The command keeps this pointer, so the desktop form must live as long as the command can be
    // called.
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::WorkerManagerBtn, [d] {
        TWorkerManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::WorkerManagerBtn));
    });
    LinkClientCard();
}

}  // namespace kv
