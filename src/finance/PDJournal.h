// What the client payment-document journal does to its documents besides
// showing them: deletes them, totals its invoices and exports itself to a
// workbook.
#pragma once

#include "documents/PDLog.h"
#include "finance/PaymentBooking.h"
#include "platform/db/Money.h"
#include "platform/office/Spreadsheet.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

class AppContext;

// The invoices of the journal summed ("Итого по журналу ПД"): all of them
// when at most one row is selected, else the selected ones; other kinds
// never count.
struct PDTotals {
    Money total, paid;
    int count = 0;
    Money must() const { return total - paid; }
};
PDTotals TotalOfInvoices(const QList<PDLogRow>& rows, const QSet<int>& selected);

// Deletes the client documents (those within the user's clients; needs the
// right to delete them): the orders let go of them (an invoice also takes
// its own part payments along), one audit row each, all in one
// transaction. The number deleted.
int DeleteClientDocuments(AppContext& ctx, const QList<int>& ids);

// Deletes the performer documents (needs the right to delete them): the
// orders and the subcontracted vehicles let go of them; an invoice first
// gives its payment back through the payment booking (its part payments go,
// its orders become unpaid); one audit row each, all in one transaction.
Booking DeleteWorkerDocuments(AppContext& ctx, const QList<int>& ids);
// "Экспорт журнала в Excel": the rows as the journal shows them, with each
// document's VAT, its sent and received dates, and the totals of the
// invoices; the title names the firm ("" all firms) and the period.
struct PDLogExport {
    QList<PDLogRow> rows;
    QString firm;  // the filter's firm name, "" for "(Все)"
    QDate from, to;
    bool workers = false;  // the journal of the documents from performers
};
office::Workbook BuildPDLogWorkbook(AppContext& ctx, const PDLogExport& e);

}  // namespace kv
