/*
 * Makes texts fit their cells on a spreadsheet page by measuring them and then changing one of
 * four things: wrapping, row height, font size or column width. Growing and shrinking both start
 * from the same step, which turns wrapping on for a text too wide for one line; after that, either
 * the last row of the box gets taller or the font gets smaller. Widths are compared with a margin
 * of 4 percent, so a text counts as fitting only up to 96 percent of its box. Merged cells are
 * handled as one box throughout, and empty cells are left as they are.
 */
#include "documents/SheetFit.h"

#include "platform/office/TextMeasurer.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// A cell outside any merged area is its own box of one cell. Wrapping and font are set on this
// whole area, and its last row is the one that grows.
office::Area boxOf(const office::Sheet& sheet, office::Cell at)
{
    return sheet.mergedArea(at).value_or(office::Area{at, at});
}

// Wrapping on for a text that one line of its box does not hold.
void wrapWhenLong(office::Sheet& sheet, office::Cell at)
{
    const QString text = sheet.text(at);
    if (sheet.wraps(at) || text.isEmpty())
        return;
    const office::Font f = sheet.font(at);
    const double width = office::TextMeasurer::widthPt(text, f.name.value_or(QStringLiteral("Arial")), f.size.value_or(10),
                                                       f.bold.value_or(false), f.italic.value_or(false));
    // In a box 100 pt wide a text of 97 pt already wraps, since only 96 pt count as usable. A line
    // break in the text asks for wrapping whatever the width, because the text needs more than one
    // line anyway.
    if (text.contains(u'\n') || width > 0.96 * sheet.textWidthPt(at))
        sheet.range(boxOf(sheet, at)).setWrap(true);
}

}  // namespace

// Asking for the lines can change the sheet: wrapping is turned on first, or a long text would be
// counted as it stands unwrapped. The height below is taken in the same way.
int BoxTextLines(office::Sheet& sheet, office::Cell at)
{
    wrapWhenLong(sheet, at);
    return sheet.textLines(at);
}

double BoxTextHeight(office::Sheet& sheet, office::Cell at)
{
    wrapWhenLong(sheet, at);
    return sheet.textHeightPt(at);
}

double BoxHeight(const office::Sheet& sheet, office::Cell at)
{
    return sheet.boxHeightPt(at);
}

void GrowBoxToText(office::Sheet& sheet, office::Cell at)
{
    if (sheet.text(at).isEmpty())
        return;
    const double need = BoxTextHeight(sheet, at);
    const double have = BoxHeight(sheet, at);
    if (need <= have)
        return;
    // The whole shortage goes to the last row of the box: with 40 pt needed, 30 pt there and a
    // last row of 15 pt, that row becomes 25 pt. The other rows of a merged box keep their
    // heights, but every cell sharing the last row gets taller with it.
    const int last = boxOf(sheet, at).last.row;
    sheet.setRowHeight(last, sheet.rowHeight(last) + (need - have));
}

namespace {

// The widest of the text's lines at a trial size, so that sizes can be tried without touching the
// sheet. Dividing by 0.96 puts the margin into the result: a line of 96 pt is reported as 100 pt
// and can be compared with the plain width of a box.
double oneLineWidth(const office::Sheet& sheet, office::Cell at, double size)
{
    const office::Font f = sheet.font(at);
    double widest = 0;
    for (const QString& line : sheet.text(at).split(u'\n'))
        widest = std::max(widest, office::TextMeasurer::widthPt(line, f.name.value_or(QStringLiteral("Arial")), size,
                                                                f.bold.value_or(false), f.italic.value_or(false)));
    return widest / 0.96;
}

// The width a single line of the cell may take: its box, and the empty
// cells beside it that its text spills over.
double spillWidth(const office::Sheet& sheet, office::Cell at, double need, const QList<office::Cell>& filled)
{
    const office::Area box = boxOf(sheet, at);
    double have = sheet.textWidthPt(at);
    // A neighbour takes spilled text only if it is empty, belongs to no merged area and is not one
    // the document will fill. The last check matters because such a cell can still be empty while
    // the blank is being fitted.
    const auto free = [&](office::Cell c) { return sheet.text(c).isEmpty() && !sheet.mergedArea(c) && !filled.contains(c); };
    // Columns are added to the right first, at most 40 of them, then to the left down to column 1.
    // Each direction ends at the first cell that is not free, and the search stops once the width
    // reaches the need, so the result may be less than all the free room.
    for (int c = box.last.col + 1; c <= box.last.col + 40 && have < need && free({at.row, c}); ++c)
        have += sheet.columnWidthPt(c);
    for (int c = box.first.col - 1; c >= 1 && have < need && free({at.row, c}); --c)
        have += sheet.columnWidthPt(c);
    return have;
}

// The font passed on carries the size alone; name, bold and italic stay unset in it.
void setSize(office::Sheet& sheet, office::Cell at, double size)
{
    office::Font smaller;
    smaller.size = size;
    sheet.range(boxOf(sheet, at)).setFont(smaller);
}

}  // namespace

