// What an event filter on an item view's viewport needs to tell its events
// apart safely. A view deletes its viewport only once its own parts are
// gone, and the viewport still sends events while it is deleted: the view
// is then no more than a QWidget, and asking it anything of a view is not
// allowed. So the view and its viewport are kept as they were when the
// filter was set, and an event counts only while the view is whole.
#pragma once

#include <QAbstractScrollArea>

namespace kv::ui {

class ViewportWatch {
public:
    explicit ViewportWatch(QAbstractScrollArea* view) : m_view(view), m_viewport(view->viewport()) {}

    // Whether `watched` is the viewport and its view is whole.
    bool from(const QObject* watched) const
    {
        return watched == m_viewport && qobject_cast<const QAbstractScrollArea*>(m_view) != nullptr;
    }

private:
    const QObject* m_view;
    const QObject* m_viewport;
};

}  // namespace kv::ui
