// "Свойства заказа": the number, creation moment, manager and state of the
// journal's current order; with ACCESS_MANAGER_EDIT the creation moment is
// edited in place ("Изменить" / "Сохранить") and the manager chosen in the
// manager picker ("Изменение менеджера заказа").
#pragma once

#include "shell/windows/ChildForm.h"

class QLineEdit;
class QPushButton;

namespace kv {

class TDesktopForm;
class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TPropertiesForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPropertiesForm(AppContext& ctx);

    void LoadData(int orderId);

    QLineEdit* OrderNumber = nullptr;
    QLineEdit* OrderCreateDateTime = nullptr;
    QLineEdit* Manager = nullptr;
    QLineEdit* Status = nullptr;
    ui::TLinkLabel* DateChangeBtn = nullptr;
    ui::TLinkLabel* SaveDateBtn = nullptr;
    ui::TLinkLabel* ManagerChangeBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int Order_ID = 0;
    int Manager_ID = 0;

    void DateChangeBtnClick();
    void SaveDateBtnClick();
    void ManagerChangeBtnClick();
    // The picker's choice: stored as the order's manager; userId, when
    // known, is the one the picker offers from then on.
    void ManagerChosen(const QString& name, int userId = 0);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void FormClose() override;
};

// "Свойства" of the journal: the properties of the current order (none: nothing).
TPropertiesForm* OpenOrderProperties(TDesktopForm& desktop);

}  // namespace kv
