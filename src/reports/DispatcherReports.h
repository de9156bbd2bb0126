// The dispatcher's reports over a period: the settlement ("Расчет по
// диспетчеру") and the part payments still owed ("Частичная оплата
// диспетчеру"), both of the orders of one own firm.
#pragma once

#include "reports/ReportFrame.h"

namespace kv::report {

struct DispReportRequest {
    int firmId = 0;
    int dispId = 0;
    QDate begin, end;
    bool toPrint = false;
};

office::Workbook BuildDispCashReport(AppContext& ctx, const DispReportRequest& r);
QString DispCashReport(AppContext& ctx, const DispReportRequest& r);

office::Workbook BuildDispPiecePaymentReport(AppContext& ctx, const DispReportRequest& r);
QString DispPiecePaymentReport(AppContext& ctx, const DispReportRequest& r);

// How many orders a report covers: the dispatcher's orders of the firm and
// the period (not in the trash), only those not yet paid to him when
// unpaidOnly.
int DispOrderCount(AppContext& ctx, const DispReportRequest& r, bool unpaidOnly);

// The dispatcher's name; empty when there is no such dispatcher.
QString DispName(AppContext& ctx, int dispId);

}  // namespace kv::report
