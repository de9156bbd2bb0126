// "Реестр документов для клиента": every document delivered with the
// client's orders (one row a document) with its invoice, order, performer,
// driver, kind, number and comment, and the signatures of both parties.
// The orders are those of the client and the firm ended in the period, or
// of a list of orders (of the client and firm of the first), or of one
// payment document.
#pragma once

#include "reports/ReportFrame.h"

#include <QList>

namespace kv::report {

struct DocumentListRequest {
    ReportRequest base;
    int pdId = -1;           // a client payment document, or -1
    QList<int> orders;       // the orders chosen in the journal, or none
};

// Builds the register; with showPerformer false the performer column is
// taken out.
office::Workbook BuildDocumentListForClient(AppContext& ctx, DocumentListRequest r, bool showPerformer);
// Builds it, asks whether to show the performer, shows or prints it and
// writes the audit line. Throws DocumentError.
QString DocumentListForClient(AppContext& ctx, const DocumentListRequest& r);

}  // namespace kv::report

namespace kv::report {

// The register of orders chosen in the journal: the client, the firm and
// the period (start to end) of the first, the orders in the order given.
DocumentListRequest OrderListRequest(AppContext& ctx, const QList<qint64>& orders);

}  // namespace kv::report
