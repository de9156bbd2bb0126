// The opener of an interactive run: the desktop's default program for a file
// or an address.
#pragma once

#include "shell/Opener.h"

namespace kv {

class DesktopOpener : public Opener {
public:
    // Handed to the desktop as one address, never through a command line.
    // False for a missing file, or one of a kind the desktop names no
    // program for.
    bool open(const QString& fileOrAddress) override;
};

}  // namespace kv
