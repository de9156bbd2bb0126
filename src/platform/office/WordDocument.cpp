/*
 * Reads, fills, builds and protects Word documents by changing the XML parts of their package in
 * place. Creating or loading a document ends in locateParts, which records the part names that the
 * other methods use. Text is handled paragraph by paragraph: segments lists its pieces with
 * offsets, joined makes one string of them to search, and replaceIn maps a range of that string
 * back to the elements. WordTable keeps a pointer to its document and to a table node. Code that
 * changes nodes calls edit on the package first and relies on nodes found through read staying in
 * place.
 */
#include "platform/office/WordDocument.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/TemplateFiller.h"
#include "platform/office/WorkbookData.h"
#include "platform/office/Xml.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>
#include <vector>

namespace kv::office {

// The order in which the format's schema wants the children of a paragraph's properties. The
// helpers of xml take it to put a new element in its place, since a word processor may refuse a
// part whose elements stand in another order. The lists below do the same for runs, cells, rows
// and settings.
#define PPR_ORDER {"pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr", \
    "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct", \
    "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid", "spacing", "ind", \
    "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment", \
    "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"}
#define RPR_ORDER {"rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", \
    "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern", \
    "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em", \
    "lang", "eastAsianLayout", "specVanish", "oMath"}
#define TCPR_ORDER {"cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar", \
    "textDirection", "tcFitText", "vAlign", "hideMark"}
#define TRPR_ORDER {"cnfStyle", "divId", "gridBefore", "gridAfter", "wBefore", "wAfter", "cantSplit", "trHeight", \
    "tblHeader", "tblCellSpacing", "jc", "hidden"}
// Serves only to place documentProtection, in protectReadOnly.
#define SETTINGS_ORDER {"writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime", \
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText", \
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts", \
    "saveFormsData", "mirrorMargins", "alignBordersAndEdges", "bordersDoNotSurroundHeader", \
    "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors", "hideGrammaticalErrors", \
    "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate", "linkStyles", "stylePaneFormatFilter", \
    "stylePaneSortMethod", "documentType", "mailMerge", "revisionView", "trackRevisions", "doNotTrackMoves", \
    "doNotTrackFormatting", "documentProtection", "autoFormatOverride", "styleLockTheme", "styleLockQFSet", \
    "defaultTabStop"}

// The state behind a WordDocument. After locateParts mainPart names an existing part; the other
// names may be empty, and settingsPart is then filled by protectReadOnly when it creates the part.
struct DocumentData {
    Package package;
    QString mainPart;
    QStringList headers, footers;
    QString settingsPart;
};

namespace {

using Node = pugi::xml_node;

// Word stores lengths in twentieths of a point: 12.5 pt is written as 250.
constexpr double kTwips = 20.0;

// The message for input that cannot be opened. The path is empty for data that came without a
// file. A name ending in ".docx" does not end in ".doc", so the second case catches only the old
// format.
QString notDocument(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("Файл <b>не является документом</b> Word (.docx).");
    if (path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive))
        return QStringLiteral("Файл %1 в старом формате <b>.doc</b>: сохраните его как документ <b>.docx</b>.")
            .arg(boldFileName(path));
    return QStringLiteral("Файл %1 <b>не является документом</b> Word (.docx).").arg(boldFileName(path));
}

// A piece of a paragraph's text: a text element, or a tab or a break
// (standing for one character that cannot be replaced).
struct Segment {
    Node node;
    bool text = false;
    // The offset in the paragraph's joined text, in UTF-16 units. Segments follow one another
    // without gaps, so the next one starts at start + value.size().
    int start = 0;
    QString value;
};

// The elements collectSegments does not enter. Drawings and text boxes hold paragraphs of their
// own, which collectParagraphs lists separately; del and moveFrom hold text removed by tracked
// changes; and pPr may define tab stops in elements also named tab, which would otherwise be read
// as tab characters of the text.
bool isContainerOfOtherParagraphs(const Node& n)
{
    return xml::is(n, "drawing") || xml::is(n, "pict") || xml::is(n, "AlternateContent") || xml::is(n, "object")
           || xml::is(n, "txbxContent") || xml::is(n, "p") || xml::is(n, "del") || xml::is(n, "moveFrom")
           || xml::is(n, "pPr") || xml::is(n, "rPr");
}

// Adds the pieces of a paragraph in reading order and moves pos on by the length of each. A text
// "Hi", a tab and a text "you" get the starts 0, 2 and 3 and read "Hi\tyou". Returning false keeps
// the walk out of an element's children.
void collectSegments(const Node& paragraph, std::vector<Segment>& out, int& pos)
{
    xml::walk(paragraph, [&](const Node& c) {
        if (xml::is(c, "t")) {
            Segment s{c, true, pos, xml::text(c)};
            pos += int(s.value.size());
            out.push_back(std::move(s));
            return false;
        }
        if (xml::is(c, "tab")) {
            out.push_back(Segment{c, false, pos, QStringLiteral("\t")});
            ++pos;
            return false;
        }
        if (xml::is(c, "br") || xml::is(c, "cr")) {
            out.push_back(Segment{c, false, pos, QStringLiteral("\n")});
            ++pos;
            return false;
        }
        return !isContainerOfOtherParagraphs(c);
    });
}

// A snapshot: after a change of the paragraph the offsets no longer fit, so callers take the
// segments anew.
std::vector<Segment> segments(const Node& paragraph)
{
    std::vector<Segment> out;
    int pos = 0;
    collectSegments(paragraph, out, pos);
    return out;
}

// The string that the offsets of TextMatch and TemplateFiller::Place refer to; both are found in
// it and handed to replaceIn.
QString joined(const std::vector<Segment>& segs)
{
    QString s;
    for (const Segment& seg : segs)
        s += seg.value;
    return s;
}

