// "Поиск клиента" of the order window: clients and their contact persons
// found by a keyword over the chosen fields, optionally of one category. The
// choice goes to the order window's slots 8 (the client's short name) and 9
// (the contact person's name).
#pragma once

#include "clients/ClientSearch.h"
#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TClientSearchForm : public TChildForm {
    Q_OBJECT

public:
    explicit TClientSearchForm(AppContext& ctx);

    // By client: "Контакт" unticked, "Телефон" and "ИНН" ticked; by contact
    // person ("Поиск заказчика"): "Клиент" unticked. One per order window
    // (the base name followed by its number).
    static TClientSearchForm* Open(TChildWindowHost& host, WindowRef orderWindow, bool byContact);

    enum Column { ClientIdColumn, ContactIdColumn, ClientColumn, ContactColumn, AddressColumn, PhoneColumn };

    WindowRef Wnd;
    QLineEdit* KeyWord = nullptr;
    QCheckBox* ClientField = nullptr;
    QCheckBox* ClientFaceField = nullptr;
    QCheckBox* PhoneField = nullptr;
    QCheckBox* AddressField = nullptr;
    QCheckBox* INNField = nullptr;
    QComboBox* ClientGroup = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* NoResult = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void FindBtnClick();
    void SelectBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_loading = false;
};

}  // namespace kv
