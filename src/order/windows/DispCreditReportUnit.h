// "Кредиторская задолженность" by dispatchers: the debts of the ticked
// dispatchers in a workbook, shown or printed. A thin shell over
// DispCreditReport; opened from the ribbon ("Дебет-кредит" › "По
// диспетчерам"). Several reports may be built in a row; nothing of the
// choices is kept.
#pragma once

#include "order/DispCreditReport.h"
#include "shell/windows/ChildForm.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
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

class TDispCreditReportForm : public TChildForm {
    Q_OBJECT

public:
    explicit TDispCreditReportForm(AppContext& ctx);

    static TDispCreditReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* DispSheet = nullptr;
    QWidget* PeriodSheet = nullptr;
    QWidget* ParamSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QTableWidget* DispGrid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QLineEdit* DispSearch = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* AllPeriod = nullptr;
    QCheckBox* FinalOrder = nullptr;
    QCheckBox* ShowZero = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Fills the firm list and the dispatchers (none ticked).
    void LoadData();
    // The main window's period items: 1..12 months, 31..34 quarters, 41 the
    // year to date.
    Q_INVOKABLE void SetPeriod(int p);
    // Builds the report; shown, or printed. False when refused.
    bool OKBtnClick(bool print);
    DispCreditOptions Options() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusBuild();
    DispCreditReport m_report;
    QList<DispParty> m_dispatchers;
    QTimer* m_searchIdle = nullptr;
    int m_lastTicked = -1;
};

}  // namespace kv
