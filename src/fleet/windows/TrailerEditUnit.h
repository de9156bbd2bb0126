// The trailer card: a trailer's make, number, parking place, sizes, load
// capacity, pallets, sanitary treatment and dangerous-goods permit with their
// validity. A new trailer made from a vehicle card (Mode 2) is attached to
// that vehicle; the order window gets it through Deliver and, for the list
// opened from it, its slot 40.
#pragma once

#include "fleet/Trailers.h"
#include "fleet/Vehicles.h"
#include "fleet/windows/FleetWidgets.h"
#include "shell/windows/CatalogueForms.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TTrailerEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TTrailerEditForm(AppContext& ctx);

    struct OpenRequest {
        int id = 0;                 // 0: a new trailer
        QString baseName = QStringLiteral("TrailerEditForm");
        int mode = 0;               // 2: from a vehicle card
        WindowRef wnd;
        int prm = 0;                // 40: the order window's slot
        int autoId = -1;            // the vehicle a new trailer goes with (Mode 2)
        bool vehicleCreatedHere = false;
        QString buttonCaption;
        // The order window's trailer label: "/ Марка [Номер]".
        std::function<void(const QString& label)> deliver;
    };
    static TTrailerEditForm* Open(TChildWindowHost& host, const OpenRequest& request);

    // 2: opened from a vehicle card, else 0.
    int OwnerMode = 0;
    int Auto_ID = -1;
    bool VehicleCreatedHere = false;
    std::function<void(const QString& label)> Deliver;

    QLineEdit* AutoName = nullptr;    // "Марка прицепа:"
    QLineEdit* AutoNumber = nullptr;  // "Номер прицепа:"
    QLineEdit* District = nullptr;
    MeasureFields Sizes;
    QLineEdit* DOPOG = nullptr;
    TTickedDate* DOPOGCardDate = nullptr;
    QLineEdit* Description = nullptr; // "Санитарная обработка:"
    TTickedDate* San = nullptr;
    TMakeSuggestions* FindPanel = nullptr;
    QPushButton* DocumentBtn = nullptr;

    void LoadCard(const Trailer& t);
    void ApplyRules();
    void DocumentBtnClick();

protected:
    Refusal Store() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    Trailer m_record;
    VehicleStore m_makes;
};

}  // namespace kv
