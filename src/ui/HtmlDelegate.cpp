/*
 * Paints and measures item view cells through a QTextDocument made anew for each call. Both paint
 * and sizeHint fill a copy of the option from the index and hand it to the same layout helper, so
 * the measured size fits what is drawn. PlainCellText turns the same kind of HTML back into text.
 */
#include "ui/HtmlDelegate.h"

#include "shell/HtmlText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace kv::ui {

namespace {

// The cell's text laid out in one line in the cell's font.
void layOut(QTextDocument& doc, const QStyleOptionViewItem& option)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(2);
    QTextOption o = doc.defaultTextOption();
    o.setWrapMode(QTextOption::NoWrap);
    doc.setDefaultTextOption(o);
    doc.setHtml(WithoutOutsideResources(option.text));
}

}  // namespace

void THtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    layOut(doc, opt);
    // The frame, the selection and the icon as usual, without the text.
    const QString text = opt.text;
    // With the text left in, the style would draw the raw HTML source under the document. It is
    // put back afterwards because the text rectangle is asked for with the full option.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    opt.text = text;

    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    QAbstractTextDocumentLayout::PaintContext ctx;
    const bool selected = opt.state & QStyle::State_Selected;
    ctx.palette.setColor(QPalette::Text, opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    // A document 20 high in a cell 30 high starts 5 lower; one taller than the cell starts at its
    // top and is clipped below.
    painter->translate(r.left(), r.top() + qMax(0, (r.height() - int(doc.size().height())) / 2));
    painter->setClipRect(QRect(0, 0, r.width(), r.height()));
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize THtmlDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    layOut(doc, opt);
    return QSize(int(doc.idealWidth()) + 8, qMax(int(doc.size().height()), QStyledItemDelegate::sizeHint(option, index).height()));
}

QString PlainCellText(const QString& html)
{
    // Without a tag or an entity the string is its own plain text and needs no parsing.
    if (!html.contains(u'<') && !html.contains(u'&'))
        return html;
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

}  // namespace kv::ui
