// "Расчетный лист по менеджеру": every order of a period in which one manager
// is the creator or the co-manager, with his role, the percentages and the
// bonus of each, then the other bonuses, the salary and the amount to pay,
// ready for signing.
#pragma once

#include "reports/ManagerSalary.h"

#include "platform/office/Spreadsheet.h"

namespace kv::report {

struct PaySlipRequest {
    int managerId = 0;
    QString managerName;
    SalarySelection selection;
    QString docKindName;    // the heading of the delivery column (with selection.docEvent)
    bool userRole = false;  // "Указывать роль менеджера в заказе"
    bool toPrint = false;
};

// The slip's workbook. Columns that do not apply are left out: the order
// sums and their percentage when every sum percentage is 0, else the profit
// and its percentage when every profit percentage is 0; the role unless
// asked; the delivery day without a document event.
office::Workbook BuildPaySlip(AppContext& ctx, const PaySlipRequest& r);
// Built, shown or printed, with its audit line; the file shown.
QString MakePaySlip(AppContext& ctx, const PaySlipRequest& r);

}  // namespace kv::report