// The paragraphs under n in document order, those in text boxes and cells
// included; those of the fallbacks of drawings (the same text again, for
// older programs) left out when asked.
void collectParagraphs(const Node& n, std::vector<Node>& out, bool withoutFallbacks = false)
{
    // The walk goes on into a paragraph after listing it, so the paragraphs of its text boxes
    // follow as entries of their own. As segments skips them in the outer one, no text is listed
    // twice.
    xml::walk(n, [&](const Node& c) {
        if (withoutFallbacks && xml::is(c, "Fallback"))
            return false;
        if (xml::is(c, "p"))
            out.push_back(c);
        return true;
    });
}

// Without xml:space="preserve" Word drops blanks at the ends of the text, and the words of
// neighbouring runs would join.
void setText(Node t, const QString& s)
{
    t.text().set(s.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Creates the element before the given node, or as the last child when that node is null. The name
// is written with the prefix "w:", which the part has to declare.
Node newElement(Node parent, Node before, const char* localName)
{
    const std::string name = "w:" + std::string(localName);
    return before ? parent.insert_child_before(name.c_str(), before) : parent.append_child(name.c_str());
}

Node insertAfter(Node after, const char* localName)
{
    const std::string name = "w:" + std::string(localName);
    return after.parent().insert_child_after(name.c_str(), after);
}

// The line ends are brought to one form in this order because "\r\n" has to become one break and
// not two. An empty value gives a list of one empty line, so callers may rely on the first
// element.
QStringList splitLines(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(u'\r', u'\n');
    value.replace(QChar(0x0B), u'\n');
    return value.split(u'\n');
}

// Puts the value into the paragraph in place of [start, start + length).
void replaceIn(Node paragraph, int start, int length, const QString& value)
{
    // The segments and their offsets are taken once, before any change. The loop therefore works
    // in old positions throughout and does not meet the elements it inserts.
    std::vector<Segment> segs = segments(paragraph);
    const int end = start + length;
    const QStringList lines = splitLines(value);
    bool placed = false;
    for (Segment& s : segs) {
        const int sEnd = s.start + int(s.value.size());
        // An empty range at the end of a text segment is let through, so that text inserted there
        // continues that segment and its formatting.
        if (sEnd <= start && !(length == 0 && sEnd == start && s.text && !placed))
            continue;
        if (s.start >= end && placed)
            break;
        // A tab or break is one character long and cannot be cut, so it is removed whole when it
        // lies in the range.
        if (!s.text) {
            if (s.start >= start && s.start < end)
                s.node.parent().remove_child(s.node);
            continue;
        }
        // The range in offsets of this segment. For "ab$X" and "Y$c" with start 2 and length 4,
        // the first segment gives 2 to 4 and keeps "ab", followed by the value; the second gives 0
        // to 2 and keeps "c".
        const int from = std::max(start, s.start) - s.start;
        const int to = std::min(end, sEnd) - s.start;
        // The first text segment that holds the start takes the whole value, which therefore has
        // the formatting of that run. Later segments lose only their share of the range.
        if (!placed && start >= s.start && start <= sEnd) {
            placed = true;
            const QString before = s.value.left(from);
            const QString after = s.value.mid(std::max(to, from));
            if (lines.size() == 1) {
                setText(s.node, before + lines[0] + after);
                continue;
            }
            setText(s.node, before + lines[0]);
            // Further lines go in as pairs of br and t right after the first text element, inside
            // the same run. What followed the range in the segment goes to the end of the last
            // line.
            Node last = s.node;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                last = insertAfter(last, "br");
                last = insertAfter(last, "t");
                setText(last, i + 1 == lines.size() ? lines[i] + after : lines[i]);
            }
        } else if (to > from) {
            setText(s.node, s.value.left(from) + s.value.mid(to));
        }
    }
}

// The tables of the main text (not those inside other tables), in order.
void collectTables(const Node& n, std::vector<Node>& out)
{
    xml::walk(n, [&](const Node& c) {
        if (xml::is(c, "tbl")) {
            out.push_back(c);
            return false;
        }
        // Tables in text boxes and in the fallback copies of drawings do not count, which keeps
        // the numbers of table and index in step with the main text.
        return !xml::is(c, "txbxContent") && !xml::is(c, "Fallback");
    });
}

// Row and column count from 1. Only direct children are counted, so a nested table does not
// disturb the numbers, and col is the cell's place in its row, not in the grid: a cell spanning
// two grid columns counts once. A position outside the table throws.
Node cellAt(Node table, int row, int col)
{
    int r = 0;
    for (Node tr : table.children()) {
        if (!xml::is(tr, "tr") || ++r != row)
            continue;
        int c = 0;
        for (Node tc : tr.children())
            if (xml::is(tc, "tc") && ++c == col)
                return tc;
    }
    throw OfficeError(QStringLiteral("В таблице нет <b>ячейки %1, %2</b>.").arg(row).arg(col));
}

void setWAttr(Node n, const char* local, const QString& v) { xml::setAttr(n, local, v); }

// The parts of an empty document as pairs of name and content. The content types and the two
// relationship parts tie the rest together, and locateParts finds the main part through them.
// Sizes in w:sz are half points, so 20 is 10 pt; page measures are twips, so a width of 11906 is
// 595.3 pt. The body holds only sectPr, and appendParagraph puts its paragraphs before it.
const char* kNewDocument[][2] = {
    {"[Content_Types].xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
     "<Override PartName=\"/word/document.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
     "<Override PartName=\"/word/styles.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
     "<Override PartName=\"/word/settings.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/></Types>"},
    {"_rels/.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
     "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
    {"word/_rels/document.xml.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
     "Target=\"styles.xml\"/><Relationship Id=\"rId2\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
     "Target=\"settings.xml\"/></Relationships>"},
    {"word/styles.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults>"
     "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
     "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:lang w:val=\"ru-RU\"/></w:rPr></w:rPrDefault><w:pPrDefault>"
     "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
     "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
     "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
     "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" "
     "w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
     "</w:tblPr></w:style></w:styles>"},
    {"word/settings.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
     "<w:defaultTabStop w:val=\"708\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
     "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>"},
    {"word/document.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>"
     "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" "
     "w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"},
};

}  // namespace

// ---------------------------------------------------------------- open

WordDocument::WordDocument() : d(std::make_unique<DocumentData>()) {}
// Defaulted here because DocumentData is complete only in this file, and deleting it needs the
// full type. A WordTable points to the document object it came from, so tables have to be fetched
// again after a move.
WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;
WordDocument::~WordDocument() = default;

namespace {
// Follows the package's own relations to the main part and from there to headers, footers and
// settings, so no part name is assumed. Throws when the main part is missing or its root element
// is not document.
void locateParts(DocumentData& d, const QString& path)
{
    // Only the end of the type is compared, as the transitional and the strict form of the format
    // use different beginnings.
    for (const Relation& r : relations(d.package, QString()))
        if (r.type.endsWith(QStringLiteral("/officeDocument")))
            d.mainPart = r.target;
    if (d.mainPart.isEmpty() || !d.package.contains(d.mainPart)
        || !xml::is(d.package.read(d.mainPart).document_element(), "document"))
        throw OfficeError(notDocument(path));
    for (const Relation& r : relations(d.package, d.mainPart)) {
        // An external relation names something outside the package, and a target that is absent
        // cannot be read; both are passed over without an error.
        if (r.external || !d.package.contains(r.target))
            continue;
        if (r.type.endsWith(QStringLiteral("/header")))
            d.headers << r.target;
        else if (r.type.endsWith(QStringLiteral("/footer")))
            d.footers << r.target;
        else if (r.type.endsWith(QStringLiteral("/settings")))
            d.settingsPart = r.target;
    }
}
}  // namespace

// Loads the built-in parts and then runs the same search as for a file, so a new document ends up
// in the same state as an opened one.
WordDocument WordDocument::create()
{
    WordDocument doc;
    for (const auto& [name, xmlText] : kNewDocument)
        doc.d->package.setData(QString::fromUtf8(name), QByteArray(xmlText));
    locateParts(*doc.d, {});
    return doc;
}

WordDocument WordDocument::open(const QString& path)
{
    WordDocument doc;
    try {
        doc.d->package = Package::load(path);
        locateParts(*doc.d, path);
    } catch (const OfficeLimitError&) {
        // This error goes on with its own message instead of becoming the one about a wrong
        // format.
        throw;
    } catch (const OfficeError&) {
        // For a file that does not exist the first error tells the cause; calling it no Word
        // document would mislead.
        if (!QFileInfo::exists(path))
            throw;
        throw OfficeError(notDocument(path));
    }
    return doc;
}

// There is no path to name, so locateParts reports in general words; an error from the package
// itself passes through unchanged.
WordDocument WordDocument::fromData(const QByteArray& data)
{
    WordDocument doc;
    doc.d->package = Package::fromData(data);
    locateParts(*doc.d, {});
    return doc;
}

// ---------------------------------------------------------------- text

namespace {
// stories is a set of bits. The order of the result, body, headers, then footers, is also the
// order in which find searches and fill uses up values meant for first occurrences only.
QStringList storyParts(const DocumentData& d, int stories)
{
    QStringList parts;
    if (stories & WordDocument::Body)
        parts << d.mainPart;
    if (stories & WordDocument::Headers)
        parts << d.headers;
    if (stories & WordDocument::Footers)
        parts << d.footers;
    return parts;
}
}  // namespace

// One line for each paragraph, with empty ones kept as empty lines. Breaks inside a paragraph are
// line feeds too, so the result does not tell the two apart.
QString WordDocument::text(int stories) const
{
    QStringList lines;
    for (const QString& part : storyParts(*d, stories)) {
        std::vector<Node> paragraphs;
        collectParagraphs(d->package.read(part).document_element(), paragraphs, true);
        for (const Node& p : paragraphs)
            lines << joined(segments(p));
    }
    return lines.join(u'\n');
}

// Finds the first occurrence without regard to case. Paragraphs are searched one at a time, so a
// text running over a paragraph's end is not found, while one split between runs is. The match
// holds a raw node pointer and offsets, which are good only until that paragraph is changed or
// removed.
std::optional<TextMatch> WordDocument::find(const QString& what, int stories) const
{
    if (what.isEmpty())
        return std::nullopt;
    for (const QString& part : storyParts(*d, stories)) {
        std::vector<Node> paragraphs;
        collectParagraphs(d->package.read(part).document_element(), paragraphs, true);
        for (const Node& p : paragraphs) {
            const qsizetype at = joined(segments(p)).indexOf(what, 0, Qt::CaseInsensitive);
            if (at >= 0)
                return TextMatch{part, p.internal_object(), int(at), int(what.size())};
        }
    }
    return std::nullopt;
}

// Takes the match as it is, so it has to come from find on this document with no change to the
// paragraph in between.
void WordDocument::replace(const TextMatch& match, const QString& value)
{
    d->package.edit(match.part);
    replaceIn(Node(match.paragraph), match.start, match.length, value);
}

int WordDocument::replaceAll(const QString& what, const QString& value, int stories)
{
    if (what.isEmpty())
        return 0;
    int count = 0;
    // The length as it will count in the paragraph, after splitLines: "а\r\nб" has four characters
    // but takes three positions, since the line end becomes one break.
    const int valueLength = int(splitLines(value).join(u'\n').size());
    for (const QString& part : storyParts(*d, stories)) {
        std::vector<Node> paragraphs;
        // The fallbacks are included here, unlike in find, so that older programs show the new
        // text too. An occurrence repeated in a fallback therefore adds to the count again.
        collectParagraphs(d->package.read(part).document_element(), paragraphs);
        for (const Node& p : paragraphs) {
            qsizetype from = 0;
            while (true) {
                // The text is joined again in each round because the replacement before it has
                // moved the offsets.
                const qsizetype at = joined(segments(p)).indexOf(what, from, Qt::CaseInsensitive);
                if (at < 0)
                    break;
                d->package.edit(part);
                replaceIn(p, int(at), int(what.size()), value);
                ++count;
                from = at + valueLength;  // never into the value put in
            }
        }
    }
    return count;
}

// Puts the filler's values into the chosen parts and returns the number of places filled. The
// filler counts its uses across paragraphs and parts, so a value for the first occurrence is spent
// in the first paragraph, in document order, that holds the name.
int WordDocument::fill(const TemplateFiller& filler, int stories)
{
    int count = 0;
    for (const QString& part : storyParts(*d, stories)) {
        std::vector<Node> paragraphs;
        collectParagraphs(d->package.read(part).document_element(), paragraphs);
        for (const Node& p : paragraphs) {
            // The values are fixed here, from left to right; the replacing below runs backwards
            // without changing which occurrence gets which value.
            const QList<TemplateFiller::Place> places = filler.places(joined(segments(p)));
            if (places.isEmpty())
                continue;
            d->package.edit(part);
            // From the end, so that the places before stay where they were.
            for (qsizetype i = places.size() - 1; i >= 0; --i)
                replaceIn(p, int(places[i].start), int(places[i].length), places[i].value);
            count += int(places.size());
        }
    }
    return count;
}

// Uses two fillers because each keeps its own count of uses: a value spent in the text by the
// first is still available to the second. The second knows only the names listed in headerNames
// and fills headers and footers.
int FillBlank(WordDocument& doc, const QList<QPair<QString, QString>>& values, const QStringList& headerNames,
              bool multiLineFirstOnly)
{
    TemplateFiller body(Qt::CaseInsensitive), headers(Qt::CaseInsensitive);
    for (const auto& [name, value] : values) {
        // The search starts at index 1, so a line feed that is the very first character does not
        // make a value multi-line: "\nабв" goes through set, "а\nб" through setFirstOnly.
        if (multiLineFirstOnly && value.indexOf(u'\n', 1) > 0)
            body.setFirstOnly(name, value);
        else
            body.set(name, value);
        if (headerNames.contains(name, Qt::CaseInsensitive))
            headers.set(name, value);
    }
    int count = doc.fill(body);
    if (!headers.isEmpty())
        count += doc.fill(headers, WordDocument::HeadersFooters);
    return count;
}

// Joins find and replace, and the match is used at once, before anything can outdate it. False
// means the text was not found and nothing changed.
bool WordDocument::replaceFirst(const QString& what, const QString& value, int stories)
{
    const auto m = find(what, stories);
    if (!m)
        return false;
    replace(*m, value);
    return true;
}

// ---------------------------------------------------------------- tables

WordTable WordDocument::insertTable(const TextMatch& at, int rows, int cols)
{
    // Word allows at most 63 columns in a table.
    if (rows < 1 || cols < 1 || rows > 10000 || cols > 63)
        throw OfficeError(QStringLiteral("Нельзя вставить <b>таблицу %1 × %2</b>.").arg(rows).arg(cols));
    d->package.edit(at.part);
    Node p(at.paragraph);
    // The anchor's text goes, but its paragraph and the emptied text elements stay for now, as
    // their formatting is read below.
    replaceIn(p, at.start, at.length, QString());
    // The table spreads evenly over the text width. With 467.75 pt and 3 columns each gets 9355 /
    // 3 = 3118 twips; the fraction is cut off, so the sum does not exceed the width.
    const double width = textWidthPt().value_or(481.9);
    const int colTwips = int(width * kTwips / cols);
    // The cells take the anchor's paragraph and character formatting.
    Node pPr = xml::child(p, "pPr");
    // The first formatted text run of the paragraph gives the character formatting.
    Node rPr;
    for (const Segment& s : segments(p))
        if (s.text && !rPr)
            rPr = xml::child(s.node.parent(), "rPr");

    // The table goes in front of the anchor's paragraph under the same parent, so an anchor inside
    // a cell gives a nested table. Properties, grid and rows are then appended in the order the
    // schema wants.
    Node tbl = newElement(p.parent(), p, "tbl");
    Node tblPr = newElement(tbl, {}, "tblPr");
    Node tblW = newElement(tblPr, {}, "tblW");
    tblW.append_attribute("w:w") = 0;
    tblW.append_attribute("w:type") = "auto";
    Node borders = newElement(tblPr, {}, "tblBorders");
    for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        Node b = newElement(borders, {}, edge);
        b.append_attribute("w:val") = "single";
        // Border widths are in eighths of a point, so this is half a point.
        b.append_attribute("w:sz") = 4;
        b.append_attribute("w:space") = 0;
        b.append_attribute("w:color") = "auto";
    }
    Node layout = newElement(tblPr, {}, "tblLook");
    layout.append_attribute("w:val") = "04A0";
    Node grid = newElement(tbl, {}, "tblGrid");
    for (int c = 0; c < cols; ++c)
        newElement(grid, {}, "gridCol").append_attribute("w:w") = colTwips;
    for (int r = 0; r < rows; ++r) {
        Node tr = newElement(tbl, {}, "tr");
        for (int c = 0; c < cols; ++c) {
            Node tc = newElement(tr, {}, "tc");
            Node tcPr = newElement(tc, {}, "tcPr");
            Node tcW = newElement(tcPr, {}, "tcW");
            tcW.append_attribute("w:w") = colTwips;
            tcW.append_attribute("w:type") = "dxa";
            // A cell needs at least one paragraph to be valid, so even an empty one gets it.
            Node cp = newElement(tc, {}, "p");
            Node cpPr = pPr ? cp.append_copy(pPr) : newElement(cp, {}, "pPr");
            // These properties must not be repeated in each cell: sectPr would end a section,
            // numPr would number the cells, and pageBreakBefore and framePr would place every
            // paragraph anew.
            for (const char* drop : {"sectPr", "numPr", "pStyle", "pageBreakBefore", "framePr"})
                while (Node n = xml::child(cpPr, drop))
                    cpPr.remove_child(n);
            // The rPr inside pPr formats the paragraph mark. It is replaced by that of the
            // anchor's run, and setCellText later copies it to the run it creates, so text entered
            // afterwards looks like the anchor's.
            while (Node n = xml::child(cpPr, "rPr"))
                cpPr.remove_child(n);
            if (rPr)
                cpPr.append_copy(rPr);
            // rPr was appended last, but elements such as pPrChange have to follow it.
            xml::sortChildren(cpPr, PPR_ORDER);
        }
    }
    // The anchor's paragraph goes when nothing is left in it and something
    // follows it (a cell and the document end with a paragraph).
    const bool empty = joined(segments(p)).isEmpty() && !xml::child(xml::child(p, "pPr"), "sectPr");
    // Looks for anything that would be lost with the paragraph. Empty runs, spelling marks and
    // bookmarks do not hold it back; a hyperlink beside the runs, or a drawing or break inside
    // one, does.
    bool otherContent = false;
    for (Node c : p.children())
        if (!xml::is(c, "pPr") && !xml::is(c, "r") && !xml::is(c, "proofErr") && !xml::is(c, "bookmarkStart")
            && !xml::is(c, "bookmarkEnd"))
            otherContent = true;
    for (Node r : p.children())
        if (xml::is(r, "r"))
            for (Node c : r.children())
                if (!xml::is(c, "rPr") && !xml::is(c, "t"))
                    otherContent = true;
    // Skips white space and comments between elements, which say nothing about what follows.
    Node next = p.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    // In the body the last paragraph may be followed by sectPr, which is no paragraph or table, so
    // it stays. When the paragraph goes, the pointer in at goes with it and the match must not be
    // used again.
    if (empty && !otherContent && next && (xml::is(next, "p") || xml::is(next, "tbl")))
        p.parent().remove_child(p);
    return WordTable(*this, tbl.internal_object());
}

