// The client's reports of the report picker: the settlement over a period
// ("Расчет по клиенту"), the orders not yet paid with their part payments
// ("Частичная оплата от клиента") and the expenses of the orders by kind
// ("Отчет по расходам клиента"). Each is built as a workbook (for the
// tests) and made: shown or printed, with its audit line.
#pragma once

#include "reports/ReportFrame.h"

#include <functional>

namespace kv::report {

// A settlement over a period (the client's or the dispatcher's): the
// counterparty's orders with the amount, the payment or the part payments,
// the totals, the balance and the debt left, the firm's signature.
struct CashLayout {
    QString title, subject;
    int firmId = 0;
    QDate begin, end;
    std::function<void(db::Query&)> counterparty;  // "where …=:…", bound
    std::function<Money()> balance;                  // the counterparty's advance
    bool dispatcherSide = false;                     // the dispatcher's pay, no invoice column
    bool invoiceColumn = true;
};
office::Workbook BuildCashReport(AppContext& ctx, const CashLayout& layout);

office::Workbook BuildClientCashReport(AppContext& ctx, const ReportRequest& r);
QString ClientCashReport(AppContext& ctx, const ReportRequest& r);

office::Workbook BuildClientPiecePaymentReport(AppContext& ctx, const ReportRequest& r);

// What the client's and the performer's part-payment reports differ in:
// the title (also the sheet), the bold first title line, the counterparty
// condition (before the period), the conditions after it, which side's
// amounts and part payments are read, and rows added after the orders
// (with the due and remainder totals they add to).
struct PiecePaymentLayout {
    QString title, subject;
    QDate begin, end;
    std::function<void(db::Query&)> counterparty, scope;
    bool workerSide = false;
    bool dispatcherSide = false;
    std::function<void(office::Sheet&, int& row, Money& due, Money& rest)> extraRows;
};
// The unpaid orders with the amount, what was paid in part and the rest,
// and the totals row.
office::Workbook BuildPiecePaymentReport(AppContext& ctx, const PiecePaymentLayout& layout);
QString ClientPiecePaymentReport(AppContext& ctx, const ReportRequest& r);

office::Workbook BuildClientExpencesReport(AppContext& ctx, const ReportRequest& r);

// What the client's and the performer's expense reports differ in: the
// sheet, the bold first title line, the title, the conditions that pick the
// orders (after the period) and which side's amounts are shown.
struct ExpencesLayout {
    QString sheet, subject, title;
    QDate begin, end;
    std::function<void(db::Query&)> scope;
    bool workerSide = false;
};
// One column per active kind of order expense, one row per order with its
// expenses and profit, and the totals row.
office::Workbook BuildExpencesReport(AppContext& ctx, const ExpencesLayout& layout);
QString ClientExpencesReport(AppContext& ctx, const ReportRequest& r);

// The short and the full name of a client ("" when there is none).
struct ClientNames {
    QString name, fullName, signer;
};
ClientNames ReadClientNames(AppContext& ctx, int clientId);

}  // namespace kv::report

namespace kv::report {

// How many orders of the client and the firm start in the period; only the
// ones the client has not paid when unpaidOnly.
int ClientOrderCount(AppContext& ctx, int clientId, int firmId, const QDate& begin, const QDate& end, bool unpaidOnly);

}  // namespace kv::report
