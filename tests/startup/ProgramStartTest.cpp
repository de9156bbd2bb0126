#include "ProgramCopy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The program in a folder of its own, with a downloaded new version beside
// it waiting for the updater.
class ProgramStart : public test::ProgramCopy {
protected:
    void SetUp() override
    {
        ProgramCopy::SetUp();
        dir.write(QStringLiteral("Kalvaro.new"), "new version");
    }
    void writeUpdater(const QByteArray& script)
    {
        dir.write(QStringLiteral("Updater"), script);
        QFile(dir.file(QStringLiteral("Updater"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    int run(int ms) { return ProgramCopy::run({}, ms); }
};

}  // namespace

// A new version beside the program is handed to the updater, and the
// program ends at once.
TEST_F(ProgramStart, ANewVersionIsHandedToTheUpdater)
{
    writeUpdater("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/updater-ran\"\n");
    EXPECT_EQ(run(30000), 0);
    const QString ran = dir.file(QStringLiteral("updater-ran"));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(ran) && t.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(ran));
    QFile f(ran);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), "UpdateKalvaro");
}

// An updater that is there but cannot be started (its interpreter is
// missing): the program does not end without a word at every start, the
// new version waiting beside it for ever; it tells so (the message waits
// for the user) and starts without the update.
TEST_F(ProgramStart, AnUpdaterThatCannotStartIsToldInsteadOfEndingSilently)
{
    writeUpdater("#!/nonexistent/interpreter\n");
    EXPECT_EQ(run(8000), -1);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("Kalvaro.new"))));
}
