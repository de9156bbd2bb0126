// The trailer picker "Выбор прицепа": the active trailers, found by hiding
// the rows that do not match. Opened by the vehicle card (Mode 2): "Выбрать"
// attaches the trailer to the vehicle, which lets go of its former trailer,
// and "Без прицепа" lets go of every trailer of the vehicle. Opened by the
// order window: the trailer's text, or "_no_", goes to its slot 26.
#pragma once

#include "fleet/windows/PickerForm.h"

class QPushButton;

namespace kv {

class TChildWindowHost;

class TSelectTrailerForm : public TFleetPickerForm {
    Q_OBJECT

public:
    explicit TSelectTrailerForm(AppContext& ctx);

    struct OpenRequest {
        QString baseName = QStringLiteral("SelectTrailerForm");
        int mode = 0;      // 2: for a vehicle card
        WindowRef wnd;     // the order window
        int autoId = 0;    // the vehicle (Mode 2)
        bool vehicleCreatedHere = false;
    };
    static TSelectTrailerForm* Open(TChildWindowHost& host, const OpenRequest& request);

    int Mode = 0;
    int Auto_ID = 0;
    bool VehicleCreatedHere = false;

    QPushButton* NoTrailerBtn = nullptr;
    void NoTrailerBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    bool Choose(int id, const QString& plainText) override;
};

}  // namespace kv
