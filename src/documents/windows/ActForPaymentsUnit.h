// "Акт сверки взаиморасчетов": the dialog of the reconciliation act with a
// client or a performer — the own firm, the counterparty (searched by name
// or INN), the period (the current or the last year, a month or a quarter),
// the mode of the act and two options. "Сформировать" shows the act,
// "Уже подписанные" shows it on the signed blank, "Отправить @" hands the
// signed act to the e-mail composer, "Сразу печатать" prints it. The window
// stays open with its choices; the options are kept for the next time.
#pragma once

#include "shell/windows/ChildForm.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTimer;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TSearchGrid;
}  // namespace ui

class TActForPaymentsForm : public TChildForm {
    Q_OBJECT

public:
    explicit TActForPaymentsForm(AppContext& ctx);

    // From the ribbon; nothing without either right of the act.
    static TActForPaymentsForm* Open(TChildWindowHost& host, QAction* command = nullptr);

    QTabBar* TypePager = nullptr;     // "по Клиенту", "по Исполнителю"
    QTabWidget* Pager = nullptr;
    QWidget *FirmSheet = nullptr, *ClientSheet = nullptr, *WorkerSheet = nullptr, *PeriodSheet = nullptr, *ParamsSheet = nullptr;
    QComboBox* Firm = nullptr;
    ui::TSearchGrid* ClientGrid = nullptr;
    ui::TSearchGrid* WorkerGrid = nullptr;
    QDateEdit* BeginDate = nullptr;
    QDateEdit* EndDate = nullptr;
    ui::TLinkLabel* FastPrevYear = nullptr;
    ui::TLinkLabel* FastYear = nullptr;
    ui::TLinkLabel* SelectPeriodBtn = nullptr;
    QMenu* SelectPeriodMenu = nullptr;
    std::array<QCheckBox*, 4> Mode{};  // "только по счетам" .. "по актам — оплата заказов"
    QCheckBox* ShowInbalance = nullptr;
    QCheckBox* ContragentData = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* SignedReportBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* PrintOutBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer = nullptr;

    // The firms, the clients (in the user's reach) and the performers.
    void LoadData();
    // 1..12 a month, 31..34 a quarter of the year of the start date.
    Q_INVOKABLE void SetPeriod(int p);
    // Whether the client side is the one chosen.
    bool ClientMode() const;
    // The mode checked, 1..4.
    int ActMode() const;
    // Builds the act with the button's output; false when nothing was made.
    bool OKBtnClick(QPushButton* sender);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void TypePagerChange();
    void readOptions();
    void writeOptions();
};

}  // namespace kv
