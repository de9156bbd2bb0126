/*
 * Dispatches each event inside RunGuarded; when the dispatch throws, handled keeps its false and
 * notify reports the event as unhandled.
 */
#include "ui/GuardedApplication.h"

#include "ui/ErrorReport.h"

namespace kv::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace kv::ui
