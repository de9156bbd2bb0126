/*
 * Links the parts of an office package: finds, adds and removes relations and content types, picks
 * free part names, and reads and extends the shared strings. Lookups go through Package::read(),
 * changes through Package::edit(), which marks a part to be written from its tree on the next
 * save. The relation and content type functions do not touch the part they name, so a caller that
 * adds or removes a part makes each of these calls itself. SharedStrings holds handles into the
 * package's own tree, in file order, because a text is known by its position; new items go to the
 * end, so older indexes stay true.
 */
#include "platform/office/OfficeError.h"
#include "platform/office/WorkbookData.h"
#include "platform/office/Xml.h"

#include <QFileInfo>
#include <QSet>

namespace kv::office {

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part stands for the package
// itself and gives "_rels/.rels".
QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral("_rels/") + part + QStringLiteral(".rels");
    return part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Turns a relation's target into a part name without a leading slash. From
// "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" starts at [xl, worksheets], drops the
// last folder and gives "xl/drawings/drawing1.xml". A ".." at the root is ignored, so the result
// does not climb above the package.
QString resolveTarget(const QString& part, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = part.lastIndexOf(u'/');
    QStringList path = slash < 0 ? QStringList() : part.left(slash).split(u'/');
    for (const QString& piece : target.split(u'/')) {
        if (piece == u"..") {
            if (!path.isEmpty())
                path.removeLast();
        } else if (piece != u"." && !piece.isEmpty()) {
            path << piece;
        }
    }
    return path.join(u'/');
}

// The reverse of resolveTarget(): from "xl/worksheets/sheet1.xml" to "xl/drawings/drawing1.xml"
// one folder is common, one is left by "..", and the result is "../drawings/drawing1.xml".
QString relativeTarget(const QString& fromPart, const QString& toPart)
{
    QStringList from = fromPart.split(u'/');
    // Leaves the folders alone. An empty fromPart splits into one empty piece, so its removal
    // leaves the root.
    from.removeLast();
    const QStringList to = toPart.split(u'/');
    qsizetype common = 0;
    // The last piece of the target is its file name and must not count as a common folder, hence
    // size() - 1.
    while (common < from.size() && common < to.size() - 1 && from[common] == to[common])
        ++common;
    QStringList out;
    for (qsizetype i = common; i < from.size(); ++i)
        out << QStringLiteral("..");
    for (qsizetype i = common; i < to.size(); ++i)
        out << to[i];
    return out.join(u'/');
}

// A part without a relations part has no relations, which is no error: the list is empty.
QList<Relation> relations(const Package& p, const QString& part)
{
    QList<Relation> out;
    const QString rels = relsPartOf(part);
    if (!p.contains(rels))
        return out;
    for (pugi::xml_node r : p.read(rels).document_element().children()) {
        if (!xml::is(r, "Relationship"))
            continue;
        Relation rel;
        rel.id = xml::text(r.attribute("Id"));
        rel.type = xml::text(r.attribute("Type"));
        rel.external = QString::fromUtf8(r.attribute("TargetMode").value()) == u"External";
        // An external target is an address outside the package and stays as written; resolving it
        // would take its slashes for folders.
        rel.target = rel.external ? xml::text(r.attribute("Target")) : resolveTarget(part, xml::text(r.attribute("Target")));
        out << rel;
    }
    return out;
}

// Returns the id of the new relation, which the caller puts into the part's own XML. The relations
// part is created when the first relation needs it.
QString addRelation(Package& p, const QString& part, const QString& type, const QString& targetPart)
{
    const QString rels = relsPartOf(part);
    if (!p.contains(rels))
        p.create(rels, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
    pugi::xml_node root = p.edit(rels).document_element();
    QSet<QString> used;
    for (pugi::xml_node r : root.children())
        used.insert(xml::text(r.attribute("Id")));
    // Takes the lowest free number, not the count plus one: with rId1 and rId3 in use the new id
    // is rId2.
    int n = 1;
    while (used.contains(QStringLiteral("rId%1").arg(n)))
        ++n;
    const QString id = QStringLiteral("rId%1").arg(n);
    pugi::xml_node r = root.append_child(xml::name(root, "Relationship").c_str());
    r.append_attribute("Id").set_value(id.toUtf8().constData());
    r.append_attribute("Type").set_value(type.toUtf8().constData());
    r.append_attribute("Target").set_value(relativeTarget(part, targetPart).toUtf8().constData());
    return id;
}

// Leaves the target part in the package. An unknown id changes no relation, and the relations part
// stays even when its last relation goes.
void removeRelation(Package& p, const QString& part, const QString& id)
{
    const QString rels = relsPartOf(part);
    if (!p.contains(rels))
        return;
    pugi::xml_node root = p.edit(rels).document_element();
    for (pugi::xml_node r : root.children())
        if (xml::text(r.attribute("Id")) == id) {
            // The loop must end here: its iterator stands on the node just removed.
            root.remove_child(r);
            return;
        }
}

// Sets the content type of one part, changing its entry when there is one, so that a part does not
// get two. Names in this list begin with a slash, unlike the names Package uses.
void setOverride(Package& p, const QString& part, const char* contentType)
{
    pugi::xml_node root = p.edit(QStringLiteral("[Content_Types].xml")).document_element();
    const QString name = u'/' + part;
    for (pugi::xml_node o : root.children())
        if (xml::is(o, "Override") && xml::text(o.attribute("PartName")) == name) {
            o.attribute("ContentType").set_value(contentType);
            return;
        }
    pugi::xml_node o = root.append_child(xml::name(root, "Override").c_str());
    o.append_attribute("PartName").set_value(name.toUtf8().constData());
    o.append_attribute("ContentType").set_value(contentType);
}

void removeOverride(Package& p, const QString& part)
{
    pugi::xml_node root = p.edit(QStringLiteral("[Content_Types].xml")).document_element();
    const QString name = u'/' + part;
    for (pugi::xml_node o : root.children())
        if (xml::is(o, "Override") && xml::text(o.attribute("PartName")) == name) {
            root.remove_child(o);
            return;
        }
}

// Declares a content type for a file extension. An existing entry wins even if its type differs,
// and "PNG" matches "png".
void ensureDefault(Package& p, const char* extension, const char* contentType)
{
    // Looks through read() first, so a list that already has the extension is not marked as
    // changed.
    const pugi::xml_node existing = p.read(QStringLiteral("[Content_Types].xml")).document_element();
    for (pugi::xml_node d : existing.children())
        if (xml::is(d, "Default") && QString::fromUtf8(d.attribute("Extension").value()).compare(QString::fromUtf8(extension), Qt::CaseInsensitive) == 0)
            return;
    pugi::xml_node root = p.edit(QStringLiteral("[Content_Types].xml")).document_element();
    pugi::xml_node d = root.prepend_child(xml::name(root, "Default").c_str());
    d.append_attribute("Extension").set_value(extension);
    d.append_attribute("ContentType").set_value(contentType);
}

// Counts from 1 until a name is free: with "xl/media/image1.png" taken, the result is
// "xl/media/image2.png". The name is not reserved, so the part must be created before the next
// call or the same name comes back.
QString freePartName(const Package& p, const QString& stem, const QString& suffix)
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n) + suffix;
        if (!p.contains(name))
            return name;
    }
}

