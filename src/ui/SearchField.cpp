#include "ui/SearchField.h"
#include "ui/WindowSize.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kv::ui {

namespace {

class SearchFocus : public QObject {
public:
    SearchFocus(QLineEdit* field, QWidget* next, std::function<bool()> allowed)
        : QObject(field), m_field(field), m_next(next), m_allowed(std::move(allowed))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_field->clear();
            m_next->setVisible(!m_allowed || m_allowed());
        } else if (event->type() == QEvent::FocusOut) {
            QTimer::singleShot(200, m_next, [field = m_field, next = m_next] {
                if (!field->hasFocus())
                    next->hide();
            });
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Backspace && (k->modifiers() & Qt::ControlModifier)) {
                m_field->clear();
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit* m_field;
    QWidget* m_next;
    std::function<bool()> m_allowed;
};

}  // namespace

void FollowSearchFocus(QLineEdit* field, QWidget* next, std::function<bool()> allowed)
{
    KeepRoomWhenHidden(next);
    field->installEventFilter(new SearchFocus(field, next, std::move(allowed)));
}

}  // namespace kv::ui
