// The performer's reports of the performer report dialog: the
// settlement over a period ("Расчет по исполнителю"): the performer's
// orders (of one of its drivers when chosen) with what was paid and when,
// the part payments, then the orders it was engaged on as an additional
// performer, and the totals with its account balance; its service detail;
// its part payments and its expenses.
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
    // The service detail with its breakdown ("Подробные расшифровки").
    bool useDetails = true;
};

office::Workbook BuildWorkerCashReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerCashReport(AppContext& ctx, const WorkerReportRequest& r);

// "Детализация оказания услуг по исполнителю": the performer's orders one a
// row (the day, the vehicle, the driver and what it earned), then its
// engagements as an additional performer, and the totals. With the
// breakdown also the rates, the kilometres, the supply, the forwarding,
// the expenses, the times and the hours, and the signatures of both
// parties for one firm; without it the five columns of the day, the
// vehicle, the driver and the sum.
office::Workbook BuildWorkerDetailReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerDetailReport(AppContext& ctx, const WorkerReportRequest& r);

// "Частичная оплата исполнителю": its orders not yet paid to it with what
// was paid in part, then its unpaid engagements on orders.
office::Workbook BuildWorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerPiecePaymentReport(AppContext& ctx, const WorkerReportRequest& r);

// "Отчет по расходам исполнителя": the performer-side expenses of its
// orders by kind, with each order's profit.
office::Workbook BuildWorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r);
QString WorkerExpencesReport(AppContext& ctx, const WorkerReportRequest& r);

// How many orders of the performer (and driver) start in the period for
// the firm (-1 all); only the ones not yet paid to it when unpaidOnly. The
// firm is the one that pays the performer, or with billingFirm the one that
// bills the order (as the part-payment and expense reports take it).
int WorkerOrderCount(AppContext& ctx, const WorkerReportRequest& r, bool unpaidOnly, bool billingFirm);

}  // namespace kv::report
