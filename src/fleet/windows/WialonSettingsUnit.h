// "Настройки Wialon": the signed-in user's token for the GPS tracking
// service (kept in the desktop's secret store) and the binding of the
// service's tracked units to the company's vehicles, which the vehicle
// card's tracker requests use.
#pragma once

#include "shell/windows/ChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TWialonSettingsForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWialonSettingsForm(AppContext& ctx);

    static TWialonSettingsForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QLineEdit* Token = nullptr;
    QLabel* SID = nullptr;           // the account's name
    QTableWidget* Grid = nullptr;
    QPushButton* RefreshBtn = nullptr;  // "Обновить"
    QPushButton* ApplyBtn = nullptr;    // "Записать"
    QPushButton* OKBtn = nullptr;       // "Сохранить"
    QPushButton* CancelBtn = nullptr;

    // Reads the token and, when there is one, signs in and lists the units.
    void LoadData();
    // Signs in with the token in the field and lists the units.
    void SignIn();
    // Row `row` got the vehicle: every other row showing it shows none.
    void CheckRepeats(int CurRow);
    // The vehicle picker for the row's unit.
    void PickVehicle(int row);
    // Sets the row's vehicle (a vehicle ID, or -1 for none) as a change.
    void SetVehicle(int row, int vehicleId);
    void Unbind(int row);
    // "Записать" (closeAfter false) and "Сохранить" (true).
    void Store(bool closeAfter);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void fitColumns();
    void showVehicle(int row, int vehicleId, const QString& make, const QString& number);
    void showNone(int row);
    bool m_loading = false;
};

}  // namespace kv