// Counts the tables that table can return: those of the main part that are not inside another
// table or a text box.
int WordDocument::tableCount() const
{
    std::vector<Node> tables;
    collectTables(d->package.read(d->mainPart).document_element(), tables);
    return int(tables.size());
}

// index counts from 1. The result points to the node itself, so it still means the same table when
// others are inserted before it.
WordTable WordDocument::table(int index)
{
    std::vector<Node> tables;
    collectTables(d->package.read(d->mainPart).document_element(), tables);
    if (index < 1 || size_t(index) > tables.size())
        throw OfficeError(QStringLiteral("В документе нет <b>таблицы %1</b>.").arg(index));
    return WordTable(*this, tables[size_t(index - 1)].internal_object());
}

// The number is worked out by looking for the node, so it follows insertions and removals. It is 0
// for a table that collectTables does not list, such as one inside a cell.
int WordTable::index() const
{
    std::vector<Node> tables;
    collectTables(m_doc->d->package.read(m_doc->d->mainPart).document_element(), tables);
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].internal_object() == m_table)
            return int(i) + 1;
    return 0;
}

int WordTable::rowCount() const
{
    int n = 0;
    for (Node tr : Node(m_table).children())
        if (xml::is(tr, "tr"))
            ++n;
    return n;
}

// Taken from the grid and not from the cells, as a row with merged cells has fewer of them.
// Without a grid the result is 0.
int WordTable::columnCount() const
{
    int n = 0;
    for (Node g : xml::child(Node(m_table), "tblGrid").children())
        if (xml::is(g, "gridCol"))
            ++n;
    return n;
}

