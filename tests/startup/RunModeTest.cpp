/*
 * Checks how the arguments choose the run mode and how the mode and the files in the program's
 * folder decide on a hand-over to the updater. The updater is only looked for here, not started.
 */
#include "startup/RunMode.h"
#include "support/TempDir.h"

#include <QFile>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(RunModeTest, OnlyTheFirstArgumentCountsExactly)
{
    EXPECT_EQ(ParseRunMode({}), RunMode::Interactive);
    EXPECT_EQ(ParseRunMode({"SendMode"}), RunMode::SendMode);
    EXPECT_EQ(ParseRunMode({"ErrorUpdate", "x"}), RunMode::ErrorUpdate);
    // Case matters, and an unknown word is no error: it falls back to Interactive.
    EXPECT_EQ(ParseRunMode({"sendmode"}), RunMode::Interactive);
    EXPECT_EQ(ParseRunMode({"x", "SendMode"}), RunMode::Interactive);
}

TEST(RunModeTest, UpdateHandover)
{
    kv::test::TempDir dir;
    // One folder is filled step by step, so the order counts: empty gives None, the new version
    // alone UpdaterMissing, both files StartUpdater.
    EXPECT_EQ(CheckUpdateHandover(RunMode::Interactive, dir.path()), UpdateHandover::None);
    dir.write("Kalvaro.new", "new");
    // Without an updater the start goes on (and the user is told).
    EXPECT_EQ(CheckUpdateHandover(RunMode::Interactive, dir.path()), UpdateHandover::UpdaterMissing);
    dir.write("Updater", "#!/bin/sh\n");
    QFile::setPermissions(dir.file("Updater"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(CheckUpdateHandover(RunMode::Interactive, dir.path()), UpdateHandover::StartUpdater);
    // The hand-over belongs to the plain interactive run only.
    EXPECT_EQ(CheckUpdateHandover(RunMode::SendMode, dir.path()), UpdateHandover::None);
    EXPECT_EQ(CheckUpdateHandover(RunMode::ErrorUpdate, dir.path()), UpdateHandover::None);
}
