// "Список пользователей": the check-list of users: the managers whose orders
// or whose clients a user sees (the edited user fixed among them), a
// mission's work group, the users whose exit makes the scheduled backup. A
// department filter narrows the rows shown.
#pragma once

#include "admin/windows/CheckListForm.h"

class QComboBox;

namespace kv {

class TUserGroupForm : public TCheckListForm {
    Q_OBJECT

public:
    explicit TUserGroupForm(AppContext& ctx);

    UserGroupKind GroupType = UserGroupKind::OrderManagers;
    // The edited user (kinds 1 and 2); 0 otherwise.
    int U_ID = 0;
    // The IDs ticked on opening.
    QString CurGroupData;
    // Users never offered (the mission's creator and performer).
    QList<int> Except;

    QComboBox* Department = nullptr;
    QListWidget* UserGrid = nullptr;

    void LoadData();

protected:
    QString Result() const override { return UserGroupResult(Rows(), GroupType, U_ID); }
    bool Passes(const QListWidgetItem* item) const override;
};

}  // namespace kv
