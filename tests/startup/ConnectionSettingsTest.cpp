/*
 * Checks how the connection settings are read from a folder and turned into a plan for opening the
 * database. ReadConnectionConfig yields entries by position, taken from config.set or config.ini,
 * and PlanConnection combines them with the program folder and ProgramSettings into a file path or
 * server parameters. Settings that cannot be used must end in a StartupFailure with a message for
 * the user. The tests write their files into temporary folders, and most plan tests fill the
 * entries by hand, so reading and planning fail separately.
 */
#include "startup/ConnectionSettings.h"
#include "startup/StartupFailure.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace kv;
using kv::test::TempDir;

namespace {

// Goes through the real encoder, so the file is well formed. Tests of damage write raw bytes
// instead.
void writeSet(const TempDir& dir, const QStringList& lines)
{
    dir.write("config.set", EncodeConfigSet(lines));
}

}  // namespace

TEST(ConnectionConfig, ScrambleIsItsOwnInverse)
{
    const QString text = QStringLiteral("internet\r\nсервер:3307\r\n");
    EXPECT_NE(UnscrambleConfig(text), text);
    // One function works in both directions. ConfigSetMustBeASettingsFile relies on this when it
    // calls UnscrambleConfig to scramble its own texts.
    EXPECT_EQ(UnscrambleConfig(UnscrambleConfig(text)), text);
    EXPECT_EQ(UnscrambleConfig(text).size(), text.size());
}

TEST(ConnectionConfig, ConfigSetIsPreferredAndOnlyEightLinesCount)
{
    TempDir dir;
    // This file names another kind of connection, so "internet" in entry 0 below can only have
    // come from config.set.
    dir.write("config.ini", "[Common]\nConnection=standard\nDataBasePath=/nowhere\n");
    writeSet(dir, {"internet", "db:3307", "user", "pw", "kv", "ftp", "fu", "fp", "ninth"});
    const ConfigEntries e = ReadConnectionConfig(dir.path());
    EXPECT_EQ(e[0], "internet");
    EXPECT_EQ(e[1], "db:3307");
    EXPECT_EQ(e[7], "fp");

    // Two lines fill entries 0 and 1. The remaining entries must read as empty rather than keep
    // values from the longer file before.
    writeSet(dir, {"standard", "/data"});
    const ConfigEntries few = ReadConnectionConfig(dir.path());
    EXPECT_EQ(few[1], "/data");
    EXPECT_EQ(few[2], "");
}

