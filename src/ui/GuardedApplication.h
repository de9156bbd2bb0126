// The program's application object. Every event goes through its one guard,
// and with it every handler a control, a menu, a timer or a queued call
// runs: an error that leaves a handler is shown as the program's general
// error message (RunGuarded) and the program goes on. Qt's own code is never
// unwound past the event being dispatched.
#pragma once

#include <QApplication>

namespace kv::ui {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kv::ui
