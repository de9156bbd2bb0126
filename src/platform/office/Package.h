// An Open Packaging file (.xlsx, .docx): a zip of named parts. Parts are
// kept as read; an XML part is parsed when first asked for and written back
// only when it was edited, so every untouched part is saved byte for byte.
// Internal to the document layer.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>
#include <memory>
#include <string>

namespace kv::office {

class Package {
public:
    // Limits against a damaged or hostile file.
    static constexpr qint64 kMaxPartSize = 256LL << 20;
    static constexpr qint64 kMaxTotalSize = 512LL << 20;
    static constexpr int kMaxParts = 20000;
    // What one XML part may hold: its marks ("<" and "=", so elements and
    // attributes; a filled cell takes about seven) and the depth of its
    // elements. A part beyond the marks is too large for the program
    // (OfficeLimitError, "слишком велик"); one nested deeper is damaged
    // (OfficeLimitError, "поврежден").
    static constexpr qint64 kMaxMarks = 4'000'000;
    static constexpr int kMaxDepth = 1000;

    // Throw OfficeError naming the file when it is no readable package.
    static Package load(const QString& path);
    static Package fromData(const QByteArray& data, const QString& nameForMessages = {});

    Package() = default;
    Package(Package&&) = default;
    Package& operator=(Package&&) = default;
    Package(const Package& other);
    Package& operator=(const Package& other);

    // The file's path or name for messages ("" when read from memory).
    const QString& name() const { return m_name; }
    QStringList names() const;
    bool contains(const QString& name) const;
    // The part's bytes as they would be saved now.
    QByteArray data(const QString& name) const;
    void setData(const QString& name, const QByteArray& data);
    void remove(const QString& name);

    // The parsed XML of a part (parsed once). read() leaves the part as it
    // was; edit() marks it to be written again. Throw OfficeError on a part
    // that is missing or no XML.
    const pugi::xml_document& read(const QString& name) const;
    pugi::xml_document& edit(const QString& name);
    // A new XML part from text.
    pugi::xml_document& create(const QString& name, const char* xml);

    // Writes the package (a temporary file renamed over the target, so a
    // failure leaves no half-written file). Throws OfficeError.
    void save(const QString& path) const;
    QByteArray toData() const;

private:
    struct Part {
        QByteArray raw;
        mutable std::unique_ptr<pugi::xml_document> doc;
        bool dirty = false;
    };
    Part* find(const QString& name) const;
    Part& part(const QString& name) const;
    static QByteArray serialize(const pugi::xml_document& doc);

    void reindex();

    QString m_name;  // for messages
    std::vector<std::pair<QString, std::unique_ptr<Part>>> m_parts;  // in file order
    QHash<QString, Part*> m_index;  // the parts by name
};

// Writes the bytes to a temporary file beside the target and renames it
// over the target; throws OfficeError.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// The file name for messages: "<b>Счет.xlsx</b>".
QString boldFileName(const QString& path);

}  // namespace kv::office