// ---- shared strings ----

SharedStrings::SharedStrings(Package& p, const QString& part) : m_package(p), m_part(part)
{
    // The position in m_items is the index that cells store. The handles point into the package's
    // tree, so they die if this part is removed or replaced by setData().
    for (pugi::xml_node si : p.read(part).document_element().children())
        if (xml::is(si, "si"))
            m_items.push_back(si);
}

// A string item is either one plain text or a row of formatted runs; runs "ab" and "cd" give
// "abcd". Other children, such as phonetic hints, are passed over.
QString SharedStrings::itemText(const pugi::xml_node& si)
{
    QString out;
    for (pugi::xml_node c : si.children()) {
        if (xml::is(c, "t"))
            out += xml::text(c);
        else if (xml::is(c, "r"))
            out += xml::text(xml::child(c, "t"));
    }
    return out;
}

QString SharedStrings::text(int i) const
{
    if (i < 0 || size_t(i) >= m_items.size())
        return {};
    return itemText(m_items[size_t(i)]);
}

// A run with properties gets what they say and nothing from cellFont; a run without them gets
// cellFont whole. An index out of range gives no runs.
QList<Run> SharedStrings::runs(int i, const Font& cellFont) const
{
    QList<Run> out;
    if (i < 0 || size_t(i) >= m_items.size())
        return out;
    for (pugi::xml_node c : m_items[size_t(i)].children()) {
        if (xml::is(c, "t")) {
            out << Run{xml::text(c), cellFont};
        } else if (xml::is(c, "r")) {
            const pugi::xml_node rPr = xml::child(c, "rPr");
            out << Run{xml::text(xml::child(c, "t")), rPr ? Styles::readFont(rPr) : cellFont};
        }
    }
    return out;
}

