/*
 * Paints an occupancy cell in layers: the cell background, then a bar for the whole day, then the
 * filled share over it, then the frame. The two values come from the model through BusyRole and
 * PercentRole, and the cell's own text is not drawn. Filled turns the percentage into pixels.
 */
#include "desk/windows/BusyBarDelegate.h"

#include <QPainter>

#include <algorithm>

namespace kv {

// The percentage is held to 0 to 100 and the division rounds down: 55 px at 50 % gives 27, and 150
// % gives the full 55.
int TBusyBarDelegate::Filled(int width, int percent)
{
    return width * std::clamp(percent, 0, 100) / 100;
}

void TBusyBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QVariant value = index.data(PercentRole);
    const QVariant mark = index.data(BusyRole);
    if (mark.isValid() && value.isValid()) {
        const int percent = value.toInt();
        const bool busy = mark.toBool();
        // drawRect with a thin pen reaches one pixel past the rectangle on the right and below, so
        // 4 there leaves the same 3 px gap as on the left and top.
        const QRect bar = option.rect.adjusted(3, 3, -4, -4);
        const int filled = Filled(bar.width(), percent);
        const QColor white(Qt::white);
        painter->fillRect(bar, busy ? white : m_dark);
        painter->fillRect(QRect(bar.left(), bar.top(), filled, bar.height()), busy ? m_dark : white);
        painter->setPen(m_dark);
        painter->drawRect(bar);
        // A day taken more than whole shows its sum.
        if (percent > 100) {
            QFont f = option.font;
            f.setBold(true);
            painter->setFont(f);
            painter->setPen(busy ? white : m_dark);
            painter->drawText(bar, Qt::AlignCenter, QStringLiteral("%1 %").arg(percent));
        }
    }
    painter->restore();
}

}  // namespace kv
