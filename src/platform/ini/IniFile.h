// INI files with private-profile semantics: every call reads the file as it
// is on disk now, and every write changes only its own line and saves at once.
// Section and key names compare without regard to case; values are trimmed.
// Files are UTF-8 (a byte-order mark is kept when present).
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kv {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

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

    // Writes raise IniError when the file cannot be saved.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    struct Content;
    Content load() const;
    void save(const Content& content) const;

    QString m_path;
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
