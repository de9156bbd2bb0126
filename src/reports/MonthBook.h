// "Сводная книга по месяцам": every order of the chosen months of a year,
// one sheet per month (the earliest leftmost), the latest order first: its
// route, performer, vehicle, driver, the performer's and the client's sums,
// whether and when each side paid, and the client's invoice.
#pragma once

#include "platform/office/Spreadsheet.h"

#include <QList>

namespace kv {

class AppContext;

namespace report {

struct MonthBookRequest {
    int firmId = 0;
    bool allFirms = false;
    int year = 0;
    QList<int> months;  // 1..12
};

// Throws DocumentError when no month is chosen or no order is found.
office::Workbook BuildMonthBook(AppContext& ctx, const MonthBookRequest& r);
// Built and shown, with its audit line; the file shown.
QString MakeMonthBook(AppContext& ctx, const MonthBookRequest& r);

}  // namespace report
}  // namespace kv
