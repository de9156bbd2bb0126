// The program copied into a folder of its own, as a workstation holds it,
// and run there offscreen.
#pragma once

#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace kv::test {

class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = qEnvironmentVariable("KV_PROGRAM_DIR") + QStringLiteral("/Kalvaro");
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        program = dir.file(QStringLiteral("Kalvaro"));
        ASSERT_TRUE(QFile::copy(built, program));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // The run's exit code; -1 when it has not ended within the time given
    // (a window waits for the user), -2 when it did not start.
    int run(const QStringList& arguments, int ms)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProgram(program);
        p.setArguments(arguments);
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

    TempDir dir;
    QString program;
};

}  // namespace kv::test