void WordTable::setRowHeights(double points)
{
    m_doc->d->package.edit(m_doc->d->mainPart);
    for (Node tr : Node(m_table).children()) {
        if (!xml::is(tr, "tr"))
            continue;
        Node trPr = xml::child(tr, "trPr");
        if (!trPr) {
            // trPr has to stand before the cells but after tblPrEx if the row has one, so the
            // first other element marks the place.
            Node before;
            for (Node c : tr.children())
                if (c.type() == pugi::node_element && !xml::is(c, "tblPrEx")) {
                    before = c;
                    break;
                }
            trPr = newElement(tr, before, "trPr");
        }
        Node h = xml::ensure(trPr, "trHeight", TRPR_ORDER);
        setWAttr(h, "val", QString::number(qRound(points * kTwips)));
    }
}

// The width is stored twice, in the grid and in each cell, and both are set so that they agree.
// Each row needs a cell at col, as cellAt throws for a shorter one.
void WordTable::setColumnWidth(int col, double points)
{
    m_doc->d->package.edit(m_doc->d->mainPart);
    const QString twips = QString::number(qRound(points * kTwips));
    int c = 0;
    for (Node g : xml::child(Node(m_table), "tblGrid").children())
        if (xml::is(g, "gridCol") && ++c == col)
            setWAttr(g, "w", twips);
    for (int r = 1; r <= rowCount(); ++r) {
        Node tc = cellAt(Node(m_table), r, col);
        Node tcPr = xml::child(tc, "tcPr");
        // tcPr has to be the first child of a cell, hence the insertion before whatever is there.
        if (!tcPr)
            tcPr = newElement(tc, tc.first_child(), "tcPr");
        Node w = xml::ensure(tcPr, "tcW", TCPR_ORDER);
        setWAttr(w, "w", twips);
        setWAttr(w, "type", QStringLiteral("dxa"));
    }
}

