// The journal settings on a plain list: font and row height of each size,
// the header hidden, horizontal and vertical lines each on its own (drawn
// over the cells), alternating rows with the row bands.
#include "journal/JournalSettings.h"
#include "journal/windows/JournalLook.h"
#include "shell/PersonalOptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

bool lineAt(QTableWidget& list, bool horizontal)
{
    const QImage shot = list.viewport()->grab().toImage();
    const QRect cell = list.visualItemRect(list.item(0, 0));
    const QPoint p = horizontal ? QPoint(cell.center().x(), cell.bottom()) : QPoint(cell.right(), cell.center().y());
    return shot.pixelColor(p) == QColor(0xE2, 0xE2, 0xE2);
}

}  // namespace

TEST(JournalLook, SizesLinesHeaderAndBands)
{
    struct Case {
        int size;
        const char* family;
        int points, height;
    };
    for (const Case c : {Case{1, "Tahoma", 8, 21}, Case{2, "Arial", 10, 22}, Case{3, "Arial", 12, 24}}) {
        int height = 0;
        const QFont f = JournalGridFont(c.size, &height);
        EXPECT_EQ(f.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(f.pointSize(), c.points);
        EXPECT_GE(height, c.height);
    }

    QTableWidget list(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            list.setItem(r, col, new QTableWidgetItem(QString()));
    list.resize(400, 200);
    list.show();
    PersonalOptions o;
    o.GridFontSize = 3;
    o.HideHeaders = true;
    o.HorizontalLines = true;
    o.VerticalLines = false;
    o.BandsShow = int(RowColoring::Rows);
    ApplyJournalListLook(&list, o);
    EXPECT_FALSE(list.horizontalHeader()->isVisibleTo(&list));
    EXPECT_EQ(list.font().pointSize(), 12);
    EXPECT_FALSE(list.showGrid());
    EXPECT_TRUE(list.alternatingRowColors());
    EXPECT_TRUE(lineAt(list, true));
    EXPECT_FALSE(lineAt(list, false));

    o.HideHeaders = false;
    o.HorizontalLines = false;
    o.VerticalLines = true;
    o.BandsShow = 0;
    ApplyJournalListLook(&list, o);  // again: one line painter, new choice
    EXPECT_TRUE(list.horizontalHeader()->isVisibleTo(&list));
    EXPECT_FALSE(list.alternatingRowColors());
    EXPECT_FALSE(lineAt(list, true));
    EXPECT_TRUE(lineAt(list, false));
}
