// The row under the mouse: painted in the given colour across its cells
// (a cell with a colour of its own keeps it), moved with the mouse, gone
// when the mouse leaves; the model is never written, so no item signal
// fires; trees and tables alike.
#include "ui/RowHover.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A shade unlike the red cell, the black second colour and the plain cells, so comparing one pixel
// tells which of them was painted.
const QColor kLite(200, 230, 255);

// Sends the move straight to the viewport, so the real cursor plays no part; sendEvent returns
// after delivery and the caller can check the hovered row at once.
void moveTo(QAbstractItemView* view, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// Renders the viewport afresh and reads one pixel near the cell's right edge at half height, clear
// of text that starts at the left. A cell spanning x 0 to 99 is read at x 97.
QColor colourAt(QAbstractItemView* view, const QModelIndex& index)
{
    const QImage shot = view->viewport()->grab().toImage();
    const QRect r = view->visualRect(index);
    return shot.pixelColor(r.right() - 2, r.center().y());
}

}  // namespace

TEST(RowHover, TheRowUnderTheMouseIsPaintedAndFollowsIt)
{
    QTableWidget grid(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString()));
    grid.item(2, 2)->setBackground(Qt::red);
    grid.resize(400, 200);
    ui::HighlightRowUnderMouse(&grid, [] { return kLite; });
    // If black replaced the first colour, the kLite checks below would fail.
    ui::HighlightRowUnderMouse(&grid, [] { return QColor(Qt::black); });  // a second call changes nothing
    grid.show();
    // Made after the items are filled, so the red background set above is not counted; a highlight
    // written with setBackground() would be.
    QSignalSpy changed(&grid, &QTableWidget::itemChanged);

    EXPECT_EQ(ui::RowUnderMouse(&grid), -1);
    moveTo(&grid, grid.visualItemRect(grid.item(1, 0)).center());
    EXPECT_EQ(ui::RowUnderMouse(&grid), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(colourAt(&grid, grid.model()->index(1, c)), kLite) << "column " << c;
    EXPECT_NE(colourAt(&grid, grid.model()->index(0, 0)), kLite);

    moveTo(&grid, grid.visualItemRect(grid.item(2, 1)).center());
    EXPECT_EQ(ui::RowUnderMouse(&grid), 2);
    EXPECT_NE(colourAt(&grid, grid.model()->index(1, 0)), kLite) << "the row left is plain again";
    EXPECT_EQ(colourAt(&grid, grid.model()->index(2, 0)), kLite);
    EXPECT_EQ(colourAt(&grid, grid.model()->index(2, 2)), QColor(Qt::red)) << "a cell's own colour stays";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid.viewport(), &leave);
    EXPECT_EQ(ui::RowUnderMouse(&grid), -1);
    EXPECT_NE(colourAt(&grid, grid.model()->index(2, 0)), kLite);
    EXPECT_EQ(changed.count(), 0) << "hovering writes nothing into the items";
}

TEST(RowHover, TreesAndAnInvalidColour)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setRootIsDecorated(false);
    for (int r = 0; r < 3; ++r)
        new QTreeWidgetItem(&tree, {QStringLiteral("Столбец %1").arg(r), QString()});
    tree.resize(300, 200);
    QColor colour = kLite;
    // The colour is captured by reference, so assigning to the variable later changes what the
    // next painting gets without another call.
    ui::HighlightRowUnderMouse(&tree, [&colour] { return colour; });
    tree.show();
    moveTo(&tree, tree.visualItemRect(tree.topLevelItem(0)).center());
    EXPECT_EQ(ui::RowUnderMouse(&tree), 0);
    // Column 1 holds empty texts, so no glyph can cover the pixel read.
    EXPECT_EQ(colourAt(&tree, tree.model()->index(0, 1)), kLite);
    colour = QColor();  // no colour: nothing painted
    EXPECT_NE(colourAt(&tree, tree.model()->index(0, 1)), kLite);
    // Three rows do not reach the bottom of a 200 pixel tree, so this point lies on no item.
    moveTo(&tree, QPoint(5, tree.viewport()->height() - 2));  // below the rows
    EXPECT_EQ(ui::RowUnderMouse(&tree), -1);
}
