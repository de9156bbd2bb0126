// "Расходы и рентабельность": the orders of a period grouped by vehicle,
// each with the client's sum, what the company earns on each active kind of
// order expense, the earnings on expenses and the order's profit; a subtotal
// per vehicle, the grand totals, the firm's office expenses of the months of
// the period and what remains of the profit after them.
#pragma once

#include "reports/ReportFrame.h"

namespace kv::report {

struct ProfitabilityRequest {
    int firmId = 0;
    int workerId = -1;  // -1: every performer
    QDate begin, end;
    bool showRoute = false;  // the "Загрузка" and "Разгрузка" columns
    bool toPrint = false;
};

office::Workbook BuildProfitabilityReport(AppContext& ctx, const ProfitabilityRequest& r);
QString ProfitabilityReport(AppContext& ctx, const ProfitabilityRequest& r);

}  // namespace kv::report
