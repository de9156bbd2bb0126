// "Проведение оплаты по клиенту" and its twins for performers and
// dispatchers: a payment spread over the counterparty's unpaid orders. A
// thin shell over PieceSet; opened from the ribbon, any number at a time.
#pragma once

#include <functional>

#include "order/PieceSet.h"
#include "shell/windows/ChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
class TSearchGrid;
}  // namespace ui

class TPieceSetForm : public TChildForm {
    Q_OBJECT

public:
    TPieceSetForm(AppContext& ctx, PieceSide side);

    static TPieceSetForm* Open(TChildWindowHost& host, PieceSide side, QAction* command = nullptr);

    // Sends the e-mails of the payment event ("CLT_PAY", "WRK_PAY",
    // "DSP_PAY") about the orders paid in full (set by the opener).
    std::function<void(const QString& event, int orderId, const QString& byOrders)> MailNotification;

    QTabWidget* Pager = nullptr;
    QWidget* FirmSheet = nullptr;
    QWidget* ClientSheet = nullptr;
    QWidget* DriverSheet = nullptr;
    QWidget* SummSheet = nullptr;
    QWidget* OrderSheet = nullptr;
    QComboBox* Firm = nullptr;
    QCheckBox* AllFirms = nullptr;
    ui::TSearchGrid* ClientGrid = nullptr;  // the counterparties of the side
    QCheckBox* UseDriver = nullptr;
    QComboBox* Driver = nullptr;
    ui::TMoneyEdit* NewMoney = nullptr;
    ui::TMoneyEdit* HasSumm = nullptr;
    ui::TLinkLabel* EditBtn = nullptr;
    ui::TLinkLabel* SaveBtn = nullptr;
    ui::TMoneyEdit* MustSumm = nullptr;
    ui::TLinkLabel* CopyMustBtn = nullptr;
    QDateEdit* PayDate = nullptr;
    QLineEdit* PaymentOrder = nullptr;
    QCheckBox* OnlyCashless = nullptr;
    QTableWidget* Grid = nullptr;
    QCheckBox* SelectAll = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QLabel* TotalLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void LoadData();
    void LoadOrderList();
    void UpdateMustSumm();
    // The distribution; true when it was done (the window then closes).
    bool OKBtnClick();
    void EditBtnClick();
    bool SaveBtnClick();

    PieceSide Side() const { return m_set.side(); }

private:
    PieceSetChoice choice() const;

    PieceSet m_set;
    bool m_loading = false;
};

// The three windows as the protocol names them.
class TClientPieceSetForm : public TPieceSetForm {
    Q_OBJECT
public:
    explicit TClientPieceSetForm(AppContext& ctx) : TPieceSetForm(ctx, PieceSide::Client) {}
};
class TWorkerPieceSetForm : public TPieceSetForm {
    Q_OBJECT
public:
    explicit TWorkerPieceSetForm(AppContext& ctx) : TPieceSetForm(ctx, PieceSide::Worker) {}
};
class TDispPieceSetForm : public TPieceSetForm {
    Q_OBJECT
public:
    explicit TDispPieceSetForm(AppContext& ctx) : TPieceSetForm(ctx, PieceSide::Disp) {}
};

}  // namespace kv