TEST(ConnectionConfig, IniKinds)
{
    struct Case {
        const char* ini;
        const char* kind;
        const char* entry1;
    };
    // The kind is matched exactly: "Internet" with a capital letter and "server" both become
    // "standard", and then HostName is no longer used for entry 1. With "terminal" the path is
    // ignored. A missing key or unreadable text also gives "standard".
    const Case cases[] = {
        {"[Common]\nConnection=internet\nHostName=h\nDataBasePath=/x\n", "internet", "h"},
        {"[Common]\nConnection=Internet\nHostName=h\n", "standard", ""},
        {"[Common]\nConnection=server\nDataBasePath=/x\n", "standard", "/x"},
        {"[Common]\nConnection=terminal\nDataBasePath=/x\n", "terminal", ""},
        {"[Common]\nDataBasePath=/x\n", "standard", "/x"},
        {"\x01\x02garbage\xff\n", "standard", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("config.ini", c.ini);
        const ConfigEntries e = ReadConnectionConfig(dir.path());
        EXPECT_EQ(e[0], c.kind) << c.ini;
        EXPECT_EQ(e[1], c.entry1) << c.ini;
    }
    // With neither file present the kind stays empty, which differs from the "standard" that a
    // garbage config.ini gives.
    TempDir none;
    EXPECT_EQ(ReadConnectionConfig(none.path())[0], "");
}

TEST(ConnectionConfig, IniInUtf16OrWithCarriageReturnsIsRead)
{
    const QString text = QStringLiteral("[Common]\r\nConnection=internet\r\nHostName=сервер:3307\r\nUserName=kv\r\n");
    QByteArray wide("\xFF\xFE");
    // Writes each UTF-16 unit low byte first, as the FF FE mark announces: the Cyrillic "с",
    // U+0441, becomes the bytes 41 04.
    for (const QChar c : text)
        wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray crOnly = text.toUtf8();
    // Leaves a lone carriage return as the only line break, so a reader that splits at line feeds
    // alone would see one long line.
    crOnly.replace("\r\n", "\r");
    for (const QByteArray& data : {wide, crOnly}) {
        TempDir dir;
        dir.write("config.ini", data);
        const ConfigEntries e = ReadConnectionConfig(dir.path());
        EXPECT_EQ(e[0], "internet");
        EXPECT_EQ(e[1], "сервер:3307");
        EXPECT_EQ(e[2], "kv");
    }
}

TEST(ConnectionConfig, AnUnreadableIniStopsTheStartWithAMessage)
{
    // Its settings would all fall back to their defaults unnoticed.
    TempDir dir;
    // The explicit length keeps the zero bytes, at which a plain C string would end. The first two
    // bytes equal the UTF-16 mark used in the test above; the two zeros after them make it the
    // UTF-32 mark, so the reader must look at all four.
    const QByteArray utf32("\xFF\xFE\0\0[\0\0\0", 8);
    dir.write("config.ini", utf32);
    try {
        ReadConnectionConfig(dir.path());
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.title, "Ошибка");
        EXPECT_TRUE(f.text.contains("config.ini")) << f.text.toStdString();
        EXPECT_TRUE(f.text.contains("Программа будет закрыта")) << f.text.toStdString();
    }
    // Also beside a config.set, which holds the connection but not the rest.
    writeSet(dir, {"standard", "/data"});
    EXPECT_THROW(ReadConnectionConfig(dir.path()), StartupFailure);
    // Neither refused read may rewrite the file, so the user can still repair it.
    EXPECT_EQ(dir.read("config.ini"), utf32);
}

TEST(ConnectionConfig, DamagedConfigSetIsReportedAndLeftAlone)
{
    TempDir dir;
    // Three bytes cannot be a whole number of 16-bit units, so this file is refused before its
    // content matters.
    const QByteArray odd("\x01\x02\x03", 3);
    dir.write("config.set", odd);
    try {
        ReadConnectionConfig(dir.path());
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.title, "Ошибка");
        EXPECT_TRUE(f.text.contains("config.set"));
    }
    EXPECT_EQ(dir.read("config.set"), odd);
    // Even length but not text once unscrambled.
    dir.write("config.set", QByteArray("\x56\x4B\x56\x4B", 4));
    EXPECT_THROW(ReadConnectionConfig(dir.path()), StartupFailure);
}

