// The period reports: the period dialog chooses an own firm (or all firms),
// a period and the options of a report kind; each kind builds its workbook
// in the frame below, and MakePeriodReport shows or prints it and writes the
// audit line.
//
// A new kind is added in two steps: a builder
//     office::Workbook BuildFoo(AppContext&, const PeriodRequest&);
// written with PeriodFrame, and its builder put into its row of the kind
// table (PeriodReport.cpp). The dialog runs a kind only when its row has a
// builder, and the ribbon shows the kind's command only then.
#pragma once

#include "reports/ReportFrame.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <optional>

namespace kv::report {

// What one period report is run for.
struct PeriodRequest {
    int kind = 0;          // 1..16, the kinds of the period dialog
    int firmId = 0;        // the chosen own firm (0 when none is chosen)
    bool allFirms = false; // "По всем фирмам": no firm condition
    QDate begin, end;      // whole days
    bool toPrint = false;  // "Сразу печатать"
    // Kind 7: the orders chosen in the journal; when not empty they replace
    // the period.
    QList<int> orders;
    // Kind 13: the vehicles ticked.
    QList<int> vehicles;
    // The check boxes of the kind by their names ("OnlyPaid", "ShowZero"...).
    QMap<QString, bool> options;
    // Kind 16: the users whose orders are listed, when a manager or a
    // department is chosen (an empty list lists nothing).
    std::optional<QList<int>> creators;
    // Kind 16: receives the orders the report lists (may be null).
    QList<int>* listed = nullptr;
    bool option(const QString& name) const { return options.value(name, false); }
};

using PeriodBuilder = office::Workbook (*)(AppContext& ctx, const PeriodRequest& r);

// A kind of the period dialog.
struct PeriodKind {
    int kind;
    const char* caption;  // the dialog's caption
    const char* right;    // the right that runs it
    const char* help;     // the help page under the web service
    const char* name;     // the document's name (its file, the printer job)
    const char* audit;    // the audit line's action
    PeriodBuilder build;  // nullptr: not built yet
};
// The kind's row; nullptr for a number that is no kind.
const PeriodKind* FindPeriodKind(int kind);
// Whether the dialog can build the kind.
bool PeriodKindBuilt(int kind);

// Builds the kind's workbook, shows or prints it and writes the audit line;
// the file shown (empty when printed). Throws DocumentError, also for a
// report that has nothing to show (the caller shows its message).
QString MakePeriodReport(AppContext& ctx, const PeriodRequest& r);

// The frame every period workbook is written in: a new workbook with the
// sheet, the three-line title whose first line names the firm (bold), the
// grey heading row, the data rows from row 3, the rule and the totals row
// under the money columns, the grid, the widths and the page.
class PeriodFrame {
public:
    PeriodFrame(AppContext& ctx, const PeriodRequest& r, const QString& sheetName);

    AppContext& ctx() const { return m_ctx; }
    const PeriodRequest& request() const { return m_r; }
    office::Workbook& workbook() { return m_wb; }
    office::Sheet& sheet() { return m_wb.sheet(1); }
    office::Workbook take() { return std::move(m_wb); }

    // "По всем фирмам", or the chosen firm's full name.
    QString FirmLine() const;
    // "с …" / "за период с …" (longForm), "за …" for one day.
    QString Period(bool longForm) const;
    // "Период dd.mm.yyyy—dd.mm.yyyy".
    QString PeriodName() const;

    // A1: the firm line (bold), the title and the period line; merged to
    // lastCol.
    void Title(const QString& title, const QString& period, int lastCol);
    // Row 2: the captions on light grey, bold Tahoma 8, centred.
    void Headings(const QStringList& captions);

    // The last row written: 2 after the headings.
    int row = 2;
    int NextRow() { return ++row; }

    // The conditions of an order statement, bound: the whole days of the
    // period on a column; the firm (unless all firms); the user's order
    // scope; the user's client scope (statements that join Клиенты).
    void PeriodCondition(db::Query& q, const QString& column, bool leadingAnd = true) const;
    // For the reports listing day by day from the first day: an end before
    // the begin still reads the first day (the title keeps the dates given).
    void ReadAtLeastTheFirstDay() { m_readEnd = std::max(m_r.begin, m_r.end); }
    void FirmCondition(db::Query& q, const QString& column = QStringLiteral("Заказы.Фирма_ID")) const;
    void OrderScope(db::Query& q) const;
    void ClientScope(db::Query& q) const;

    // The empty row with a rule under each money column, then the totals
    // row (bold) with each column's sum; the totals row.
    int Totals(const QList<std::pair<int, Money>>& sums);
    // Borders of every cell from A2 to (lastRow, lastCol).
    void Grid(int lastRow, int lastCol);
    // All columns fitted, then these columns at the width.
    void Widths(const QList<int>& cols, double width);
    // Orientation, the report margins; A2 selected.
    void Page(bool landscape);

private:
    AppContext& m_ctx;
    const PeriodRequest& m_r;
    office::Workbook m_wb;
    QString m_firmFullName;
    QDate m_readEnd;
};

// The payment type as the lists name it, from its stored value.
QString PayTypeText(AppContext& ctx, int stored);

// How many orders start in the period (of the firm unless all firms, in the
// user's scope, not in the trash); kind 7 with chosen orders: those.
int PeriodOrderCount(AppContext& ctx, const PeriodRequest& r);

}  // namespace kv::report
