#include "startup/SendModeLock.h"
#include "support/TempDir.h"

#include <QCoreApplication>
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
