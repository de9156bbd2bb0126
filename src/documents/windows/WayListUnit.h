// "Путевой лист": the dialog of one way list — the own firm, the performer
// with one of his vehicles and its driver, the period of the trips and, when
// asked, the hand-picked orders of the driver, then the form, the number and
// the date. Opened for the journal's current order and prefilled from it;
// it stays open so that one way list after another can be made.
#pragma once

#include "documents/WayListSetup.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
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

class TWayListForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWayListForm(AppContext& ctx);

    // The dialog for an order of the journal, prefilled from it with the
    // order marked; "Ошибка" / "Не выбран заказ." for none.
    static TWayListForm* OpenForOrder(TChildWindowHost& host, int orderId, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* DriverSheet = nullptr;
    QWidget* PeriodSheet = nullptr;
    QWidget* OrderSheet = nullptr;
    QWidget* ParamsSheet = nullptr;
    QComboBox* Firm = nullptr;
    QComboBox* WorkerName = nullptr;
    QComboBox* AutoCombo = nullptr;
    QComboBox* DriverCombo = nullptr;
    QMenu* WorkerMenu = nullptr;
    QMenu* AutoMenu = nullptr;
    QMenu* DriverMenu = nullptr;
    QAction* WayListWorkerClearBtn = nullptr;
    QAction* WayListSelectTransportBtn = nullptr;
    QAction* WayListTransportClearBtn = nullptr;
    QAction* WayListSelectDriverBtn = nullptr;
    QAction* WayListDriverClearBtn = nullptr;
    QCalendarWidget* BeginDate = nullptr;
    QCalendarWidget* EndDate = nullptr;
    ui::TLinkLabel* FastDay1 = nullptr;  // "Вчера" of the start
    ui::TLinkLabel* FastDay2 = nullptr;  // "Сегодня" of the start
    ui::TLinkLabel* FastDay3 = nullptr;  // "Вчера" of the end
    ui::TLinkLabel* FastDay4 = nullptr;  // "Сегодня" of the end
    QCheckBox* NeedOrderCheck = nullptr;
    QLabel* GridLabel = nullptr;
    QCheckBox* SelectAll = nullptr;
    QTableWidget* Grid = nullptr;
    QLineEdit* Number = nullptr;
    QDateEdit* WayListDate = nullptr;
    QList<QCheckBox*> T;  // T[0] is "4-С" (code 1) … T[7] "ЭСМ-2" (code 8)
    QButtonGroup* Forms = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;
    // The order the dialog was opened for: ticked when the grid shows it.
    QList<int> OrderList;

    // Ticks the form of the chosen firm's last way list of this year.
    void LoadValues();
    void LoadPerformers();
    void NewWayList(int orderId);
    void SelectTransport();
    void SelectDriver();
    void ResetFields();
    void LoadOrderGrid();
    void UpdateOrderCount();
    // The ticked form's code (1 to 8).
    int FormCode() const;
    void SetFormCode(int code);
    // The orders ticked in the grid, in grid order.
    QList<int> MarkedOrders() const;
    WayListChoice Choice() const;
    // Builds the way list; false when refused or failed (the dialog stays
    // open either way).
    bool OKBtnClick();
    // Where the built sheet went.
    QString LastFile;

protected:
    void FormActivate() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void workerChanged();
    void vehicleChanged();
    void driverChanged();
    void periodChanged();
    void focusBuild();
    void chooseText(QComboBox* box, const QString& text);
    void popupMenu(QComboBox* box, QMenu* menu, const QPoint& at);

    WayListSetup m_setup;
    bool m_filling = false;     // lists filled by the code: no change handler
    bool m_prefilling = false;  // the pager's Tag: no handler moves the focus
};

}  // namespace kv
