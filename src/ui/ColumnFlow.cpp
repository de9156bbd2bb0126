/*
 * Lays out items from left to right at their size hints and starts a new row when the next one
 * would pass the right edge. The same routine, place, measures for heightForWidth and positions
 * for setGeometry, so the height asked for and the height used follow one rule. Items that report
 * themselves empty, such as hidden widgets, take neither room nor spacing.
 */
#include "ui/ColumnFlow.h"

#include <QWidget>

namespace kv::ui {

TColumnFlow::TColumnFlow(QWidget* parent, int columnSpacing, int rowSpacing)
    : QLayout(parent), m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TColumnFlow::~TColumnFlow()
{
    // The layout owns its items, though not the widgets they hold; takeAt returns null once the
    // list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TColumnFlow::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int TColumnFlow::count() const
{
    return int(m_items.size());
}

QLayoutItem* TColumnFlow::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* TColumnFlow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations TColumnFlow::expandingDirections() const
{
    return {};
}

bool TColumnFlow::hasHeightForWidth() const
{
    return true;
}

int TColumnFlow::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), true);
}

QSize TColumnFlow::minimumSize() const
{
    // As narrow as the widest column; as high as the columns one below the
    // other need then.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

QSize TColumnFlow::sizeHint() const
{
    // All columns in one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        if (width > 0)
            width += m_columnSpacing;
        width += item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TColumnFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, false);
}

int TColumnFlow::place(const QRect& rect, bool measureOnly) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // right() is the last pixel inside, hence the + 1: in a width of 500 with spacing 20, two
        // columns of 240 end exactly at 500 and fit. The first test keeps a column wider than the
        // area from leaving an empty row above it.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_rowSpacing;
            rowHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_columnSpacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added: rows of 100 and 80 with
    // spacing 10 and no margins give 110 + 80 = 190.
    return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace kv::ui
