// "Управление пользователями": the user accounts, one row a user with a dot
// that is green while the user is signed in, the name in bold and the
// rights profile. "Создать" and "Редактировать" open the user card,
// "Зарплата" the salary settings, "Журнал действий" the action log of the
// user, "Удалить" deactivates the user after a question. One list at a
// time, opened from the ribbon.
#pragma once

#include "admin/Users.h"
#include "shell/windows/CatalogueForms.h"

class QAction;

namespace kv {

class TChildWindowHost;

class TUserManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TUserManagerForm(AppContext& ctx);

    static TUserManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QPushButton* SalaryBtn = nullptr;
    QPushButton* ActionsBtn = nullptr;

    QWidget* SalaryBtnClick(int id);
    QWidget* ActionsBtnClick(int id);

    // The HTML of a row: the dot, the name in bold, " — " and the profile.
    static QString RowHtml(const UserRow& row);

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    UserStore m_store;
    QList<UserRow> m_rows;
};

}  // namespace kv
