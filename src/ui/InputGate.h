// While a run holds a transaction open and lets the event loop turn (to draw
// its progress and to hear its stop button), a save in another window would
// go into that transaction and be undone with it when the run is stopped or
// fails, after its window had said it was saved. For the run's length the
// user's input reaches only the run's window, the dialogs it shows and the
// menus opened in it; clicks, keys, shortcuts and close requests meant for
// the other windows are dropped.
//
//   const ui::InputOnlyTo gate(this);
//   source.Run(…, [this](int done, int) { …; QCoreApplication::processEvents(); return !m_stop; });
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv::ui {

class InputOnlyTo : public QObject {
public:
    explicit InputOnlyTo(QWidget* keep);
    ~InputOnlyTo() override;
    InputOnlyTo(const InputOnlyTo&) = delete;
    InputOnlyTo& operator=(const InputOnlyTo&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_keep;
};

}  // namespace kv::ui
