// Every text a blank carries of its own (captions, labels, column headings)
// holds in its box as the converter lays it out: a wrapped text within its
// rows, a single line within its columns or spilling only over empty cells
// beside it (the converter cuts a text at a filled neighbour: the invoice's
// "КПП" once printed as "КПГ").
#include "documents/DocumentBlanks.h"
#include "documents/OrderPaperBlanks.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::office;

namespace {

// Whether the cell is empty and merged into no area.
bool free(const Sheet& s, Cell c)
{
    return s.text(c).isEmpty() && !s.mergedArea(c);
}

QString fault(Sheet& s, Cell at)
{
    const QString text = s.text(at);
    if (text.isEmpty() || s.rowHidden(at.row))
        return {};
    const std::optional<Area> merged = s.mergedArea(at);
    if (merged && merged->first != at)
        return {};
    if (s.wraps(at) || text.contains(u'\n')) {
        if (s.wraps(at) && s.textHeightPt(at) > s.boxHeightPt(at) + 0.5)
            return QStringLiteral("%1 lines need %2 pt, the box has %3").arg(s.textLines(at)).arg(s.textHeightPt(at)).arg(s.boxHeightPt(at));
        return {};
    }
    const Font f = s.font(at);
    double need = TextMeasurer::widthPt(text, f.name.value_or(QStringLiteral("Arial")), f.size.value_or(10), f.bold.value_or(false),
                                        f.italic.value_or(false)) / 0.96;
    double have = s.textWidthPt(at);
    if (need <= have)
        return {};
    // Spilling over the empty cells on either side.
    const Area box = merged.value_or(Area{at, at});
    for (int c = box.last.col + 1; c <= box.last.col + 40 && have < need && free(s, {at.row, c}); ++c)
        have += s.columnWidthPt(c);
    for (int c = box.first.col - 1; c >= 1 && have < need && free(s, {at.row, c}); --c)
        have += s.columnWidthPt(c);
    if (need <= have)
        return {};
    return QStringLiteral("one line needs %1 pt, the box and the empty cells beside it have %2").arg(need).arg(have);
}

}  // namespace

TEST(BlankFit, EveryTextOfEveryBlankHoldsInItsBox)
{
    for (const BlankSource& source : DocumentBlanks() + OrderPaperBlanks()) {
        if (!source.path.endsWith(QStringLiteral(".xlsx")))
            continue;
        Workbook wb = source.workbook();
        for (int i = 1; i <= wb.sheetCount(); ++i) {
            Sheet& s = wb.sheet(i);
            const std::optional<Area> used = s.usedRange();
            if (!used)
                continue;
            for (int r = used->first.row; r <= used->last.row; ++r)
                for (int c = used->first.col; c <= used->last.col; ++c) {
                    const QString why = fault(s, {r, c});
                    EXPECT_TRUE(why.isEmpty()) << source.path.toStdString() << " sheet " << i << " " << Cell{r, c}.a1().toStdString()
                                               << " «" << s.text({r, c}).toStdString() << "»: " << why.toStdString();
                }
        }
    }
}
