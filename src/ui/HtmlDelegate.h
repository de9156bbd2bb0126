// Cells whose text is HTML (bold and coloured marks), as the grids of the
// program write them: "Ромашка <b>Холдинг</b>", a found word in red.
#pragma once

#include <QStyledItemDelegate>

namespace kv::ui {

class THtmlDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit THtmlDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The text of a cell's HTML without its marks.
QString PlainCellText(const QString& html);

}  // namespace kv::ui
