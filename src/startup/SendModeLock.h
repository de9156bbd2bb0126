// One background send run at a time per data folder: a run holds the lock
// for as long as it works; a run that finds it held ends at once, and the
// timer starts no run while it is held. A lock whose run is gone, or that is
// half an hour old (a run on another workstation of a shared folder), is
// taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace kv {

class SendModeLock {
public:
    explicit SendModeLock(const QString& workDir);
    ~SendModeLock();

    // Takes the lock without waiting; false when another run holds it.
    bool tryAcquire();
    // Whether some run holds the lock now (without taking it).
    static bool isHeld(const QString& workDir);

    static QString path(const QString& workDir);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

}  // namespace kv
