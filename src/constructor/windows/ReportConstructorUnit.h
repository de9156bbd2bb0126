// "Конструктор отчетов": the saved report definitions, found by name,
// created, edited and deleted through the definition editor, and turned
// into a workbook over the orders chosen in the journal when the window was
// opened ("Сформировать" or a double click). The definition editor and its
// column picker live in ReportEditUnit.
#pragma once

#include "colreports/windows/OrderReportForm.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kv {

class TDesktopForm;

class TReportConstructorForm : public TOrderReportForm {
    Q_OBJECT

public:
    explicit TReportConstructorForm(AppContext& ctx);

    QTableWidget* Grid = nullptr;  // column 0 (hidden) the ID, 1 the name
    QLineEdit* ClientSearch = nullptr;
    QToolButton* NextSearch = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The definitions by name and the order count.
    void LoadData();
    // The ID of the current row; 0 when none.
    int CurrentID() const;
    // Makes the definition of that ID the current row.
    void SelectID(int id);

    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void ReportBtnClick();
    void NextSearchClick();
    void ClientSearchChange(const QString& text);
    // "Отмена": closes the window; while the report is built, stops it.
    void CloseBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Handles a key of the window; true when the key is taken.
    bool formKey(QKeyEvent* e);
    void findFrom(int row, const QString& text);
};

// Opens the window over the orders (the journal's sort).
TReportConstructorForm* OpenReportConstructor(TChildWindowHost& host, const QList<int>& orders, OrdersSort sort = OrdersSort::Number,
                                              bool descending = false, QAction* command = nullptr);

// "Конструктор отчетов" of the ribbon over the orders chosen in the
// journal; without a chosen order: "Не выбраны заказы.".
void BindReportConstructorCommand(TDesktopForm& desktop);

}  // namespace kv
