/*
 * Checks the lookups that describe the workstation and the running program, and the password
 * hashing. The workstation identifier is tied back to its parts: MD5String over the volume serial
 * and the BIOS date, cut to 20 characters. The search for a second copy runs against real child
 * processes of the test executable, so the order in which they start and end matters. The password
 * test feeds what hashPassword returns to verifyPassword.
 */
#include "platform/sys/PasswordHash.h"
#include "platform/sys/SystemInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Workstation, Md5StringHashesHalfTheBytesWithoutPadding)
{
    // "123": the bytes 0x31 0x00 0x32.
    const QByteArray bytes("\x31\x00\x32", 3);
    // A QString holds two bytes per character, six for "123", but just as many bytes as there are
    // characters are hashed. number() does not pad, so a byte 0x04 becomes "4" and the text can be
    // shorter than 32 characters.
    QString expected;
    for (unsigned char b : QCryptographicHash::hash(bytes, QCryptographicHash::Md5))
        expected += QString::number(b, 16).toUpper();
    EXPECT_EQ(MD5String("123"), expected);
    // MD5 of nothing is D41D8CD98F00B204E9800998ECF8427E; 0x0B and 0x04 lose their zero.
    EXPECT_EQ(MD5String(""), "D41D8CD98F0B24E980998ECF8427E");
    const QString id = GetWorkstationID();
    EXPECT_LE(id.size(), 20);
    EXPECT_EQ(id, GetWorkstationID());
    EXPECT_EQ(id, MD5String(GetVolumeSerial() + GetBiosDate("NT")).left(20));
}

TEST(Workstation, NamesAndVersions)
{
    EXPECT_FALSE(GetComputerNetName().isEmpty());
    EXPECT_EQ(GetBiosDate("other"), "");
    EXPECT_EQ(GetExeFileVersion(), KV_VERSION);
    EXPECT_EQ(detail::officeVersionFromText("LibreOffice 7.4.7.2 40(Build:2)"), "LibreOffice 7.4");
    EXPECT_EQ(detail::officeVersionFromText(""), "");
}

TEST(Workstation, FindsAnotherCopyOfTheSameProgramOnly)
{
    EXPECT_EQ(FindOtherInstance(), 0);
    QProcess same;
    same.start(QCoreApplication::applicationFilePath(), {"--kv-idle"});
    ASSERT_TRUE(same.waitForStarted());
    // A copy under another file name is not found.
    QTemporaryDir dir;
    const QString renamed = dir.filePath("other-name");
    QFile::copy(QCoreApplication::applicationFilePath(), renamed);
    QFile::setPermissions(renamed, QFile::ReadOwner | QFile::ExeOwner);
    QProcess other;
    other.start(renamed, {"--kv-idle"});
    ASSERT_TRUE(other.waitForStarted());
    // A copy on another display is another workstation's.
    QProcess elsewhere;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", qEnvironmentVariable("DISPLAY") + ".other");
    elsewhere.setProcessEnvironment(env);
    elsewhere.start(QCoreApplication::applicationFilePath(), {"--kv-idle"});
    ASSERT_TRUE(elsewhere.waitForStarted());
    QThread::msleep(100);
    // All three children are alive here, so the result must pick the one with both the same file
    // name and the same display.
    EXPECT_EQ(FindOtherInstance(), same.processId());
    elsewhere.kill();
    elsewhere.waitForFinished();
    same.kill();
    same.waitForFinished();
    // The renamed copy is still running, so 0 shows it is not matched even when it alone is left.
    EXPECT_EQ(FindOtherInstance(), 0);
    other.kill();
    other.waitForFinished();
}

TEST(Passwords, AreStoredAsSaltedHashes)
{
    // The same password twice gives different strings, so stored hashes cannot be compared with
    // each other; verifyPassword has to do it.
    const QString h1 = hashPassword("Пароль-1");
    const QString h2 = hashPassword("Пароль-1");
    EXPECT_NE(h1, h2);
    EXPECT_FALSE(h1.contains("Пароль"));
    EXPECT_TRUE(verifyPassword(h1, "Пароль-1"));
    EXPECT_FALSE(verifyPassword(h1, "пароль-1"));
    // A stored value that is the plain password itself is refused, and an empty stored value does
    // not match an empty password.
    EXPECT_FALSE(verifyPassword("Пароль-1", "Пароль-1"));
    EXPECT_FALSE(verifyPassword("", ""));
}
