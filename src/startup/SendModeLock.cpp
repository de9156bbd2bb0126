#include "startup/SendModeLock.h"

#include <QDir>

namespace kv {

QString SendModeLock::path(const QString& workDir)
{
    return QDir(workDir).filePath(QStringLiteral("SendMode.lock"));
}

namespace {

// A lock older than this is taken over even when its process cannot be asked
// for (the data folder is shared and the run was on another workstation that
// was switched off meanwhile). A run that is still working then may meet a
// second one: the queue's rows are taken one by one with a guarded mark, so
// none is sent twice.
constexpr int kStaleLockMs = 60 * 60 * 1000;

}  // namespace

SendModeLock::SendModeLock(const QString& workDir) : m_lock(std::make_unique<QLockFile>(path(workDir)))
{
    // A run that died leaves its lock behind; it is taken over at once when
    // its process is known to be gone, else once old.
    m_lock->setStaleLockTime(kStaleLockMs);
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