TEST(ConnectionConfig, ConfigSetMustBeASettingsFile)
{
    TempDir dir;
    // Replaces config.set with the given bytes and tells whether reading it was refused. Only
    // StartupFailure counts as a refusal; another exception would fail the test.
    auto damaged = [&](const QByteArray& bytes) {
        dir.write("config.set", bytes);
        try {
            ReadConnectionConfig(dir.path());
            return false;
        } catch (const StartupFailure&) {
            return true;
        }
    };
    // Random bytes, of even and odd lengths.
    std::mt19937 random(20261214);
    // Starts at 0, so an empty config.set must be refused as well.
    for (int length = 0; length <= 300; ++length) {
        for (int k = 0; k < 3; ++k) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(random() & 0xFF);
            EXPECT_TRUE(damaged(bytes)) << "length " << length;
        }
    }
    // Good files, and every file cut short of them.
    const QStringList good[] = {
        {"internet", "db:3307", "user", "pw", "kv", "", "", ""},
        {"standard", "/data/Kalvaro"},
        {"terminal", ""},
    };
    for (const QStringList& lines : good) {
        const QByteArray whole = EncodeConfigSet(lines);
        EXPECT_FALSE(damaged(whole)) << lines.join('|').toStdString();
        // Stops one byte short of the whole file, which was accepted just above. Odd values of n
        // also split a 16-bit unit in half.
        for (qsizetype n = 0; n < whole.size(); ++n)
            EXPECT_TRUE(damaged(whole.left(n))) << lines.join('|').toStdString() << " cut at " << n;
    }
    // Line by line.
    struct Case {
        QString text;  // before scrambling
        bool damaged;
    };
    // Line breaks may be LF or CR LF, but a CR inside a line is refused, and the last line needs
    // its break. The number of lines depends on the kind: "standard" is accepted with two and may
    // have more, while "internet" with five is refused and with all eight, as in the list above,
    // is accepted.
    const Case cases[] = {
        {"standard\n/data\n", false},  // bare line feeds
        {"standard\r\n\r\n", false},   // the path may be empty
        {"standard\r\n/data\r\nmore\r\n", false},
        {"server\r\n/data\r\n", true},  // not a kind
        {"Standard\r\n/data\r\n", true},
        {"standard\r\n/da\x01ta\r\n", true},  // a control character
        {"standard\r\n/da\rta\r\n", true},
        {"standard\r\n/data", true},  // the last line cut
        {"internet\r\nh\r\nu\r\np\r\nd\r\n", true},  // the file store's lines missing
        {"standard\r\n" + QString(QChar(0xD800)) + "\r\n", true},  // broken UTF-16
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        // Scrambles the text, since the function is its own inverse, and stores it low byte first.
        // EncodeConfigSet is bypassed because it takes a list of lines and so could not produce
        // these odd line breaks.
        for (QChar ch : UnscrambleConfig(c.text)) {
            bytes.append(char(ch.unicode() & 0xFF));
            bytes.append(char(ch.unicode() >> 8));
        }
        EXPECT_EQ(damaged(bytes), c.damaged) << c.text.toStdString();
    }
    // After all the refused files, a good one at the same path is read normally.
    writeSet(dir, {"internet", "db:3307", "user", "pw", "kv", "ftp", "fu", "fp"});
    EXPECT_EQ(ReadConnectionConfig(dir.path())[4], "kv");
}

TEST(ConnectionPlan, FileMode)
{
    TempDir dir;
    dir.write("DataBASE.KV", "x");
    const ProgramSettings s;
    ConfigEntries e;
    // Entry 1 stays empty here, so the database is looked for in the program folder. The file
    // holds just "x": planning needs it to exist and does not check that it is a database.
    e[0] = "standard";
    ConnectionPlan p = PlanConnection(e, dir.path(), s);
    EXPECT_FALSE(p.InternetServer);
    EXPECT_EQ(p.WorkBase, dir.path() + "DataBASE.KV");
    EXPECT_EQ(p.WorkDir, dir.path());

    // A folder gets the file name appended; the file itself is used as it is.
    TempDir data;
    data.write("DataBASE.KV", "x");
    // Drops the trailing slash of the folder, so the expected path shows that the plan puts it
    // back before the file name.
    e[1] = data.path().chopped(1);
    EXPECT_EQ(PlanConnection(e, dir.path(), s).WorkBase, data.path() + "DataBASE.KV");
    e[1] = data.path() + "DataBASE.KV";
    p = PlanConnection(e, dir.path(), s);
    EXPECT_EQ(p.WorkBase, data.path() + "DataBASE.KV");
    EXPECT_EQ(p.WorkDir, data.path());
    // So is a database file of another name, as the database settings store it.
    for (const QString name : {"main.kv", "копия.KV", "база"}) {
        data.write(name, "x");
        e[1] = data.path() + name;
        p = PlanConnection(e, dir.path(), s);
        EXPECT_EQ(p.WorkBase, data.path() + name);
        EXPECT_EQ(p.WorkDir, data.path());
    }

    e[0] = "terminal";
    // Terminal mode is planned without a path and takes the database from the program folder.
    e[1].clear();
    p = PlanConnection(e, dir.path(), s);
    EXPECT_TRUE(p.TerminalMode);
    EXPECT_EQ(p.WorkBase, dir.path() + "DataBASE.KV");
}

