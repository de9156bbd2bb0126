// "Динамика активности клиентов" (Mode 1) and "Динамика активности
// исполнителей" (Mode 2): the own firm (or all firms), the counterparties
// ticked in a list with a live search, and the two periods to compare, each
// with its month and quarter presets. "Сформировать" builds the comparison.
#pragma once

#include "shell/windows/ChildForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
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

class TClientDinamicReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TClientDinamicReportForm(AppContext& ctx);

    static TClientDinamicReportForm* Open(TChildWindowHost& host, int mode, QAction* command = nullptr);

    int Mode = 1;        // 1 clients, 2 performers
    int CurDateType = 1;  // the period a preset fills: 1 period I, else period II

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *ClientSheet = nullptr, *PeriodSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QLabel* ClientLabel = nullptr;
    QTableWidget* ClientGrid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QLineEdit* ClientSearch = nullptr;
    QDateEdit *AFrom = nullptr, *ATo = nullptr, *BFrom = nullptr, *BTo = nullptr;
    ui::TLinkLabel *ASelectPeriodBtn = nullptr, *BSelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;
    QTimer* SearchTimer = nullptr;

    // The captions of the mode and the counterparty list.
    void LoadData();
    // A month (1..12) or quarter (31..34) of the year of the period's start
    // into period I (CurDateType 1) or period II.
    Q_INVOKABLE void SetPeriod(int p);
    // Builds the report; false when nothing was made.
    bool OKBtnClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void filterList();
    void showWholeList();
    int m_lastTicked = -1;
};

}  // namespace kv
