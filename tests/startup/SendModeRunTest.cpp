#include "ProgramCopy.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The program copied into a folder of its own, as a workstation holds it.
using SendModeRun = test::ProgramCopy;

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
