// The performer picker "Выбор исполнителя": the active performers by name,
// found by part of the name or the INN ("далее", F3, Down and Page Down go
// to the next match); "Выбрать" or a double click hands the name to the
// window that opened it. The same window makes the performer's envelope
// ("Конверт исполнителю"): an own firm and a performer, "Сформировать"
// shows it, "Сразу печатать" prints it, and the window stays open. And it
// is the dialog of the performer's reports (the settlement, the service
// detail, the part payments and the expenses): the
// firm (or all), the performer, one of its drivers (or all), the period,
// the count of the orders the report covers and the options kept in
// properties.ini per report.
#pragma once

#include "desk/PerformerPicker.h"
#include "shell/windows/ChildForm.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QTimer;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TSelectWorkerForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectWorkerForm(AppContext& ctx);

    static TSelectWorkerForm* Open(TChildWindowHost& host, const QString& baseName,
                                   std::function<void(const QString&)> deliver);
    static TSelectWorkerForm* OpenEnvelope(TChildWindowHost& host, QAction* command = nullptr);
    // The dialog of a performer report (DocType 1); null for a kind it
    // does not make.
    static TSelectWorkerForm* OpenReport(TChildWindowHost& host, int docType, QAction* command = nullptr);
    // The caption of a report kind; empty for one the dialog does not make.
    static QString Caption(int docType);

    // 1 the settlement, 2 the service detail, 3 the part payments, 4 the
    // expenses; 5 the
    // envelope; 6 and 7 picking
    // for a window.
    int DocType = 6;
    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;    // "Фирма >"
    QWidget* WorkerSheet = nullptr;  // "Исполнитель >"
    QComboBox* Firm = nullptr;       // the own firms; their IDs as item data
    QPushButton* PrintOutBtn = nullptr;  // "Сразу печатать"

    QWidget* DriverSheet = nullptr;  // "Водитель >", while "По всем водителям" is clear
    QLineEdit* DriverSearch = nullptr;
    QTableWidget* DriverGrid = nullptr;
    QCheckBox* AllDriverList = nullptr;  // "Все": every driver, not only the performer's
    QWidget* PeriodSheet = nullptr;      // "Период >"
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QWidget* ParamsSheet = nullptr;  // "Параметры >"
    QCheckBox* AllDrivers = nullptr;  // "По всем водителям"
    QCheckBox* DetailInfo = nullptr;  // "Подробные расшифровки", the service detail alone
    QCheckBox* AllFirms = nullptr;    // "По всем фирмам"
    QLabel* OrderCountLabel = nullptr;
    QTimer* Timer = nullptr;

    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* WorkerGrid = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    // Shows the rows that match and makes the first current.
    void Search();
    // The next matching row after the current one.
    void SearchNext();
    void SelectBtnClick();
    // The envelope of the current performer from the chosen firm, shown or
    // printed; false when nothing was made.
    bool OKBtnClick(bool print);
    // The firm list, the main window's firm chosen.
    void LoadFirms();
    // The drivers of the current performer (every driver with "Все").
    void LoadDrivers();
    // The report options kept for this kind, put back into the boxes.
    void GetLastSelection();
    // The count of the orders the report covers.
    void UpdateInfo();
    // The main window's period items: 1..12 months, 31..34 quarters, 41 the
    // year to date.
    Q_INVOKABLE void SetPeriod(int p);
    // The current performer's ID; 0 when none is current.
    int CurrentWorker() const;
    // The driver the report is limited to; 0 for all.
    int CurrentDriver() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool runReport(int worker, bool print);
    void saveSelection();
    void showDriverSheet(bool show);
    void searchDriver(bool next);

    QList<PerformerChoice> m_rows;
    QList<PerformerChoice> m_drivers;
    bool m_loading = false;
    std::function<void(const QString&)> m_deliver;
};

}  // namespace kv
