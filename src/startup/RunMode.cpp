/*
 * Reads the start-up mode from the command line and, for an interactive start, looks beside the
 * program for a waiting new version and an updater able to install it.
 */
#include "startup/RunMode.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

RunMode ParseRunMode(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return RunMode::Interactive;
    if (arguments.first() == u"SendMode")
        return RunMode::SendMode;
    if (arguments.first() == u"ErrorUpdate")
        return RunMode::ErrorUpdate;
    return RunMode::Interactive;
}

UpdateHandover CheckUpdateHandover(RunMode mode, const QString& programDir)
{
    if (mode != RunMode::Interactive)
        return UpdateHandover::None;
    const QDir dir(programDir);
    if (!QFileInfo::exists(dir.filePath(kNewVersionFile)))
        return UpdateHandover::None;
    const QFileInfo updater(dir.filePath(kUpdaterFile));
    // A folder of that name, or a file without execute permission, counts as a missing updater.
    if (updater.isFile() && updater.isExecutable())
        return UpdateHandover::StartUpdater;
    return UpdateHandover::UpdaterMissing;
}

}  // namespace kv
