// INI files with private-profile semantics: every call reads the file as it
// is on disk now, and every write changes only its own line and saves at once
// (through a temporary file, so that a failed save leaves the old file whole).
// The lines a write does not change keep their bytes.
// Section and key names compare without regard to case. Values are trimmed and
// one pair of quotes around a value is taken off ("x" reads as x); a value that
// would not read back as it is (blanks at its ends, quotes around it) is
// written inside one more pair of quotes, so a value reads back as written.
// A value with a line break is refused, so is a name that would not read back.
// Encoding: a file is UTF-8 (with or without a byte-order mark),
// windows-1251 or UTF-16 (as Windows' Notepad saves "Unicode": with a
// byte-order mark; one without it is told by its zero bytes). Detect takes
// UTF-8 when the file has a byte-order mark or its bytes are valid UTF-8,
// else windows-1251; a caller that knows its file is windows-1251 says so (a
// file of plain ASCII tells nothing). A file of other bytes (UTF-32, binary)
// cannot be read: its values read as their defaults, readProblem() tells
// why, and a write refuses it. Lines end with CR LF, LF or CR alone. A
// changed line is written in the file's encoding and a new line with the
// file's line end; a new file is UTF-8 unless stated.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kv {

enum class IniEncoding { Detect, Utf8, Windows1251 };

// One section as read: its name and its keys with their values, in file
// order.
struct IniSection {
    QString name;
    QList<QPair<QString, QString>> values;

    // The first value of the key (names compared without regard to case);
    // the default when the section has no such key.
    QString value(const QString& key, const QString& defaultValue = {}) const;
    bool has(const QString& key) const;
};

class IniFile {
public:
    explicit IniFile(QString path, IniEncoding encoding = IniEncoding::Detect);

    const QString& path() const { return m_path; }
    bool exists() const;
    // Why the file is there but cannot be read (it cannot be opened, or its
    // bytes are no text the program reads); "" when it can, or is missing.
    QString readProblem() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // "0" is false, any other number true, anything else the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;  // key names in file order
    // Every section with its values, in file order, from one reading of the
    // file (lines before the first section are left out).
    QList<IniSection> readAll() const;

    // Writes raise IniError when the file cannot be read or saved, and when a
    // name or a value cannot be written (a line break; a character that a
    // windows-1251 file cannot hold; a name that would read back otherwise);
    // a refused write leaves the file as it was.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Several keys of one section in one save: each value written as
    // writeString would, the keys of `remove` deleted; nothing is saved when
    // one of them cannot be written.
    void writeStrings(const QString& section, const QList<QPair<QString, QString>>& values,
                      const QStringList& remove = {});
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    struct Content;
    Content load(bool forWrite) const;
    void save(const Content& content) const;

    QString m_path;
    IniEncoding m_encoding;
};

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace kv
