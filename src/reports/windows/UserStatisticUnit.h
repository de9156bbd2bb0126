// "Моя статистика": the signed-in user's own figures for one calendar month
// (his orders, their sum and profit, his plan, bonuses, salary and pay),
// recalculated at once when the month, the year, the firm or an option
// changes.
#pragma once

#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace kv {

class TChildWindowHost;

class TUserStatisticForm : public TChildForm {
    Q_OBJECT

public:
    explicit TUserStatisticForm(AppContext& ctx);

    static TUserStatisticForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* CLT_Firm = nullptr;
    QLineEdit* Year = nullptr;
    QToolButton* PrevYearBtn = nullptr;
    QToolButton* NextYearBtn = nullptr;
    QComboBox* Month = nullptr;
    QLineEdit *TotalOrderCount = nullptr, *TotalOrderSumm = nullptr, *TotalProfitSumm = nullptr, *PlanSum = nullptr,
              *OrderSumBonus = nullptr, *ProfitBonus = nullptr, *SalarySum = nullptr, *FullSalarySum = nullptr;
    QCheckBox* OnlyPaid = nullptr;
    QCheckBox* OnlyOutsiders = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The figures of the chosen month; a year that is not four digits keeps
    // the figures shown.
    void LoadData();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString moneyText(double v) const;
    double shown(double v) const;
    bool m_ready = false;
};

}  // namespace kv
