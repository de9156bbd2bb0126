// "Хозрасходы по месяцам": the office expense items of one own firm with the
// amount of each for a month, a quarter or the year, set against the firm's
// order figures and transport expenses of the same period. A click on an
// item (for a month) opens its expense book; "Условия" holds the options
// shared by every such window, "Редактировать" the office expense items,
// "Отчеты" the month and year reports. Several may be open at once.
#pragma once

#include "expenses/OfficeExpenses.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TExpenForm : public TChildForm {
    Q_OBJECT

public:
    explicit TExpenForm(AppContext& ctx);

    static TExpenForm* Open(TChildWindowHost& host, QAction* command = nullptr);
    // The options of "Условия": one set for every office expenses window
    // until the program ends.
    static OfficeOptions& Options();

    QComboBox* CLT_Firm = nullptr;
    QLineEdit* Year = nullptr;
    QToolButton* PrevYearBtn = nullptr;
    QToolButton* NextYearBtn = nullptr;
    QComboBox* Month = nullptr;
    QTableWidget* Grid = nullptr;
    ui::TLinkLabel* CondMenu = nullptr;           // "Условия"
    ui::TLinkLabel* ExpenseManagerBtn = nullptr;  // "Редактировать"
    ui::TLinkLabel* ReportSubMenu = nullptr;      // "Отчеты"
    QLineEdit* OrderCount = nullptr;
    QLineEdit* TotalSumm = nullptr;
    QLineEdit* TotalWorkerSumm = nullptr;
    QLineEdit* TotalDispSumm = nullptr;
    QLineEdit* TotalBonusSumm = nullptr;
    QLineEdit* Profit = nullptr;
    QLineEdit* ExpenseSumm = nullptr;
    QLineEdit* TransportSumm = nullptr;
    QLineEdit* ResultSumm = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* ExpenOptionsMenu = nullptr;
    QAction* ExpenUseWorkerFirm = nullptr;
    QAction* ExpenOrderPay = nullptr;
    QAction* ExpenShowDel = nullptr;
    QMenu* ExpenReportPopupMenu = nullptr;
    QAction* ExpenMonthReportBtn = nullptr;
    QAction* ExpenYearReportBtn = nullptr;

    // The item rows.
    void LoadData();
    // The amounts and totals of the chosen firm and period.
    void LoadExpenses();
    // The book of the item of a grid row, for the month of the last load.
    void OpenExpenseBook(int row);
    void ExpenMonthExport();
    void ExpenYearExport();

    int FirmID() const;
    int PeriodIndex() const;
    // The amounts of the last load as shown, and their figures.
    QList<Money> ShownAmounts() const { return m_shown; }
    OrderFigures ShownFigures() const { return m_figures; }
    Money ShownExpenses() const { return m_expenses; }
    Money ShownTransport() const { return m_transport; }
    Money ShownResult() const { return m_result; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Every open office expenses window, after an option changed.
    void optionChanged(bool items);
    QString money(Money m) const;
    QList<OfficeItem> m_items;
    QList<Money> m_shown;
    OrderFigures m_figures;
    Money m_expenses, m_transport, m_result;
    int m_loadedYear = 0;
    int m_loadedIndex = -1;
    int m_loadedFirm = 0;
    bool m_opening = false;
};

}  // namespace kv
