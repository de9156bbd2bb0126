/*
 * Offers drivers for several openers and sends the choice where Prm says. Open copies the request
 * into the form before the first load, because the rows already depend on the ids to leave out.
 * Ticking or unticking the white list box reads the rows again, and Choose then writes a name to
 * the opener, binds the driver to a vehicle or calls Deliver.
 */
#include "fleet/windows/SelectDriverUnit.h"

#include "fleet/Bindings.h"
#include "fleet/Drivers.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/SearchGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSelectDriverForm::TSelectDriverForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Выбор водителя"), QStringLiteral("Выберите водителя:"), true)
{
    WhiteOnly = new QCheckBox(QStringLiteral("Только белый список"), this);
    WhiteOnly->setObjectName(QStringLiteral("WhiteOnly"));
    // Ticked before the signal is connected, so the constructor does not load rows; the first load
    // waits until Open has filled StopID.
    WhiteOnly->setChecked(true);
    // Index 1 lies between the caption at 0 and the list.
    if (auto* col = qobject_cast<QVBoxLayout*>(layout()))
        col->insertWidget(1, WhiteOnly);
    connect(WhiteOnly, &QCheckBox::toggled, this, ui::Guard([this] { LoadData(); }));
    HelpPage = QStringLiteral("sozdanie_zakaza.html");
}

TSelectDriverForm* TSelectDriverForm::Open(TChildWindowHost& host, const OpenRequest& r)
{
    return OpenChildWindow<TSelectDriverForm>(host, {.name = r.baseName},
                                              {.prepare =
                                                   [&](TSelectDriverForm& w) {
                                                       w.Wnd = r.wnd;
                                                       w.Prm = r.prm;
                                                       w.T_ID = r.vehicleId;
                                                       w.CurName = r.vehicleNumber;
                                                       w.VehicleCreatedHere = r.vehicleCreatedHere;
                                                       w.StopID = r.stopIds;
                                                       w.Deliver = r.deliver;
                                                   },
                                               .load =
                                                   [](TSelectDriverForm& w) {
                                                       w.LoadData();
                                                       w.List->Grid->setFocus();
                                                   }});
}

QList<catalogue::Row> TSelectDriverForm::ReadRows()
{
    QList<catalogue::Row> rows;
    const DriverReputation reputation = WhiteOnly->isChecked() ? DriverReputation::White : DriverReputation::All;
    for (const DriverRow& d : DriverStore(ctx()).List(reputation)) {
        // Left-out drivers get neither a row nor an entry in Texts, whichever way the box is set.
        if (StopID.contains(d.ID))
            continue;
        Texts.insert(d.ID, d.Name);
        rows.append({d.ID, d.Name.toHtmlEscaped(), false, {}, {}, {}});
    }
    return rows;
}

bool TSelectDriverForm::Choose(int id, const QString& plainText)
{
    switch (Prm) {
    case 0:
        // Prm 0 is the one case whose slot differs from its number: the name goes to slot 21,
        // while 34 and 39 serve as their own slots.
        HandOver(21, plainText);
        break;
    case 34:
    case 39:
        HandOver(Prm, plainText);
        break;
    case 47:
        // The only case that can keep the picker open: a refused binding returns false, an
        // accepted one true.
        return !Refused(BindingStore(ctx()).BindDriver(T_ID, id, VehicleCreatedHere));
    case 49:
        // An empty std::function throws when called, so an opener that set none simply gets the
        // window closed.
        if (Deliver)
            Deliver(id);
        break;
    // An unlisted Prm hands nothing over, yet the picker still closes.
    default:
        break;
    }
    return true;
}

}  // namespace kv
