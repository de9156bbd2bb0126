#include "fleet/windows/FleetCommands.h"

#include "fleet/windows/AutoEditUnit.h"
#include "fleet/windows/DriverManagerUnit.h"
#include "fleet/windows/TrailerManagerUnit.h"
#include "fleet/windows/TransportManagerUnit.h"
#include "fleet/windows/WialonSettingsUnit.h"
#include "performers/windows/WorkerEditUnit.h"
#include "shell/windows/DesktopUnit.h"
#include "ui/CatalogueList.h"
#include "ui/HtmlDelegate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kv {

namespace {

// The performer card's vehicles: a new vehicle of the performer, or a
// stored one, in the vehicle card with its drivers; the card tells the
// performer card through its slot 2.
void LinkPerformerCard()
{
    TWorkerEditForm::CardLinks().Vehicle = [](TWorkerEditForm& card, int vehicleId) {
        TAutoEditForm::OpenRequest r;
        r.id = vehicleId;
        r.baseName = QStringLiteral("AutoEditForm");
        r.wnd = card.Ref();
        r.prm = 2;
        r.workerId = card.ID;
        r.drivers = true;
        if (vehicleId == 0) {
            r.buttonCaption = QStringLiteral("Новый транспорт (") + card.WorkerName->text() + u')';
        } else {
            const int row = card.Grid->currentRow();
            const QString text = row >= 0 && card.Grid->item(row, 1) ? ui::PlainCellText(card.Grid->item(row, 1)->text()) : QString();
            r.buttonCaption = QStringLiteral("Редактирование транспорта: ") + text;
        }
        if (TAutoEditForm* w = TAutoEditForm::Open(*card.host(), r)) {
            if (vehicleId == 0)
                w->AutoName->setFocus();
        }
    };
}

}  // namespace

void BindFleetCommands(TDesktopForm& desktop)
{
    TDesktopForm* d = &desktop;
    desktop.BindCommand(cmd::TransportManagerBtn, [d] {
        TTransportManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::TransportManagerBtn));
    });
    desktop.BindCommand(cmd::TrailerManagerBtn, [d] {
        TTrailerManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::TrailerManagerBtn));
    });
    desktop.BindCommand(cmd::DriverManagerBtn, [d] {
        TDriverManagerForm::Open(d->Host(), {}, 0, d->Command(cmd::DriverManagerBtn));
    });
    desktop.BindCommand(cmd::WialonBtn, [d] { TWialonSettingsForm::Open(d->Host(), d->Command(cmd::WialonBtn)); });
    LinkPerformerCard();
}

}  // namespace kv
