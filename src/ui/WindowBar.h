// The window bar "Окна" at the bottom of the main window: one checked button
// per numbered child window, exactly one of them down; the buttons wrap onto
// further lines when they do not fit. A caption too long for a button is cut
// at its end, whole in the button's tool tip.
#pragma once

#include <QHash>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace kv::ui {

class FlowLayout;

class TWindowBar : public QWidget {
    Q_OBJECT

public:
    explicit TWindowBar(QWidget* parent = nullptr);

    // Adds the button "btn" + number at the end of the bar.
    QToolButton* addButton(int number, const QString& caption, int iconIndex = 0);
    // Frees the button of a number; nothing when there is none.
    void removeButton(int number);
    // Presses the button of a number; nothing when there is none.
    void setDown(int number);
    QToolButton* button(int number) const;
    // The whole caption of a window's button (its text may be cut short).
    QString caption(int number) const;
    // The longest text a button shows, in pixels.
    static constexpr int kMaxTextWidth = 234;
    int downNumber() const;
    int count() const { return int(m_buttons.size()); }

    void setAccentColors(const QString& hot, const QString& down, const QString& super);

Q_SIGNALS:
    void buttonClicked(int number);

protected:
    void changeEvent(QEvent* e) override;

private:
    void showCaption(QToolButton* b);

    FlowLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    QHash<int, QToolButton*> m_buttons;
};

}  // namespace kv::ui
