// A label that acts as a link on the settings pages: hand cursor, underlined
// while the mouse is over it, clicked() on a left click.
#pragma once

#include <QLabel>

namespace kv::ui {

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setUnderline(bool on);
};

}  // namespace kv::ui
