// The performer's reports of the performer report dialog: the
// settlement over a period ("Расчет по исполнителю"): the performer's
// orders (of one of its drivers when chosen) with what was paid and when,
// the part payments, then the orders it was engaged on as an additional
// performer, and the totals with its account balance; its part payments and its expenses.
#pragma once

#include "reports/ReportFrame.h"

namespace kv::report {

// What a performer report is run for; firmId -1 = all own firms, driverId
// 0 = all the performer's drivers.
struct WorkerReportRequest {
    int firmId = 0;
    int workerId = 0;
    int driverId = 0;
    QDate begin, end;
    bool toPrint = false;
};

office::Workbook BuildWorkerCashReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerCashReport(AppContext& ctx, const WorkerReportRequest& r);

// "Частичная оплата исполнителю": its orders not yet paid to it with what
// was paid in part, then its unpaid engagements on orders.
office::Workbook BuildWorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r);

// "Отчет по расходам исполнителя": the performer-side expenses of its
// orders by kind, with each order's profit.
office::Workbook BuildWorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r);

// How many orders of the performer (and driver) start in the period for
// the firm (-1 all); only the ones not yet paid to it when unpaidOnly.
int WorkerOrderCount(AppContext& ctx, const WorkerReportRequest& r, bool unpaidOnly);

}  // namespace kv::report
