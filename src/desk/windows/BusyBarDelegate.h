// The status cell of the occupancy board drawn as a bar filled to the day's
// value: for a busy day the filled part in the accent's dark colour and the
// rest white, for a free day the other way round. The value itself is not
// written over the bar, except for a day taken more than whole (over 100 %),
// whose sum is shown.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace kv {

class TBusyBarDelegate : public QStyledItemDelegate {
public:
    // Roles of the cell: the busy mark (bool) and the value (int); a cell
    // without a value has no status and draws no bar.
    static constexpr int BusyRole = Qt::UserRole;
    static constexpr int PercentRole = Qt::UserRole + 1;

    TBusyBarDelegate(const QColor& dark, QObject* parent) : QStyledItemDelegate(parent), m_dark(dark) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width of the filled part of a bar of the given width.
    static int Filled(int width, int percent);

private:
    QColor m_dark;
};

}  // namespace kv
