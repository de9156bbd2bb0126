// The card of one client payment document (opened from the journal's
// "Редактировать" and the invoice chooser of the bank statements): number,
// postfix, date, the printing options, the delivery marks and, for an
// invoice, the paid sum with its date and payment order and the invoice's
// part payments ("Частичная оплата"). "Сохранить" books the paid sum over
// the invoice's orders.
#pragma once

#include "finance/PDCard.h"
#include "finance/windows/FinanceCard.h"

#include <QPointer>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv {

class TChildWindowHost;

namespace ui {
class TLinkLabel;
class TMoneyEdit;
}

class TPDEditForm : public TFinanceCard {
    Q_OBJECT

public:
    explicit TPDEditForm(AppContext& ctx);

    // fromJournal: the journal's card ("PDEditForm": the part payments link,
    // the closed order's lock); else the chooser's ("SelectPDEditForm").
    // Nothing when the document is gone or out of the user's clients, or
    // without the right to edit documents.
    static TPDEditForm* Open(TChildWindowHost& host, int id, QWidget* owner, bool fromJournal = true);

    int ID = 0;
    Money Summ;
    QPointer<QWidget> OwnerForm;

    QLineEdit* Number = nullptr;
    QLineEdit* Postfix = nullptr;
    QDateEdit* PDDate = nullptr;
    QCheckBox* UseDetails = nullptr;
    QCheckBox* TarifMode = nullptr;
    QLabel* NewMoneyLabel = nullptr;
    ui::TMoneyEdit* NewMoney = nullptr;
    QLabel* CurrencyLabel = nullptr;
    ui::TLinkLabel* SummCopyBtn = nullptr;
    ui::TLinkLabel* ZeroBtn = nullptr;
    ui::TLinkLabel* PaymentHistoryBtn = nullptr;
    QLabel* PayDateLabel = nullptr;
    QDateEdit* PayDate = nullptr;
    QLabel* PaymentOrderLabel = nullptr;
    QLineEdit* PaymentOrder = nullptr;
    QCheckBox* Scan = nullptr;
    QDateEdit* ScanDate = nullptr;
    QCheckBox* Sent = nullptr;
    QDateEdit* SentDate = nullptr;
    QCheckBox* Orig = nullptr;
    QDateEdit* OrigDate = nullptr;

    void LoadCard(const PDCardData& d, bool fromJournal);
    // The invoice's paid sum read again (its part payments changed).
    void UpdatePaymentHistory();
    void PaymentHistoryBtnClick();

protected:
    // side: whose documents (the performer card is TWorkerPDEditForm).
    TPDEditForm(AppContext& ctx, BookSide side);
    Booking Store() override;
    BookSide m_side = BookSide::Client;

private:
    void markClicked(QCheckBox* box, QDateEdit* date);
    QList<QWidget*> paymentWidgets() const;

    PDCardData m_data;
};

}  // namespace kv
