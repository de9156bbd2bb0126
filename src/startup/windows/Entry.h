#pragma once

namespace kv {

class TDesktopForm;
class TSplashForm;

// The shared windows that live for the whole run, after the main window and
// in this order: the question, information, long-message and input dialogs;
// the splash moves one step on after each.
void CreateSharedWindows(TDesktopForm& desktop, TSplashForm& splash);

// The program: from process start to the end of the message loop.
int RunKalvaro(int argc, char** argv);

}  // namespace kv
