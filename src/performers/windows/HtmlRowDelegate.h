// Draws the text of a grid's cells as the program's light markup (a bold
// name and plain text after it), in the grid's colours.
#pragma once

#include <QStyledItemDelegate>

namespace kv {

class THtmlRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kv
