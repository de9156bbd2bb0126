#include "ui/WindowSize.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

namespace {

// The scroll area of ScrollBodyAbove: it asks for the room of all the fields
// (needed) but takes, at the least, a few lines of them.
class BodyScroll : public QScrollArea {
public:
    explicit BodyScroll(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("BodyScroll"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // A click on the body's parts leaves the focus where it is.
        setFocusPolicy(Qt::NoFocus);
    }

    // What shows every field without a scroll bar.
    QSize needed() const
    {
        if (!widget())
            return {};
        QSize s = widget()->minimumSizeHint();
        if (const QLayout* l = widget()->layout())
            s = s.expandedTo(l->totalMinimumSize());
        return s;
    }
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint().expandedTo(needed()) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        const QSize all = needed();
        const int line = fontMetrics().height();
        // Room for the scroll bars that show when the fields are cut.
        const int bar = verticalScrollBar()->sizeHint().width();
        return {std::min(all.width(), 24 * line + bar), std::min(all.height(), 6 * line + bar)};
    }
};

// How much more than its least size a window needs to show every field of
// its scroll areas.
QSize lackOf(const QWidget* window)
{
    QSize lack;
    // The scroll areas of the window's own and of its pages (one page shows
    // at a time).
    // BodyScroll has no meta-object of its own, so a look-up by type would
    // take every scroll area for one: pick ours out by their real type.
    for (const QScrollArea* area : window->findChildren<QScrollArea*>()) {
        const auto* scroll = dynamic_cast<const BodyScroll*>(area);
        if (!scroll)
            continue;
        const QSize more = scroll->needed() - scroll->minimumSizeHint();
        lack = lack.expandedTo(more.expandedTo(QSize(0, 0)));
    }
    return lack;
}

// The designed size, or more where the window's layout needs it, but no
// more than the room it has where the layout lets it be smaller.
QSize fittedSize(const QWidget* window, QSize designed)
{
    QSize size = designed;
    if (const QLayout* layout = window->layout()) {
        const QSize least = layout->totalMinimumSize();
        size = size.expandedTo(least + lackOf(window));
        if (layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
        size = size.boundedTo(RoomFor(window)).expandedTo(least);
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
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show
            || event->type() == QEvent::ParentChange) {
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

void KeepRoomWhenHidden(QWidget* part)
{
    QSizePolicy p = part->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    part->setSizePolicy(p);
}

QSize NeededSize(const QWidget* window)
{
    const QLayout* layout = window->layout();
    return layout ? layout->totalMinimumSize() + lackOf(window) : window->minimumSizeHint();
}

QSize RoomFor(const QWidget* window)
{
    constexpr int kUnbounded = QWIDGETSIZE_MAX;
    if (auto* frame = qobject_cast<const QMdiSubWindow*>(window->parentWidget())) {
        const QMdiArea* area = frame->mdiArea();
        if (!area)
            return {kUnbounded, kUnbounded};
        const QMargins m = frame->contentsMargins();
        // The frame's title bar lies within its margins' top.
        return area->viewport()->size() - QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    if (window->isWindow() && window->screen()) {
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        return window->screen()->availableGeometry().size() - frame;
    }
    return {kUnbounded, kUnbounded};
}

QWidget* ScrollingBody(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new BodyScroll(page);
    auto* body = new QWidget;
    body->setObjectName(page->objectName() + QStringLiteral("Body"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return body;
}

void ScrollBodyAbove(QWidget* window, int keptAtBottom)
{
    auto* layout = qobject_cast<QBoxLayout*>(window->layout());
    if (!layout || layout->count() <= keptAtBottom)
        return;
    auto* scroll = new BodyScroll(window);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("Body"));
    auto* inner = new QBoxLayout(layout->direction(), body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(layout->spacing());
    // The items move in their order; the widgets and the layouts' widgets
    // go with them into the body.
    const int moving = layout->count() - keptAtBottom;
    for (int i = 0; i < moving; ++i) {
        const int stretch = layout->stretch(0);
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            const Qt::Alignment a = item->alignment();
            delete item;
            inner->addWidget(w, stretch, a);
        } else if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            inner->addLayout(l, stretch);
        } else {
            inner->addItem(item);
        }
    }
    scroll->setWidget(body);
    layout->insertWidget(0, scroll, 1);
}

void PlaceInWorkArea(QWidget* window, bool fill)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame around the window (its title and borders) once it is shown.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    QSize size = fill ? area.size() - frame : window->size().boundedTo(area.size() - frame);
    size = size.expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QRect outer = window->frameGeometry();
    outer.moveTo(fill ? area.topLeft()
                      : QPoint(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                               std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()))));
    if (outer.topLeft() != window->frameGeometry().topLeft())
        window->move(outer.topLeft());
}

}  // namespace kv::ui
