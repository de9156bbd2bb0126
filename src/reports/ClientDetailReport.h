// "Детализация оказания услуг по клиенту": the client's orders of a period
// (or of chosen payment documents) one a row: the route, the vehicle, the
// driver, the prices, the kilometres, the time items, the expenses, the
// arrival and departure, the hours and the sum, a totals row and the
// signatures of both parties.
#pragma once

#include "reports/ReportFrame.h"

#include <QList>

#include <utility>

namespace kv::report {

struct DetailRequest {
    ReportRequest base;
    // The payment documents whose orders are listed instead of the
    // period's: (kind 1 invoice, 2 VAT invoice, 3 act, 4 УПД; its ID).
    QList<std::pair<int, int>> documents;
};

office::Workbook BuildClientDetailReport(AppContext& ctx, const DetailRequest& r);
QString ClientDetailReport(AppContext& ctx, const DetailRequest& r);

}  // namespace kv::report
