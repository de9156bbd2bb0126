#include "shell/SpreadsheetHelpers.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"

namespace kv {

namespace {
bool colour(office::Sheet& sheet, int y, int x)
{
    try {
        sheet.cell({y, x}).setFill(office::kLightGrey);
        return true;
    } catch (const office::OfficeError&) {
        return false;
    }
}
}  // namespace

void SetInteriorColor(office::Sheet& sheet, int y, int c)
{
    for (int x = 1; x <= c; ++x)
        if (!colour(sheet, y, x))
            return;
}

void SetInteriorColorToCell(office::Sheet& sheet, int y, int x) { colour(sheet, y, x); }

}  // namespace kv
