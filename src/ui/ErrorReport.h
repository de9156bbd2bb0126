// The application's default error message: what the user sees when a command
// fails with an error that nothing on its way handled. Qt's event loop must
// not be unwound by an exception: every event, and with it every handler, is
// dispatched through RunGuarded by the program's application object
// (GuardedApplication.h); code may also call it around work of its own.
#pragma once

#include <QString>

#include <functional>

namespace kv::ui {

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the way the message is shown (a plain message box until the main
// window installs its own).
void SetApplicationErrorReporter(ErrorReporter reporter);
void ShowApplicationError(const QString& message);

// Runs work; an error it throws is shown as the application's error message
// and false returned.
bool RunGuarded(const std::function<void()>& work);

}  // namespace kv::ui
