#include "startup/SendModeLock.h"

#include <QDir>

namespace kv {

QString SendModeLock::path(const QString& workDir)
{
    return QDir(workDir).filePath(QStringLiteral("SendMode.lock"));
}

SendModeLock::SendModeLock(const QString& workDir) : m_lock(std::make_unique<QLockFile>(path(workDir)))
{
    // A run that died leaves its lock behind; it is taken over once stale.
    m_lock->setStaleLockTime(0);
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