void FitTextToBox(office::Sheet& sheet, office::Cell at, double minSize)
{
    if (sheet.text(at).isEmpty())
        return;
    double size = sheet.font(at).size.value_or(10);
    // One line first, in a smaller font when it must.
    if (!sheet.wraps(at) && !sheet.text(at).contains(u'\n')) {
        const double width = sheet.textWidthPt(at);
        // The size goes down by half a point at a time and never below minSize: from 10 it tries
        // 9.5, 9 and so on. Nothing is written to the sheet until a size fits, so a text too wide
        // even at minSize goes on to the wrapping below with its original size.
        double fits = size;
        while (oneLineWidth(sheet, at, fits) > width && fits > minSize)
            fits = std::max(minSize, fits - 0.5);
        if (oneLineWidth(sheet, at, fits) <= width) {
            if (fits != size)
                setSize(sheet, at, fits);
            return;
        }
    }
    // Wrapped lines in the box's height.
    wrapWhenLong(sheet, at);
    const double have = BoxHeight(sheet, at);
    // Each smaller size has to be set on the sheet before the next check, since the height is
    // measured from the cell itself. At minSize the loop ends even if the lines are still too
    // high.
    while (sheet.textHeightPt(at) > have && size > minSize) {
        size = std::max(minSize, size - 0.5);
        setSize(sheet, at, size);
    }
}

void FitBlankTexts(office::Workbook& book, const QList<office::BlankCell>& cells)
{
    for (int i = 1; i <= book.sheetCount(); ++i) {
        office::Sheet& s = book.sheet(i);
        // The cells the documents fill: a text of the blank never spills
        // over them.
        QList<office::Cell> filled;
        for (const office::BlankCell& c : cells)
            if (c.sheet == i)
                filled.append(c.cell);
        const std::optional<office::Area> used = s.usedRange();
        if (!used)
            continue;
        for (int r = used->first.row; r <= used->last.row; ++r) {
            if (s.rowHidden(r))
                continue;
            for (int c = used->first.col; c <= used->last.col; ++c) {
                const office::Cell at{r, c};
                const std::optional<office::Area> merged = s.mergedArea(at);
                // A merged box is handled once, at its first cell; its other cells are passed
                // over.
                if ((merged && merged->first != at) || s.text(at).isEmpty())
                    continue;
                if (s.wraps(at) || s.text(at).contains(u'\n')) {
                    // Half a point of excess height is tolerated, so that a small difference in
                    // measuring does not shrink the font.
                    if (s.wraps(at) && s.textHeightPt(at) > BoxHeight(s, at) + 0.5)
                        FitTextToBox(s, at);
                    continue;
                }
                const double need = oneLineWidth(s, at, s.font(at).size.value_or(10));
                // A text that fits with its spill keeps its font. One that does not is fitted to
                // its own box alone, without the free cells beside it.
                if (need > spillWidth(s, at, need, filled))
                    FitTextToBox(s, at);
            }
        }
    }
}

void FitRowToTexts(office::Sheet& sheet, int row, int firstCol, int lastCol)
{
    for (int c = firstCol; c <= lastCol; ++c) {
        const office::Cell at{row, c};
        const QString text = sheet.text(at);
        if (text.isEmpty())
            continue;
        const bool number = std::holds_alternative<double>(sheet.value(at));
        // What must stand on one line: a number whole, a text's longest
        // word (a table's words are not broken).
        const office::Font f = sheet.font(at);
        double need = 0;
        // A number is measured whole, spaces included, while a text is measured by its longest
        // word, as the rest can wrap.
        for (const QString& piece : number ? QStringList{text} : text.split(QRegularExpression(QStringLiteral("\\s+"))))
            need = std::max(need, office::TextMeasurer::widthPt(piece, f.name.value_or(QStringLiteral("Arial")),
                                                                f.size.value_or(10), f.bold.value_or(false),
                                                                f.italic.value_or(false)));
        const double have = sheet.textWidthPt(at) * 0.96;
        // Only an unmerged cell widens its column.
        if (need > have && !sheet.mergedArea(at)) {
            // The column grows by what it lacks, in its own units.
            const double unit = sheet.columnWidthPt(c) / std::max(0.01, sheet.columnWidth(c) + 5.0 / 7.0);
            // With a column of width 10 that measures 56.25 pt, one unit is 56.25 / 10.714 = 5.25
            // pt. A lack of 12 pt is then 12 / 0.96 / 5.25 = 2.38 units, and with the extra 0.5
            // the column becomes about 12.88 wide.
            sheet.setColumnWidth(c, sheet.columnWidth(c) + (need - have) / 0.96 / unit + 0.5);
        }
        if (!number)
            GrowBoxToText(sheet, at);
    }
}

void GrowFilledBoxes(office::Workbook& book, const QList<office::BlankCell>& cells)
{
    for (const office::BlankCell& c : cells) {
        // Sheets are numbered from 1; a cell of the map naming a sheet the book does not have is
        // skipped.
        if (c.sheet < 1 || c.sheet > book.sheetCount())
            continue;
        office::Sheet& s = book.sheet(c.sheet);
        if (!s.text(c.cell).isEmpty())
            GrowBoxToText(s, c.cell);
    }
}

}  // namespace kv
