// "Зарплата": the salary settings of one user, opened from the user list.
// "Основное": the salary, the profit plan, "Бонусы сверх плана" and the
// bonuses for one manager (plan met or not) and for two managers (main and
// co-manager); "Дополнительно": the client's manager's bonus, the head and
// the head's bonus. A percentage takes digits and one comma; a field showing
// "0" empties when entered and shows "0" again when left empty.
#pragma once

#include "admin/Salary.h"
#include "shell/windows/ChildForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TMoneyEdit;
}

class TSalaryForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSalaryForm(AppContext& ctx);

    // rowText: the user's row of the list, for the window bar.
    static TSalaryForm* Open(TChildWindowHost& host, int userId, const QString& rowText);

    int User_ID = 0;
    QTabWidget* Pager = nullptr;
    QTabWidget* BonusPager = nullptr;
    ui::TMoneyEdit* SalarySum = nullptr;
    ui::TMoneyEdit* PlanSum = nullptr;
    QCheckBox* OverPlan = nullptr;
    // The ten percentages, in the order of SalaryPercent.
    std::array<QLineEdit*, size_t(SalaryPercent::Count)> Percent{};
    QComboBox* Director = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    SalaryStore m_store;
};

}  // namespace kv
