/*
 * Builds the common layout of exported lists and colours heading cells. A list starts with
 * ListWorkbook, which prepares rows 1 and 2; the caller then fills in its rows, and
 * FinishListSheet comes last because borders and column widths depend on them. Rows and columns
 * count from 1.
 */
#include "shell/SpreadsheetHelpers.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"

namespace kv {

namespace {
// Turns a sheet error into false, which lets the row version stop early and the single-cell
// version ignore it.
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

void SetListHeaders(office::Sheet& s, const QStringList& headers, double height, bool wrap)
{
    using namespace office;
    const int last = int(headers.size());
    // The list counts from 0 and the sheet from 1, so headers[0] goes to column 1.
    for (int c = 0; c < last; ++c)
        s.set(2, c + 1, headers[c]);
    Font header;
    header.name = QStringLiteral("Tahoma");
    header.size = 8;
    header.bold = true;
    Range r = s.range({{2, 1}, {2, last}});
    r.setFont(header).setAlignment(HAlign::Center, VAlign::Center);
    if (wrap)
        r.setWrap(true);
    s.setRowHeight(2, height);
}

office::Workbook ListWorkbook(AppContext& ctx, const QString& title, const QStringList& headers)
{
    using namespace office;
    Font standard;
    standard.name = QStringLiteral("Arial");
    // A size of zero or less in the options counts as not set and gives 10.
    standard.size = ctx.options().system.ReportFontSize > 0 ? ctx.options().system.ReportFontSize : 10;
    Workbook book = Workbook::create(title, standard);
    Sheet& s = book.sheet(1);
    const int last = int(headers.size());
    s.set(1, 1, title);
    s.range({{1, 1}, {1, last}}).merge();
    // A height of 0 hides the title row while its text stays in the sheet.
    s.setRowHeight(1, 0);
    SetListHeaders(s, headers, 24);
    return book;
}

void FinishListSheet(office::Sheet& s, int lastRow, int lastCol, bool boldFirstColumn)
{
    using namespace office;
    // For a list without rows lastRow may be 1; qMax raises it to 2, so the headers still get
    // their frame.
    s.range({{2, 1}, {qMax(2, lastRow), lastCol}}).setBorders(AllEdges, LineStyle::Thin);
    s.select({1, 1});
    if (boldFirstColumn) {
        Font bold;
        bold.bold = true;
        s.columns(1, 1).setFont(bold);
    }
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    s.autoFitColumns(1, lastCol);
}

}  // namespace kv
