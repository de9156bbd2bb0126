// "Дебиторская задолженность" and "Кредиторская задолженность": the
// balances of the ticked clients or performers in a workbook, shown or
// printed. A thin shell over DebtReports; opened from the ribbon.
#pragma once

#include "order/DebtReports.h"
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

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
}

class TDebtReportForm : public TChildForm {
    Q_OBJECT

public:
    TDebtReportForm(AppContext& ctx, DebtSide side);

    static TDebtReportForm* Open(TChildWindowHost& host, DebtSide side, QAction* command = nullptr);

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* ClientSheet = nullptr;
    QWidget* PeriodSheet = nullptr;
    QWidget* ParamSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QTableWidget* ClientGrid = nullptr;  // the clients, or the performers
    QCheckBox* SelectAll = nullptr;
    QLineEdit* ClientSearch = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    // "Выбрать период": the months, the quarters and the year to date.
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox* AllPeriod = nullptr;
    QCheckBox* FinalOrder = nullptr;
    QCheckBox* AccountExists = nullptr;
    QCheckBox* UsePayLimit = nullptr;
    QCheckBox* OnlyWithPayLimit = nullptr;
    QCheckBox* MaxDebt = nullptr;
    QCheckBox* ShowZero = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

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
