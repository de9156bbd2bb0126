// "Дополнительные привязки": the further vehicles of a driver, besides his
// main one. Vehicles move between "Доступные транспортные средства:" and
// "Транспорт водителя:"; nothing is written until "Сохранить", which stores
// the list as it stands.
#pragma once

#include "fleet/Vehicles.h"
#include "shell/windows/ChildForm.h"

class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TSearchGrid;
}

class TAdditionalForm : public TChildForm {
    Q_OBJECT

public:
    explicit TAdditionalForm(AppContext& ctx);

    // mainId: the driver's main vehicle, 0 for none.
    static TAdditionalForm* Open(TChildWindowHost& host, int driverId, int mainId, const QString& curName,
                                 const QString& baseName = QStringLiteral("AdditionalForm"));

    int D_ID = 0;
    int T_ID = 0;
    QString CurName;

    ui::TSearchGrid* TagGrid = nullptr;   // "Транспорт водителя:"
    ui::TSearchGrid* BaseGrid = nullptr;  // "Доступные транспортные средства:"
    QPushButton* AddBtn = nullptr;        // "Привязать"
    QPushButton* RemoveBtn = nullptr;     // "Отменить привязку"
    QPushButton* OKBtn = nullptr;         // "Сохранить"
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void AddBtnClick();
    void RemoveBtnClick();
    void OKBtnClick();
    // The vehicles the driver's list holds now.
    QList<int> BoundIds() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill(ui::TSearchGrid* grid, QList<VehicleRow>& rows);
    // The row the grid has chosen, unless its search hides it.
    int chosen(ui::TSearchGrid* grid) const;

    QList<VehicleRow> m_bound;
    QList<VehicleRow> m_available;
};

}  // namespace kv
