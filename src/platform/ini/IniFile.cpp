#include "platform/ini/IniFile.h"

#include "platform/ini/Windows1251.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <functional>
#include <optional>

namespace kv {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

}  // namespace

// The parts of a loaded file (named, as IniFile::Content holds them).
namespace inifile {

enum class Encoding { Utf8, Windows1251, Utf16LE, Utf16BE };

// One line of the file: its bytes as they are on disk (without the line
// end), its line end ("\r\n", "\n", "\r", or none for a last line without
// one) and its text.
struct Line {
    QByteArray bytes;
    QString eol;
    QString text;
};

}  // namespace inifile

using inifile::Encoding;
using inifile::Line;

struct IniFile::Content {
    QList<Line> lines;
    QByteArray bom;     // the byte-order mark found, written back
    Encoding encoding = Encoding::Utf8;
    QString eol = QStringLiteral("\n");  // the line end of lines a write adds
    QString problem;    // why the file cannot be read; "" when it can
};

namespace {

// The name runs to the last "]" of the line, as Windows reads it: a name
// may hold brackets of its own ("[[Важно] позвонить]").
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype end = t.lastIndexOf(u']');
        if (end > 0)
            return t.mid(1, end - 1).trimmed();
    }
    return {};
}

bool isSectionLine(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.indexOf(u']') > 0;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Splits "key=value"; comments and lines without '=' give nothing.
std::optional<std::pair<QString, QString>> keyValue(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    QString value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return std::make_pair(t.left(eq).trimmed(), value);
}

// The value as it goes after '=': inside one more pair of quotes when the
// reading rules above would change it.
QString storedValue(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return blanks || quoted ? u'"' + value + u'"' : value;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// A name that reads back as itself: not empty, no blanks at its ends, no line
// break; a key without '=' that does not start as a comment or a section. A
// section's name may hold "]": it is read up to the last one of its line.
bool validName(const QString& name, bool key)
{
    if (name.isEmpty() || name != name.trimmed() || hasLineBreak(name))
        return false;
    if (key)
        return !name.contains(u'=') && !name.startsWith(u';') && !name.startsWith(u'#') && !name.startsWith(u'[');
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isUtf8(QByteArrayView data)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = d.decode(data);
    return !d.hasError();
}

// Range of lines [begin, end) that belong to a section: begin is the header.
struct Range {
    qsizetype begin = -1;
    qsizetype end = -1;
};

Range findSection(const QList<Line>& lines, const QString& section)
{
    Range r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSectionLine(lines[i].text))
            continue;
        if (r.begin >= 0) {
            r.end = i;
            return r;
        }
        if (same(sectionName(lines[i].text), section))
            r.begin = i;
    }
    if (r.begin >= 0)
        r.end = lines.size();
    return r;
}

qsizetype findKey(const QList<Line>& lines, const Range& r, const QString& key)
{
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyValue(lines[i].text);
        if (kv && same(kv->first, key))
            return i;
    }
    return -1;
}

QString decode(Encoding e, QByteArrayView bytes)
{
    switch (e) {
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case Encoding::Windows1251:
        return fromWindows1251(bytes.toByteArray());
    case Encoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringConverter::Flag::Stateless).decode(bytes);
    case Encoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringConverter::Flag::Stateless).decode(bytes);
    }
    return {};
}

QByteArray encode(Encoding e, const QString& text, bool* ok = nullptr)
{
    switch (e) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Windows1251:
        return toWindows1251(text, ok);
    case Encoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringConverter::Flag::Stateless).encode(text);
    case Encoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringConverter::Flag::Stateless).encode(text);
    }
    return {};
}

// A new line in the file's encoding; nothing when it would not read back as
// the same text (a character windows-1251 lacks, a lone surrogate).
std::optional<Line> newLine(Encoding encoding, const QString& eol, const QString& text)
{
    Line l{{}, eol, text};
    bool ok = true;
    l.bytes = encode(encoding, text, &ok);
    if (!ok || !QStringView(text).isValidUtf16() || decode(encoding, l.bytes) != text)
        return std::nullopt;
    return l;
}

// The encoding that a byte-order mark names, and the mark's length; none
// for a file without one. A UTF-32 file is none of the program's.
std::optional<std::pair<Encoding, qsizetype>> byteOrderMark(const QByteArray& data, QString* problem)
{
    if (data.startsWith(kBom))
        return std::make_pair(Encoding::Utf8, qsizetype(3));
    if (data.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || data.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        *problem = QStringLiteral("файл в кодировке UTF-32");
        return std::nullopt;
    }
    if (data.startsWith("\xFF\xFE"))
        return std::make_pair(Encoding::Utf16LE, qsizetype(2));
    if (data.startsWith("\xFE\xFF"))
        return std::make_pair(Encoding::Utf16BE, qsizetype(2));
    return std::nullopt;
}

