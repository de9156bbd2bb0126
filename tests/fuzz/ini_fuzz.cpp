// INI files of any bytes: reading does not crash; a write either is refused
// and leaves the file as it was, or reads back as written and leaves every
// other line's bytes alone.
//
// Input: one byte of options, then the file's bytes, then (each after a zero
// byte) the section, the key and the value to write, in UTF-8.
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ini_fuzz: %s\n", what);
        std::abort();
    }
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file opens");
    f.write(data);
}

// Lines with their line ends (CR LF, LF or CR alone).
QList<QByteArray> lines(const QByteArray& data)
{
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end < data.size())
            end += data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n' ? 2 : 1;
        out << data.mid(pos, end - pos);
        pos = end;
    }
    return out;
}

bool endsLine(const QByteArray& line)
{
    return line.endsWith('\n') || line.endsWith('\r');
}

// A line of the old file that is still there: the same bytes, or for a last
// line without a line end the same bytes with one.
bool kept(const QByteArray& before, const QByteArray& after, bool last)
{
    if (before == after)
        return true;
    return last && !endsLine(before)
           && (after == before + "\n" || after == before + "\r\n" || after == before + "\r");
}

// A write replaces one line, or adds up to three (a blank, a section, the
// key) in one place; all the other lines keep their bytes.
void checkUntouched(QByteArray beforeData, QByteArray afterData)
{
    const char* bom = "\xEF\xBB\xBF";
    require(beforeData.startsWith(bom) == afterData.startsWith(bom), "a byte-order mark stays, and none comes");
    if (beforeData.startsWith(bom)) {
        beforeData.remove(0, 3);
        afterData.remove(0, 3);
    }
    const QList<QByteArray> before = lines(beforeData);
    const QList<QByteArray> after = lines(afterData);
    const qsizetype n = before.size();
    require(after.size() >= n && after.size() <= n + 3, "a write adds at most three lines");
    qsizetype prefix = 0;
    while (prefix < n && kept(before[prefix], after[prefix], prefix == n - 1))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < n && kept(before[n - 1 - suffix], after[after.size() - 1 - suffix], suffix == 0))
        ++suffix;
    const qsizetype replaced = after.size() == n ? 1 : 0;
    require(prefix + suffix + replaced >= n, "the lines a write does not touch keep their bytes");
}

bool isUtf8(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return true;
    QStringDecoder d(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = d.decode(data);
    return !d.hasError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    if (size == 0)
        return 0;
    const quint8 options = data[0];
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QList<QByteArray> parts = input.split('\0');
    while (parts.size() < 4)
        parts << (parts.size() == 1 ? "S" : parts.size() == 2 ? "k" : "v");
    const QByteArray content = parts[0];
    const QString section = QString::fromUtf8(parts[1]);
    const QString key = QString::fromUtf8(parts[2]);
    const QString value = QString::fromUtf8(parts[3]);

    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    QFile::remove(path);
    if (!(options & 1))
        writeFile(path, content);
    const kv::IniEncoding encoding = (options & 2) ? kv::IniEncoding::Windows1251 : kv::IniEncoding::Detect;
    kv::IniFile ini(path, encoding);

    for (const QString& s : ini.readSections()) {
        require(ini.sectionExists(s), "a section read is there");
        for (const QString& k : ini.readSection(s)) {
            require(ini.valueExists(s, k), "a key read is there");
            ini.readString(s, k);
            ini.readInteger(s, k, 0);
        }
    }

    const QByteArray before = readFile(path);
    try {
        ini.writeString(section, key, value);
    } catch (const kv::IniError&) {
        require(readFile(path) == before, "a refused write leaves the file");
        require(QFile::exists(path) == !(options & 1), "a refused write makes no file");
        return 0;
    }
    const QByteArray after = readFile(path);
    // A UTF-16 file's lines are not lines of bytes.
    if (!before.startsWith("\xFF\xFE") && !before.startsWith("\xFE\xFF"))
        checkUntouched(before, after);
    // Taken for UTF-8 or windows-1251 by its bytes, a file may be taken
    // otherwise once a line of it was replaced; the caller who knows says so.
    if (encoding == kv::IniEncoding::Detect && isUtf8(before) != isUtf8(after))
        return 0;
    require(ini.readString(section, key, QStringLiteral("\x01")) == value, "a value reads back as written");
    ini.writeString(section, key, value);
    require(readFile(path) == after, "writing the same value again changes nothing");
    return 0;
}