void WordTable::setColumnWidths(double points)
{
    for (int c = 1; c <= columnCount(); ++c)
        setColumnWidth(c, points);
}

// Leaves one paragraph in the cell: the first is kept for its properties, and the others go, as do
// nested tables. The text is written as one new run, with a break between its lines.
void WordTable::setCellText(int row, int col, const QString& text)
{
    m_doc->d->package.edit(m_doc->d->mainPart);
    Node tc = cellAt(Node(m_table), row, col);
    Node first;
    for (Node c = tc.first_child(); c;) {
        // The next sibling is read before the node may be removed, since a removed node has none.
        Node next = c.next_sibling();
        if (xml::is(c, "p")) {
            if (!first)
                first = c;
            else
                tc.remove_child(c);
        } else if (xml::is(c, "tbl")) {
            tc.remove_child(c);
        }
        c = next;
    }
    // A cell without a paragraph gets one, so the steps below can rely on it.
    if (!first)
        first = newElement(tc, {}, "p");
    for (Node c = first.first_child(); c;) {
        Node next = c.next_sibling();
        if (!xml::is(c, "pPr"))
            first.remove_child(c);
        c = next;
    }
    Node r = newElement(first, {}, "r");
    // The old runs and their formatting are gone by now; the paragraph mark is what still carries
    // the cell's font, as set by insertTable or setCellBold.
    if (Node markRPr = xml::child(xml::child(first, "pPr"), "rPr"))
        r.append_copy(markRPr);
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            newElement(r, {}, "br");
        setText(newElement(r, {}, "t"), lines[i]);
    }
    Node tcPr = xml::child(tc, "tcPr");
    if (!tcPr)
        tcPr = newElement(tc, tc.first_child(), "tcPr");
    setWAttr(xml::ensure(tcPr, "vAlign", TCPR_ORDER), "val", QStringLiteral("center"));
}

