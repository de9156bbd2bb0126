// The period dialog of the period reports: an own firm or all firms, a
// period and the options of the report kind; "Сформировать" shows the
// report, "Сразу печатать" prints it. One dialog for the sixteen kinds
// (report::PeriodKind); the opener gives the kind.
#pragma once

#include "shell/windows/ChildForm.h"

#include <array>
#include <functional>
#include <optional>

class QAction;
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

class TSelectPeriodForm : public TChildForm {
    Q_OBJECT

public:
    explicit TSelectPeriodForm(AppContext& ctx);

    // Opens the dialog of a kind through the window protocol, with the
    // kind's pages and caption; kind 7 with two or more chosen orders
    // reports those instead of a period. nullptr for a kind the dialog
    // cannot build.
    static TSelectPeriodForm* Open(TChildWindowHost& host, int docType, QAction* command = nullptr,
                                   const QList<int>& orders = {});

    int DocType = 0;
    // Kind 7: the orders chosen in the journal (empty: the period).
    QList<int> AddCond;
    // Kind 16 with "Показать заказы в журнале": shows the orders the report
    // listed in the orders journal.
    std::function<void(const QList<int>&)> ShowInJournal;

    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *PeriodSheet = nullptr, *ParamSheet = nullptr, *ParamPage = nullptr,
            *TransportPage = nullptr, *OptionPage = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    std::array<ui::TLinkLabel*, 4> FastDay{};
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    QCheckBox *OnlyPaid = nullptr, *OnlyPeriodPaid = nullptr, *OnlyOutsiders = nullptr;
    QCheckBox *AllPeriod = nullptr, *ShowZero = nullptr, *ShowCount = nullptr, *ShowSum = nullptr, *ShowProfit = nullptr;
    QLineEdit* TransportSearch = nullptr;
    QCheckBox* SelectAll = nullptr;
    QTableWidget* Grid = nullptr;
    QComboBox* Manager = nullptr;
    QComboBox* Department = nullptr;
    QCheckBox* ShowOrders = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The kind's remembered "По всем фирмам" and its period rules.
    void GetLastSelection();
    // The main window's period items: 1..12 the months, 31..34 the quarters,
    // 41 the year to date, of the year the begin date shows; any other code
    // changes nothing. The order count follows.
    Q_INVOKABLE void SetPeriod(int p);
    // Kind 13: the active vehicles to tick.
    void LoadTransport();
    // Kind 16: the users and departments to choose.
    void LoadUserPayList();
    // Kinds 6 and 7: the number of orders the report will cover.
    void ShowOrderCount();
    // Kind 16: the users whose orders are listed when a manager or a
    // department is chosen (a department without users: none).
    std::optional<QList<int>> ChosenCreators();
    // Builds the report, shown or printed; false when nothing was made.
    bool OKBtnClick(bool print);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void filterTransport();
    void wholeMonths();
    bool m_loading = false;
};

}  // namespace kv
