// The drivers' occupancy board "Занятость водителей": every active driver
// with his vehicle and its performer, narrowed by filters (all bound), and
// each driver's status of the chosen day, read for the whole board at once.
// "Задать статус" (or a double click) opens the day status dialog of the
// row's driver; the board follows the statuses stored meanwhile. A right
// click on the grid offers the quick statuses of the row's driver (for the
// board's day, today or tomorrow) and the day and period dialogs.
#pragma once

#include "desk/DriverBoard.h"
#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TWorkerListForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWorkerListForm(AppContext& ctx);

    static TWorkerListForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* AutoType = nullptr;
    QComboBox* WorkerType = nullptr;
    QComboBox* District = nullptr;
    QComboBox* Worker = nullptr;
    QComboBox* AutoCombo = nullptr;
    QComboBox* Driver = nullptr;
    QComboBox* DriverList = nullptr;
    QLineEdit* GPFrom = nullptr;
    QLineEdit* GPTo = nullptr;
    QLineEdit* KEFrom = nullptr;
    QLineEdit* KETo = nullptr;
    QLineEdit* Registration = nullptr;
    QLineEdit* Residence = nullptr;
    QCheckBox* MoreJoin = nullptr;
    QCheckBox* ShowStatus = nullptr;
    QDateEdit* BusyDate = nullptr;
    QPushButton* PrevBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* TodayBtn = nullptr;
    QPushButton* TomorrowBtn = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* SetBusyStatusBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* NotFound = nullptr;
    QTableWidget* Grid = nullptr;
    // The grid's menu: SetBusyStatusBtn9..12 for the board's day, the
    // submenus "На сегодня" (1..4) and "На завтра" (5..8), then
    // "На дату..." (SetDayStatusBtn) and "На период..." (SetLongStatusBtn).
    QMenu* GridMenu = nullptr;

    enum Column { ColType, ColVehicle, ColPerformer, ColDriver, ColPhone, ColParking, ColStatus, ColComment, ColCount };

    // The filter lists.
    void LoadData();
    // The rows by the filters, then the statuses.
    void GetList();
    // The statuses of the chosen day into the rows.
    void LoadStatuses();
    void ResetFilters();
    void RunWorkerBusyInfo();
    // The period dialog of the current row's driver.
    void RunLongStatus();
    // Sets the current row's driver's status for one day, as the quick items
    // of the grid's menu do; a board without a current row does nothing.
    void SetBusyStatus(const QDate& BusyDate, bool BusyMark, int BusyPers, const QString& BusyHint);
    BoardFilter Filter() const;
    const QList<BoardRow>& Rows() const { return m_rows; }

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildGridMenu();

    QList<BoardRow> m_rows;
    bool m_loading = false;
};

}  // namespace kv
