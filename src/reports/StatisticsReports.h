// The statistics and planned-payment reports: client activity (by month and
// in total), turnover by days, the payments of a period day by day, the
// planned payments to performers (by order and by invoice), and the order
// count of each driver. Each is a workbook in the period frame
// (PeriodReport.h) except the drivers' statistics, which has no period.
#pragma once

#include "reports/PeriodReport.h"

namespace kv::report {

// Kind 15: per active client its category, its last order and, for each
// calendar month the period touches, the month's order count, client sums
// and profit; its manager.
office::Workbook BuildClientActivityStat(AppContext& ctx, const PeriodRequest& r);

// Kind 11: the active clients with their telephone, e-mail, last order and
// days since it and, as the options ask, their order count, client sums and
// profit, over the period or all time ("AllPeriod"); clients without orders
// only with "ShowZero".
office::Workbook BuildClientActivity(AppContext& ctx, const PeriodRequest& r);

// Kind 12: per day of the period the orders starting on it: count, the
// turnover with clients and performers, gross profit, expenses taken from
// the profit, bonuses, dispatchers' pay, taxes, net profit and
// profitability; the totals.
office::Workbook BuildDailyTurnover(AppContext& ctx, const PeriodRequest& r);

// Kind 14: day by day, the money received from clients (orders paid in
// full, part payments, documents paid for one order or expense) and paid to
// performers (orders paid in full, part payments); the two totals.
office::Workbook BuildPaymentsByDays(AppContext& ctx, const PeriodRequest& r);

// Kind 9: the performer payments due in the period and not made, of the
// orders' performers and of the performers engaged on orders, with the
// recipient's requisites, the purpose, the pay type and the amount; the
// total and the firm's signature.
office::Workbook BuildPlannedPayments(AppContext& ctx, const PeriodRequest& r);

// Kind 16: the performer invoices due in the period and not paid, one row
// per invoice and due day with the amount still to pay; narrowed to the
// orders created by PeriodRequest::creators when it is set. The first order
// of each row goes to PeriodRequest::listed.
office::Workbook BuildPlannedByInvoices(AppContext& ctx, const PeriodRequest& r);

// "Статистика по водителям": every active driver with the number of orders
// (not in the trash, of the user's scope) he is set on.
office::Workbook BuildDriverStatistics(AppContext& ctx);
// Builds it, shows it and writes the audit line; the file shown. Throws
// DocumentError.
QString MakeDriverStatistics(AppContext& ctx);

}  // namespace kv::report
