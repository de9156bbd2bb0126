// "Журнал путевых листов": the way lists of a period and an own firm, by
// performer and form. "Открыть" builds the chosen way lists again, "Удалить"
// removes them and gives their orders free, "Экспорт журнал в Excel" makes
// the register "Журнал учета" of the listed ones.
#pragma once

#include "documents/WayListLog.h"
#include "documents/windows/PeriodLogForm.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv {

class TChildWindowHost;

class TWayListLogForm : public TPeriodLogForm {
    Q_OBJECT

public:
    explicit TWayListLogForm(AppContext& ctx);

    static TWayListLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* WorkerName = nullptr;
    QLineEdit* WorkerSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QComboBox* DocType = nullptr;
    ui::TLinkLabel* DocMenuBtn = nullptr;     // "Документ"
    ui::TLinkLabel* ReportSubMenu = nullptr;  // "Отчеты"
    QMenu* PDListPopupMenu = nullptr;
    QMenu* DocReportMenu = nullptr;
    QAction* WayListDeleteBtn = nullptr;        // "Удалить"
    QAction* WayListExportReportBtn = nullptr;  // "Экспорт журнал в Excel"
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    const QList<WayListLogRow>& Rows() const { return m_rows; }

    void LoadData();
    void LoadLog() override;
    // Deletes the selected way lists after the question.
    void PDDelete();
    // The register of the listed way lists, shown; the file.
    QString DocExport();
    // Builds the chosen way lists again, in grid order; the files.
    QStringList OpenBtnClick();
    QList<WayListLogRow> SelectedRows() const;

protected:
    QPair<QDate, QDate> allDates() override;
    void deleteChosen() override { PDDelete(); }

private:
    void searchWorker(bool next);
    void focusOpen();

    WayListLog m_log;
    QList<WayListLogRow> m_rows;
    QTimer* m_goLoad = nullptr;
    int m_searchLength = 0;
};

}  // namespace kv
