#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The program copied into a folder of its own, with a downloaded new
// version beside it waiting for the updater.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = qEnvironmentVariable("KV_PROGRAM_DIR") + QStringLiteral("/Kalvaro");
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        program = dir.file(QStringLiteral("Kalvaro"));
        ASSERT_TRUE(QFile::copy(built, program));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        dir.write(QStringLiteral("Kalvaro.new"), "new version");
    }
    void writeUpdater(const QByteArray& script)
    {
        dir.write(QStringLiteral("Updater"), script);
        QFile(dir.file(QStringLiteral("Updater"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The run's exit code; -1 when it has not ended within the time given
    // (a window waits for the user).
    int run(int ms)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProgram(program);
        p.setWorkingDirectory(dir.path());
        p.start();
        if (!p.waitForStarted(10000))
            return -2;
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }

    test::TempDir dir;
    QString program;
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
