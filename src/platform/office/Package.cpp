/*
 * Keeps a zipped document in memory as named parts and writes it back. load() reads the file and
 * fromData() unpacks it; each part starts as raw bytes, is parsed when read() first asks for it,
 * and counts as changed once edit() has handed it out. Saving takes the tree of a changed part and
 * the original bytes of the others, packs them in memory and then replaces the file in one step.
 * m_parts owns the parts and their order, while m_index points into them for lookup by name, so
 * both must change together. Failures leave as OfficeError with a message ready to show.
 */
#include "platform/office/Package.h"

#include "platform/office/OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

#include <zip.h>

namespace kv::office {

// Shows the name without its folders, escaped because messages are HTML: a "<" or "&" in a file
// name must appear as text.
QString boldFileName(const QString& path)
{
    return QStringLiteral("<b>%1</b>").arg(QFileInfo(path).fileName().toHtmlEscaped());
}

namespace {

QString damaged(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Файл <b>поврежден</b> или не является документом.");
    return QStringLiteral("Файл %1 <b>поврежден</b> или не является документом.").arg(boldFileName(name));
}

QString tooLarge(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Файл <b>слишком велик</b>: программа не может его прочитать.");
    return QStringLiteral("Файл %1 <b>слишком велик</b>: программа не может его прочитать.").arg(boldFileName(name));
}

// A name of the package's own: not absolute, nothing above its root.
bool acceptablePartName(const QString& name)
{
    // The second character catches drive names such as "C:x".
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name[1] == u':'))
        return false;
    // A backslash counts as a separator too, so "a\..\b" is refused. Whole pieces are compared, so
    // "a..b" passes.
    QString path = name;
    path.replace(u'\\', u'/');
    for (const QString& piece : path.split(u'/'))
        if (piece == u".." || piece == u".")
            return false;
    return true;
}

// Closes without writing, which suits an archive opened for reading, and does so on every way out,
// exceptions included.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads every entry of an open archive.
void readAll(zip_t* z, const QString& name,
             std::vector<std::pair<QString, QByteArray>>& out)
{
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0 || count > Package::kMaxParts)
        throw OfficeError(damaged(name));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw OfficeError(damaged(name));
        const QString entry = QString::fromUtf8(st.name);
        if (!acceptablePartName(entry))
            throw OfficeError(damaged(name));
        if (entry.endsWith(u'/'))
            continue;  // a folder entry
        // The stated size is checked before memory is taken for it, so a small file that claims a
        // huge entry fails here.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(Package::kMaxPartSize))
            throw OfficeError(damaged(name));
        total += qint64(st.size);
        if (total > Package::kMaxTotalSize)
            throw OfficeError(damaged(name));
        zip_file_t* f = zip_fopen_index(z, i, 0);
        if (!f)
            throw OfficeError(damaged(name));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_int64_t got = 0;
        // One call may return fewer bytes than asked. An error or an early end leaves got short,
        // and the check after the close takes it for damage; an empty entry skips the loop.
        while (got < zip_int64_t(st.size)) {
            const zip_int64_t n = zip_fread(f, data.data() + got, st.size - got);
            if (n <= 0)
                break;
            got += n;
        }
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            throw OfficeError(damaged(name));
        out.emplace_back(entry, std::move(data));
    }
}

// pugixml hands over its output in pieces, so each call appends.
class BytesWriter : public pugi::xml_writer {
public:
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// XML 1.0 allows no character below U+0020 but the tab, the line feed and
// the carriage return, and neither U+FFFE nor U+FFFF. pugixml writes the
// others as references ("&#11;", always two digits), which the office
// programs refuse: with one of them a spreadsheet loses every later text and
// a Word document does not open. They are left out (a reference cannot
// stand for itself here: a "&" of the text is written "&amp;").
QByteArray withoutForbiddenCharacters(const QByteArray& xml)
{
    // Returns how many bytes to drop at i, 0 for none. "&#11;" gives code 11 and drops 5 bytes;
    // "&#10;" is a line feed and stays. U+FFFE and U+FFFF are the UTF-8 bytes EF BF BE and EF BF
    // BF, 3 each.
    const auto forbiddenAt = [&xml](qsizetype i) -> qsizetype {
        const char c = xml[i];
        if (c == '&' && i + 4 < xml.size() && xml[i + 1] == '#' && std::isdigit(uchar(xml[i + 2]))
            && std::isdigit(uchar(xml[i + 3])) && xml[i + 4] == ';') {
            const int code = (xml[i + 2] - '0') * 10 + (xml[i + 3] - '0');
            return code < 32 && code != 9 && code != 10 && code != 13 ? 5 : 0;
        }
        if (uchar(c) == 0xEF && i + 2 < xml.size() && uchar(xml[i + 1]) == 0xBF
            && (uchar(xml[i + 2]) == 0xBE || uchar(xml[i + 2]) == 0xBF))
            return 3;
        return 0;
    };
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < xml.size();) {
        const qsizetype skip = forbiddenAt(i);
        if (skip == 0) {
            ++i;
            continue;
        }
        out.append(xml.constData() + from, i - from);
        i += skip;
        from = i;
    }
    // Each drop moves from past the start, so 0 means that nothing was dropped and the input can
    // be returned without a copy.
    if (from == 0)
        return xml;
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// The declaration is kept so that it is written back as it was. White space that is an element's
// whole content is kept too: without that flag a text of one space would be read as empty.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// The marks of elements and attributes in a part's bytes: an upper bound of
// the nodes parsing would make, counted before any is made.
qint64 marks(const QByteArray& raw)
{
    // '<a b="1"/>' counts 2. Closing tags and "=" within text count as well, so the result may be
    // too high.
    qint64 n = 0;
    for (const char c : raw)
        n += (c == '<') + (c == '=');
    return n;
}

// Elements nested deeper than the limit (walked without recursion).
bool deeperThan(pugi::xml_document& doc, int limit)
{
    class Walker : public pugi::xml_tree_walker {
    public:
        explicit Walker(int limit) : m_limit(limit) {}
        bool for_each(pugi::xml_node&) override
        {
            // The root element has depth 0, so a limit of 3 lets depths 0 to 2 pass. The first
            // node beyond it ends the walk.
            if (depth() < m_limit)
                return true;
            deep = true;
            return false;
        }
        bool deep = false;

    private:
        int m_limit;
    } walker(limit);
    doc.traverse(walker);
    return walker.deep;
}

}  // namespace

