// "Кредиторская задолженность" by dispatchers: the debts of the ticked
// dispatchers in a workbook, shown or printed. A thin shell over
// DispCreditReport; opened from the ribbon ("Дебет-кредит" › "По
// диспетчерам"). Several reports may be built in a row; nothing of the
// choices is kept.
#pragma once

#include "order/DispCreditReport.h"
#include "order/windows/DebtReportPages.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QLineEdit;
class QTableWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

class TDispCreditReportForm : public TChildForm, public DebtReportControls {
    Q_OBJECT

public:
    explicit TDispCreditReportForm(AppContext& ctx);

    static TDispCreditReportForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QWidget* DispSheet = nullptr;
    QTableWidget* DispGrid = nullptr;
    QLineEdit* DispSearch = nullptr;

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
