// The reports over the orders chosen in the journal whose columns the user
// chooses: the summary report (54 column codes, sets of kind 1) and the
// financial report (40 codes, kind 2). One workbook: the title, the grey
// heading row, one row per order with the shown columns in the set's order,
// the totals under the money columns.
//
// A column code maps to a fixed reading of the orders statement; no text of
// a user or of a stored set ever reaches a statement. A column whose read
// right (FIELD_ …) the user lacks stays empty and adds nothing to its total;
// the client's and the contact person's phones stay empty for a user whose
// contacts are hidden.
#pragma once

#include "colreports/ReportDefinitions.h"
#include "journal/OrdersQuery.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {

class AppContext;

namespace db {
class Query;
}
namespace office {
class Workbook;
}

namespace colreport {

// The report of a set kind (SummarySet or FinancialSet).
struct ColumnReportKind {
    int kind;
    int columns;             // N: the codes 1..N
    const char* caption;     // the window's caption
    const char* sheetName;   // also the title's first line
    const char* audit;       // the audit line of a run
    QList<int> totalCodes;   // the codes that get a total, in this order
};
const ColumnReportKind& ReportKindOf(int kind);

// The title of a code (the heading of its column and its row in the dialog).
QString ColumnTitle(AppContext& ctx, int kind, int code);
// Whether the user may see the values of a code.
bool ColumnAllowed(AppContext& ctx, int kind, int code);

// What one run is for.
struct ColumnReportRequest {
    int kind = SummarySet;
    ColumnSet set;          // the positions, as the dialog shows them
    QList<int> orders;      // the chosen orders, in the journal's row order
    OrdersSort sort = OrdersSort::Number;  // the journal's sort
    bool descending = false;
    // Called as the orders are written, with the count done and the whole;
    // false stops the run (ReportStopped).
    std::function<bool(int done, int total)> progress;
};

// Up to this many runs of consecutive IDs the rows follow the journal's
// sort; past it they follow the order of the choice.
inline constexpr int kMaxRanges = 90;
// The runs of consecutive IDs of a list ("5..7", "10"), as the sorted IDs
// give them.
QStringList IdRanges(QList<int> ids);

// Opens `q` over the chosen orders that the user's scope lets him see,
// reading `columns`; the record numbers of the report's rows: in the
// journal's sort while the choice folds into kMaxRanges runs of IDs or
// fewer, else in the order of the choice, each order once.
QList<int> OpenOrderRows(AppContext& ctx, db::Query& q, const QStringList& columns, const QList<int>& orders, OrdersSort sort,
                         bool descending);

// A run stopped by its progress callback.
struct ReportStopped {};

// The workbook. Throws db errors and ReportStopped.
office::Workbook BuildColumnReport(AppContext& ctx, const ColumnReportRequest& r);
// Builds it, shows it, writes the audit line and stores the set as the
// user's last-run set; the file shown. Throws DocumentError and
// ReportStopped.
QString MakeColumnReport(AppContext& ctx, const ColumnReportRequest& r);

}  // namespace colreport
}  // namespace kv
