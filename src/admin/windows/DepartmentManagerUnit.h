// "Отделы": the list of the users' departments, opened from the user card.
// "Создать" and "Редактировать" ask for the name in the input box,
// "Удалить" (only with the right ACCESS_EDITOR_ADV_DEL) makes the department
// inactive after a question. The cards' department lists follow every
// change (change notices).
#pragma once

#include "admin/Departments.h"
#include "shell/windows/CatalogueForms.h"

namespace kv {

class TChildWindowHost;

class TDepartmentManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TDepartmentManagerForm(AppContext& ctx);

    static TDepartmentManagerForm* Open(TChildWindowHost& host);

protected:
    QList<catalogue::Row> ReadRows() override { return m_store.List(); }
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;

private:
    DepartmentStore m_store;
};

}  // namespace kv
