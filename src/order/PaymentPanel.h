// The payment page of the order without the window: the lists of payment
// conditions, the due dates of the client's and the performer's payment
// (working days through the business-day calendar), the debt labels after
// partial payments, the refresh of the paid and document marks from the
// database, and what the part-payment windows are opened with.
#pragma once

#include "platform/db/Money.h"
#include "shell/BusinessDays.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;
class UserMessages;
struct OrderOptions;
struct OrderRecord;
namespace db {
class Database;
}

enum class PaySide { Client, Worker, Dispatcher };

// The items of a condition list: the conditions and a last "( ... )", which
// opens the conditions window.
inline const QString kPayCondMoreItem = QStringLiteral("( ... )");
QStringList PayCondItems(const QStringList& conditions);

// A row of the order's documents grid as the due dates read it.
struct DueDocumentRow {
    QString docAction;  // the kind's flags: five characters, "1" second for the client's term, third the performer's
    bool received = false;
    QDate receivedDate;
};

// What a due date is computed from.
struct DueDateInput {
    PaySide side = PaySide::Client;  // Client or Worker
    QString counterparty;            // the client's or the performer's name
    int orderId = 0;                 // 0 for an order not stored yet
    QDate today;
    QList<DueDocumentRow> documents;
    int defaultDays = 3;             // the main window's DayForPay
};

// The due date when "Срок" is ticked: from today, or from the day the last
// received document of the kind that starts the term came, or (the
// counterparty's LimitAction 1) from the date of the order's invoice; plus
// the counterparty's DayForPay working days, or the default when it has
// none. A term of 0 days or less gives the base day itself.
QDate DueDate(db::Database& db, const DueDateInput& in, const StopDays& stopDays);

// "+": the counterparty's term (or the default) added to the date in the
// field; byProgram (the documents grid, not a click) first moves the date to
// the invoice date under LimitAction 1.
QDate AddDueTerm(db::Database& db, const DueDateInput& in, const QDate& current, bool byProgram,
                 const StopDays& stopDays);

// A debt label: shown when the side is not marked paid and the sum less the
// partial payments is not 0; the label shows that same difference.
QString DebtLabel(bool paid, Money sum, Money partialPaid, const QString& currency);

// The partial payments of an order on a side.
Money PartialPayments(db::Database& db, int orderId, PaySide side);

// The marks of the order's row of Оплата.
struct PaymentMarks {
    bool ClientPayment = false, WorkerPayment = false, ClientDocsPass = false, DocsPass = false;
    bool DispPayment = false, BonusPayment = false;
    // Unset where the column is empty: the field keeps its date.
    std::optional<QDate> ClientPayDate, WorkerPayDate, ClientDocsPassDate, DocsPassDate, DispPayDate, BonusPayDate;
    QString ClientDocsPassInfo, DocsPassInfo;
    bool ClientPaymentLimit = false, WorkerPaymentLimit = false;
    std::optional<QDate> ClientPaymentLimitDate, WorkerPaymentLimitDate;
};
std::optional<PaymentMarks> ReadPaymentMarks(db::Database& db, int orderId);

// What a part-payment window is opened with: its name (the base name and
// the order window's number), its caption, and its mode and number (not for
// the dispatcher's window).
struct PiecePaymentWindow {
    QString name;
    QString caption;
    int mode = 0;       // 1 for the client's and the performer's windows; 0 not set
    int orderId = 0;
    QString number;     // the typed number when shown, else the ID; "" for the dispatcher's
};
PiecePaymentWindow PiecePaymentEntry(PaySide side, int windowNumber, int orderId, const QString& orderNumber,
                                     bool numberShown);

// A part-payment button clicked: an order not stored yet is stored first
// (QuickSaveOrder, with its checks and questions); nothing is opened when it
// is still not stored. Otherwise what the window is opened with.
std::optional<PiecePaymentWindow> PiecePaymentBtnClick(AppContext& ctx, OrderRecord& r, const OrderOptions& o,
                                                       UserMessages& messages, PaySide side, int windowNumber);

}  // namespace kv
