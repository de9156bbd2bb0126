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

TEST(SendModeRuns, ALockLeftOnASharedFolderByAnotherWorkstationIsTakenOverOnceOld)
{
    test::TempDir dir;
    // The data folder is shared: a workstation switched off in the middle of
    // its run leaves its lock behind, and its process cannot be asked for.
    dir.write("SendMode.lock", QByteArray("4242\nKalvaro\nanother-workstation.example\n"));
    {
        // A run of the other workstation that is working still holds it.
        SendModeLock run(dir.path());
        EXPECT_FALSE(run.tryAcquire());
    }
    QFile lock(dir.path() + "SendMode.lock");
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_FALSE(SendModeLock::isHeld(dir.path()));
    SendModeLock run(dir.path());
    EXPECT_TRUE(run.tryAcquire());
}
