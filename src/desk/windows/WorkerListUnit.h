// The drivers' occupancy board "Занятость водителей": every active driver
// with his vehicle and its performer, narrowed by filters (all bound), and
// each driver's status of the chosen day, read for the whole board at once.
// "Задать статус" (or a double click) opens the day status dialog of the
// row's driver; the board follows the statuses stored meanwhile.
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
    // The board as the order window's picker ("Подбор исполнителя" ...): its
    // options start as designed and are never stored; "Выбрать" hands the
    // row's performer, vehicle and driver to the window's slots 35 to 37.
    struct Picking {
        QString baseName;   // "OrderBusyList" with the order window's number
        QString caption;
        WindowRef wnd;
        QDate day;          // the order's start
    };
    static TWorkerListForm* OpenPicking(TChildWindowHost& host, const Picking& picking);

    QComboBox* AutoType = nullptr;
    QComboBox* WorkerType = nullptr;
    QComboBox* WorkerGroup = nullptr;   // "Категория:"
    QLineEdit* WorkerPlace = nullptr;   // "Факт. адрес исполнителя:"
    QLineEdit* GridSearch = nullptr;    // "Поиск в таблице:"
    QPushButton* GridSearchNext = nullptr;  // "далее"
    QComboBox* District = nullptr;
    QComboBox* Worker = nullptr;
    QComboBox* AutoCombo = nullptr;
    QComboBox* Driver = nullptr;
    QComboBox* DriverList = nullptr;
    // The search boxes of the performer, make and driver lists ("Найти",
    // "далее"): the first (next) entry holding the text is chosen.
    QLineEdit* WorkerSearch = nullptr;
    QLineEdit* AutoSearch = nullptr;
    QLineEdit* DriverSearch = nullptr;
    QLineEdit* GPFrom = nullptr;
    QLineEdit* GPTo = nullptr;
    QLineEdit* KEFrom = nullptr;
    QLineEdit* KETo = nullptr;
    QLineEdit* Registration = nullptr;
    QLineEdit* Residence = nullptr;
    QCheckBox* MoreJoin = nullptr;
    QCheckBox* ShowStatus = nullptr;
    QCheckBox* ShowAutoTypeParams = nullptr;  // "Характеристки транспорта": columns 3 to 8
    QCheckBox* ShowRoute = nullptr;           // "Маршрут по заказу": the order's places of the day
    QCheckBox* BusySort = nullptr;            // "Сортировка по статусу": the busiest rows first
    QLineEdit* S1From = nullptr;
    QLineEdit* S1To = nullptr;
    QLineEdit* S2From = nullptr;
    QLineEdit* S2To = nullptr;
    QLineEdit* S3From = nullptr;
    QLineEdit* S3To = nullptr;
    QLineEdit* VOLFrom = nullptr;
    QLineEdit* VOLTo = nullptr;
    QDateEdit* BusyDate = nullptr;
    QPushButton* PrevBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* TodayBtn = nullptr;
    QPushButton* TomorrowBtn = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* SetBusyStatusBtn = nullptr;
    QPushButton* AutoEditBtn = nullptr;    // "Транспорт"
    QPushButton* DriverBtn = nullptr;      // "Водитель"
    QPushButton* WorkerBtn = nullptr;      // "Исполнитель"
    // Tags of the performer and of the vehicle: the names joined by "; ",
    // the IDs joined by "," in the hint; "Выбрать" (or a double click on the
    // field) opens the tag picker; "Все метки" asks for every tag.
    QLineEdit* WorkerTag = nullptr;
    QLineEdit* AutoTag = nullptr;
    QPushButton* SelectWorkerTag = nullptr;
    QPushButton* SelectAutoTag = nullptr;
    QCheckBox* EveryWorkerTag = nullptr;
    QCheckBox* EveryAutoTag = nullptr;
    // Mass SMS and e-mail to the performers listed; shown while the program
    // offers the mailing.
    QPushButton* SMSSenderBtn = nullptr;
    QPushButton* MailSenderBtn = nullptr;
    QPushButton* SelectBtn = nullptr;      // "Выбрать", picking only
    QPushButton* CancelBtn = nullptr;
    QLabel* NotFound = nullptr;
    QTableWidget* Grid = nullptr;

    enum Column {
        ColType,
        ColVehicle,
        ColTonnage,
        ColLength,
        ColWidth,
        ColHeight,
        ColVolume,
        ColPallets,
        ColPerformer,
        ColDriver,
        ColPhone,
        ColParking,
        ColStatus,
        ColComment,
        ColLoad,
        ColUnload,
        ColCount
    };

    // The filter lists.
    void LoadData();
    // The rows by the filters, then the statuses.
    void GetList();
    // The statuses of the chosen day into the rows.
    void LoadStatuses();
    // "Сброс": the filter lists read again, every filter back to its
    // first entry, the day back to today, then the rows.
    void ResetFilters();
    // The first row (next: the next after the current one) with a shown
    // cell holding the text of "Поиск в таблице", letter case aside.
    void FindInGrid(bool next);
    void FindInList(QComboBox* list, const QString& text, bool next);
    void RunWorkerBusyInfo();
    void RunLongStatus();
    // The status of the current row's driver for a day, as the board's menu
    // sets it (no comment).
    void SetBusyStatus(const QDate& day, bool busy, int percent);
    // The right-click menu of the rows: "На дату...", "На период...", the
    // board's day, "На сегодня", "На завтра".
    QMenu* BusyPopup = nullptr;
    // The cards of the current row's vehicle, driver and performer.
    void AutoEditBtnClick();
    void DriverBtnClick();
    void WorkerBtnClick();
    void SelectBtnClick();
    // The tag picker of the performer's (false) or the vehicle's tags.
    void OpenTagPicker(bool vehicles);
    void SetTags(QLineEdit* field, const QString& names, const QString& ids);
    // The performers of the rows, in row order (a performer with several
    // rows is listed as often).
    QList<int> Recipients() const;
    void SMSSenderBtnClick();
    void MailSenderBtnClick();
    // The view options and column widths of properties.ini.
    void GetSettings();
    void SaveSettings();
    bool IsPicking() const { return !m_picking.wnd.isNull(); }
    BoardFilter Filter() const;
    const QList<BoardRow>& Rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void FormClose() override;

private:
    void showColumns();
    void fillRows();
    // With "Сортировка по статусу": the rows by their day's value, highest first.
    void sortByStatus();
    void buildBusyPopup();
    // The tag fields' row of the filters.
    QWidget* buildTags();
    void showMassButtons();
    // "Цветовые акценты полей": the vehicle, the performer and driver, and
    // the date fields tinted apart.
    void colorFields();
    const BoardRow* currentRow() const;
    QList<BoardRow> m_rows;
    Picking m_picking;
    // The widths the user gave the columns; 0 for none.
    int m_widths[ColCount] = {};
    bool m_settling = false;
    bool m_loading = false;
};

}  // namespace kv