Package Package::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw OfficeError(QStringLiteral("Файл %1 <b>не найден</b>.").arg(boldFileName(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw OfficeError(QStringLiteral("Не удалось <b>открыть файл</b> %1.").arg(boldFileName(path)));
    // Checked before readAll(), which would take memory for the whole file.
    if (file.size() > kMaxTotalSize)
        throw OfficeError(damaged(path));
    return fromData(file.readAll(), path);
}

// The name appears in messages, here and in later failures of this package; it may be empty for
// data that came from no file.
Package Package::fromData(const QByteArray& data, const QString& nameForMessages)
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive reads straight from data without a copy, which holds because all entries are
    // unpacked before this function returns.
    zip_source_t* source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw OfficeError(damaged(nameForMessages));
    }
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!z) {
        // An archive that opened owns its source; after a failed opening the source is still ours
        // to free.
        zip_source_free(source);
        throw OfficeError(damaged(nameForMessages));
    }
    std::unique_ptr<zip_t, ZipCloser> holder(z);
    std::vector<std::pair<QString, QByteArray>> entries;
    readAll(z, nameForMessages, entries);
    Package p;
    p.m_name = nameForMessages;
    p.m_index.reserve(qsizetype(entries.size()));
    for (auto& [name, bytes] : entries) {
        // Two entries of one name would leave one of them out of reach by name, so the file is
        // refused.
        if (p.m_index.contains(name))
            throw OfficeError(damaged(nameForMessages));
        auto part = std::make_unique<Part>();
        part->raw = std::move(bytes);
        // The part lives on the heap, so this pointer stays good when m_parts grows and moves its
        // elements.
        p.m_index.insert(name, part.get());
        p.m_parts.emplace_back(name, std::move(part));
    }
    return p;
}

Package::Package(const Package& other) { *this = other; }

// Makes a deep copy: edits of one package do not show in the other. A changed part goes through
// its XML text; an unchanged one copies its bytes and is parsed again when first read.
Package& Package::operator=(const Package& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_parts.clear();
    for (const auto& [name, part] : other.m_parts) {
        auto copy = std::make_unique<Part>();
        copy->dirty = part->dirty;
        if (part->dirty && part->doc)
            copy->raw = serialize(*part->doc);
        else
            copy->raw = part->raw;
        if (part->dirty) {
            // Parse again so the copy edits a tree of its own.
            copy->doc = std::make_unique<pugi::xml_document>();
            copy->doc->load_buffer(copy->raw.constData(), size_t(copy->raw.size()), kParseFlags);
        }
        m_parts.emplace_back(name, std::move(copy));
    }
    // Until this call m_index still points at the parts freed by clear().
    reindex();
    return *this;
}

void Package::reindex()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_parts.size()));
    for (const auto& [name, part] : m_parts)
        m_index.insert(name, part.get());
}

Package::Part* Package::find(const QString& name) const
{
    return m_index.value(name, nullptr);
}

// For callers that cannot go on without the part: its absence is reported as a damaged document.
// find() returns null instead.
Package::Part& Package::part(const QString& name) const
{
    Part* p = find(name);
    if (!p)
        throw OfficeError(damaged(m_name));
    return *p;
}

QStringList Package::names() const
{
    QStringList out;
    for (const auto& [n, part] : m_parts)
        out << n;
    return out;
}

