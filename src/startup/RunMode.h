// The program's runs, chosen by its first command-line argument.
#pragma once

#include "shell/DesktopEnvironment.h"

#include <QString>
#include <QStringList>

namespace kv {

// Only the first argument counts, compared exactly; arguments exclude the
// program's own path.
RunMode ParseRunMode(const QStringList& arguments);

inline const QString kNewVersionFile = QStringLiteral("Kalvaro.new");
inline const QString kUpdaterFile = QStringLiteral("Updater");
inline const QString kUpdaterArgument = QStringLiteral("UpdateKalvaro");

enum class UpdateHandover {
    None,           // start normally
    StartUpdater,   // start the updater hidden and end at once
    UpdaterMissing, // a new version waits but there is nothing to install it
};

// Whether an interactive start hands over to the updater.
UpdateHandover CheckUpdateHandover(RunMode mode, const QString& programDir);

}  // namespace kv