// Makes all paragraphs of the cell bold and, when a shade is given, fills its background. Without
// a shade the present background stays.
void WordTable::setCellBold(int row, int col, std::optional<Color> shade)
{
    m_doc->d->package.edit(m_doc->d->mainPart);
    Node tc = cellAt(Node(m_table), row, col);
    std::vector<Node> paragraphs;
    collectParagraphs(tc, paragraphs);
    for (Node p : paragraphs) {
        Node pPr = xml::child(p, "pPr");
        if (!pPr)
            pPr = newElement(p, p.first_child(), "pPr");
        // The paragraph mark is made bold as well, so that a later setCellText, which copies the
        // mark's formatting, gives bold text again.
        xml::ensure(xml::ensure(pPr, "rPr", PPR_ORDER), "b", RPR_ORDER);
        for (Node r : p.children()) {
            if (!xml::is(r, "r"))
                continue;
            Node rPr = xml::child(r, "rPr");
            if (!rPr)
                rPr = newElement(r, r.first_child(), "rPr");
            // A b element without w:val means bold, so removing the attribute also turns on an
            // element that said "0".
            xml::ensure(rPr, "b", RPR_ORDER).remove_attribute("w:val");
        }
    }
    if (shade) {
        Node tcPr = xml::child(tc, "tcPr");
        if (!tcPr)
            tcPr = newElement(tc, tc.first_child(), "tcPr");
        Node shd = xml::ensure(tcPr, "shd", TCPR_ORDER);
        // All old attributes go because a theme colour among them would take precedence over the
        // fill set here.
        shd.remove_attributes();
        shd.append_attribute("w:val") = "clear";
        shd.append_attribute("w:color") = "auto";
        shd.append_attribute("w:fill").set_value(shade->hex().toUtf8().constData());
    }
}

// Joins the cell's paragraphs with line feeds, those of nested tables included.
QString WordTable::cellText(int row, int col) const
{
    std::vector<Node> paragraphs;
    collectParagraphs(cellAt(Node(m_table), row, col), paragraphs);
    QStringList lines;
    for (const Node& p : paragraphs)
        lines << joined(segments(p));
    return lines.join(u'\n');
}

// True when the cell has at least one run with text and each such run is marked bold itself. Bold
// that comes from a style is not seen, and a cell without text gives false.
bool WordTable::cellBold(int row, int col) const
{
    std::vector<Node> paragraphs;
    collectParagraphs(cellAt(Node(m_table), row, col), paragraphs);
    bool any = false;
    for (const Node& p : paragraphs)
        for (Node r : p.children())
            if (xml::is(r, "r") && xml::child(r, "t")) {
                const Node b = xml::child(xml::child(r, "rPr"), "b");
                if (!b || QString::fromUtf8(xml::attr(b, "val").value()) == u"0")
                    return false;
                any = true;
            }
    return any;
}

std::optional<Color> WordTable::cellShade(int row, int col) const
{
    const Node shd = xml::child(xml::child(cellAt(Node(m_table), row, col), "tcPr"), "shd");
    const QString fill = xml::text(xml::attr(shd, "fill"));
    bool ok = false;
    // "FFCC00" gives 255, 204 and 0. The word "auto" is no hexadecimal number and, like a missing
    // shd, gives no colour.
    const uint v = fill.toUInt(&ok, 16);
    if (!shd || !ok)
        return std::nullopt;
    return Color{quint8(v >> 16), quint8(v >> 8), quint8(v)};
}

