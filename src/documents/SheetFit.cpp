#include "documents/SheetFit.h"

#include "platform/office/TextMeasurer.h"

#include <cmath>

namespace kv {

namespace {

// The width in pixels that the spreadsheet gives a column of so many
// characters (7 pixels a digit, 5 of margins).
constexpr double kDigitPx = 7.0;

office::Area boxOf(const office::Sheet& sheet, office::Cell at)
{
    return sheet.mergedArea(at).value_or(office::Area{at, at});
}

// The height of one line of a font size, as the spreadsheet programs give
// it (a little more than the size itself).
double lineHeightOf(double size)
{
    if (size <= 8.01)
        return 11.25;
    return std::ceil(size * 1.4 * 4) / 4;
}

}  // namespace

int BoxTextLines(const office::Sheet& sheet, office::Cell at)
{
    const QString text = sheet.text(at);
    if (text.isEmpty())
        return 1;
    const office::Area box = boxOf(sheet, at);
    double chars = 0;
    for (int c = box.first.col; c <= box.last.col; ++c)
        chars += sheet.columnWidth(c);
    const int px = int(std::max(1.0, chars * kDigitPx + 5 * (box.last.col - box.first.col + 1) - 5 - 4));
    const office::Font f = sheet.font(at);
    return std::max(1, office::TextMeasurer::wrappedLines(text, f.name.value_or(QStringLiteral("Arial")),
                                                          f.size.value_or(10), f.bold.value_or(false), px));
}

double BoxTextHeight(const office::Sheet& sheet, office::Cell at)
{
    return BoxTextLines(sheet, at) * lineHeightOf(sheet.font(at).size.value_or(10));
}

double BoxHeight(const office::Sheet& sheet, office::Cell at)
{
    const office::Area box = boxOf(sheet, at);
    double h = 0;
    for (int r = box.first.row; r <= box.last.row; ++r)
        h += sheet.rowHeight(r);
    return h;
}

void GrowBoxToText(office::Sheet& sheet, office::Cell at)
{
    const double need = BoxTextHeight(sheet, at) + 1;
    const double have = BoxHeight(sheet, at);
    if (need <= have)
        return;
    const int last = boxOf(sheet, at).last.row;
    sheet.setRowHeight(last, sheet.rowHeight(last) + (need - have));
}

}  // namespace kv
