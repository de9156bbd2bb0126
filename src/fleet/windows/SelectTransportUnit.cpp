/*
 * Lists the vehicles from VehicleStore as picker rows and passes the chosen one on. Open fixes the
 * destination in the prepare step, and LoadData fills the grid in the load step. The choice then
 * leaves by one of two routes: the Deliver callback, or the exchange slot that SlotOf derives from
 * Prm.
 */
#include "fleet/windows/SelectTransportUnit.h"

#include "fleet/Vehicles.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/SearchGrid.h"

#include <QTableWidget>

namespace kv {

TSelectTransportForm::TSelectTransportForm(AppContext& ctx)
    : TFleetPickerForm(ctx, QStringLiteral("Выбор транспорта"), QStringLiteral("Выберите транспортное средство:"), true)
{
    HelpPage = QStringLiteral("sozdanie_zakaza.html");
}

TSelectTransportForm* TSelectTransportForm::Open(TChildWindowHost& host, const QString& baseName, WindowRef wnd, int prm,
                                                 std::function<void(int, const QString&)> deliver)
{
    return OpenChildWindow<TSelectTransportForm>(host, {.name = baseName},
                                                 {.prepare =
                                                      [&](TSelectTransportForm& w) {
                                                          w.Wnd = wnd;
                                                          w.Prm = prm;
                                                          w.Deliver = deliver;
                                                      },
                                                  .load =
                                                      [](TSelectTransportForm& w) {
                                                          w.LoadData();
                                                          w.List->Grid->setFocus();
                                                      }});
}

int TSelectTransportForm::SlotOf(int prm)
{
    switch (prm) {
    // Kind 0 is a real destination: Prm 0 yields slot 20, while 33 yields 33 and an unlisted kind
    // such as 5 yields 0.
    case 0:
        return 20;
    case 33:
    case 38:
        return prm;
    default:
        return 0;
    }
}

QList<catalogue::Row> TSelectTransportForm::ReadRows()
{
    QList<catalogue::Row> rows;
    for (const VehicleRow& v : VehicleStore(ctx()).List()) {
        Texts.insert(v.ID, v.text());
        // The row text is HTML, so make and number are escaped; a make "A<B" would otherwise be
        // read as markup.
        rows.append({v.ID, QStringLiteral("<b>") + v.Make.toHtmlEscaped() + QStringLiteral("</b> [") + v.Number.toHtmlEscaped() + u']',
                     false, {}, {}, {}});
    }
    return rows;
}

bool TSelectTransportForm::Choose(int id, const QString& plainText)
{
    // The callback wins: when it is set, Prm is ignored and no slot is written.
    if (Deliver) {
        Deliver(id, plainText);
        return true;
    }
    if (const int slot = SlotOf(Prm))
        HandOver(slot, plainText);
    return true;
}

}  // namespace kv
