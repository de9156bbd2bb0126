/*
 * Paints a colour under the row beneath the mouse by watching the events of the view's viewport.
 * HighlightRowUnderMouse hangs one RowHover on the view as a child, and RowUnderMouse finds it
 * again by its object name. A mouse move stores the new row and asks for a repaint; the paint
 * event then passes through the filter before the view handles it, so the fill lies beneath the
 * cells.
 */
#include "ui/RowHover.h"

#include "ui/ViewportWatch.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>

namespace kv::ui {

namespace {

class RowHover : public QObject {
public:
    RowHover(QAbstractItemView* view, std::function<QColor()> color)
        : QObject(view), m_view(view), m_watch(view), m_color(std::move(color))
    {
        // hoverOf looks for this very name, so the two must change together.
        setObjectName(QStringLiteral("RowUnderMouse"));
        // Without tracking, move events arrive only while a button is held down.
        view->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
    }

    int row() const { return m_row.isValid() ? m_row.row() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_watch.from(watched))
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            setRow(m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
            setRow({});
            break;
        case QEvent::Paint:
            paintRow();
            break;
        default:
            break;
        }
        // The event always goes on to the view, which still has to draw its cells over the fill.
        return false;
    }

private:
    QRect rowRect() const
    {
        QRect r;
        if (!m_row.isValid())
            return r;
        const QAbstractItemModel* model = m_row.model();
        // Joins the cells of every column, so the result does not depend on the order in which the
        // columns are shown.
        for (int c = 0; c < model->columnCount(m_row.parent()); ++c)
            r = r.united(m_view->visualRect(m_row.sibling(m_row.row(), c)));
        return r;
    }

    void setRow(const QModelIndex& index)
    {
        // The row is remembered by its first column, so moving between cells of one row counts as
        // no change and repaints nothing.
        const QModelIndex first = index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
        if (QModelIndex(m_row) == first)
            return;
        // The old row must be marked for repaint before m_row changes, or its colour would stay
        // behind.
        m_view->viewport()->update(rowRect());
        m_row = first;
        m_view->viewport()->update(rowRect());
    }

    void paintRow()
    {
        const QColor c = m_color ? m_color() : QColor();
        const QRect r = rowRect();
        if (!c.isValid() || r.isEmpty())
            return;
        // A viewport may be painted on only during its paint event. This painter ends on return,
        // before the view opens its own.
        QPainter p(m_view->viewport());
        p.fillRect(r, c);
    }

    QAbstractItemView* m_view;
    ViewportWatch m_watch;
    std::function<QColor()> m_color;
    // Persistent, so it follows its row when others are inserted or sorted and turns invalid when
    // the row is removed.
    QPersistentModelIndex m_row;
};

}  // namespace

namespace {

RowHover* hoverOf(const QAbstractItemView* view)
{
    return view ? dynamic_cast<RowHover*>(
                      view->findChild<QObject*>(QStringLiteral("RowUnderMouse"), Qt::FindDirectChildrenOnly))
                : nullptr;
}

}  // namespace

void HighlightRowUnderMouse(QAbstractItemView* view, std::function<QColor()> color)
{
    // A second call on the same view changes nothing: the first colour function stays.
    if (view && !hoverOf(view))
        new RowHover(view, std::move(color));
}

int RowUnderMouse(const QAbstractItemView* view)
{
    const RowHover* h = hoverOf(view);
    return h ? h->row() : -1;
}

}  // namespace kv::ui
