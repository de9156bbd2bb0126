/*
 * Paints grid cells whose Qt::UserRole data holds markup through a QTextDocument, and leaves cells
 * without it to QStyledItemDelegate. paint and sizeHint build the document with the same helper,
 * so both work with the same margin and markup.
 */
#include "performers/windows/HtmlRowDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace kv {

namespace {

void prepareDocument(QTextDocument& doc, const QStyleOptionViewItem& option, const QString& html)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(2);
    doc.setHtml(html);
}

}  // namespace

void THtmlRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString html = index.data(Qt::UserRole).toString();
    if (html.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text, then the text.
    opt.text.clear();
    // With the text cleared, the style draws the rest of the cell, such as its background and
    // selection, and no plain text lies under the markup.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextDocument doc;
    prepareDocument(doc, opt, html);
    QAbstractTextDocumentLayout::PaintContext ctx;
    const bool selected = opt.state & QStyle::State_Selected;
    ctx.palette.setColor(QPalette::Text, opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    painter->save();
    // Centres the text vertically: a rectangle 30 high and a document 20 high give an offset of 5.
    // qMax keeps a taller document at the top edge, so its beginning stays visible.
    painter->translate(r.left(), r.top() + qMax(0, (r.height() - int(doc.size().height())) / 2));
    painter->setClipRect(QRect(0, 0, r.width(), r.height()));
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize THtmlRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString html = index.data(Qt::UserRole).toString();
    if (html.isEmpty())
        return QStyledItemDelegate::sizeHint(option, index);
    QTextDocument doc;
    prepareDocument(doc, option, html);
    return QSize(int(doc.idealWidth()), int(doc.size().height()));
}

}  // namespace kv