// A file without a mark that holds zero bytes: UTF-16 when every other byte
// is zero (its text is mostly Latin letters and digits), otherwise no text
// file the program reads.
std::optional<Encoding> utf16WithoutMark(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    bool zeroAtEven = false, zeroAtOdd = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == 0)
            (i % 2 == 0 ? zeroAtEven : zeroAtOdd) = true;
    }
    // Little-endian: the zeros are high bytes, at odd indexes only.
    if (!zeroAtEven && data.size() >= 2 && data[1] == 0)
        return Encoding::Utf16LE;
    if (!zeroAtOdd && data.size() >= 2 && data[0] == 0)
        return Encoding::Utf16BE;
    return std::nullopt;
}

// Splits text into lines at "\r\n", "\n" or a lone "\r".
template <typename Text, typename Char>
void splitLines(const Text& data, Char cr, Char lf, const std::function<void(qsizetype from, qsizetype to, int eol)>& add)
{
    qsizetype pos = 0;
    const qsizetype n = data.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && data[end] != cr && data[end] != lf)
            ++end;
        int eol = 0;
        if (end < n)
            eol = data[end] == cr && end + 1 < n && data[end + 1] == lf ? 2 : 1;
        add(pos, end, eol);
        pos = end + eol;
    }
}

}  // namespace

IniFile::IniFile(QString path, IniEncoding encoding) : m_path(std::move(path)), m_encoding(encoding) {}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

IniFile::Content IniFile::load(bool forWrite) const
{
    Content c;
    c.encoding = m_encoding == IniEncoding::Windows1251 ? Encoding::Windows1251 : Encoding::Utf8;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A write must not replace a file that is there but cannot be read.
        if (f.exists()) {
            c.problem = f.errorString();
            if (forWrite)
                throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(m_path, c.problem));
        }
        return c;
    }
    QByteArray data = f.readAll();
    if (forWrite && f.error() != QFileDevice::NoError)
        throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(m_path, f.errorString()));
    const auto unreadable = [&](const QString& why) {
        c.problem = why;
        if (forWrite)
            throw IniError(QStringLiteral("Не удается прочитать файл %1: %2").arg(m_path, why));
        return c;
    };
    QString problem;
    if (const auto mark = byteOrderMark(data, &problem)) {
        c.encoding = mark->first;
        c.bom = data.left(mark->second);
        data.remove(0, mark->second);
    } else if (!problem.isEmpty()) {
        return unreadable(problem);
    } else if (data.contains('\0')) {
        const std::optional<Encoding> wide = utf16WithoutMark(data);
        if (!wide)
            return unreadable(QStringLiteral("файл не текстовый или в неизвестной кодировке"));
        c.encoding = *wide;
    } else if (m_encoding == IniEncoding::Detect) {
        c.encoding = isUtf8(data) ? Encoding::Utf8 : Encoding::Windows1251;
    }

    const auto eolOf = [](int length, bool cr) {
        return length == 2 ? QStringLiteral("\r\n") : length == 0 ? QString() : cr ? QStringLiteral("\r") : QStringLiteral("\n");
    };
    if (c.encoding == Encoding::Utf16LE || c.encoding == Encoding::Utf16BE) {
        // Lines are found in the text; each keeps the bytes of its text.
        if (data.size() % 2 != 0)
            return unreadable(QStringLiteral("файл в кодировке UTF-16 обрезан"));
        const QString text = decode(c.encoding, data);
        splitLines(text, QChar(u'\r'), QChar(u'\n'), [&](qsizetype from, qsizetype to, int eol) {
            Line l;
            l.text = text.mid(from, to - from);
            l.bytes = encode(c.encoding, l.text);
            l.eol = eolOf(eol, eol > 0 && text[to] == u'\r');
            c.lines << std::move(l);
        });
    } else {
        splitLines(data, '\r', '\n', [&](qsizetype from, qsizetype to, int eol) {
            Line l;
            l.bytes = data.mid(from, to - from);
            l.eol = eolOf(eol, eol > 0 && data[to] == '\r');
            l.text = decode(c.encoding, l.bytes);
            c.lines << std::move(l);
        });
    }
    // The line end of new lines: CR alone in a file of CRs only, LF in one of
    // LFs only, else CR LF, which never joins a lone CR before it or a blank
    // LF line after it into one line end.
    bool crlf = false, cr = false, lf = false;
    for (const Line& l : c.lines) {
        crlf |= l.eol == u"\r\n";
        cr |= l.eol == u"\r";
        lf |= l.eol == u"\n";
    }
    c.eol = crlf || (cr && lf) ? QStringLiteral("\r\n") : cr ? QStringLiteral("\r") : QStringLiteral("\n");
    return c;
}

void IniFile::save(const Content& c) const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(m_path, f.errorString()));
    QByteArray out = c.bom;
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const Line& l = c.lines[i];
        out += l.bytes;
        // A last line without a line end gets one when lines follow it now.
        out += encode(c.encoding, l.eol.isEmpty() && i + 1 < c.lines.size() ? c.eol : l.eol);
    }
    f.write(out);
    if (!f.commit())
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(m_path, f.errorString()));
}

