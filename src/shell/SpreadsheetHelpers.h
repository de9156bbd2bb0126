// The sheet helpers of the service window that the reports share: the
// light grey (F2F2F2) of headings, on a row's first cells or on one cell
// (errors of the sheet are never reported); and the frame of the lists
// exported to the spreadsheet program.
#pragma once

#include <QStringList>

namespace kv {

class AppContext;

namespace office {
class Sheet;
class Workbook;
}

// Cells (y, 1) to (y, c), in order; stops silently at the first error.
void SetInteriorColor(office::Sheet& sheet, int y, int c);
// Cell (y, x); an error is ignored.
void SetInteriorColorToCell(office::Sheet& sheet, int y, int x);

// The columns' headers of a list in row 2 from the first column: Tahoma 8
// bold, centred both ways, wrapped when asked, the row `height` points high.
void SetListHeaders(office::Sheet& s, const QStringList& headers, double height, bool wrap = false);
// A list for the spreadsheet program: the book and its sheet named `title`
// in the reports' font, the title in the first row (merged over the columns
// and hidden), the columns' headers in the second (Tahoma 8 bold, centred);
// the rows go from the third.
office::Workbook ListWorkbook(AppContext& ctx, const QString& title, const QStringList& headers);
// The list's frame once its rows are in: thin borders from the headers to
// lastRow, the first column bold when asked, the cursor on the first cell,
// landscape pages with 20 mm margins, the columns fitted to their texts.
void FinishListSheet(office::Sheet& s, int lastRow, int lastCol, bool boldFirstColumn);

}  // namespace kv
