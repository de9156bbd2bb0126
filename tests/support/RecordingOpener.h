// Stands in for the desktop's programs: records what a test's run asks to
// open, and how often the program's window stepped back for a shown one.
#pragma once

#include "shell/Opener.h"

#include <QStringList>

namespace kv::test {

class RecordingOpener : public Opener {
public:
    bool open(const QString& fileOrAddress) override
    {
        opened << fileOrAddress;
        return true;
    }
    void ActivateNextVisibleWindow() override { ++activated; }
    QStringList opened;
    int activated = 0;
};

}  // namespace kv::test