QString IniFile::readProblem() const
{
    return load(false).problem;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const Content c = load(false);
    const Range r = findSection(c.lines, section);
    if (r.begin < 0)
        return defaultValue;
    const qsizetype i = findKey(c.lines, r, key);
    if (i < 0)
        return defaultValue;
    return keyValue(c.lines[i].text)->second;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString s = readString(section, key);
    bool ok = false;
    int v = s.toInt(&ok);
    if (!ok && s.startsWith(u'$'))
        v = s.mid(1).toInt(&ok, 16);
    return ok ? v : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(load(false).lines, section).begin >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Content c = load(false);
    const Range r = findSection(c.lines, section);
    return r.begin >= 0 && findKey(c.lines, r, key) >= 0;
}

QStringList IniFile::readSections() const
{
    QStringList out;
    for (const Line& line : load(false).lines)
        if (isSectionLine(line.text))
            out << sectionName(line.text);
    return out;
}

QList<IniSection> IniFile::readAll() const
{
    QList<IniSection> out;
    for (const Line& line : load(false).lines) {
        if (isSectionLine(line.text)) {
            out.append({sectionName(line.text), {}});
            continue;
        }
        if (out.isEmpty())
            continue;
        if (const auto kv = keyValue(line.text))
            out.last().values.append({kv->first, kv->second});
    }
    return out;
}

QString IniSection::value(const QString& key, const QString& defaultValue) const
{
    for (const auto& [k, v] : values)
        if (same(k, key))
            return v;
    return defaultValue;
}

bool IniSection::has(const QString& key) const
{
    for (const auto& kv : values)
        if (same(kv.first, key))
            return true;
    return false;
}

QStringList IniFile::readSection(const QString& section) const
{
    const Content c = load(false);
    const Range r = findSection(c.lines, section);
    QStringList out;
    if (r.begin < 0)
        return out;
    for (qsizetype i = r.begin + 1; i < r.end; ++i)
        if (const auto kv = keyValue(c.lines[i].text))
            out << kv->first;
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values,
                           const QStringList& remove)
{
    if (!validName(section, false))
        throw IniError(QStringLiteral("Не удается записать в файл %1: недопустимое имя раздела \"%2\".")
                           .arg(m_path, section));
    Content c = load(true);
    QList<Line> lines;
    for (const auto& [key, value] : values) {
        if (!validName(key, true))
            throw IniError(QStringLiteral("Не удается записать в файл %1: недопустимое имя ключа \"%2\".")
                               .arg(m_path, key));
        const QString what = QStringLiteral("Не удается записать в файл %1 значение ключа %2 раздела [%3]: ")
                                 .arg(m_path, key, section);
        if (hasLineBreak(value))
            throw IniError(what + QStringLiteral("в значении есть перевод строки."));
        const std::optional<Line> line = newLine(c.encoding, c.eol, key + u'=' + storedValue(value));
        if (!line)
            throw IniError(what + QStringLiteral("в кодировке файла нет некоторых его знаков."));
        lines << *line;
    }
    bool changed = false;
    Range r = findSection(c.lines, section);
    if (r.begin < 0) {
        if (lines.isEmpty())
            return;
        const std::optional<Line> header = newLine(c.encoding, c.eol, u'[' + section + u']');
        if (!header)
            throw IniError(QStringLiteral("Не удается записать в файл %1 раздел [%2]: в кодировке файла нет "
                                          "некоторых его знаков.")
                               .arg(m_path, section));
        if (!c.lines.isEmpty() && !c.lines.last().text.trimmed().isEmpty())
            c.lines << Line{{}, c.eol, {}};
        c.lines << *header << lines;
        save(c);
        return;
    }
    for (qsizetype n = 0; n < values.size(); ++n) {
        const qsizetype i = findKey(c.lines, r, values[n].first);
        if (i >= 0) {
            if (c.lines[i].bytes == lines[n].bytes)
                continue;
            // The line keeps its own line end.
            c.lines[i].bytes = lines[n].bytes;
            c.lines[i].text = lines[n].text;
        } else {
            // After the last non-empty line of the section.
            qsizetype at = r.end;
            while (at > r.begin + 1 && c.lines[at - 1].text.trimmed().isEmpty())
                --at;
            c.lines.insert(at, lines[n]);
            ++r.end;
        }
        changed = true;
    }
    for (const QString& key : remove) {
        const qsizetype i = findKey(c.lines, r, key);
        if (i < 0)
            continue;
        c.lines.removeAt(i);
        --r.end;
        changed = true;
    }
    if (changed)
        save(c);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Content c = load(true);
    const Range r = findSection(c.lines, section);
    if (r.begin < 0)
        return;
    const qsizetype i = findKey(c.lines, r, key);
    if (i < 0)
        return;
    c.lines.removeAt(i);
    save(c);
}

void IniFile::eraseSection(const QString& section)
{
    Content c = load(true);
    const Range r = findSection(c.lines, section);
    if (r.begin < 0)
        return;
    c.lines.erase(c.lines.begin() + r.begin, c.lines.begin() + r.end);
    save(c);
}

}  // namespace kv
