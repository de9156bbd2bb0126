// The opener of an interactive run: the desktop's default program for a file
// or an address.
#pragma once

#include "shell/Opener.h"

namespace kv {

class DesktopOpener : public Opener {
public:
    // Handed to the desktop as one address, never through a command line.
    // False for a missing file, one of a kind the desktop names no program
    // for, or a link the desktop has no program for; open then tells the
    // user what could not be opened and what to do.
    bool open(const QString& fileOrAddress) override;
    bool openQuietly(const QString& fileOrAddress) override;
    // Lowers the program's active top-level window; the desktop then
    // brings the first visible window below it to the front. Nothing when
    // the program has no active window (the user is elsewhere already).
    void ActivateNextVisibleWindow() override;
};

// What the user is told when the desktop could not open a file or a link.
QString OpenFailureText(const QString& fileOrAddress);

}  // namespace kv
