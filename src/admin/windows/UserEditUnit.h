// The user card: "Новый пользователь" or "Редактирование пользователя". Three
// pages: "Карточка" (name, login, the password typed twice, rights profile,
// department, colour of the user's orders), "Ограничения" (the orders,
// clients and firms the user sees, the monthly revenue limit) and "Контакты".
//
// A stored password is never shown: both password fields open empty, and
// left empty they keep the password stored; the eyes beside them show what
// is being typed. The lists behind the four "Список" links come from the
// check-lists and are stored with the card; the order and client managers'
// lists appear once the user is stored.
#pragma once

#include "admin/ScopeLists.h"
#include "admin/Users.h"
#include "shell/windows/CatalogueForms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
}  // namespace ui

class TUserEditForm : public TCatalogueCardForm {
    Q_OBJECT

public:
    explicit TUserEditForm(AppContext& ctx);

    // A new card (id 0) or the card of a stored user.
    static TUserEditForm* Open(TChildWindowHost& host, int id);

    QTabWidget* Pager = nullptr;
    QLineEdit* UsernameEdit = nullptr;
    QLineEdit* LoginEdit = nullptr;
    QLineEdit* ParoleEdit = nullptr;
    QLineEdit* ParoleRepeat = nullptr;
    QToolButton* Eye1Top = nullptr;
    QToolButton* Eye2Top = nullptr;
    QComboBox* Status = nullptr;
    ui::TLinkLabel* StatusManagerBtn = nullptr;
    QComboBox* Department = nullptr;
    ui::TLinkLabel* DepartmentManagerBtn = nullptr;
    QLabel* OrderColor = nullptr;
    ui::TLinkLabel* OrderColorTop = nullptr;
    ui::TLinkLabel* GenerateColorBtn = nullptr;

    QCheckBox* OnlyOwnOrders = nullptr;
    QCheckBox* OwnClientOrders = nullptr;
    QCheckBox* UserGroup = nullptr;
    ui::TLinkLabel* UserGroupEditBtn = nullptr;
    QCheckBox* OnlyOwnClients = nullptr;
    QCheckBox* ClientGroup = nullptr;
    ui::TLinkLabel* ClientGroupEditBtn = nullptr;
    QCheckBox* OnlySelectedFirms = nullptr;
    ui::TLinkLabel* UserFirmListEditBtn = nullptr;
    QCheckBox* ClientLimit = nullptr;
    ui::TLinkLabel* ClientLimitEditBtn = nullptr;
    QCheckBox* PreorderLimit = nullptr;
    QCheckBox* HideContacts = nullptr;
    ui::TMoneyEdit* SumMonLimit = nullptr;

    QPlainTextEdit* UserContact = nullptr;
    QLineEdit* EMAIL = nullptr;
    QLabel* RequiredMail = nullptr;
    QCheckBox* StopMail = nullptr;

    // The comma lists behind the four "Список" links.
    QString UserGroupData;
    QString ClientGroupData;
    QString UserFirmList;
    QString ClientLimitData;
    // The profiles are read again when the card becomes active (set when
    // the rights profiles were opened from the card).
    bool UpdateStatusList = false;
    // The colour shown.
    TColor Color = clWhite;

    void LoadCard(const UserCard& card);
    // The profile names and the departments, the selection kept.
    void LoadStatuses();
    void LoadDepartments();

    void StatusManagerBtnClick();
    void DepartmentManagerBtnClick();
    void OrderColorTopClick();
    void GenerateColorBtnClick();
    QWidget* UserGroupEditBtnClick();
    QWidget* ClientGroupEditBtnClick();
    QWidget* UserFirmListEditBtnClick();
    QWidget* ClientLimitEditBtnClick();
    // Shows and enables the switches as their rules say.
    void ApplySwitches();

protected:
    Refusal Store() override;
    void FormActivate() override;

private:
    void showColor(TColor c);
    QWidget* openUserGroup(UserGroupKind kind);
    UserStore m_store;
};

}  // namespace kv
