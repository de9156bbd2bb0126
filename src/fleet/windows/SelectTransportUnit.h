// The vehicle picker "Выбор транспорта": the active vehicles by make and
// number, found by hiding the rows that do not match. The opener tells it
// where the choice goes (Prm): the order window (0, slot 20), the
// subcontractor window (33) and the way-list dialog (38) get the vehicle's
// text "Марка [Номер]" in their slot; the windows that take the choice
// directly (insurance claim, tracking settings, transport expenses) give
// Deliver.
#pragma once

#include "fleet/windows/PickerForm.h"

#include <functional>

namespace kv {

class TChildWindowHost;

class TSelectTransportForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TSelectTransportForm(AppContext& ctx);

    static TSelectTransportForm* Open(TChildWindowHost& host, const QString& baseName, WindowRef wnd, int prm,
                                      std::function<void(int id, const QString& text)> deliver = {});

    // The direct hand-over: the vehicle's key and its text.
    std::function<void(int id, const QString& text)> Deliver;

    // The exchange slot of a hand-back kind; 0 for none.
    static int SlotOf(int prm);

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;
};

}  // namespace kv
