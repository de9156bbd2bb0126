// "Журнал путевых листов": the way lists of a period and an own firm, by
// performer and form. "Открыть" builds the chosen way lists again, "Удалить"
// removes them and gives their orders free, "Экспорт журнал в Excel" makes
// the register "Журнал учета" of the listed ones.
#pragma once

#include "documents/WayListLog.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TWayListLogForm : public TChildForm {
    Q_OBJECT

public:
    explicit TWayListLogForm(AppContext& ctx);

    static TWayListLogForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QComboBox* Firm = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    ui::TLinkLabel* TodayBtn = nullptr;
    ui::TLinkLabel* YesterdayBtn = nullptr;
    ui::TLinkLabel* PeriodBtn = nullptr;  // "Еще"
    QMenu* PDPeriodMenu = nullptr;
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
    QTableWidget* Actions = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    const QList<WayListLogRow>& Rows() const { return m_rows; }

    void LoadData();
    void LoadLog();
    // The period presets of its "Еще" menu: 1 week, 2 month, 3..6 quarters,
    // 7 year, 8 all. (Not the main window's month items: their codes differ.)
    void SetPeriod(int p);
    // Deletes the selected way lists after the question.
    void PDDelete();
    // The register of the listed way lists, shown; the file.
    QString DocExport();
    // Builds the chosen way lists again, in grid order; the files.
    QStringList OpenBtnClick();
    QList<WayListLogRow> SelectedRows() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reloadOnFilter();
    void searchWorker(bool next);
    void focusOpen();

    WayListLog m_log;
    QList<WayListLogRow> m_rows;
    QTimer* m_goLoad = nullptr;
    int m_searchLength = 0;
    bool m_filling = false;
};

}  // namespace kv
