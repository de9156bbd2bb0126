/*
 * Widens the content-based section sizes of a table header so that a section sized to its contents
 * fits the widest line of its caption.
 */
#include "ui/CaptionHeader.h"

#include <QTableView>

namespace kv::ui {

namespace {

// The room on both sides of a caption.
constexpr int kCaptionMargins = 8;

}  // namespace

TCaptionHeader::TCaptionHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

TCaptionHeader* TCaptionHeader::Install(QTableView* table)
{
    // The table deletes its former header here, so connections and resize modes set on that one
    // are lost.
    auto* header = new TCaptionHeader(table);
    table->setHorizontalHeader(header);
    return header;
}

int TCaptionHeader::CaptionsWidth() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            width += sectionSizeFromContents(i).width();
    return width;
}

QSize TCaptionHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return size;
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    int widest = 0;
    // A caption may hold line breaks, so each line is measured: with lines of 30 and 50 pixels and
    // a base width of 52, the section gets 50 + 8 = 58.
    for (const QString& line : caption.split(u'\n'))
        widest = qMax(widest, fontMetrics().horizontalAdvance(line));
    if (widest > 0)
        size.setWidth(qMax(size.width(), widest + kCaptionMargins));
    return size;
}

}  // namespace kv::ui
