/*
 * Lets a window take files dropped on it. TFileDropTarget filters the window's drag and drop
 * events, and on a drop wraps the event in a TFileCatcher, which collects the local paths for the
 * handler. AcceptFilesAsCopy settles the action both during the drag and at the drop. The catcher
 * keeps a pointer to the event, so it must not outlive the event's handling.
 */
#include "ui/UFileCatcher.h"

#include "ui/ErrorReport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kv::ui {

TFileCatcher::TFileCatcher(QDropEvent* drop, QWidget* target)
    : m_drop(drop), m_target(target), m_files(LocalFiles(drop ? drop->mimeData() : nullptr))
{
}

TFileCatcher::~TFileCatcher()
{
    // Finishing the drop: the source learns that the files were taken, as
    // copies.
    if (m_drop)
        AcceptFilesAsCopy(m_drop);
}

bool TFileCatcher::GetDropPosition(QPoint& point) const
{
    // Without a drop, point is left untouched. Otherwise it is filled in even when the result is
    // false because it lies outside the target.
    if (!m_drop)
        return false;
    point = m_drop->position().toPoint();
    return m_target && m_target->rect().contains(point);
}

QStringList TFileCatcher::LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

bool AcceptFilesAsCopy(QDropEvent* event)
{
    // A move accepted would have the file manager remove the files, while
    // the windows only note where they lie and read them later (an order's
    // files when it is saved).
    const Qt::DropActions offered = event->possibleActions();
    // Copy is preferred to link; a source that offers a move alone is refused.
    if (offered & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (offered & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

TFileDropTarget::TFileDropTarget(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
}

TFileDropTarget::~TFileDropTarget()
{
    m_window->removeEventFilter(this);
    m_window->setAcceptDrops(false);
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Drags without local files are refused. Returning true keeps these events from the
        // window's own handlers.
        if (TFileCatcher::LocalFiles(e->mimeData()).isEmpty() || !AcceptFilesAsCopy(e))
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!AcceptFilesAsCopy(e))
            return true;
        RunGuarded([&] {
            // Lives for this block alone: its destructor confirms the copy once the handler is
            // done.
            TFileCatcher catcher(e, m_window);
            if (catcher.GetDroppedCount() > 0 && m_handler)
                m_handler(catcher);
        });
        return true;
    }
    default:
        return false;
    }
}

}  // namespace kv::ui
