// What happens when the main window is first shown: the sign-in, the
// one-shot script, the screen rule and the timers; and the background send
// run.
#pragma once

#include "platform/sys/SecretStore.h"

#include <functional>

namespace kv {

class AppContext;
class TDesktopForm;
class TDesktopLife;
class TSplashForm;

// The interactive start after the main window is shown: the sign-in, then
// the first windows (the orders journal, opened by openFirstWindows), the
// one-shot script and the timers. False when the user closed the sign-in
// without signing in: the program then ends.
bool RunDesktopShow(TDesktopForm& desktop, TDesktopLife& life, TSplashForm* splash, SecretStore* secrets,
                    const std::function<void(TDesktopForm&)>& openFirstWindows = {});

// Small screens (up to 800 pixels high): the main window maximised and the
// ribbon collapsed to its tabs (a click on a tab drops its groups down; the
// user may pin them open).
void ApplySmallScreenRule(TDesktopForm& desktop);

// The background send run; returns the exit code. A run that finds another
// one still working ends at once.
int RunSendMode(AppContext& ctx);

// The commands of these windows on the ribbon: the about box, the list of
// changes, the care of the database file and the update check.
void BindStartupCommands(TDesktopForm& desktop, TDesktopLife& life);

// The about box, with the running program's version.
void ShowAboutBox(TDesktopForm& desktop);

}  // namespace kv
