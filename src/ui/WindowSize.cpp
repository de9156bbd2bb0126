#include "ui/WindowSize.h"

#include <QEvent>
#include <QLayout>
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

}  // namespace

void SetDesignedSize(QWidget* window, QSize designed)
{
    new DesignedSize(window, designed);
}

}  // namespace kv::ui
