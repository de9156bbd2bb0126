/*
 * Turns the enter, leave and release events of a label into an underline and a clicked() signal.
 */
#include "ui/LinkLabel.h"

#include <QMouseEvent>

namespace kv::ui {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: #0067B0;"));
}

void TLinkLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TLinkLabel::enterEvent(QEnterEvent* e)
{
    setUnderline(true);
    QLabel::enterEvent(e);
}

void TLinkLabel::leaveEvent(QEvent* e)
{
    setUnderline(false);
    QLabel::leaveEvent(e);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // A press dragged off the label and released outside it counts as no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(e);
}

}  // namespace kv::ui
