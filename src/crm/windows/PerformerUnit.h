// "Менеджер": the picker of a CRM contact's responsible manager among the
// active users ("(не задан)" for none), opened from the CRM window's contact
// tabs; it stores the choice.
#pragma once

#include "shell/windows/ChildForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TPerformerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPerformerForm(AppContext& ctx);

    // Opens the picker of the contact (its name on the window bar).
    static TPerformerForm* Open(TChildWindowHost& host, int contactId, int managerId, const QString& name);

    QLabel* TitleLabel = nullptr;
    QComboBox* Manager = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int ID = 0;          // the contact
    int Manager_ID = 0;  // the current value

    // "(не задан)" and the active users, the current manager chosen.
    void LoadData();
    void OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
