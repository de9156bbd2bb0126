// "Суммарный трудовой отчет по водителям": the own firm (or all firms), the
// drivers ticked, the period, the daily working-time window, whether the
// night counts and the days off of the period.
#pragma once

#include "shell/windows/ChildForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TDayNightWorkForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDayNightWorkForm(AppContext& ctx);

    static TDayNightWorkForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *WorkerSheet = nullptr, *PeriodSheet = nullptr, *ParamSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QTimeEdit* WT_From = nullptr;
    QTimeEdit* WT_To = nullptr;
    QCheckBox* UseNight = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The active drivers, the working-time window, the day list.
    void LoadData();
    // One row per day of the period, Saturdays and Sundays ticked as days off.
    void LoadDays();
    // The months (1..12) and quarters (31..34) of the year the begin date
    // shows; the day list follows.
    Q_INVOKABLE void SetPeriod(int p);
    // Builds the report; false when nothing was made.
    bool OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kv
