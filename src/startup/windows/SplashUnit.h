// The splash window shown while the program's shared windows are created.
#pragma once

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
    // A line under the title telling what the start is waiting for ("" hides
    // it); painted at once, since a wait on the interface thread follows.
    void SetStatus(const QString& text);

    int position() const;
    bool messageVisible() const;

    QLabel* IMG = nullptr;
    QProgressBar* PB = nullptr;
    QProgressBar* PBT = nullptr;
    QLabel* MSG = nullptr;
    QLabel* Status = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// The single splash of this run, while it exists.
extern TSplashForm* SplashForm;

// Whether the Ctrl (Shift) key is held down now.
bool IsCtrlDown();
bool IsShiftDown();

}  // namespace kv
