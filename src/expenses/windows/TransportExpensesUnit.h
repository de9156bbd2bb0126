// "Транспортные расходы": the journal of the transport expenses of one own
// firm or of all, by default those of the current month onward in the
// current year together with every expense not yet marked paid. From it the
// user creates, edits, copies and deletes expenses, filters the list and
// exports it to a spreadsheet. Opened from the ribbon; one at a time.
#pragma once

#include "expenses/TransportExpenses.h"
#include "shell/windows/ChildForm.h"

#include <optional>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {

namespace ui {
class TLinkLabel;
}

class TTransportExpensesForm : public TChildForm {
    Q_OBJECT

public:
    explicit TTransportExpensesForm(AppContext& ctx);

    static TTransportExpensesForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    enum Column { ColID, ColDate, ColSupplier, ColKind, ColTitle, ColCost, ColPayType, ColDeadline, ColPaid, ColPlace,
                  ColPerson, ColumnCount };

    QComboBox* CLT_Firm = nullptr;
    QTableWidget* Actions = nullptr;
    ui::TLinkLabel* OperationsBtn = nullptr;  // "Операции"
    QPushButton* NewBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* OperationsMenu = nullptr;
    QAction* NewTransExpenseBtn = nullptr;
    QAction* EditTransExpenseBtn = nullptr;
    QAction* CopyTransExpenseBtn = nullptr;
    QAction* RefreshTransExpensesListBtn = nullptr;
    QAction* TransExpensesListReportBtn = nullptr;
    QAction* FilterTransExpensesBtn = nullptr;
    QAction* DeleteFilterTransExpensesBtn = nullptr;
    QAction* DeleteTransExpenseBtn = nullptr;

    // The active filter; none: the default condition.
    std::optional<TransExpenseFilter> FilterData;

    void LoadData();
    void NewBtnClick();
    // mode 1: edit the selected expense; 0: a copy to be created.
    void EditTransExpense(int mode);
    void DeleteTransExpense();
    void FilterTransExpenses();
    void DeleteFilter();
    void ExportBtnClick();
    // The firm of the list (0: every firm) and its text ("(Все)").
    int FirmID() const;
    QString FirmText() const;
    // The expense of the selected row; 0 when none.
    int CurrentID() const;
    // The hint of a cell, as the list shows it.
    QString CellHint(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showMenu(const QPoint& at);
    QList<TransExpenseRow> m_rows;
    bool m_loading = true;
};

}  // namespace kv
