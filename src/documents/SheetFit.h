// Boxes of a document sheet that grow with their text: a party's line, a
// recipient, an amount in words. The width is the box's columns (merged
// cells taken whole), the font the box's own; the box never shrinks.
#pragma once

#include "platform/office/Spreadsheet.h"

namespace kv {

// The lines the text of the cell takes wrapped in its box.
int BoxTextLines(const office::Sheet& sheet, office::Cell at);
// The height in points that those lines need.
double BoxTextHeight(const office::Sheet& sheet, office::Cell at);
// The height the box has: the rows of its merged area summed.
double BoxHeight(const office::Sheet& sheet, office::Cell at);
// Grows the last row of the box so that the box holds its text.
void GrowBoxToText(office::Sheet& sheet, office::Cell at);

}  // namespace kv