// Reads the grid, in points, not the widths in the cells. A column outside the grid gives 0.
double WordTable::columnWidth(int col) const
{
    int c = 0;
    for (Node g : xml::child(Node(m_table), "tblGrid").children())
        if (xml::is(g, "gridCol") && ++c == col)
            return xml::attr(g, "w").as_double() / kTwips;
    return 0;
}

// A row without a stored height gives 0, the same as a row that does not exist.
double WordTable::rowHeight(int row) const
{
    int r = 0;
    for (Node tr : Node(m_table).children())
        if (xml::is(tr, "tr") && ++r == row)
            return xml::attr(xml::child(xml::child(tr, "trPr"), "trHeight"), "val").as_double() / kTwips;
    return 0;
}

// ---------------------------------------------------------------- page

std::optional<double> WordDocument::textWidthPt() const
{
    // The width between the margins of the last section, whose properties normally stand at the
    // end of the body. Earlier sections with another page size are not considered.
    const Node body = xml::child(d->package.read(d->mainPart).document_element(), "body");
    Node sect = xml::child(body, "sectPr");
    if (!sect) {
        // the last section's properties may stand in the last paragraph
        for (Node p = body.last_child(); p && !sect; p = p.previous_sibling())
            sect = xml::child(xml::child(p, "pPr"), "sectPr");
    }
    const Node size = xml::child(sect, "pgSz");
    const Node margins = xml::child(sect, "pgMar");
    // Without a page width there is nothing to compute, so the caller chooses a default, as
    // insertTable does. Missing margins merely count as 0.
    if (!size || !xml::attr(size, "w"))
        return std::nullopt;
    // For a new document this is 11906 - 1701 - 850 = 9355 twips, or 467.75 pt.
    const double w = xml::attr(size, "w").as_double() - xml::attr(margins, "left").as_double()
                     - xml::attr(margins, "right").as_double();
    if (w <= 0)
        return std::nullopt;
    return w / kTwips;
}

void WordDocument::appendParagraph(const QList<Run>& runs, const ParagraphFormat& format)
{
    Node body = xml::child(d->package.edit(d->mainPart).document_element(), "body");
    Node sect = xml::child(body, "sectPr");
    // sectPr has to remain the last element of the body, so the paragraph goes before it, or to
    // the end when there is none.
    Node p = newElement(body, sect, "p");
    if (format.align || format.spaceAfterPt) {
        Node pPr = newElement(p, {}, "pPr");
        if (format.spaceAfterPt)
            xml::ensure(pPr, "spacing", PPR_ORDER).append_attribute("w:after") = qRound(*format.spaceAfterPt * kTwips);
        if (format.align) {
            // Indexed by the number of the alignment, so the order has to follow that enumeration.
            // Its first two values both give "left".
            static const char* kJc[] = {"left", "left", "center", "right", "both"};
            xml::ensure(pPr, "jc", PPR_ORDER).append_attribute("w:val") = kJc[int(*format.align)];
        }
    }
    for (const Run& run : runs) {
        Node r = newElement(p, {}, "r");
        const Font& f = run.font;
        // A run with a default font gets no properties and takes the document's defaults. In the
        // properties below, false for bold, italic or underline writes nothing, the same as no
        // value.
        if (!(f == Font{})) {
            Node rPr = newElement(r, {}, "rPr");
            if (f.name) {
                Node fonts = xml::ensure(rPr, "rFonts", RPR_ORDER);
                for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"})
                    fonts.append_attribute(a).set_value(f.name->toUtf8().constData());
            }
            if (f.bold.value_or(false))
                xml::ensure(rPr, "b", RPR_ORDER);
            if (f.italic.value_or(false))
                xml::ensure(rPr, "i", RPR_ORDER);
            if (f.color)
                xml::ensure(rPr, "color", RPR_ORDER).append_attribute("w:val").set_value(f.color->hex().toUtf8().constData());
            if (f.size) {
                // Font sizes are stored in half points: 10.5 pt becomes 21. szCs carries the same
                // size for complex scripts.
                xml::ensure(rPr, "sz", RPR_ORDER).append_attribute("w:val") = qRound(*f.size * 2);
                xml::ensure(rPr, "szCs", RPR_ORDER).append_attribute("w:val") = qRound(*f.size * 2);
            }
            if (f.underline.value_or(false))
                xml::ensure(rPr, "u", RPR_ORDER).append_attribute("w:val") = "single";
        }
        const QStringList lines = splitLines(run.text);
        // A line feed inside a text element would show as a blank, so each line gets its own
        // element with a break before it.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                newElement(r, {}, "br");
            setText(newElement(r, {}, "t"), lines[i]);
        }
    }
}

// ---------------------------------------------------------------- protection

namespace {

// One start value for each password length from 1 to 15.
constexpr quint16 kInitialCode[] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                    0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
// One row for each character position and one column for each of the lower seven bits. The rows
// are used from the bottom: the last character always takes row 14.
constexpr quint16 kEncryptionMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4}};

