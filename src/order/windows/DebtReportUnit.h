// "Дебиторская задолженность" and "Кредиторская задолженность": the
// balances of the ticked clients or performers in a workbook, shown or
// printed. A thin shell over DebtReports; opened from the ribbon.
#pragma once

#include "order/DebtReports.h"
#include "order/windows/DebtReportPages.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace kv {

class TChildWindowHost;

class TDebtReportForm : public TChildForm, public DebtReportControls {
    Q_OBJECT

public:
    TDebtReportForm(AppContext& ctx, DebtSide side);

    static TDebtReportForm* Open(TChildWindowHost& host, DebtSide side, QAction* command = nullptr);

    QWidget* ClientSheet = nullptr;
    QTableWidget* ClientGrid = nullptr;  // the clients, or the performers
    QLineEdit* ClientSearch = nullptr;
    QCheckBox* AccountExists = nullptr;
    QCheckBox* UsePayLimit = nullptr;
    QCheckBox* OnlyWithPayLimit = nullptr;
    QCheckBox* MaxDebt = nullptr;

    void LoadData();
    // The main window's period items: 1..12 months, 31..34 quarters, 41 the
    // year to date.
    Q_INVOKABLE void SetPeriod(int p);
    // Builds the report; shown, or printed. False when refused.
    bool OKBtnClick(bool print);
    DebtOptions Options() const;

private:
    DebtReports m_reports;
    QList<DebtParty> m_parties;
};

class TDebetReportForm : public TDebtReportForm {
    Q_OBJECT
public:
    explicit TDebetReportForm(AppContext& ctx) : TDebtReportForm(ctx, DebtSide::Debtor) {}
};
class TCreditReportForm : public TDebtReportForm {
    Q_OBJECT
public:
    explicit TCreditReportForm(AppContext& ctx) : TDebtReportForm(ctx, DebtSide::Creditor) {}
};

}  // namespace kv
