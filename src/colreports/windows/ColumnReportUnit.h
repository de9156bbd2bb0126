// The windows of the reports over the orders chosen in the journal whose
// columns the user chooses: "Сводный отчет по выбранным заказам" and
// "Финансовый отчет по выбранным заказам". The list of columns can be
// reordered by dragging and each column ticked in or out; named sets are
// saved (public or the user's own), chosen and deleted; "Сформировать"
// builds the report over the chosen orders and closes the window.
#pragma once

#include "colreports/ReportDefinitions.h"
#include "colreports/windows/OrderReportForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class TColumnReportForm : public TOrderReportForm {
    Q_OBJECT

public:
    TColumnReportForm(AppContext& ctx, int kind);

    QComboBox* ReportList = nullptr;
    QToolButton* SaveAsBtn = nullptr;
    QToolButton* DeleteBtn = nullptr;
    QTreeWidget* Grid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    int Kind() const { return m_kind; }
    // The saved sets, the order count and, the first time, the user's last
    // set (or the default) in the list.
    void LoadData();
    // The list as the report would take it.
    colreport::ColumnSet CurrentSet() const;
    void ShowSet(const colreport::ColumnSet& set);

    void ReportListChange(int index);
    void SaveAsBtnClick();
    void DeleteBtnClick();
    void SelectAllClick(bool on);
    void ReportBtnClick();
    // "Отмена" closes the window; while the report is built it stops the run.
    void CancelBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    colreport::ColumnSets sets() const;
    void markItem(QTreeWidgetItem* item);

    int m_kind;
    bool m_loaded = false;
    bool m_filling = false;
};

// "Сводный отчет по выбранным заказам".
class TCommonReportForm : public TColumnReportForm {
    Q_OBJECT

public:
    explicit TCommonReportForm(AppContext& ctx);
};

// "Финансовый отчет по выбранным заказам".
class TFinancialReportForm : public TColumnReportForm {
    Q_OBJECT

public:
    explicit TFinancialReportForm(AppContext& ctx);
};

// Opens the window of the kind over the orders; the orders journal's sort.
TColumnReportForm* OpenColumnReport(TChildWindowHost& host, int kind, const QList<int>& orders, OrdersSort sort = OrdersSort::Number,
                                    bool descending = false, QAction* command = nullptr);

}  // namespace kv
