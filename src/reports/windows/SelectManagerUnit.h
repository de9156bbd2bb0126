// "Расчетный лист по менеджеру": the own firm (or all firms), the manager
// (a list with a search), the period and the options of one manager's pay
// slip; "Сформировать" shows it, "Сразу печатать" prints it.
#pragma once

#include "shell/windows/ChildForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TSelectManagerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectManagerForm(AppContext& ctx);

    static TSelectManagerForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *ManagerSheet = nullptr, *PeriodSheet = nullptr, *ParamSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QTableWidget* ManagerGrid = nullptr;
    QLineEdit* SearchField = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox *OnlyPaid = nullptr, *OnlyPeriodPaid = nullptr, *DocActionDone = nullptr, *UserRole = nullptr, *OnlyOutsiders = nullptr;
    QComboBox* DocActionName = nullptr;
    QWidget* DocActionPanel = nullptr;
    QDateEdit* DocActionDateFrom = nullptr;
    QDateEdit* DocActionDateTo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The active users and the active document kinds.
    void LoadData();
    // The main window's period items (1..12 months, 31..34 quarters, 41 the
    // year to date, of the year the begin date shows).
    Q_INVOKABLE void SetPeriod(int p);
    // Builds the slip of the chosen manager, shown or printed; false when
    // nothing was made.
    bool OKBtnClick(bool print);
    // Selects the first visible manager containing the search text below
    // the selected one.
    void NextSearchClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void GetLastSelection();
    void filterManagers();
    int chosenManager() const;
};

}  // namespace kv
