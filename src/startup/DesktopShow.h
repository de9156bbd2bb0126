// What happens when the main window is first shown: the sign-in, the
// one-shot script, the screen rule and the timers; and the background send
// run.
#pragma once

#include "platform/sys/SecretStore.h"

namespace kv {

class TDesktopForm;
class TSplashForm;

// The interactive start after the main window is shown. False when the user
// closed the sign-in without signing in: the program then ends.
bool RunDesktopShow(TDesktopForm& desktop, TSplashForm* splash, SecretStore* secrets);

// The background send run; returns the exit code. A run that finds another
// one still working ends at once.
int RunSendMode(TDesktopForm& desktop);

// The commands of these windows on the ribbon: the about box and the care of
// the database file.
void BindStartupCommands(TDesktopForm& desktop);

// The about box, with the running program's version.
void ShowAboutBox(TDesktopForm& desktop);

}  // namespace kv
