#pragma once

#include <functional>

namespace kv {

class TDesktopForm;

// Binds the ribbon commands of every subsystem's windows to the main window
// (each subsystem's windows library offers its Bind...Commands); the program
// hands it in, so that the start knows no other subsystem's windows.
using CommandBinder = std::function<void(TDesktopForm&)>;
// Opens the windows that stand in the main window from the sign-in on (the
// orders journal); the program hands it in as well.
using FirstWindows = std::function<void(TDesktopForm&)>;

// The program: from process start to the end of the message loop.
int RunKalvaro(int argc, char** argv, const CommandBinder& bindCommands = {},
               const FirstWindows& openFirstWindows = {});

}  // namespace kv
