// The part payments of an order (the client's or the dispatcher's, opened
// from the order window's "Частичная оплата") or of a client invoice (opened
// from the document card): the list "История частичных платежей:" and the
// dialog of one payment. Every change is booked at once: the order's paid
// mark follows its payments, the invoice's paid sum follows, and the
// windows that show them read them again.
#pragma once

#include "finance/windows/FinanceCard.h"

#include <QPointer>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv {

class TChildWindowHost;

namespace ui {
class TMoneyEdit;
}

class TPiecePaymentForm : public TChildForm {
    Q_OBJECT

public:
    explicit TPiecePaymentForm(AppContext& ctx);

    // What the order window opens the list of one order with: the window
    // name (the base name and the order window's number), the caption and
    // the number the captions and audit lines carry.
    struct OrderEntry {
        QString name;
        QString caption;
        int orderId = 0;
        QString number;
    };
    // By order; stored runs after each payment stored (the order window
    // takes what changed). Nothing for an order without ID.
    static TPiecePaymentForm* OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                           std::function<void()> stored = {});
    // By invoice, from its card ("PDPiecePaymentForm"): number is the
    // invoice's number with its postfix.
    static TPiecePaymentForm* OpenForInvoice(TChildWindowHost& host, int invoiceId, const QString& number, QWidget* owner);

    int Mode = 1;  // 1 by order, 2 by invoice
    QString Order_ID;
    QString Invoice_ID;
    QString Number;
    QPointer<QWidget> OwnerForm;
    std::function<void()> Stored;

    QLabel* GridLabel = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    BookSide Side() const { return side(); }
    // Fills the grid from the database.
    void LoadData();
    void NewBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    // A payment of the list was stored by its dialog.
    void PaymentStored();

protected:
    virtual BookSide side() const { return BookSide::Client; }
    // "PieceEditForm", "DispPieceEditForm".
    virtual QString dialogName() const { return QStringLiteral("PieceEditForm"); }
    InstalmentOwner owner() const;
    bool mayChange() const;
    void applyRights();
    void keyPressEvent(QKeyEvent* e) override;

private:
    void openDialog(int row);
    QList<Instalment> m_rows;
};

// The dispatcher's part payments of an order ("Частичная оплата
// диспетчеру"): the list by order alone.
class TDispPiecePaymentForm : public TPiecePaymentForm {
    Q_OBJECT

public:
    explicit TDispPiecePaymentForm(AppContext& ctx);
    static TDispPiecePaymentForm* OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                               std::function<void()> stored = {});

protected:
    BookSide side() const override { return BookSide::Dispatcher; }
    QString dialogName() const override { return QStringLiteral("DispPieceEditForm"); }
};

// The part payments to the performer ("Частичная оплата" of the order
// window's performer panel, "WorkPiecePaymentForm") or of a performer
// invoice (from its card, "PDWorkPiecePaymentForm").
class TWorkPiecePaymentForm : public TPiecePaymentForm {
    Q_OBJECT

public:
    explicit TWorkPiecePaymentForm(AppContext& ctx);
    static TWorkPiecePaymentForm* OpenForOrder(TChildWindowHost& host, const OrderEntry& e, QWidget* owner,
                                               std::function<void()> stored = {});
    static TWorkPiecePaymentForm* OpenForInvoice(TChildWindowHost& host, int invoiceId, const QString& number, QWidget* owner);

protected:
    BookSide side() const override { return BookSide::Worker; }
    QString dialogName() const override { return QStringLiteral("WorkPieceEditForm"); }
};

class TPieceEditForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TPieceEditForm(AppContext& ctx);

    int Mode = 1;
    QString Order_ID;
    QString Invoice_ID;
    QString Number;
    QString Piece_ID;  // the payment edited; "" for a new one
    QPointer<TPiecePaymentForm> OwnerForm;
    QPointer<QWidget> OrderOwnerForm;

    QDateEdit* PayDate = nullptr;
    ui::TMoneyEdit* PaySumm = nullptr;
    QLabel* CurrencyLabel = nullptr;
    QLineEdit* Comment = nullptr;

    BookSide Side = BookSide::Client;

protected:
    Booking Store() override;
};

class TDispPieceEditForm : public TPieceEditForm {
    Q_OBJECT

public:
    explicit TDispPieceEditForm(AppContext& ctx);
};

class TWorkPieceEditForm : public TPieceEditForm {
    Q_OBJECT

public:
    explicit TWorkPieceEditForm(AppContext& ctx);
    // The comment's room of the list's table (by order or by invoice).
    void LimitComment(bool byInvoice);
};

}  // namespace kv
