// The builders of the period dialog's kinds, each a workbook in the period
// frame (PeriodReport.h); the kind table names them.
#pragma once

#include "reports/PeriodReport.h"

namespace kv::report {

// Kinds 1, 2 and 3: the payments of a period by clients, by performers and
// by dispatchers, one row per payment: each part payment of the period and
// the final payment of an order marked paid within it.
office::Workbook BuildPeriodPayments(AppContext& ctx, const PeriodRequest& r);

// Kinds 4, 5 and 10: the orders of the period not yet paid by the client,
// to the performer or to the dispatcher, with the amount, the part payments
// and the rest (kind 5 also the unpaid engaged performers).
office::Workbook BuildAllPiecePayments(AppContext& ctx, const PeriodRequest& r);

// Kind 6: the orders of the period by ISO week with the amount, the expenses
// (performer and dispatcher) and the profit, the week sums and the total.
// Throws DocumentError when the period has no order.
office::Workbook BuildWeekJournal(AppContext& ctx, const PeriodRequest& r);

// Kind 7: per order of the period (or of the orders chosen), the day each
// document of an active kind was handed over, or a dash.
office::Workbook BuildDocumentMovement(AppContext& ctx, const PeriodRequest& r);

// Kind 13: per vehicle ticked, its clients of the period with their revenue,
// its expenses by vehicle expense kind, the totals and the profit. Throws
// DocumentError when no vehicle is ticked.
office::Workbook BuildTransportSummary(AppContext& ctx, const PeriodRequest& r);

// Kind 8: per active user, his salary, the sums and profit of his sole
// orders, the percentages that applied, his order count, plan, bonuses (the
// order bonus explained in a note) and pay; the totals.
office::Workbook BuildManagerSalary(AppContext& ctx, const PeriodRequest& r);
// The orders kind 8 counts: the period, the options and the firm.
struct SalarySelection;
SalarySelection SalarySelectionOf(const PeriodRequest& r);

}  // namespace kv::report
