// The dialog of the dispatcher's reports: an own firm, a dispatcher (found
// by part of the name: "далее", F3, Down and Page Down go to the next
// match), a period with its presets and the count of the orders the report
// covers. "Сформировать" (or a double click) shows the settlement or the
// part payments still owed, "Сразу печатать" prints it; the dialog stays
// open.
#pragma once

#include "shell/windows/ChildForm.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class ReportChoicePage;

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TSelectDispForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectDispForm(AppContext& ctx);

    // docType 1: "Расчет по диспетчеру", 2: "Частичная оплата диспетчеру".
    static TSelectDispForm* Open(TChildWindowHost& host, int docType, QAction* command = nullptr);
    static QString Caption(int docType);

    int DocType = 1;
    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;  // "Фирма >"
    QWidget* DispSheet = nullptr;  // "Диспетчер >"
    QWidget* PeriodSheet = nullptr;  // "Период >"
    QComboBox* Firm = nullptr;
    QLineEdit* DispSearch = nullptr;
    ui::TLinkLabel* NextSearch = nullptr;
    QTableWidget* DispGrid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;        // "Сформировать"
    QPushButton* PrintOutBtn = nullptr;  // "Сразу печатать"
    QPushButton* CancelBtn = nullptr;

    // Every dispatcher by name, the first current.
    void LoadData();
    // The first dispatcher whose name holds the search text (next: the next
    // one below the current).
    void Search(bool next);
    // The report of the current dispatcher, shown or printed; false when
    // nothing was made.
    bool OKBtnClick(bool print);
    void ShowOrderCount();
    Q_INVOKABLE void SetPeriod(int p);
    int CurrentDisp() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ReportChoicePage* m_choice = nullptr;
    bool m_loading = false;
};

}  // namespace kv
