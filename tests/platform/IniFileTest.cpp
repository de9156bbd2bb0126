#include "platform/ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using kv::IniFile;
using kv::test::TempDir;

TEST(IniFile, ReadsWithPrivateProfileRules)
{
    TempDir dir;
    dir.write("a.ini",
              "; comment\r\n[Common]\r\nConnection = internet \r\nHostName=\"db.local:3307\"\r\n"
              "Empty=\r\n\r\n[FTP]\r\nHostName=ftp.local\r\n");
    const IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("common", "CONNECTION"), "internet");  // names ignore case, values trimmed
    EXPECT_EQ(ini.readString("Common", "HostName"), "db.local:3307");  // quotes stripped
    EXPECT_EQ(ini.readString("Common", "Empty", "x"), "");
    EXPECT_EQ(ini.readString("Common", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Nope", "HostName", "d"), "d");
    EXPECT_EQ(ini.readString("FTP", "HostName"), "ftp.local");
    EXPECT_EQ(ini.readSections(), QStringList({"Common", "FTP"}));
    EXPECT_EQ(ini.readSection("Common"), QStringList({"Connection", "HostName", "Empty"}));
}

TEST(IniFile, IntegersAndBooleans)
{
    TempDir dir;
    dir.write("a.ini", "[S]\nA=207\nB=abc\nC=0\nD=$1F\n");
    const IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readInteger("S", "A", 0), 207);
    EXPECT_EQ(ini.readInteger("S", "B", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "Z", -1), -1);
    EXPECT_EQ(ini.readInteger("S", "D", 0), 31);
    EXPECT_FALSE(ini.readBool("S", "C", true));
    EXPECT_TRUE(ini.readBool("S", "A", false));
}

TEST(IniFile, WritesOnlyItsOwnLineAndKeepsTheRest)
{
    TempDir dir;
    dir.write("a.ini", "\xEF\xBB\xBF; keep me\r\n[Common]\r\nDatabaseStructure=5\r\nOther=x\r\n\r\n[Окно]\r\nLeft=1\r\n");
    IniFile ini(dir.file("a.ini"));
    ini.writeInteger("common", "databasestructure", 6);
    ini.writeString("Common", "New", "значение");
    ini.writeString("Новая", "Ключ", "1");
    const QByteArray out = dir.read("a.ini");
    EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF; keep me\r\n"));
    EXPECT_EQ(out,
              QByteArray("\xEF\xBB\xBF; keep me\r\n[Common]\r\ndatabasestructure=6\r\nOther=x\r\nNew=значение\r\n\r\n"
                         "[Окно]\r\nLeft=1\r\n\r\n[Новая]\r\nКлюч=1\r\n"));
    EXPECT_EQ(ini.readInteger("Common", "DatabaseStructure", 0), 6);
}

TEST(IniFile, CreatesMissingFileAndDeletes)
{
    TempDir dir;
    IniFile ini(dir.file("new.ini"));
    EXPECT_FALSE(ini.exists());
    ini.writeString("A", "k", "v");
    ini.writeString("B", "k", "v");
    EXPECT_EQ(dir.read("new.ini"), QByteArray("[A]\nk=v\n\n[B]\nk=v\n"));
    ini.deleteKey("A", "k");
    EXPECT_FALSE(ini.valueExists("A", "k"));
    EXPECT_TRUE(ini.sectionExists("A"));
    ini.eraseSection("B");
    EXPECT_FALSE(ini.sectionExists("B"));
}

TEST(IniFile, WriteToUnwritablePlaceRaises)
{
    IniFile ini("/proc/kv-no-such-dir/a.ini");
    EXPECT_THROW(ini.writeString("A", "k", "v"), kv::IniError);
}
