// The common frame of the shared message and input dialogs: a dialog of the
// size it was designed with, 524 pixels wide, that grows when its text needs
// more room; a white body over a button strip; its answer in Tag; placed over
// the main window or the screen as the caller asks.
#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;

namespace kv {

class TSharedDialog : public QDialog {
    Q_OBJECT

public:
    enum class Placement { OwnerFormCenter, ScreenCenter };

    static constexpr int kWidth = 524;

    // The answer: 1 for yes or OK, 0 otherwise.
    int Tag = 0;
    // Where the next showing puts the window (it stays as set).
    Placement Position = Placement::OwnerFormCenter;

protected:
    // clientHeight: the designed height, the least the dialog has.
    TSharedDialog(QWidget* parent, int clientHeight);

    // The big glyph at the left ("!" or "?").
    QLabel* makeIcon(const QString& glyph);
    // Lays the glyph and the message side by side in the body; the message
    // takes the room left and wraps its lines.
    QHBoxLayout* placeMessage(QLabel* icon, QLabel* message);
    // The strip at the bottom that holds the buttons.
    QWidget* buttonStrip() const { return m_strip; }
    QHBoxLayout* buttonLayout() const { return m_stripLayout; }
    QWidget* body() const { return m_body; }

    void showEvent(QShowEvent* e) override;

private:
    QWidget* m_body = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
};

}  // namespace kv
