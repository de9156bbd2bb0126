/*
 * Runs the INI reader and writer against files built byte by byte in a temporary directory, then
 * checks both the values it returns and the exact bytes it leaves on disk. Reads are compared as
 * decoded text, while writes are compared as raw bytes, so a changed line end, byte-order mark or
 * encoding fails a test even when the values still read back. Several tests keep using one object
 * across writes, so each expected content builds on the calls before it, and their order matters.
 * The last test checks the windows-1251 conversion by itself, comparing two implementations over
 * all byte values.
 */
#include "platform/ini/IniFile.h"
#include "platform/ini/Windows1251.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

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
    // A key that is present with nothing after the equals sign yields the empty string, not the
    // default x. The default is for a missing key or section, as the next two checks show.
    EXPECT_EQ(ini.readString("Common", "Empty", "x"), "");
    EXPECT_EQ(ini.readString("Common", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Nope", "HostName", "d"), "d");
    EXPECT_EQ(ini.readString("FTP", "HostName"), "ftp.local");
    // Names come back in file order and in the file's own spelling, although lookups ignore case.
    EXPECT_EQ(ini.readSections(), QStringList({"Common", "FTP"}));
    EXPECT_EQ(ini.readSection("Common"), QStringList({"Connection", "HostName", "Empty"}));
}

TEST(IniFile, SectionNamesRunToTheLastBracketOfTheirLine)
{
    TempDir dir;
    // The first bracket opens the name and the last one on the line closes it, so [[A] one] names
    // the section [A] one. Text after the last bracket, like the note behind [Plain], is not part
    // of the name.
    dir.write("a.ini", "[[A] one]\r\nk=1\r\n\r\n[[A] two]\r\nk=2\r\n\r\n[Plain] ; note\r\nk=3\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readSections(), QStringList({"[A] one", "[A] two", "Plain"}));
    EXPECT_EQ(ini.readString("[A] two", "k"), "2");
    ini.writeString("[A] two", "k", "22");
    // No such section exists yet, so it is added at the end of the file. Its header reads [x]y],
    // which gives back x]y only because the last bracket closes the name.
    ini.writeString("x]y", "k", "4");
    EXPECT_EQ(ini.readString("[A] one", "k"), "1");
    EXPECT_EQ(ini.readString("[A] two", "k"), "22");
    EXPECT_EQ(ini.readString("x]y", "k"), "4");
    ini.eraseSection("[A] one");
    EXPECT_EQ(ini.readSections(), QStringList({"[A] two", "Plain", "x]y"}));
}

TEST(IniFile, IntegersAndBooleans)
{
    TempDir dir;
    // D is hexadecimal with a dollar prefix: 1F is 1 * 16 + 15 = 31. B is no number, so reading it
    // as an integer falls back to the caller's default.
    dir.write("a.ini", "[S]\nA=207\nB=abc\nC=0\nD=$1F\n");
    const IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readInteger("S", "A", 0), 207);
    EXPECT_EQ(ini.readInteger("S", "B", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "Z", -1), -1);
    EXPECT_EQ(ini.readInteger("S", "D", 0), 31);
    // The default is the opposite of the expected result here and in the next check, so a reader
    // that ignored the stored value would fail. Zero is false, and 207 shows that true is not
    // limited to 1.
    EXPECT_FALSE(ini.readBool("S", "C", true));
    EXPECT_TRUE(ini.readBool("S", "A", false));
}

TEST(IniFile, WritesOnlyItsOwnLineAndKeepsTheRest)
{
    TempDir dir;
    dir.write("a.ini", "\xEF\xBB\xBF; keep me\r\n[Common]\r\nDatabaseStructure=5\r\nOther=x\r\n\r\n[Окно]\r\nLeft=1\r\n");
    IniFile ini(dir.file("a.ini"));
    // The section and key are found without regard to case. The rewritten line takes the caller's
    // spelling of the key, while the [Common] header keeps the spelling it has in the file.
    ini.writeInteger("common", "databasestructure", 6);
    // A new key goes after the last key of its section and before the blank line that separates it
    // from the next one, so the layout stays as it was.
    ini.writeString("Common", "New", "значение");
    // A new section goes to the end with a blank line before it, and its lines end in CRLF like
    // the rest of this file.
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
    // A file made from nothing gets plain LF line ends and no byte-order mark. The blank line
    // stands only between sections, not before the first.
    EXPECT_EQ(dir.read("new.ini"), QByteArray("[A]\nk=v\n\n[B]\nk=v\n"));
    // Deleting the only key leaves the header in place, so the section still exists. Removing the
    // header takes eraseSection.
    ini.deleteKey("A", "k");
    EXPECT_FALSE(ini.valueExists("A", "k"));
    EXPECT_TRUE(ini.sectionExists("A"));
    ini.eraseSection("B");
    EXPECT_FALSE(ini.sectionExists("B"));
}

TEST(IniFile, WriteToUnwritablePlaceRaises)
{
    // On Linux no directory can be created under /proc, even by root, so the write fails whatever
    // rights the test runs with.
    IniFile ini("/proc/kv-no-such-dir/a.ini");
    EXPECT_THROW(ini.writeString("A", "k", "v"), kv::IniError);
}

namespace {

// Words in windows-1251: "Окно", "Заголовок", "Привет", "Ключ", "значение".
const QByteArray kOkno("\xCE\xEA\xED\xEE");
const QByteArray kTitle("\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA");
const QByteArray kHello("\xCF\xF0\xE8\xE2\xE5\xF2");
const QByteArray kKey("\xCA\xEB\xFE\xF7");
const QByteArray kValue("\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5");

}  // namespace

TEST(IniFile, ReadsAndWritesWindows1251Files)
{
    TempDir dir;
    // These bytes are not valid UTF-8: CF opens a two-byte sequence, but the F0 after it is no
    // continuation byte. The file has no mark and the caller names no encoding, so the content
    // alone has to tell.
    const QByteArray head = "; " + kHello + "\r\n[" + kOkno + "]\r\n" + kTitle + "=" + kHello + "\r\n";
    dir.write("a.ini", head + "[Common]\r\nDatabaseStructure=5\r\n");
    IniFile ini(dir.file("a.ini"));
    // Case is ignored for Cyrillic names too, which needs the names decoded before they are
    // compared.
    EXPECT_EQ(ini.readString("окно", "Заголовок"), "Привет");
    EXPECT_EQ(ini.readSections(), QStringList({"Окно", "Common"}));

    ini.writeInteger("Common", "DatabaseStructure", 6);
    EXPECT_EQ(dir.read("a.ini"), head + "[Common]\r\nDatabaseStructure=6\r\n");
    ini.writeString("Окно", "Ключ", "значение");
    // The new key follows the section's last line directly. No blank line is added before
    // [Common], because the file had none there.
    EXPECT_EQ(dir.read("a.ini"),
              head + kKey + "=" + kValue + "\r\n[Common]\r\nDatabaseStructure=6\r\n");
    EXPECT_EQ(ini.readString("Окно", "Ключ"), "значение");

    // A character that windows-1251 lacks is refused; the file stays.
    const QByteArray before = dir.read("a.ini");
    // The value is refused here and the section name in the next call. Both must fail before
    // anything is saved, which the byte comparison afterwards confirms.
    EXPECT_THROW(ini.writeString("Окно", "Ключ", "価格"), kv::IniError);
    EXPECT_THROW(ini.writeString("価格", "k", "v"), kv::IniError);
    EXPECT_EQ(dir.read("a.ini"), before);
}

TEST(IniFile, CallerStatesWindows1251WhereTheBytesDoNotTell)
{
    TempDir dir;
    // A file that does not exist yet has no bytes to judge by, so the stated encoding decides what
    // is written.
    IniFile fresh(dir.file("new.ini"), kv::IniEncoding::Windows1251);
    fresh.writeString("Окно", "Ключ", "значение");
    EXPECT_EQ(dir.read("new.ini"), "[" + kOkno + "]\n" + kKey + "=" + kValue + "\n");

    // Plain ASCII is the same bytes in UTF-8 and windows-1251, so the encoding matters only once
    // the first Cyrillic text is added.
    dir.write("ascii.ini", "[A]\r\nk=1\r\n");
    IniFile stated(dir.file("ascii.ini"), kv::IniEncoding::Windows1251);
    stated.writeString("A", "Ключ", "значение");
    EXPECT_EQ(dir.read("ascii.ini"), "[A]\r\nk=1\r\n" + kKey + "=" + kValue + "\r\n");
    EXPECT_EQ(stated.readString("A", "Ключ"), "значение");

    // Without a word from the caller plain ASCII is taken for UTF-8, and a
    // byte-order mark says UTF-8 whatever the caller said.
    dir.write("ascii.ini", "[A]\n");
    IniFile(dir.file("ascii.ini")).writeString("A", "Ключ", "значение");
    EXPECT_EQ(dir.read("ascii.ini"), QByteArray("[A]\nКлюч=значение\n"));
    dir.write("bom.ini", "\xEF\xBB\xBF[A]\n");
    IniFile(dir.file("bom.ini"), kv::IniEncoding::Windows1251).writeString("A", "Ключ", "значение");
    EXPECT_EQ(dir.read("bom.ini"), QByteArray("\xEF\xBB\xBF[A]\nКлюч=значение\n"));
}

TEST(IniFile, LinesAWriteDoesNotTouchKeepTheirBytes)
{
    TempDir dir;
    // Mixed line ends, a byte that is no UTF-8, a last line without a line end.
    dir.write("a.ini", "\xEF\xBB\xBF[S]\nk=1\r\nbad=\xFF\xFE\n  odd   line\t\nlast=x");
    IniFile ini(dir.file("a.ini"));
    // The bytes FF FE are invalid UTF-8 but must not turn the file into windows-1251, and must
    // survive although they cannot be decoded. The k line keeps its own CRLF among neighbours that
    // end in LF.
    ini.writeInteger("S", "k", 2);
    EXPECT_EQ(dir.read("a.ini"), QByteArray("\xEF\xBB\xBF[S]\nk=2\r\nbad=\xFF\xFE\n  odd   line\t\nlast=x"));
    ini.writeString("S", "new", "y");
    // The last line had no line end, so it gets one first; otherwise the result would be
    // last=xnew=y on one line. The added ends are CRLF although only the k line had one and three
    // others end in LF.
    EXPECT_EQ(dir.read("a.ini"), QByteArray("\xEF\xBB\xBF[S]\nk=2\r\nbad=\xFF\xFE\n  odd   line\t\nlast=x\r\nnew=y\r\n"));
    ini.deleteKey("S", "k");
    EXPECT_EQ(dir.read("a.ini"), QByteArray("\xEF\xBB\xBF[S]\nbad=\xFF\xFE\n  odd   line\t\nlast=x\r\nnew=y\r\n"));
}

TEST(IniFile, RefusesWhatWouldNotReadBackAndLeavesTheFile)
{
    TempDir dir;
    dir.write("config.ini", "[Common]\r\nConnection=internet\r\n");
    IniFile ini(dir.file("config.ini"));
    // Each row is section, key and value, and would read back as something else. A line break in a
    // value could start a [Defaults] section, a=b would split at the equals sign, ;a would be a
    // comment, [Defaults] a header, and the blank before Note would be trimmed away.
    const std::vector<std::array<const char*, 3>> refused = {
        {"Common", "Note", "a\n[Defaults]\nServerPassword=evil"},
        {"Common", "Note", "a\r[Defaults]\rServerPassword=evil"},
        {"Common", "Note", "\r\n"},
        {"Common", "a\nb", "v"},
        {"Common", "", "v"},
        {"Common", " Note", "v"},
        {"Common", "a=b", "v"},
        {"Common", ";a", "v"},
        {"Common", "[Defaults]", "v"},
        {"Defaults]\n[Common", "k", "v"},
        {"", "k", "v"},
    };
    for (const auto& [section, key, value] : refused) {
        SCOPED_TRACE(value);
        EXPECT_THROW(ini.writeString(section, key, value), kv::IniError);
        EXPECT_EQ(dir.read("config.ini"), QByteArray("[Common]\r\nConnection=internet\r\n"));
    }
    EXPECT_FALSE(ini.sectionExists("Defaults"));
    // D800 is one half of a surrogate pair and stands for no character by itself.
    EXPECT_THROW(ini.writeString("Common", "Note", QString(QChar(0xD800))), kv::IniError);  // no UTF-8 for it
    IniFile missing(dir.file("missing.ini"));
    EXPECT_THROW(missing.writeString("A", "k", "a\nb"), kv::IniError);
    // A refused write must not leave a new empty file behind.
    EXPECT_FALSE(missing.exists());
}

TEST(IniFile, ValuesReadBackAsWritten)
{
    TempDir dir;
    // Reading trims blanks and strips a pair of quotes, so such values need added quotes when
    // written. Stored bare, "x" in quotes would come back as x, and the a with blanks around it
    // would lose them.
    const char* values[] = {"\"x\"", "'x'", "\"\"", "\"", "'", " a ", "\t", "a\"b\"", "\"a\" \"b\"", "\"x'",
                            "=", ";x", "[x]", "x=y", "Привет, \"мир\"", ""};
    for (const kv::IniEncoding encoding : {kv::IniEncoding::Detect, kv::IniEncoding::Windows1251}) {
        // Each encoding has its own file, so the second round does not start from bytes the first
        // one wrote.
        IniFile ini(dir.file(encoding == kv::IniEncoding::Detect ? "utf8.ini" : "cp1251.ini"), encoding);
        for (const char* v : values) {
            SCOPED_TRACE(v);
            ini.writeString("S", "k", v);
            // The default differs from every value in the list, so the empty string must come back
            // as a stored empty value and not as a missing key.
            EXPECT_EQ(ini.readString("S", "k", "default"), QString::fromUtf8(v));
        }
    }
}

namespace {

// Splits every UTF-16 unit into two bytes in the order asked for and adds no byte-order mark. The
// Cyrillic letter U+0441 becomes 41 04 in little-endian and 04 41 in big-endian.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

}  // namespace

TEST(IniFile, ReadsAndWritesUtf16Files)
{
    TempDir dir;
    const QString text = QStringLiteral("[Common]\r\nConnection=internet\r\nHostName=сервер:3307\r\n");
    struct Case {
        const char* what;
        QByteArray data;
        // Kept apart from the data so that the expected file can be built again after the writes;
        // it is empty where the file must stay without a mark.
        QByteArray bom;
        bool littleEndian;
    } cases[] = {
        {"little-endian with a mark", "\xFF\xFE" + utf16(text, true), "\xFF\xFE", true},
        {"big-endian with a mark", "\xFE\xFF" + utf16(text, false), "\xFE\xFF", false},
        {"little-endian without a mark", utf16(text, true), "", true},
        {"big-endian without a mark", utf16(text, false), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("config.ini", c.data);
        IniFile ini(dir.file("config.ini"));
        EXPECT_EQ(ini.readProblem(), "");
        // The default is not the stored value, so text decoded in the wrong byte order cannot pass
        // by falling back to it.
        EXPECT_EQ(ini.readString("Common", "Connection", "standard"), "internet");
        EXPECT_EQ(ini.readString("Common", "HostName"), "сервер:3307");
        // A write keeps the encoding, the mark and the other lines.
        ini.writeString("Common", "HostName", "база:3308");
        ini.writeString("FTP", "UserName", "кто");
        EXPECT_EQ(dir.read("config.ini"),
                  c.bom + utf16(QStringLiteral("[Common]\r\nConnection=internet\r\nHostName=база:3308\r\n\r\n"
                                               "[FTP]\r\nUserName=кто\r\n"),
                                c.littleEndian));
        EXPECT_EQ(ini.readString("FTP", "UserName"), "кто");
    }
}

TEST(IniFile, LinesEndWithCarriageReturnsAlone)
{
    TempDir dir;
    dir.write("config.ini", "[Common]\rConnection=internet\rHostName=db:3307\r\r[FTP]\rHostName=ftp\r");
    IniFile ini(dir.file("config.ini"));
    EXPECT_EQ(ini.readString("Common", "Connection"), "internet");
    EXPECT_EQ(ini.readString("Common", "HostName"), "db:3307");
    EXPECT_EQ(ini.readString("FTP", "HostName"), "ftp");
    EXPECT_EQ(ini.readSections(), QStringList({"Common", "FTP"}));
    // The added line has to end in a lone CR like the others, and it goes before the blank line
    // that closes the section.
    ini.writeString("Common", "UserName", "kv");
    EXPECT_EQ(dir.read("config.ini"),
              QByteArray("[Common]\rConnection=internet\rHostName=db:3307\rUserName=kv\r\r[FTP]\rHostName=ftp\r"));

    // Lone CRs beside LFs: a new line never joins a CR before it into one
    // line end (the blank line before a new section would vanish).
    dir.write("mixed.ini", "[S]\nk=1\r");
    IniFile mixed(dir.file("mixed.ini"));
    mixed.writeString("T", "x", "y");
    // After k=1 come CR, CR, LF, which read as two line ends: the old CR and a blank line ending
    // in CRLF. Had the blank line been a bare LF, CR and LF would have merged into one end.
    EXPECT_EQ(dir.read("mixed.ini"), QByteArray("[S]\nk=1\r\r\n[T]\r\nx=y\r\n"));
    EXPECT_EQ(mixed.readString("S", "k"), "1");
    EXPECT_EQ(mixed.readString("T", "x"), "y");
}

TEST(IniFile, AFileOfOtherBytesIsNotReadAndNotWritten)
{
    TempDir dir;
    // This starts with FF FE, just like little-endian UTF-16, so the mark alone does not settle
    // the encoding. The explicit length is needed because a byte array built from the literal
    // alone would stop at the first zero byte.
    const QByteArray utf32("\xFF\xFE\0\0[\0\0\0S\0\0\0]\0\0\0", 16);
    const QByteArray binary("[S]\nk=\0\x01\x02\x03v\n", 13);
    for (const QByteArray& data : {utf32, binary}) {
        dir.write("a.ini", data);
        IniFile ini(dir.file("a.ini"));
        EXPECT_NE(ini.readProblem(), "");
        EXPECT_EQ(ini.readString("S", "k", "default"), "default");
        // Writing is refused as well, since saving content that could not be read would destroy
        // it.
        EXPECT_THROW(ini.writeString("S", "k", "v"), kv::IniError);
        EXPECT_EQ(dir.read("a.ini"), data);
    }
    // A missing file is no problem to report; it simply has no values yet.
    EXPECT_EQ(IniFile(dir.file("missing.ini")).readProblem(), "");
}

TEST(IniFile, ReadsEverySectionAtOnceAndWritesSeveralKeysInOneSave)
{
    TempDir dir;
    // Loose stands before the first header and so belongs to no section. That is why two sections
    // are expected below and why neither the list nor section Two shows it.
    dir.write("a.ini", "; head\r\nLoose=1\r\n[One]\r\nA=1\r\nB= \"b\" \r\n\r\n[Two]\r\nC=3\r\n");
    IniFile ini(dir.file("a.ini"));
    const QList<kv::IniSection> all = ini.readAll();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, "One");
    EXPECT_EQ(all[0].value("a"), "1");
    EXPECT_EQ(all[0].value("B"), "b");
    EXPECT_EQ(all[0].value("C", "none"), "none");
    EXPECT_TRUE(all[1].has("c"));
    EXPECT_FALSE(all[1].has("Loose"));

    // One call replaces A, adds D and removes B, the last argument being the keys to delete. The
    // value of D is saved in quotes because its outer blanks would be trimmed on reading.
    ini.writeStrings("one", {{"A", "10"}, {"D", " d "}}, {"B"});
    EXPECT_EQ(dir.read("a.ini"), QByteArray("; head\r\nLoose=1\r\n[One]\r\nA=10\r\nD=\" d \"\r\n\r\n"
                                            "[Two]\r\nC=3\r\n"));
    // One key that cannot be written leaves the file as it was.
    EXPECT_THROW(ini.writeStrings("Two", {{"C", "4"}, {"E", "a\nb"}}), kv::IniError);
    EXPECT_EQ(ini.readString("Two", "C"), "3");
    ini.writeStrings("Три", {{"X", "1"}, {"Y", "2"}});
    EXPECT_EQ(ini.readAll().last().values.size(), 2);
}

TEST(Windows1251, OwnTableAgreesWithQt)
{
    QByteArray all;
    // All 256 values are covered, including 98, which windows-1251 leaves unassigned. Whatever
    // character it decodes to must encode back to the same byte.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = kv::fromWindows1251(all);
    EXPECT_EQ(kv::detail::fromWindows1251Table(all), text);
    EXPECT_EQ(text.mid(0xC0, 3), "АБВ");
    EXPECT_EQ(text.mid(0xB8, 2), "ё№");
    bool ok = false;
    EXPECT_EQ(kv::toWindows1251(text, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(kv::detail::toWindows1251Table(text, &ok), all);
    EXPECT_TRUE(ok);
    for (const char* lacking : {"é", "価", "😀"}) {
        kv::toWindows1251(QString::fromUtf8(lacking), &ok);
        EXPECT_FALSE(ok) << lacking;
        kv::detail::toWindows1251Table(QString::fromUtf8(lacking), &ok);
        EXPECT_FALSE(ok) << lacking;
    }
    // Either way a character the code page lacks becomes a question mark,
    // never a control character.
    const QString mixed = QStringLiteral("A") + QChar(0x04D8) + QStringLiteral("B") + QString::fromUtf8("😀");
    EXPECT_EQ(kv::toWindows1251(mixed), QByteArray("A?B??"));
    EXPECT_EQ(kv::detail::toWindows1251Table(mixed, &ok), QByteArray("A?B??"));
}
