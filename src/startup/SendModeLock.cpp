#include "startup/SendModeLock.h"

#include <QDir>

namespace kv {

QString SendModeLock::path(const QString& workDir)
{
    return QDir(workDir).filePath(QStringLiteral("SendMode.lock"));
}

SendModeLock::SendModeLock(const QString& workDir) : m_lock(std::make_unique<QLockFile>(path(workDir)))
{
    // A run that died leaves its lock behind. One of this computer is taken
    // over at once (its process is gone); one of another computer sharing
    // the data folder, which cannot be asked, once it is as old as a run's
    // hold on a queued row (30 minutes): that run is taken for dead then.
    m_lock->setStaleLockTime(30 * 60 * 1000);
}

SendModeLock::~SendModeLock()
{
    if (m_held)
        m_lock->unlock();
}

bool SendModeLock::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

bool SendModeLock::isHeld(const QString& workDir)
{
    SendModeLock probe(workDir);
    return !probe.tryAcquire();
}

}  // namespace kv
