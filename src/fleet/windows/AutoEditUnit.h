// The vehicle card: a vehicle's make, number and type, its description
// (ownership, registration, year, parking place, sizes, capacity, pallets)
// and permits (diagnostic card, dangerous goods, sanitary treatment,
// tachograph, satellite navigation); around it its drivers (new, edit,
// delete, bind one more), its trailer (new, pick, card, let go) and its
// attached files.
//
// The opener tells the card whom to tell after a save (Prm): the performer
// card (2: its slot 2 "update"), the order window (22: "Марка [Номер]" in
// its slot 22), the vehicle list opened for an order window (23: the same in
// that window's slot 23). The lists follow the change notices. Commands that
// need the vehicle's key store a new vehicle first (the card stays open).
#pragma once

#include "fleet/Vehicles.h"
#include "fleet/windows/FleetWidgets.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TAutoEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TAutoEditForm(AppContext& ctx);

    struct OpenRequest {
        int id = 0;                // 0: a new vehicle
        QString baseName = QStringLiteral("FreeAutoEditForm");
        WindowRef wnd;
        int prm = 0;
        int workerId = -1;         // the performer a new vehicle belongs to
        bool drivers = false;      // the drivers block is shown
        QString buttonCaption;
    };
    // nullptr when the stored vehicle is not there.
    static TAutoEditForm* Open(TChildWindowHost& host, const OpenRequest& request);

    int WRK_ID = -1;

    QLineEdit* AutoName = nullptr;     // "Марка а/м:"
    ui::TLinkLabel* TrackerBtn = nullptr;  // "Трекер"
    QMenu* TrackerMenu = nullptr;
    QAction* CurrentTrackerPlaceAction = nullptr;
    QAction* ShowTrackerRouteAction = nullptr;
    QAction* ShowTrackerMileageAction = nullptr;
    QAction* TrackerSettingsAction = nullptr;  // "Настройки Wialon"
    QLineEdit* AutoNumber = nullptr;   // "Номер а/м:"
    QLabel* TrailerLabel = nullptr;    // "/ Марка [Номер]" of the trailer
    ui::TLinkLabel* TrailerBtn = nullptr;  // "Прицеп"
    QComboBox* AutoType = nullptr;
    ui::TLinkLabel* TypeEditBtn = nullptr; // "Изменить"
    QTabWidget* Pages = nullptr;
    QComboBox* Ownership = nullptr;
    QLineEdit* STS = nullptr;
    QLineEdit* MadeYear = nullptr;
    QLineEdit* District = nullptr;
    MeasureFields Sizes;
    QLineEdit* DiagCard = nullptr;
    TTickedDate* DiagCardDate = nullptr;
    QLineEdit* DOPOG = nullptr;
    TTickedDate* DOPOGCardDate = nullptr;
    QLineEdit* Description = nullptr;  // "Санитарная обработка:"
    TTickedDate* San = nullptr;
    QComboBox* Tach = nullptr;
    QComboBox* Navi = nullptr;
    TMakeSuggestions* FindPanel = nullptr;
    // The drivers block.
    QWidget* DriversPanel = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* AddBtn = nullptr;     // "Добавить"
    QPushButton* JoinBtn = nullptr;    // "Привязать"
    QPushButton* EditBtn = nullptr;    // "Изменить"
    QPushButton* DelBtn = nullptr;     // "Удалить"
    QPushButton* DocumentBtn = nullptr;
    QPushButton* TagBtn = nullptr;     // "Метки"
    // The trailer menu.
    QMenu* TrailerMenu = nullptr;
    QAction* NewTrailerAction = nullptr;
    QAction* SelectTrailerAction = nullptr;
    QAction* TrailerCardAction = nullptr;
    QAction* NoTrailerAction = nullptr;

    void LoadCard(const Vehicle& v);
    // The type list, keeping the chosen type; the trailer label.
    void LoadTypes();
    void LoadTrailer();
    void LoadDrivers();
    // Hides the drivers block.
    void NoDrivers();
    void ApplyRules();
    bool ReadOnly() const;
    // The vehicle's links may be changed here (the right to change vehicles,
    // or a vehicle created by this card).
    bool LinksEditable() const;

    // Stores a new vehicle before a command that needs its key; false while
    // the card is still new (the save was refused).
    bool QuickSave();
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void JoinBtnClick();
    void NewTrailer();
    void SelectTrailer();
    void TrailerCard();
    void NoTrailer();
    // The tracker menu: the position at once, the route and the mileage in
    // the tracker view.
    void CurrentTrackerPlace();
    void ShowTrackerView();
    void DocumentBtnClick();
    // "Метки": the vehicle's tags (a new vehicle is stored first).
    void TagBtnClick();
    void TypeEditBtnClick();
    int CurrentDriverId() const;

protected:
    Refusal Store() override;
    void FormActivate() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* buildDescription();
    QWidget* buildPermits();
    QWidget* buildDrivers();
    QString vehicleText() const;

    VehicleStore m_store;
    Vehicle m_record;
    int m_trailerId = 0;
    bool m_createdHere = false;
};

}  // namespace kv
