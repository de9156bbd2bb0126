#include "ui/WindowSize.h"

#include <QEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

namespace {

// The designed size, or more where the window's layout needs it.
QSize fittedSize(const QWidget* window, QSize designed)
{
    QSize size = designed;
    if (const QLayout* layout = window->layout()) {
        size = size.expandedTo(layout->totalMinimumSize());
        if (layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    }
    return size;
}

// Refits the window whenever its layout asks to be redone and when it is
// shown (its nested layouts are up to date only then).
class DesignedSize : public QObject {
public:
    DesignedSize(QWidget* window, QSize designed) : QObject(window), m_designed(designed)
    {
        window->installEventFilter(this);
        window->setFixedSize(designed);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            window->setFixedSize(fittedSize(window, m_designed));
        }
        return false;
    }

private:
    QSize m_designed;
};

// Watches the window for the frame it gets, and the frame for a change of
// the window's least size (the window's layout asks the frame's to be redone).
class FrameAround : public QObject {
public:
    explicit FrameAround(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        watchFrame();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::ParentChange)
            watchFrame();
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void watchFrame()
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
        if (frame == m_frame)
            return;
        if (m_frame)
            m_frame->removeEventFilter(this);
        m_frame = frame;
        if (m_frame)
            m_frame->installEventFilter(this);
        fit();
    }

    void fit()
    {
        if (!m_frame)
            return;
        const QSize least = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
        const QMargins m = m_frame->contentsMargins();
        const QSize framed = least + QSize(m.left() + m.right(), m.top() + m.bottom());
        if (m_frame->minimumSize() != framed)
            m_frame->setMinimumSize(framed);  // grows the frame when it is smaller
    }

    QWidget* m_window;
    QPointer<QMdiSubWindow> m_frame;
};

}  // namespace

void SetDesignedSize(QWidget* window, QSize designed)
{
    // A window designed anew (a card that hides a part of itself) keeps the
    // last size only.
    const QString name = QStringLiteral("kvDesignedSize");
    for (QObject* old : window->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        delete old;
    (new DesignedSize(window, designed))->setObjectName(name);
}

void KeepFrameAround(QWidget* window)
{
    new FrameAround(window);
}

}  // namespace kv::ui
