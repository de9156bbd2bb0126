// The driver list "Водители": the active drivers with their phones, by
// reputation (all, white list, black list), found by hiding the rows that do
// not match. One at a time, opened from the ribbon (and, for an order window,
// with that window's row and slot 25, which then hears of new and deleted
// drivers). It creates, edits and deletes drivers, binds them to vehicles,
// sets their busy days and exports them to a spreadsheet.
#pragma once

#include "fleet/Drivers.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TDriverManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TDriverManagerForm(AppContext& ctx);

    // Opens the list or brings it to the front; an order window gives its
    // row and slot 25.
    static TDriverManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

    QComboBox* DriverList = nullptr;   // "Репутация"
    QPushButton* JoinBtn = nullptr;    // "Привязать"
    QPushButton* ExportBtn = nullptr;  // "Экспорт в Excel"
    QProgressBar* PB = nullptr;
    QMenu* BusyMenu = nullptr;         // the busy days of the chosen driver
    QAction* BusyDayAction = nullptr;
    QAction* BusyPeriodAction = nullptr;

    DriverReputation Reputation() const;
    void JoinBtnClick();
    void ExportBtnClick();
    // The busy status of the chosen driver for a day, or for a period.
    void BusyDayClick();
    void BusyPeriodClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    bool FormCloseQuery() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    DriverStore m_store;
    bool m_exporting = false;
};

}  // namespace kv
