// Stands in for the desktop's programs: records what a test's run asks to
// open.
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
    QStringList opened;
};

}  // namespace kv::test
