// The driver picker "Выбор водителя": the active drivers by name, by default
// only those of the white list, found by hiding the rows that do not match.
// The opener tells it where the choice goes (Prm): the order window (0, its
// slot 21), the subcontracted vehicle (34) and the way-list window (39) get
// the driver's name; the vehicle card (47) binds the driver to its vehicle;
// the insurance claim (49) gives Deliver.
#pragma once

#include "fleet/windows/PickerForm.h"

#include <functional>

class QCheckBox;

namespace kv {

class TChildWindowHost;

class TSelectDriverForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TSelectDriverForm(AppContext& ctx);

    struct OpenRequest {
        QString baseName = QStringLiteral("SelectDriverForm");
        WindowRef wnd;
        int prm = 0;
        int vehicleId = 0;            // Prm 47: the vehicle
        QString vehicleNumber;        // Prm 47: for the log
        bool vehicleCreatedHere = false;
        QList<int> stopIds;           // drivers left out of the list
        std::function<void(int id)> deliver;
    };
    static TSelectDriverForm* Open(TChildWindowHost& host, const OpenRequest& request);

    QCheckBox* WhiteOnly = nullptr;   // "Только белый список"
    int T_ID = 0;
    QString CurName;
    bool VehicleCreatedHere = false;
    QList<int> StopID;
    std::function<void(int id)> Deliver;

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;
};

}  // namespace kv
