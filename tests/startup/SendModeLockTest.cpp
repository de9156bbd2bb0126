#include "startup/SendModeLock.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace kv;

TEST(SendModeRuns, NeverOverlap)
{
    test::TempDir dir;
    EXPECT_FALSE(SendModeLock::isHeld(dir.path()));
    {
        SendModeLock first(dir.path());
        ASSERT_TRUE(first.tryAcquire());
        EXPECT_TRUE(SendModeLock::isHeld(dir.path()));
        SendModeLock second(dir.path());
        EXPECT_FALSE(second.tryAcquire());
    }
    // Released with the run that held it.
    EXPECT_FALSE(SendModeLock::isHeld(dir.path()));
}

TEST(SendModeRuns, ALockLeftByADeadRunIsTakenOver)
{
    test::TempDir dir;
    // A lock file naming a process that no longer exists.
    dir.write("SendMode.lock", ("999999\nKalvaro\n" + QSysInfo::machineHostName() + "\n").toUtf8());
    SendModeLock run(dir.path());
    EXPECT_TRUE(run.tryAcquire());
}

TEST(SendModeRuns, ALockLeftByAWorkstationThatStoppedIsTakenOverOnceOld)
{
    test::TempDir dir;
    // The data folder is shared: a run on another computer that stopped
    // (switched off, killed) leaves its lock, which names a process this
    // computer cannot see.
    dir.write("SendMode.lock", QByteArray("4242\nKalvaro\nanother-workstation\n"));
    {
        // While it is fresh, the other computer's run may still be working.
        SendModeLock run(dir.path());
        EXPECT_FALSE(run.tryAcquire());
    }
    QFile lock(dir.file("SendMode.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lock.close();
    // A day old: no run takes that long; the timer starts runs again.
    EXPECT_FALSE(SendModeLock::isHeld(dir.path()));
    SendModeLock run(dir.path());
    EXPECT_TRUE(run.tryAcquire());
}
