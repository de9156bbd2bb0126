#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The program copied into a folder of its own, as a workstation holds it.
class SendModeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = qEnvironmentVariable("KV_PROGRAM_DIR") + QStringLiteral("/Kalvaro");
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        program = dir.file(QStringLiteral("Kalvaro"));
        ASSERT_TRUE(QFile::copy(built, program));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // The run's exit code; -1 when it has not ended within the time given.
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

    test::TempDir dir;
    QString program;
};

}  // namespace

// The main window starts a background send run every 15 seconds: one that
// cannot reach its database ends, with nobody to tell, instead of waiting
// on a message box (a new one each time, for as long as the database is
// out of reach).
TEST_F(SendModeRun, ABackgroundRunThatCannotStartEndsWithoutAWord)
{
    // No database file beside the program.
    EXPECT_EQ(run({QStringLiteral("SendMode")}, 30000), 1);

    // A server that refuses the connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    dir.write(QStringLiteral("config.ini"),
              "[Common]\r\nConnection=internet\r\nHostName=127.0.0.1:" + QByteArray::number(port)
                  + "\r\nUserName=kv\r\nPassword=x\r\nDatabase=kv\r\n");
    EXPECT_EQ(run({QStringLiteral("SendMode")}, 30000), 1);
}
