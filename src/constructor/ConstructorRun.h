// The report constructor's run: a saved definition (kind 3) turned into a
// workbook with one row per chosen order — the definition's blank (a copy
// of it, never the file itself) or a new sheet "Отчет", an optional heading
// row, the row of column titles, the orders, a totals row under the columns
// that have one, and the firm's signature block when every order has one
// client (or one performer).
//
// What each column shows is the value rule of its code (ConstructorValues);
// a rule whose field right the user lacks leaves its cells empty and adds
// nothing to its total. Only the orders of the user's data scope are read.
#pragma once

#include "colreports/ReportDefinitions.h"
#include "journal/OrdersQuery.h"
#include "platform/office/Spreadsheet.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kv {

class AppContext;

namespace constructor {

struct ConstructorRequest {
    int definitionId = 0;
    QList<int> orders;  // in the journal's row order
    OrdersSort sort = OrdersSort::Number;
    bool descending = false;
    // Called as the orders are written, with the count done and the whole;
    // false stops the run (ConstructorStopped).
    std::function<bool(int done, int total)> progress;
};

struct ConstructorStopped {};

// Weekdays (Monday to Friday) from the day of `from` up to the day before
// `today`; 0 when `from` is today or later.
int CountWeekdays(const QDateTime& from, const QDate& today);

// The rows follow the journal's sort while the choice folds into a few runs
// of IDs (colreport::OpenOrderRows).

// The workbook of a definition. Throws db errors and ConstructorStopped.
office::Workbook BuildConstructorReport(AppContext& ctx, const colreport::ConstructorDefinition& d, const ConstructorRequest& r);
// Loads the definition, builds the workbook, shows it and writes the audit
// line; the file shown. Throws DocumentError (also for a definition that
// no longer exists) and ConstructorStopped.
QString MakeConstructorReport(AppContext& ctx, const ConstructorRequest& r);

}  // namespace constructor
}  // namespace kv
