// The splash window shown while the program's shared windows are created.
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace kv {

class TSplashForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSteps = 17;

    explicit TSplashForm(QWidget* parent = nullptr);

    // One step forward; repaints at once.
    void UpPB();
    // Runs the bars to the end.
    void Fill();
    // The line under the bars telling what the start is waiting for ("" for
    // nothing); painted at once, since a wait on the interface thread follows.
    void SetStatus(const QString& text);

    int position() const;
    bool messageVisible() const;

    QProgressBar* PB = nullptr;
    QProgressBar* PBT = nullptr;
    QLabel* MSG = nullptr;
    // One line under the bars: what the start is doing now; empty as designed.
    QLabel* StatusText = nullptr;

protected:
    // The splash picture fills the window behind the bars.
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QPixmap m_picture;
};

// The single splash of this run, while it exists.
extern TSplashForm* SplashForm;

// Whether the Ctrl (Shift) key is held down now.
bool IsCtrlDown();
bool IsShiftDown();

}  // namespace kv
