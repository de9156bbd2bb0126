// "Менеджер": the picker of a CRM contact's responsible manager among the
// active users ("(не задан)" for none), opened from the CRM window's contact
// tabs; it stores the choice.
#pragma once

#include "clients/windows/ManagerUnit.h"

namespace kv {

class TChildWindowHost;

class TPerformerForm : public TManagerPicker {
    Q_OBJECT

public:
    explicit TPerformerForm(AppContext& ctx);

    // Opens the picker of the contact (its name on the window bar).
    static TPerformerForm* Open(TChildWindowHost& host, int contactId, int managerId, const QString& name);

    // ID: the contact.
    // "(не задан)" and the active users, the current manager chosen.
    void LoadData();
    void OKBtnClick() override;
};

}  // namespace kv
