#include "platform/ini/IniFile.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace kv {

struct IniFile::Content {
    QStringList lines;
    bool bom = false;
    bool crlf = false;
};

namespace {

QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype end = t.indexOf(u']');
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
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                              || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    return std::make_pair(t.left(eq).trimmed(), value);
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Range of lines [begin, end) that belong to a section: begin is the header.
struct Range {
    qsizetype begin = -1;
    qsizetype end = -1;
};

Range findSection(const QStringList& lines, const QString& section)
{
    Range r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSectionLine(lines[i]))
            continue;
        if (r.begin >= 0) {
            r.end = i;
            return r;
        }
        if (same(sectionName(lines[i]), section))
            r.begin = i;
    }
    if (r.begin >= 0)
        r.end = lines.size();
    return r;
}

qsizetype findKey(const QStringList& lines, const Range& r, const QString& key)
{
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyValue(lines[i]);
        if (kv && same(kv->first, key))
            return i;
    }
    return -1;
}

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

IniFile::Content IniFile::load() const
{
    Content c;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        data.remove(0, 3);
    }
    c.crlf = data.contains("\r\n");
    QString text = QString::fromUtf8(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.lines = text.split(u'\n');
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();
    return c;
}

void IniFile::save(const Content& c) const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(m_path, f.errorString()));
    const QString eol = c.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray out;
    if (c.bom)
        out += "\xEF\xBB\xBF";
    for (const QString& line : c.lines)
        out += (line + eol).toUtf8();
    f.write(out);
    if (!f.commit())
        throw IniError(QStringLiteral("Не удается записать файл %1: %2").arg(m_path, f.errorString()));
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const Content c = load();
    const Range r = findSection(c.lines, section);
    if (r.begin < 0)
        return defaultValue;
    const qsizetype i = findKey(c.lines, r, key);
    if (i < 0)
        return defaultValue;
    return keyValue(c.lines[i])->second;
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
    return findSection(load().lines, section).begin >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Content c = load();
    const Range r = findSection(c.lines, section);
    return r.begin >= 0 && findKey(c.lines, r, key) >= 0;
}

QStringList IniFile::readSections() const
{
    QStringList out;
    for (const QString& line : load().lines)
        if (isSectionLine(line))
            out << sectionName(line);
    return out;
}

QStringList IniFile::readSection(const QString& section) const
{
    const Content c = load();
    const Range r = findSection(c.lines, section);
    QStringList out;
    if (r.begin < 0)
        return out;
    for (qsizetype i = r.begin + 1; i < r.end; ++i)
        if (const auto kv = keyValue(c.lines[i]))
            out << kv->first;
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Content c = load();
    const QString line = key + u'=' + value;
    Range r = findSection(c.lines, section);
    if (r.begin < 0) {
        if (!c.lines.isEmpty() && !c.lines.last().trimmed().isEmpty())
            c.lines << QString();
        c.lines << (u'[' + section + u']') << line;
        save(c);
        return;
    }
    const qsizetype i = findKey(c.lines, r, key);
    if (i >= 0) {
        if (c.lines[i] == line)
            return;
        c.lines[i] = line;
    } else {
        // After the last non-empty line of the section.
        qsizetype at = r.end;
        while (at > r.begin + 1 && c.lines[at - 1].trimmed().isEmpty())
            --at;
        c.lines.insert(at, line);
    }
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
    Content c = load();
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
    Content c = load();
    const Range r = findSection(c.lines, section);
    if (r.begin < 0)
        return;
    c.lines.erase(c.lines.begin() + r.begin, c.lines.begin() + r.end);
    save(c);
}

}  // namespace kv