// The word processor's old 32-bit key of a password, as the hexadecimal
// text its newer verifier hashes.
QString legacyKey(const QString& password)
{
    // Both tables end at 15 characters, so further ones do not enter the key.
    const QString p = password.left(15);
    std::vector<quint8> chars;
    for (QChar c : p) {
        // One byte stands for each character: the low one, or the high one when the low is zero.
        // U+0410 gives 0x10 and U+0400 gives 0x04.
        quint8 b = quint8(c.unicode() & 0xFF);
        if (b == 0)
            b = quint8(c.unicode() >> 8);
        chars.push_back(b);
    }
    // Returns before kInitialCode is indexed with n - 1, which would be -1 here.
    if (chars.empty())
        return QStringLiteral("00000000");
    const int n = int(chars.size());
    quint32 high = kInitialCode[n - 1];
    for (int i = 0; i < n; ++i)
        for (int bit = 0; bit < 7; ++bit)
            if (chars[size_t(i)] & (1 << bit))
                high ^= kEncryptionMatrix[15 - n + i][bit];
    quint32 low = 0;
    // From the last character to the first, low is rotated left within 15 bits and combined with
    // the byte. The rotation turns 0x4001 into 0x0003, as the top bit comes back at the bottom.
    for (int i = n - 1; i >= 0; --i)
        low = (((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ chars[size_t(i)];
    low = (((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ quint32(n) ^ 0xCE4B;
    const quint32 key = (high << 16) | low;
    QString out;
    // The bytes are written from the lowest up: a key of 0x12345678 gives "78563412". The hash is
    // taken over this text, so its order and its capitals matter.
    for (int i = 0; i < 4; ++i)
        out += QStringLiteral("%1").arg((key >> (i * 8)) & 0xFF, 2, 16, QChar(u'0')).toUpper();
    return out;
}

}  // namespace

// Hashes the salt and the key text, then hashes the result again spinCount times, and returns it
// in Base64. A program checking the password repeats these steps, so it needs the same salt and
// count stored beside the hash.
QByteArray WordDocument::protectionHash(const QString& password, const QByteArray& salt, int spinCount)
{
    const QString key = legacyKey(password);
    QByteArray keyBytes;
    for (QChar c : key) {
        // The key text enters the hash as UTF-16 with the low byte first.
        keyBytes.append(char(c.unicode() & 0xFF));
        keyBytes.append(char(c.unicode() >> 8));
    }
    QByteArray hash = QCryptographicHash::hash(QByteArray(salt + keyBytes), QCryptographicHash::Sha512);
    // Holds the 64 bytes of a SHA-512 hash and a four-byte counter, and is reused in every round.
    QByteArray buffer(hash.size() + 4, Qt::Uninitialized);
    for (int i = 0; i < spinCount; ++i) {
        std::copy(hash.cbegin(), hash.cend(), buffer.begin());
        // The counter follows the hash, lowest byte first: round 258 appends 02 01 00 00.
        buffer[hash.size()] = char(i & 0xFF);
        buffer[hash.size() + 1] = char((i >> 8) & 0xFF);
        buffer[hash.size() + 2] = char((i >> 16) & 0xFF);
        buffer[hash.size() + 3] = char((i >> 24) & 0xFF);
        hash = QCryptographicHash::hash(buffer, QCryptographicHash::Sha512);
    }
    return hash.toBase64();
}

void WordDocument::protectReadOnly(const QString& password)
{
    // A document may come without settings. The new part also needs its relation and its content
    // type, or a word processor would not find or recognise it; storing the name lets isProtected
    // read it afterwards.
    if (d->settingsPart.isEmpty()) {
        d->settingsPart = QStringLiteral("word/settings.xml");
        d->package.create(d->settingsPart,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
        addRelation(d->package, d->mainPart, ns::kRelBase + QStringLiteral("settings"), d->settingsPart);
        setOverride(d->package, d->settingsPart,
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    }
    Node settings = d->package.edit(d->settingsPart).document_element();
    // An earlier protection is removed completely, so no old hash or salt remains beside the new
    // values.
    while (Node old = xml::child(settings, "documentProtection"))
        settings.remove_child(old);
    Node prot = xml::insertOrdered(settings, "documentProtection", SETTINGS_ORDER);
    prot.append_attribute("w:edit") = "readOnly";
    prot.append_attribute("w:enforcement") = "1";
    // With an empty password the protection is enforced but has no hash, so it can be lifted
    // without a password.
    if (!password.isEmpty()) {
        constexpr int kSpin = 100000;
        QByteArray salt(16, Qt::Uninitialized);
        // A fresh salt for each call makes the same password give a different hash every time.
        for (char& c : salt)
            c = char(QRandomGenerator::system()->bounded(256));
        prot.append_attribute("w:cryptProviderType") = "rsaAES";
        prot.append_attribute("w:cryptAlgorithmClass") = "hash";
        prot.append_attribute("w:cryptAlgorithmType") = "typeAny";
        // 14 is the format's number for SHA-512, the algorithm protectionHash uses; the two have
        // to change together.
        prot.append_attribute("w:cryptAlgorithmSid") = 14;
        // The stored count has to be the one given to protectionHash below, or the password would
        // not be accepted.
        prot.append_attribute("w:cryptSpinCount") = kSpin;
        prot.append_attribute("w:hash").set_value(protectionHash(password, salt, kSpin).constData());
        prot.append_attribute("w:salt").set_value(salt.toBase64().constData());
    }
}

// Tells whether read-only protection is both present and enforced. Other kinds of editing
// restriction give false, as does a document without settings.
bool WordDocument::isProtected() const
{
    if (d->settingsPart.isEmpty())
        return false;
    const Node prot = xml::child(d->package.read(d->settingsPart).document_element(), "documentProtection");
    // The format allows a true value to be written as "1" or "true", so both are accepted.
    return prot && QString::fromUtf8(xml::attr(prot, "edit").value()) == u"readOnly"
           && (QString::fromUtf8(xml::attr(prot, "enforcement").value()) == u"1"
               || QString::fromUtf8(xml::attr(prot, "enforcement").value()) == u"true");
}

void WordDocument::save(const QString& path) const { d->package.save(path); }
QByteArray WordDocument::toData() const { return d->package.toData(); }

}  // namespace kv::office
