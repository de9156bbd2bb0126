// Readable command ids in test failure messages: "TDesktopForm::FindBtn".
#pragma once

#include "shell/CommandIds.h"

#include <ostream>

namespace kv {

inline void PrintTo(CommandId id, std::ostream* os)
{
    if (IsRegistered(id))
        *os << CommandWindow(id).toStdString() << "::" << CommandName(id).toStdString();
    else
        *os << "unregistered command #" << id.index();
}

}  // namespace kv
