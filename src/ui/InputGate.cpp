#include "ui/InputGate.h"

#include <QApplication>
#include <QEvent>

namespace kv::ui {

namespace {

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The widget or the window part the receiver belongs to: a shortcut goes to
// its action, which belongs to the widget that holds it.
QWidget* widgetOf(QObject* o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    return nullptr;
}

bool within(const QWidget* w, const QWidget* top)
{
    for (; w && top; w = w->parentWidget())
        if (w == top)
            return true;
    return false;
}

}  // namespace

InputOnlyTo::InputOnlyTo(QWidget* keep) : m_keep(keep)
{
    qApp->installEventFilter(this);
}

InputOnlyTo::~InputOnlyTo()
{
    qApp->removeEventFilter(this);
}

bool InputOnlyTo::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_keep || !isInput(event->type()))
        return false;
    // The platform's window objects pass the input on to their widgets,
    // which are judged then.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut)
        return false;
    const QWidget* w = widgetOf(watched);
    if (!w)
        return false;
    if (within(w, m_keep) || within(w, QApplication::activeModalWidget()) || within(w, QApplication::activePopupWidget()))
        return false;
    // A close the program asks for of a window of its own (a dialog ending
    // itself) is no input; only other windows' close requests are dropped.
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    return true;
}

}  // namespace kv::ui
