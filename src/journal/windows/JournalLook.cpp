/*
 * Gives a table view its font, row height, header style, banding and grid lines from the user's
 * options. The lines come from an event filter on the list's viewport: it lets the view paint its
 * cells, then draws over them, whatever delegate the list uses. Applying the look to the same list
 * again reuses that filter and only sets its two switches.
 */
#include "journal/windows/JournalLook.h"

#include "journal/JournalSettings.h"
#include "shell/PersonalOptions.h"
#include "ui/ViewportWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace kv {

namespace {

const QColor kLineColour(0xE2, 0xE2, 0xE2);

// Draws the chosen grid lines over the list's cells after they are painted.
class GridLines : public QObject {
public:
    GridLines(QTableView* list) : QObject(list), m_list(list), m_watch(list)
    {
        setObjectName(QStringLiteral("JournalGridLines"));
        list->viewport()->installEventFilter(this);
    }
    bool horizontal = true;
    bool vertical = true;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!m_watch.from(watched) || e->type() != QEvent::Paint || (!horizontal && !vertical))
            return false;
        // The view paints its cells first (the event passed on without this
        // filter), then the lines go on top within the same paint.
        m_list->viewport()->removeEventFilter(this);
        // The event has to go out with the filter off, or sendEvent would bring it straight back
        // here without end; the next line puts the filter back for later paints.
        QCoreApplication::sendEvent(m_list->viewport(), e);
        m_list->viewport()->installEventFilter(this);
        QPainter p(m_list->viewport());
        p.setPen(kLineColour);
        const int rows = m_list->model() ? m_list->model()->rowCount() : 0;
        const int columns = m_list->model() ? m_list->model()->columnCount() : 0;
        // Ends as the lower edge of the last shown row in view, so the vertical lines stop there
        // instead of running on below a short list.
        int bottom = 0;
        for (int r = 0; r < rows; ++r) {
            if (m_list->isRowHidden(r))
                continue;
            const int y = m_list->rowViewportPosition(r) + m_list->rowHeight(r) - 1;
            if (y < 0)
                continue;
            if (y > m_list->viewport()->height())
                break;
            bottom = y;
            if (horizontal)
                p.drawLine(0, y, m_list->viewport()->width(), y);
        }
        if (vertical && rows > 0)
            for (int c = 0; c < columns; ++c) {
                if (m_list->isColumnHidden(c))
                    continue;
                const int x = m_list->columnViewportPosition(c) + m_list->columnWidth(c) - 1;
                p.drawLine(x, 0, x, bottom);
            }
        // The cells are painted already; true keeps the same event from painting them again over
        // the lines.
        return true;
    }

private:
    QTableView* m_list;
    ui::ViewportWatch m_watch;
};

}  // namespace

QFont JournalGridFont(int gridFontSize, int* rowHeight)
{
    QFont f;
    int height = 22;
    switch (gridFontSize) {
    case 1:
        f = QFont(QStringLiteral("Tahoma"), 8);
        height = 21;
        break;
    case 3:
        f = QFont(QStringLiteral("Arial"), 12);
        height = 24;
        break;
    default:
        f = QFont(QStringLiteral("Arial"), 10);
        break;
    }
    // A font 20 pixels high needs 26, which wins over a listed 22; one 14 high needs 20 and the
    // row stays at 22. A null rowHeight asks for the font alone.
    if (rowHeight)
        *rowHeight = qMax(height, QFontMetrics(f).height() + 6);
    return f;
}

void ApplyJournalListLook(QTableView* list, const PersonalOptions& o)
{
    int rowHeight = 22;
    list->setFont(JournalGridFont(o.GridFontSize, &rowHeight));
    list->verticalHeader()->setDefaultSectionSize(rowHeight);
    list->horizontalHeader()->setVisible(!o.HideHeaders);
    list->horizontalHeader()->setStyleSheet(
        o.TitleLines ? QStringLiteral("QHeaderView::section { border: none; border-right: 1px solid #E2E2E2; "
                                      "border-bottom: 1px solid #E2E2E2; padding: 2px; }")
                     : QString());
    list->setShowGrid(false);
    // GridLines has no Q_OBJECT, so it is found by object name as a plain QObject and then cast;
    // on the first call nothing is found and the cast gives null.
    auto* lines = dynamic_cast<GridLines*>(
        list->findChild<QObject*>(QStringLiteral("JournalGridLines"), Qt::FindDirectChildrenOnly));
    if (!lines)
        lines = new GridLines(list);
    lines->horizontal = o.HorizontalLines;
    lines->vertical = o.VerticalLines;
    list->setAlternatingRowColors(RowColoring(o.BandsShow) == RowColoring::Rows);
    list->viewport()->update();
}

}  // namespace kv
