// The performer list "Исполнители": one at a time, opened from the ribbon
// (and, for a window that picks a performer, with that window's row and
// slot: 16 the order window, 32 the subcontractor window). It finds
// performers as the user types (by name, phone or taxpayer number), narrows
// them with the performer filter, marks the default performer, creates,
// edits and deletes performers and exports them with their vehicles and
// drivers.
#pragma once

#include "performers/Performers.h"
#include "performers/WorkerFilter.h"
#include "shell/windows/CatalogueForms.h"

class QAction;
class QProgressBar;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TWorkerManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TWorkerManagerForm(AppContext& ctx);

    // Opens the list or brings it to the front; a window that picks a
    // performer gives its row and slot (16 or 32), which stay until another
    // such window sets them.
    static TWorkerManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

    // The filter's condition and the settings it came from (given back to
    // the filter window the next time it opens).
    WorkerFilterSettings Filter;

    QPushButton* FilterBtn = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* DefaultOnBtn = nullptr;   // "Вкл."
    QPushButton* DefaultOffBtn = nullptr;  // "Откл."
    QWidget* DefaultPanel = nullptr;
    QProgressBar* ExportProgress = nullptr;

    // The filter window's "Применить": the list shows what it selects.
    void ApplyFilter(const WorkerFilterSettings& settings);

    void FilterBtnClick();
    void ExportBtnClick();
    void DefaultOnBtnClick();
    void DefaultOffBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    bool FormCloseQuery() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    PerformerStore m_store;
    bool m_exporting = false;
};

}  // namespace kv
