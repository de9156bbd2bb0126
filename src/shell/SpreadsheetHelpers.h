// The sheet helpers of the service window that the reports share: the
// light grey (F2F2F2) of headings, on a row's first cells or on one cell.
// Errors of the sheet are never reported.
#pragma once

namespace kv {

namespace office {
class Sheet;
}

// Cells (y, 1) to (y, c), in order; stops silently at the first error.
void SetInteriorColor(office::Sheet& sheet, int y, int c);
// Cell (y, x); an error is ignored.
void SetInteriorColorToCell(office::Sheet& sheet, int y, int x);

}  // namespace kv
