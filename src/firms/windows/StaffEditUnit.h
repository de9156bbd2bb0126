// The card of one staff member of a performer, opened from the staff list
// of the performer card. "Тарифы" opens the staff member's own rates.
#pragma once

#include "firms/Staff.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class TChildWindowHost;
namespace ui {
class TMoneyEdit;
}

class TStaffEditForm : public TChildForm {
    Q_OBJECT

public:
    explicit TStaffEditForm(AppContext& ctx);

    // A new staff member of the performer (id 0), captioned "Новый
    // персонал", or a stored one, "Редактирование персонала". nullptr when
    // the staff member is not there.
    static TStaffEditForm* Open(TChildWindowHost& host, int workerId, const QString& workerName, int id);

    int Worker_ID = 0;
    QString WRK_Name;
    // The staff member; 0 until stored.
    int ID = 0;
    // Reloads the opener's lists after each save.
    std::function<void()> OwnerRefresh;

    QLineEdit* StaffName = nullptr;
    QLineEdit* StaffPhone = nullptr;
    QLineEdit* AddPhone = nullptr;
    QLineEdit* INN = nullptr;
    QCheckBox* DR = nullptr;
    QDateEdit* DRDate = nullptr;
    QCheckBox* Med = nullptr;
    QDateEdit* MedDate = nullptr;
    QLineEdit* P0 = nullptr;  // series
    QLineEdit* P1 = nullptr;  // number
    QLineEdit* P2 = nullptr;  // date of issue
    QToolButton* P2Calendar = nullptr;  // writes the chosen date into P2
    QCalendarWidget* Calendar = nullptr;
    QLineEdit* P3 = nullptr;  // office
    QLineEdit* P4 = nullptr;  // department code
    QLineEdit* Registration = nullptr;
    QLineEdit* Residence = nullptr;
    QToolButton* CopyBtn = nullptr;
    QComboBox* DefaultService = nullptr;
    ui::TMoneyEdit* HourPrice = nullptr;  // "1 час"
    ui::TMoneyEdit* FixPrice = nullptr;   // "Ставка"
    QPushButton* PriceBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int Mode() const { return m_mode; }
    void SetMode(int mode);
    void LoadCard(const StaffMember& m);
    // The default-service list, with the service id chosen ("(нет)" for 0).
    void LoadData(int serviceId);

    void OKBtnClick();
    void PriceBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Stores the card; false when refused (the message shown).
    bool save();

    int m_mode = 0;
    QList<QPair<int, QString>> m_services;
    // The staff member as the card read or last stored it.
    std::optional<StaffMember> m_loaded;
};

}  // namespace kv