TEST(ConnectionPlan, MissingDatabaseFile)
{
    TempDir dir;
    // Entry 0 is left empty, and the plan still looks for a database file.
    ConfigEntries e;
    e[1] = dir.path() + "database.kv";  // other letter case: the name is appended again
    dir.write("database.kv", "x");
    try {
        PlanConnection(e, dir.path(), ProgramSettings());
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_EQ(f.title, "Ошибка");
        // The folder searched, and where another one is set.
        EXPECT_EQ(f.text, "Не найден файл базы данных \"DataBASE.KV\" в папке \"" + dir.path()
                              + "database.kv/\".\nПапку базы данных задает параметр DataBasePath раздела "
                                "[Common] в файле \"" + dir.path() + "config.ini\".\n"
                                "Новую базу данных создает команда:\n" + dir.path() + "kalvaro-newdb --file \""
                              + dir.path() + "database.kv/DataBASE.KV\"\nПрограмма будет закрыта.");
    }
}

TEST(ConnectionPlan, ServerHostPortAndPassword)
{
    TempDir dir;
    ProgramSettings s;
    ConfigEntries e;
    e[0] = "internet";
    e[1] = "db.local";
    e[2] = "u";
    e[4] = "kv";
    ConnectionPlan p = PlanConnection(e, dir.path(), s);
    EXPECT_TRUE(p.InternetServer);
    EXPECT_EQ(p.params.host, "db.local");
    // No colon in the host entry gives the default port, and the empty entry 3 gives the default
    // password of the settings.
    EXPECT_EQ(p.params.port, 3306);
    EXPECT_EQ(p.params.password, "quillbark");
    EXPECT_EQ(p.WorkDir, dir.path());

    e[1] = "db.local:3307";
    e[3] = "secret";
    p = PlanConnection(e, dir.path(), s);
    EXPECT_EQ(p.params.port, 3307);
    EXPECT_EQ(p.params.password, "secret");

    e[1] = "db.local:3307999";  // cut to five characters
    // "3307999" is read as "33079", which still fits the port range up to 65535.
    EXPECT_EQ(PlanConnection(e, dir.path(), s).params.port, 33079);

    s.defaultServerPassword = "other";
    // The password of the settings is used only when entry 3 is empty, so the "secret" set earlier
    // has to go first.
    e[3].clear();
    EXPECT_EQ(PlanConnection(e, dir.path(), s).params.password, "other");

    // A port that is not a number stops the start instead of falling back to 3306, and the message
    // quotes what was written.
    e[1] = "db.local:abc";
    try {
        PlanConnection(e, dir.path(), s);
        FAIL();
    } catch (const StartupFailure& f) {
        EXPECT_TRUE(f.text.contains("порта"));
        EXPECT_TRUE(f.text.contains("abc"));
    }
}

TEST(ProgramSettingsTest, ReadsDefaultsAndServiceHost)
{
    TempDir dir;
    // Without a config.ini the built-in password applies, and with no service host the address is
    // empty instead of a bare path.
    EXPECT_EQ(ProgramSettings::read(dir.path()).defaultServerPassword, "quillbark");
    EXPECT_EQ(ProgramSettings::read(dir.path()).serviceUrl("/support/"), "");
    dir.write("config.ini", "[Defaults]\nServerPassword=p2\n[Service]\nHost=https://kv.example\n");
    const ProgramSettings s = ProgramSettings::read(dir.path());
    EXPECT_EQ(s.defaultServerPassword, "p2");
    // The second argument becomes the query. Cyrillic letters are percent-encoded as UTF-8, "Н"
    // giving %D0%9D, while the %20 already there must stay and not turn into %2520.
    EXPECT_EQ(s.serviceUrl("/support/", "about=Невозможно%20подключиться"),
              "https://kv.example/support/?about=%D0%9D%D0%B5%D0%B2%D0%BE%D0%B7%D0%BC%D0%BE%D0%B6%D0%BD%D0%BE"
              "%20%D0%BF%D0%BE%D0%B4%D0%BA%D0%BB%D1%8E%D1%87%D0%B8%D1%82%D1%8C%D1%81%D1%8F");
}
