/*
 * Offers users in a check-list with a department box above it. LoadData reads GroupType, U_ID,
 * CurGroupData and Except, so the opener sets them first. The box's current item is the whole
 * state of the filter: Passes compares each row with it.
 */
#include "admin/windows/UserGroupUnit.h"

#include "admin/Users.h"
#include "journal/DataScope.h"
#include "shell/AppContext.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TUserGroupForm::TUserGroupForm(AppContext& ctx)
    : TCheckListForm(ctx, QStringLiteral("Список пользователей"), QStringLiteral("Укажите пользователей:"))
{
    UserGrid = List;
    UserGrid->setObjectName(QStringLiteral("UserGrid"));
    auto* form = new QFormLayout;
    Department = new QComboBox(this);
    Department->setObjectName(QStringLiteral("Department"));
    if (ctx.options().personal.ColorFields)
        Department->setStyleSheet(QStringLiteral("QComboBox { background: rgb(242, 242, 242); }"));
    form->addRow(QStringLiteral("Отдел:"), Department);
    Top()->addLayout(form);
    // Qt emits activated only for the user's own choice, so refilling the box in LoadData doesn't
    // run this.
    connect(Department, &QComboBox::activated, this, ui::Guard([this] {
        ApplyFilter();
        OKBtn->setFocus();
    }));
}

void TUserGroupForm::LoadData()
{
    ctx().CheckConnection();
    Department->clear();
    Department->addItem(QStringLiteral("(Все)"), 0);
    for (const NamedId& d : UserStore(ctx()).Departments())
        Department->addItem(d.Name, d.ID);
    Department->setCurrentIndex(0);
    // With OrderManagers and U_ID 7 the fixed ID is 7; for other kinds it is 0, whatever U_ID
    // holds.
    const int fixed = GroupType == UserGroupKind::OrderManagers || GroupType == UserGroupKind::ClientManagers ? U_ID : 0;
    Fill(UserCandidates(ctx(), Except), ParseIdList(CurGroupData).value_or(QList<qlonglong>()), fixed);
}

bool TUserGroupForm::Passes(const QListWidgetItem* item) const
{
    const int department = Department->currentData().toInt();
    // The "(Все)" item carries 0 and lets every row through.
    return department == 0 || item->data(Qt::UserRole + 2).toInt() == department;
}

}  // namespace kv
