// More reports on the orders chosen in the orders journal: the summary
// report with notes (the order's whole story in 25 columns, what does not fit
// in the cell notes) and the subcontractor report (each order's main
// performer and every performer engaged on it, what each is owed and how far
// that is settled) and the staff report. Bound list, row order and stopping as in
// SelectionReports.h.
#pragma once

#include "reports/SelectionReports.h"

namespace kv::report {

office::Workbook BuildTotalSelectionReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString TotalSelectionReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

office::Workbook BuildSubworkersReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString SubworkersReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

// The staff lines (movers and other staff) of the chosen orders, a row each,
// with what the performer is paid and what the client is charged for the
// line: the client's price list, else the tariff's price. Throws
// DocumentError when no chosen order has staff.
office::Workbook BuildStaffReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString StaffReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

}  // namespace kv::report
