// "Ведомость по счетам": the client invoices dated within a period, by
// client: each with its amount, payment state, the creator of its order and
// its due date; each client closes with its debt and the overdue part, the
// sheet with the totals.
#pragma once

#include "reports/ReportFrame.h"

namespace kv::report {

struct InvoiceStatementRequest {
    int firmId = -1;    // -1: all firms
    int clientId = -1;  // -1: all clients
    QDate begin, end;
    // The payment states to include; all three or none: every invoice.
    bool paidInFull = true, paidInPart = true, unpaid = true;
    bool toPrint = false;
};

office::Workbook BuildInvoiceStatement(AppContext& ctx, const InvoiceStatementRequest& r);
QString InvoiceStatement(AppContext& ctx, const InvoiceStatementRequest& r);

}  // namespace kv::report
