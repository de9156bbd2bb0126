// "Группы компаний клиентов": the clients, the groups of companies and the
// members of the selected group side by side; groups are created, renamed
// and deleted in their editor, clients put into a group and taken out.
#pragma once

#include "clients/CompanyGroups.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TSearchGrid;
class TMoneyEdit;
}  // namespace ui

class TCompanyGroupForm : public TChildForm {
    Q_OBJECT

public:
    explicit TCompanyGroupForm(AppContext& ctx);

    static TCompanyGroupForm* Open(TChildWindowHost& host);

    ui::TSearchGrid* Grid = nullptr;       // "Все клиенты:"
    ui::TSearchGrid* GroupGrid = nullptr;  // "Группы компаний:"
    ui::TSearchGrid* InGrid = nullptr;     // "Клиенты в группе:"
    QCheckBox* WithoutGroup = nullptr;     // "Клиенты без группы"
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* CardBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void LoadData();
    void LoadGroupList();
    void LoadMembers();

    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void AddBtnClick();
    void RemoveBtnClick();
    // The client card of the client selected in the list entered last.
    void CardBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void openCard(ui::TSearchGrid* list);
    bool refused(const Refusal& r);

    CompanyGroupStore m_store;
    ui::TSearchGrid* m_lastList = nullptr;
};

class TCompanyGroupEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TCompanyGroupEditForm(AppContext& ctx);

    // id 0: a new group.
    static TCompanyGroupEditForm* Open(TChildWindowHost& host, int id);

    QLineEdit* GroupName = nullptr;
    ui::TMoneyEdit* MaxDebt = nullptr;

protected:
    Refusal Store() override;

private:
    CompanyGroupStore m_store;
};

}  // namespace kv
