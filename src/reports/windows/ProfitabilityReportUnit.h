// "Расходы и рентабельность": an own firm, a performer or "По всем
// исполнителям", a period with its presets and whether the route columns
// are shown; "Сформировать" shows the report, "Сразу печатать" prints it;
// the dialog stays open.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class ReportChoicePage;

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TProfitabilityReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TProfitabilityReportForm(AppContext& ctx);

    static TProfitabilityReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;    // "Фирма >"
    QWidget* WorkerSheet = nullptr;  // "Исполнитель >", while "По всем исполнителям" is clear
    QWidget* PeriodSheet = nullptr;  // "Период >"
    QWidget* ParamSheet = nullptr;   // "Параметры >"
    QComboBox* Firm = nullptr;
    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* AllWorkers = nullptr;  // "По всем исполнителям"
    QCheckBox* ShowRoute = nullptr;   // "Маршрут (загрузка, разгрузка)"
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The active performers by name, the first current.
    void LoadData();
    void Search(bool next);
    bool OKBtnClick(bool print);
    // Months and quarters; any other code changes nothing.
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentWorker() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ReportChoicePage* m_choice = nullptr;
};

}  // namespace kv
