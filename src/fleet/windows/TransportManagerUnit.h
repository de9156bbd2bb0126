// The vehicle list "Транспорт": the active vehicles by make and number,
// found by hiding the rows that do not match. One at a time, opened from
// the ribbon (and, for an order window, with that window's row and slot 23,
// which then hears of new and deleted vehicles). It creates, edits and
// deletes vehicles, links them to performers and exports the fleet to a
// spreadsheet.
#pragma once

#include "shell/windows/CatalogueForms.h"

class QAction;
class QProgressBar;
class QPushButton;

namespace kv {

class TChildWindowHost;

class TTransportManagerForm : public TCatalogueListForm {
    Q_OBJECT

public:
    explicit TTransportManagerForm(AppContext& ctx);

    static TTransportManagerForm* Open(TChildWindowHost& host, WindowRef wnd = {}, int prm = 0, QAction* command = nullptr);

    QPushButton* JoinBtn = nullptr;    // "Привязать"
    QPushButton* ExportBtn = nullptr;  // "Экспорт в Excel"
    QProgressBar* PB = nullptr;

    void JoinBtnClick();
    void ExportBtnClick();

protected:
    QList<catalogue::Row> ReadRows() override;
    void NewBtnClick() override;
    void EditBtnClick(int id) override;
    void DeleteBtnClick(int id) override;
    bool FormCloseQuery() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_exporting = false;
};

}  // namespace kv