bool Package::contains(const QString& name) const { return find(name) != nullptr; }

QByteArray Package::serialize(const pugi::xml_document& doc)
{
    BytesWriter w;
    // Raw format adds no indentation, which would otherwise put white space between elements.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return withoutForbiddenCharacters(w.out);
}

// A part that was parsed but not edited still returns its original bytes, so it is saved byte for
// byte as it came.
QByteArray Package::data(const QString& name) const
{
    const Part& p = part(name);
    if (p.dirty && p.doc)
        return serialize(*p.doc);
    return p.raw;
}

// Replaces a part or adds it at the end. The old tree is dropped, so nodes taken from it earlier
// must not be used again.
void Package::setData(const QString& name, const QByteArray& data)
{
    Part* p = find(name);
    if (!p) {
        m_parts.emplace_back(name, std::make_unique<Part>());
        p = m_parts.back().second.get();
        m_index.insert(name, p);
    }
    p->raw = data;
    p->doc.reset();
    p->dirty = false;
}

// Does nothing for an unknown name. Relations and content types that mention the part stay and are
// the caller's to remove.
void Package::remove(const QString& name)
{
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it)
        if (it->first == name) {
            m_index.remove(name);
            m_parts.erase(it);
            return;
        }
}

// Parses on the first call and keeps the tree, so later calls return the same one.
const pugi::xml_document& Package::read(const QString& name) const
{
    Part& p = part(name);
    if (!p.doc) {
        // Counted before parsing because the tree takes far more memory than the text.
        if (marks(p.raw) > kMaxMarks)
            throw OfficeLimitError(tooLarge(m_name));
        // The tree is stored after all the checks have passed; a refused part stays unparsed and
        // fails again at the next call.
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result r = doc->load_buffer(p.raw.constData(), size_t(p.raw.size()), kParseFlags);
        if (!r || !doc->document_element())
            throw OfficeError(damaged(m_name));
        // Deeper elements would overflow the stack where pugixml removes
        // them one level by another.
        if (deeperThan(*doc, kMaxDepth))
            throw OfficeLimitError(damaged(m_name));
        p.doc = std::move(doc);
    }
    return *p.doc;
}

// From here on the tree is what counts and raw is out of date. If parsing throws, the part is not
// marked as changed.
pugi::xml_document& Package::edit(const QString& name)
{
    Part& p = part(name);
    if (!p.doc)
        read(name);
    p.dirty = true;
    return *p.doc;
}

// Replaces a part of the same name. The text must be well-formed XML, because edit() parses it at
// once.
pugi::xml_document& Package::create(const QString& name, const char* xml)
{
    setData(name, QByteArray(xml));
    return edit(name);
}

QByteArray Package::toData() const
{
    QByteArray out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        zip_error_fini(&error);
        throw OfficeError(QStringLiteral("Не удалось <b>сохранить документ</b>."));
    }
    // zip_close() gives up the archive's hold on the target. This second hold keeps it alive, so
    // the packed bytes can be read afterwards.
    zip_source_keep(target);
    zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(target);
        throw OfficeError(QStringLiteral("Не удалось <b>сохранить документ</b>."));
    }
    // The bytes must outlive zip_close, which reads them.
    std::vector<QByteArray> keep;
    keep.reserve(m_parts.size());
    bool ok = true;
    for (const auto& [name, part] : m_parts) {
        keep.push_back(data(name));
        const QByteArray& bytes = keep.back();
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = s ? zip_file_add(z, utf8.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // Once added, the source belongs to the archive; it is freed here when the adding failed.
        if (index < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        // Small parts compress fast; the level trades little size for time.
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // Each entry gets the same fixed time, so the moment of saving does not change the bytes.
        zip_file_set_mtime(z, zip_uint64_t(index), 315532800 + 86400 * 365, 0);
    }
    // After a failed entry zip_close() is not called, so no incomplete archive is written to the
    // target.
    if (!ok || zip_close(z) != 0) {
        zip_discard(z);  // still open after a failed close
        zip_source_free(target);
        throw OfficeError(QStringLiteral("Не удалось <b>сохранить документ</b>."));
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(target, out.data(), st.size);
        zip_source_close(target);
        // A short read empties the result, and the check below turns any empty result into the
        // error.
        if (n != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(target);
    if (out.isEmpty())
        throw OfficeError(QStringLiteral("Не удалось <b>сохранить документ</b>."));
    return out;
}

// The archive is complete in memory before the file is touched, so a failure in packing leaves the
// older file as it was.
void Package::save(const QString& path) const { writeFileAtomically(path, toData()); }

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(). If opening, writing
    // or committing fails, the older file remains. A folder that could not be made shows up as a
    // failed open.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw OfficeError(QStringLiteral("Не удалось <b>сохранить файл</b> %1.<br>Возможно, он открыт в другой программе.")
                              .arg(boldFileName(path)));
}

}  // namespace kv::office
