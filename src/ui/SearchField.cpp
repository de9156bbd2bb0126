/*
 * Ties a search field to its companion widget through an event filter on the field.
 * FollowSearchFocus creates the filter as a child of the field, so it lives as long as the field
 * does, and from then on focus and key events drive everything.
 */
#include "ui/SearchField.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kv::ui {

namespace {

class SearchFocus : public QObject {
public:
    SearchFocus(QLineEdit* field, QWidget* next, std::function<bool()> allowed, bool emptyOnEntry)
        : QObject(field), m_field(field), m_next(next), m_allowed(std::move(allowed)), m_emptyOnEntry(emptyOnEntry)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (m_emptyOnEntry)
                m_field->clear();
            // The permission is asked anew at each entry, so it may change between visits.
            if (m_next)
                m_next->setVisible(!m_allowed || m_allowed());
        } else if (event->type() == QEvent::FocusOut && m_next) {
            // The 200 ms leave time for a click on the widget to arrive. If the focus is back in
            // the field by then, the widget stays; if the widget is destroyed first, the timer
            // never fires.
            QTimer::singleShot(200, m_next, Guard([field = m_field, next = m_next] {
                if (!field->hasFocus())
                    next->hide();
            }));
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                m_field->clear();
                // Taken here, so the field does not also run its own Ctrl+Backspace.
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit* m_field;
    QWidget* m_next;
    std::function<bool()> m_allowed;
    bool m_emptyOnEntry;
};

}  // namespace

void FollowSearchFocus(QLineEdit* field, QWidget* next, std::function<bool()> allowed, bool emptyOnEntry)
{
    if (next)
        KeepRoomWhenHidden(next);
    // The field is used unchecked and must not be null; only the companion may be.
    field->installEventFilter(new SearchFocus(field, next, std::move(allowed), emptyOnEntry));
}

}  // namespace kv::ui