// The constructor has already parsed the part, so this returns the same tree and the handles in
// m_items stay valid.
pugi::xml_node SharedStrings::edit() { return m_package.edit(m_part).document_element(); }

namespace {
// A cell holds at most 32 767 characters (UTF-16 units); a longer text
// makes the spreadsheet programs take the file for damaged. It is cut,
// never in the middle of a character.
constexpr qsizetype kCellTextLimit = 32767;
QString cellText(const QString& text, qsizetype limit = kCellTextLimit)
{
    if (text.size() <= limit)
        return text;
    qsizetype n = qMax<qsizetype>(0, limit);
    // A high surrogate at the end would lose its other half: a cut at 32767 that falls inside a
    // pair keeps 32766 units.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}
void setText(pugi::xml_node t, const QString& text)
{
    t.text().set(text.toUtf8().constData());
    // Without this mark a reader may drop the outer spaces or the line breaks. The attribute is
    // appended unchecked, so the node must be a new one.
    if (text.startsWith(u' ') || text.endsWith(u' ') || text.contains(u'\n') || text.startsWith(u'\t'))
        t.append_attribute("xml:space") = "preserve";
}
void updateCounts(pugi::xml_node sst, size_t unique)
{
    sst.remove_attribute("uniqueCount");
    sst.append_attribute("uniqueCount") = unsigned(unique);
    // The total count of uses is only a hint; keep it not below the unique one.
    if (sst.attribute("count").as_uint() < unique) {
        sst.remove_attribute("count");
        sst.append_attribute("count") = unsigned(unique);
    }
}
}  // namespace

// Returns the index of a plain text, reusing an equal item. The lookup uses the cut text, so two
// long texts that differ past the limit share one item.
int SharedStrings::add(const QString& whole)
{
    const QString text = cellText(whole);
    if (!m_indexed) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            const pugi::xml_node si = m_items[i];
            const pugi::xml_node t = xml::child(si, "t");
            // Items with runs are left out, or a plain cell could take on their formatting. Of
            // equal texts the first keeps its index.
            if (t && !xml::child(si, "r") && !m_plain.contains(xml::text(t)))
                m_plain.insert(xml::text(t), int(i));
        }
        m_indexed = true;
    }
    if (const auto it = m_plain.constFind(text); it != m_plain.constEnd())
        return *it;
    // Reached for a new text alone, so a reused one does not mark the part as changed.
    pugi::xml_node sst = edit();
    pugi::xml_node si = sst.append_child(xml::name(sst, "si").c_str());
    setText(si.append_child(xml::name(sst, "t").c_str()), text);
    m_items.push_back(si);
    updateCounts(sst, m_items.size());
    m_plain.insert(text, int(m_items.size() - 1));
    return int(m_items.size() - 1);
}

// Appends a formatted text without looking for an equal one, and does not enter it in m_plain, so
// add() will not hand it out for plain text. The cell limit holds for all runs together: after
// 32760 units a run of 20 is cut to 7.
int SharedStrings::addRich(const QList<Run>& runs, const Font& cellFont)
{
    pugi::xml_node sst = edit();
    pugi::xml_node si = sst.append_child(xml::name(sst, "si").c_str());
    qsizetype room = kCellTextLimit;
    for (const Run& whole : runs) {
        if (room <= 0)
            break;
        Run run = whole;
        run.text = cellText(run.text, room);
        room -= run.text.size();
        // A cut before a surrogate pair can leave one unit of room. Zero ends the text here, so
        // that a later run does not continue after the gap.
        if (run.text.size() < whole.text.size())
            room = 0;
        pugi::xml_node r = si.append_child(xml::name(sst, "r").c_str());
        // A run with no font settings is written without properties and follows the cell. Once it
        // has one, the properties replace the cell's font as a whole, so the unset ones are filled
        // in from cellFont.
        if (!(run.font == Font{})) {
            Font full = cellFont;
            if (run.font.name) full.name = run.font.name;
            if (run.font.size) full.size = run.font.size;
            if (run.font.bold) full.bold = run.font.bold;
            if (run.font.italic) full.italic = run.font.italic;
            if (run.font.underline) full.underline = run.font.underline;
            if (run.font.color) full.color = run.font.color;
            Styles::writeRunFont(r.append_child(xml::name(sst, "rPr").c_str()), full);
        }
        setText(r.append_child(xml::name(sst, "t").c_str()), run.text);
    }
    m_items.push_back(si);
    updateCounts(sst, m_items.size());
    return int(m_items.size() - 1);
}

}  // namespace kv::office
