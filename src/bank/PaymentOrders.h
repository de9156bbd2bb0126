// Payment orders for performer invoices: the invoices chosen in the
// performer payment-document journal become payment orders in one exchange
// file that the bank's program loads. One order per invoice, or, when
// joined, per performer, recipient account and VAT rate (money never goes to
// another invoice's account, each VAT is counted at its own rate). The
// numbers are given out only once the file was saved: an invoice that
// already carries a payment-order number keeps it, the others take the
// next numbers from the start number, and the next free number is kept for
// the firm.
#pragma once

#include "bank/BankExchange.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace kv {
class AppContext;
}

namespace kv::bank {

// One journal row, as the journal shows it.
struct JournalInvoice {
    int id = 0;
    QString date;    // as shown
    QString number;  // as shown
};

struct PaymentOrderOptions {
    int firmId = 0;
    int firmBankId = -1;   // the account of the journal's current document (-1: the firm's main one,
                           // 0: the bank columns of the firm's own row)
    QDate payDate;
    QString startNumber;   // digits, no leading zero
    bool unpaidOnly = true;
    bool join = true;
    QDate periodFrom, periodTo;
    QDate today;
    QTime now;
};

// One payment order of the plan.
struct PlannedOrder {
    int performer = 0;
    int recipientBank = 0;   // PayerBank_ID (below 1: the performer's card)
    int rate = 0;            // Налог: -1 without VAT
    QString number;          // given by the invoices or by the run
    Money amount;
    QList<int> invoices;
    QList<int> unnumbered;   // the invoices that take the number once saved
    QStringList descriptions;
};

struct PaymentOrderPlan {
    PaymentOrderFile file;
    QList<PlannedOrder> orders;
    qlonglong nextNumber = 0;  // the next free number after this run
    Money total;
    QList<int> invoices;  // every invoice taken, in journal order
    QList<JournalInvoice> paidBefore;  // those taken while paid in full already ("Неоплаченные" off)
};

// The purpose text of a group of performer invoices from the firm's
// purpose templates; empty when none applies.
using PurposeTemplate = std::function<QString(const QList<int>& invoices)>;

class PaymentOrders {
public:
    PaymentOrders(AppContext& ctx);

    // Checks the right and the input and gathers the orders; throws
    // BookingError with the message to show ("Ошибка данных", "Ошибка").
    PaymentOrderPlan Plan(const QList<JournalInvoice>& selected, const PaymentOrderOptions& o,
                          const PurposeTemplate& purpose = {});
    // After the file was saved: the numbers written into the invoices that
    // had none (one transaction) and the next number kept for the firm.
    void Commit(const PaymentOrderPlan& plan, const PaymentOrderOptions& o, bool makePayment);

    // The start number ("1" at first; none when properties.ini is there but
    // cannot be read) and the check boxes kept for a firm (properties.ini,
    // "PD_FIRM_<id>"; firm 0: "PD_FIRM").
    struct Kept {
        QString number;
        bool unpaid = true, join = true, makePayment = true;
    };
    Kept KeptFor(int firmId) const;

private:
    AppContext& m_ctx;
};

// The purpose without a template: "Оплата по счету № 5 от 01.03.2023 за
// транспортные услуги, сумма 1200-00, в т.ч. НДС (20%) 200-00".
QString PaymentPurpose(const QString& templateText, const QStringList& descriptions, Money amount, int rate);

}  // namespace kv::bank
