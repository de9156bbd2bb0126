// Boxes of a document sheet that hold their text whole on paper: a party's
// line, a recipient, an amount in words, a line of a table. The text is
// measured as the converter lays it out (Sheet::textLines: the box's
// columns, merged cells taken whole, in the font of the box and the
// standard font's column unit), with a margin.
#pragma once

#include "platform/office/BlankSet.h"
#include "platform/office/Spreadsheet.h"

namespace kv {

// The lines the text of the cell takes wrapped in its box.
int BoxTextLines(office::Sheet& sheet, office::Cell at);
// The height in points that those lines need.
double BoxTextHeight(office::Sheet& sheet, office::Cell at);
// The height the box has: the rows of its merged area summed.
double BoxHeight(const office::Sheet& sheet, office::Cell at);
// The box wraps its text when one line does not hold it, and its last row
// grows so that the box holds the lines; a box never shrinks.
void GrowBoxToText(office::Sheet& sheet, office::Cell at);
// A box that cannot grow (the form's layout holds it): a line that its
// columns do not hold is set in a smaller font, down to minSize points; a
// text still too wide wraps, and its font gets smaller until the lines fit
// the box's height.
void FitTextToBox(office::Sheet& sheet, office::Cell at, double minSize = 5);
// The texts a blank carries of its own hold in their boxes: a single line
// within its columns or the empty cells beside it, a wrapped text within
// its rows; those that do not are fitted (FitTextToBox). The cells of the
// blank's map are taken as filled: nothing spills over them.
void FitBlankTexts(office::Workbook& book, const QList<office::BlankCell>& cells = {});
// The cells of a row from firstCol to lastCol hold what they show: a text
// wraps and grows its box; a number, which cannot wrap (the converter shows
// "###" for one too wide), widens its column.
void FitRowToTexts(office::Sheet& sheet, int row, int firstCol, int lastCol);
// Every cell of a blank's map that the document filled holds its text
// (GrowBoxToText).
void GrowFilledBoxes(office::Workbook& book, const QList<office::BlankCell>& cells);

}  // namespace kv
