// The values of cells: set, read and shown as the spreadsheet shows them;
// comments.
#include "platform/office/OfficeError.h"
#include "platform/office/SheetData.h"

#include <QHash>

#include <charconv>
#include <cstring>

namespace kv::office {

namespace {

// Up to 15 significant digits: the number of decimals is 15 less the digits before the point, and
// trailing zeros are then trimmed. 0.1 + 0.2 has floor(log10) = -1, so it gets 15 decimals,
// "0.300000000000000", and ends as "0.3". The point is always "."; formatNumber swaps it for a
// comma.
QString numberText(double d)
{
    // Negative zero compares equal too, so it loses its sign here.
    if (d == 0)
        return QStringLiteral("0");
    // Outside this range, and for infinity and NaN, the 'g' form below is used; 1e15 comes out as
    // "1e+15".
    if (std::isfinite(d) && std::abs(d) < 1e15 && std::abs(d) >= 1e-9) {
        QString s = QString::number(d, 'f', std::max(0, 15 - int(std::floor(std::log10(std::abs(d)))) - 1));
        // Zeros may go only after a point. 123456789012340 has 15 whole digits and gets no
        // decimals, so trimming it blindly would divide it by ten.
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        return s;
    }
    return QString::number(d, 'g', 15);
}

// A section of a number format read once: the literal text around the
// digits and what the digits take.
struct NumberPattern {
    bool general = false;
    QString prefix, suffix;
    int percent = 0;  // "%" signs: the value taken a hundred times each
    int minDecimals = 0, maxDecimals = 0, minWhole = 0;
    bool thousands = false;
};

// Walks the section once and sorts each character into prefix, digit pattern or suffix. The first
// literal after a digit placeholder ends the pattern, so in 0.00" kg" the pattern is 0.00 and the
// suffix is " kg".
NumberPattern readPattern(const QString& section)
{
    NumberPattern p;
    if (section.isEmpty() || section.compare(u"General", Qt::CaseInsensitive) == 0 || section == u"@") {
        p.general = true;
        return p;
    }
    // Literal text before and after the digits; [..] parts dropped.
    QString pattern;
    bool quoted = false, digitsSeen = false, digitsDone = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            literal = c;
        } else if (c == u'[') {
            // The loop's own ++i steps past the closing bracket. Without one, reading stops and
            // what was gathered so far is used.
            const qsizetype end = section.indexOf(u']', i);
            if (end < 0)
                break;
            i = end;
            continue;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section[++i];
        } else if (c == u'_' && i + 1 < section.size()) {
            // An underscore asks for a gap as wide as the next character; a plain space takes its
            // place and that character is dropped.
            ++i;
            literal = QStringLiteral(" ");
        } else if (c == u'*') {
            // The character after an asterisk is a fill to repeat, so both are left out.
            ++i;
            // A point or comma belongs to the pattern only once a placeholder has been seen and
            // while the run lasts; elsewhere it is literal text.
            continue;
        } else if (c == u'0' || c == u'#' || c == u'?' || ((c == u'.' || c == u',') && digitsSeen && !digitsDone)) {
            if (digitsDone) {
                p.suffix += c;
                continue;
            }
            digitsSeen = true;
            pattern += c;
            continue;
        } else if (c == u'%') {
            // The sign is both counted, to scale the value, and kept as literal text, to be shown.
            ++p.percent;
            literal = c;
        } else {
            literal = c;
        }
        if (digitsSeen)
            digitsDone = true;
        (digitsSeen ? p.suffix : p.prefix) += literal;
    }
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // In "#,##0.0#" the fraction part is "0#", so at least one and at most two decimals are shown;
    // the whole part has one "0", so minWhole is 1, and its comma turns on grouping.
    p.minDecimals = int(fracPart.count(u'0'));
    p.maxDecimals = int(fracPart.size());
    p.thousands = intPart.contains(u',');
    p.minWhole = int(intPart.count(u'0'));
    return p;
}

// The pattern of a format's section for positive (0) or negative (1)
// numbers, kept per format: a sheet has a few formats and many numbers.
const NumberPattern& patternOf(const QString& code, int section)
{
    thread_local QHash<QString, NumberPattern> known[2];
    QHash<QString, NumberPattern>& k = known[section];
    if (const auto it = k.constFind(code); it != k.constEnd())
        return *it;
    // Keeps the cache bounded when a workbook brings very many formats; patterns dropped here are
    // simply read again.
    if (k.size() >= 256)
        k.clear();
    return *k.insert(code, readPattern(code.section(u';', section, section)));
}

// The text of a number in a format of the file, as a Russian viewer shows it.
QString formatNumber(double value, const QString& code)
{
    int section = 0;
    // A negative section carries its own marks, so the sign is taken off the value: -5 in "0;(0)"
    // gives "(5)", not "-(5)".
    if (value < 0 && code.contains(u';')) {
        section = 1;
        value = -value;
    }
    const NumberPattern& p = patternOf(code, section);
    if (p.general) {
        QString s = numberText(value);
        s.replace(u'.', u',');
        return s;
    }
    // 0.125 in "0.0%" becomes 12.5 and is shown as "12,5%". The scaling must come before the
    // rounding below.
    for (int i = 0; i < p.percent; ++i)
        value *= 100;
    const bool negative = value < 0;
    const QString digits = QString::number(std::abs(value), 'f', p.maxDecimals);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString frac = point < 0 ? QString() : digits.mid(point + 1);
    // Rounding was done to maxDecimals; here the optional places go. 1234.5 in "#,##0.0#" has the
    // fraction "50", which is cut to "5" and stops there, as minDecimals is 1.
    while (frac.size() > p.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a "0" before the point a lone zero is not written: 0.5 in "#.##" gives ",5". With
    // "000" the loop below pads 7 to "007".
    if (whole == u"0" && p.minWhole == 0)
        whole.clear();
    while (whole.size() < p.minWhole)
        whole.prepend(u'0');
    if (p.thousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QChar(0xA0));
    QString out = whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    // Zero in "#" has lost its whole part and has no fraction, and would otherwise show no digit
    // at all.
    if (out.isEmpty())
        out = QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + out + p.suffix;
}

// A number as the file writes it, read from its bytes; false when the text
// is not exactly a number in that form (then it is read as text is).
bool readFileNumber(const char* text, double* value)
{
    const char* end = text + std::strlen(text);
    if (text == end || *text == '+')
        return false;
    const auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Replaces the content of a cell according to the type held in the value; an empty value goes to
// clear. The old content is removed first because append_attribute adds an attribute without
// looking for one of the same name, so a leftover "t" would end up twice in the element.
void Sheet::set(Cell at, const Value& value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        clear(at);
        return;
    }
    pugi::xml_node c = d->cell(at, true);
    SheetData::clearContent(c);
    if (const auto* text = std::get_if<QString>(&value)) {
        // Empty text is kept as a cell with no content and no type, and adds nothing to the shared
        // strings.
        if (text->isEmpty())
            return;
        c.append_attribute("t") = "s";
        // The cell stores only the index of its text in the shared strings. One byte is held back
        // from to_chars for the closing zero, which to_chars does not write.
        char id[16];
        *std::to_chars(id, id + sizeof id - 1, m_book.sst().add(*text)).ptr = 0;
        SheetData::setV(c, id);
    } else if (const auto* number = std::get_if<double>(&value)) {
        // Infinity and NaN have no numeric form in the file, so they are stored as an error cell.
        if (!std::isfinite(*number)) {
            c.append_attribute("t") = "e";
            SheetData::setV(c, "#NUM!");
        } else {
            // The shortest text that reads back as the same number, in the
            // file's notation whatever the machine's locale.
            char digits[32];
            *std::to_chars(digits, digits + sizeof digits - 1, *number).ptr = 0;
            SheetData::setV(c, digits);
        }
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        c.append_attribute("t") = "b";
        SheetData::setV(c, *flag ? "1" : "0");
    } else if (const auto* dt = std::get_if<QDateTime>(&value)) {
        // A date is stored as a plain serial number without a type; only the style's number format
        // makes cellValue read it back as a date.
        SheetData::setV(c, QString::number(dateSerial(*dt), 'g', 15));
        const int s = intAttr(c, "s");
        // A date format already on the cell is kept. Otherwise one is added to the current style,
        // without hours when the time is exactly midnight.
        if (!m_book.style().isDate(s)) {
            const bool withTime = dt->time() != QTime(0, 0);
            SheetData::setStyle(c, m_book.style().withNumberFormat(
                                       s, withTime ? QStringLiteral("dd.mm.yyyy hh:mm") : QStringLiteral("dd.mm.yyyy")));
        }
    }
}

// A cell that is not there is left so, and edit is then not called.
void Sheet::clear(Cell at)
{
    if (pugi::xml_node c = d->cell(at, false)) {
        d->edit();
        SheetData::clearContent(c);
    }
}

// Like text in set, the runs go to the shared strings and the cell keeps their index. The cell's
// own font is passed along with them.
void Sheet::setRich(Cell at, const QList<Run>& runs)
{
    pugi::xml_node c = d->cell(at, true);
    SheetData::clearContent(c);
    const int id = m_book.sst().addRich(runs, m_book.style().font(intAttr(c, "s")));
    c.append_attribute("t") = "s";
    SheetData::setV(c, QString::number(id));
}

// Start counts from 1, in UTF-16 units as QString does, and length is expected to be zero or more.
// The cell is written back through setRich, so one that held a number or a date becomes text, with
// the characters it showed.
void Sheet::setCharactersFont(Cell at, int start, int length, const Font& font)
{
    QList<Run> pieces = runs(at);
    const Font cellFont = this->font(at);
    // Split the pieces at the two borders and change the ones inside.
    QList<Run> out;
    int pos = 1;
    const int from = start, to = start + length;  // [from, to)
    for (const Run& run : pieces) {
        const int end = pos + int(run.text.size());
        // Three pieces per run: before, inside and after the range. With start 2 and length 3,
        // "Hello" has the cuts 1, 2, 5, 6 and gives "H", "ell", "o". For a run outside the range
        // the clamps collapse two of the pieces, which are then skipped as empty.
        int cut[4] = {pos, std::clamp(from, pos, end), std::clamp(to, pos, end), end};
        for (int k = 0; k < 3; ++k) {
            if (cut[k + 1] <= cut[k])
                continue;
            Run part{run.text.mid(cut[k] - pos, cut[k + 1] - cut[k]), run.font};
            if (k == 1) {
                // A run with a default Font has no settings of its own, so the cell's font is the
                // base; then only the fields set in the given font replace it.
                Font f = part.font == Font{} ? cellFont : part.font;
                if (font.name) f.name = font.name;
                if (font.size) f.size = font.size;
                if (font.bold) f.bold = font.bold;
                if (font.italic) f.italic = font.italic;
                if (font.underline) f.underline = font.underline;
                if (font.color) f.color = font.color;
                part.font = f;
            }
            out << part;
        }
        pos = end;
    }
    setRich(at, out);
}

// Only shared strings carry runs of their own. Any other content gives one run with the text as
// shown, so a number comes already formatted, and an empty text gives no runs.
QList<Run> Sheet::runs(Cell at) const
{
    pugi::xml_node c = d->cell(at, false);
    const Font cellFont;
    if (c && std::strcmp(c.attribute("t").value(), "s") == 0)
        return m_book.sst().runs(xml::child(c, "v").text().as_int(-1), cellFont);
    const QString t = text(at);
    if (t.isEmpty())
        return {};
    return {Run{t, cellFont}};
}

// Reads a cell by its "t" attribute. Shared and inline strings are handled before the test for a
// missing "v", because inline text lives in "is" and such a cell has no "v". Without a known type
// the content is taken as a number, or as a date if the style says so.
Value cellValue(WorkbookData& book, const pugi::xml_node& c)
{
    if (!c)
        return {};
    const char* type = c.attribute("t").value();
    const pugi::xml_node v = xml::child(c, "v");
    if (std::strcmp(type, "s") == 0)
        return book.sst().text(v.text().as_int(-1));
    if (std::strcmp(type, "inlineStr") == 0)
        return SharedStrings::itemText(xml::child(c, "is"));
    // A cell that carries only a style has no value.
    if (!v)
        return {};
    const QString raw = xml::text(v);
    // The text result of a formula and an error such as "#DIV/0!" are both given as plain text.
    if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0)
        return raw;
    if (std::strcmp(type, "b") == 0)
        return raw == u"1" || raw.compare(u"true", Qt::CaseInsensitive) == 0;
    if (std::strcmp(type, "d") == 0) {
        QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
        return dt;
    }
    double number = 0;
    if (!readFileNumber(v.text().get(), &number)) {
        bool ok = false;
        number = raw.toDouble(&ok);
        if (!ok)
            return raw;
    }
    // A serial number that gives no valid date falls through and is returned as the number.
    if (book.style().isDate(intAttr(c, "s"))) {
        const QDateTime dt = fromDateSerial(number);
        if (dt.isValid())
            return dt;
    }
    return number;
}

// Shows what cellValue returns. For dates the format is not followed letter by letter: the letters
// in it only choose among four fixed layouts.
QString cellText(WorkbookData& book, const pugi::xml_node& c)
{
    const Value v = cellValue(book, c);
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    if (const auto* dt = std::get_if<QDateTime>(&v)) {
        const QString code = book.style().numberFormat(intAttr(c, "s")).toLower();
        // An "m" means months unless there are hours beside it: "mmm" counts as a date, "h:mm"
        // does not and is shown as time alone.
        const bool hasDate = code.contains(u'd') || code.contains(u'y') || (code.contains(u'm') && !code.contains(u'h'));
        const bool hasTime = code.contains(u'h') || dt->time() != QTime(0, 0);
        if (!hasDate)
            return dt->time().toString(code.contains(u's') ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        // Without hours in the format the time is left out even if the value has one: 14:30 on
        // some day in "dd.mm.yyyy" shows just the day.
        if (hasTime && code.contains(u'h'))
            return dt->toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        return dt->date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (const auto* n = std::get_if<double>(&v))
        return formatNumber(*n, book.style().numberFormat(intAttr(c, "s")));
    return {};
}

Value Sheet::value(Cell at) const
{
    return cellValue(m_book, d->cell(at, false));
}

QString Sheet::text(Cell at) const
{
    return cellText(m_book, d->cell(at, false));
}

bool Sheet::hasFormula(Cell at) const
{
    return bool(xml::child(d->cell(at, false), "f"));
}

// The smallest area around all cells with a value, inline text or a formula; nullopt when there
// are none. Cells that have only a style do not widen it. The call to index has to come before the
// walk over d->rows.
std::optional<Area> Sheet::usedRange() const
{
    d->index();
    std::optional<Area> out;
    for (const auto& [r, node] : d->rows) {
        for (pugi::xml_node c : node.children()) {
            if (!xml::is(c, "c"))
                continue;
            if (!xml::child(c, "v") && !xml::child(c, "is") && !xml::child(c, "f"))
                continue;
            const auto at = cellOf(c);
            if (!at)
                continue;
            if (!out)
                out = Area{*at, *at};
            out->first.row = std::min(out->first.row, at->row);
            out->first.col = std::min(out->first.col, at->col);
            out->last.row = std::max(out->last.row, at->row);
            out->last.col = std::max(out->last.col, at->col);
        }
    }
    return out;
}

Font Sheet::font(Cell at) const { return m_book.style().font(d->styleAt(at)); }
QString Sheet::numberFormat(Cell at) const { return m_book.style().numberFormat(d->styleAt(at)); }
std::optional<Color> Sheet::fill(Cell at) const { return m_book.style().fill(d->styleAt(at)); }

// ---- comments

namespace {
// The start of a new drawing part. The shape type defined here is the one each box made in
// addComment names in its type attribute, so the two ids must stay the same.
const char* kVmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
    "data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
    "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
    "o:connecttype=\"rect\"/></v:shapetype></xml>";
}

// A note lives in two parts: its text in the comments part, its box in a VML drawing. Each part is
// created, related to the sheet and given a content type when the sheet has none yet. The text is
// written first, so a failure with the drawing cannot lose it.
void Sheet::addComment(Cell at, const QString& text, double widthPt)
{
    Package& p = m_book.package;
    QString comments = d->relatedPart(QStringLiteral("comments"));
    if (comments.isEmpty()) {
        comments = freePartName(p, QStringLiteral("xl/comments"), QStringLiteral(".xml"));
        p.create(comments, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<authors><author>Kalvaro</author></authors><commentList/></comments>");
        addRelation(p, d->part, ns::kRelBase + QStringLiteral("comments"), comments);
        setOverride(p, comments, "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
    }
    pugi::xml_node root = p.read(comments).document_element();
    pugi::xml_node list = xml::child(root, "commentList");
    // Looks through read, before anything is opened for editing. The list found here is still used
    // after edit below, so this relies on both giving the same tree.
    for (pugi::xml_node c : list.children())
        if (Cell::parse(QString::fromUtf8(c.attribute("ref").value())) == at)
            return;  // one comment a cell; a second is not added
    root = p.edit(comments).document_element();
    d->edit();
    if (!list)
        list = root.append_child(xml::name(root, "commentList").c_str());
    pugi::xml_node c = list.append_child(xml::name(root, "comment").c_str());
    c.append_attribute("ref").set_value(at.a1().toUtf8().constData());
    // Points to the first author in the part's list; in a part created above that is the only one.
    c.append_attribute("authorId") = 0;
    pugi::xml_node t = c.append_child(xml::name(root, "text").c_str())
                           .append_child(xml::name(root, "r").c_str())
                           .append_child(xml::name(root, "t").c_str());
    // Keeps blanks at the ends of the text, which a reader may otherwise drop.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());

    // The note's box for the spreadsheet programs that draw it from VML.
    QString vml = d->relatedPart(QStringLiteral("vmlDrawing"));
    if (vml.isEmpty()) {
        vml = freePartName(p, QStringLiteral("xl/drawings/vmlDrawing"), QStringLiteral(".vml"));
        p.create(vml, kVmlHead);
        const QString id = addRelation(p, d->part, ns::kRelBase + QStringLiteral("vmlDrawing"), vml);
        ensureDefault(p, "vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
        pugi::xml_node ws = d->edit();
        // The prefix has to be declared on the worksheet, or the r:id below would make the XML
        // invalid.
        if (!ws.attribute("xmlns:r"))
            ws.append_attribute("xmlns:r") = ns::kRel;
        // The children of a worksheet have a fixed order, so the element cannot simply go at the
        // end.
        pugi::xml_node legacy = xml::insertOrdered(ws, "legacyDrawing", WS_ORDER);
        legacy.append_attribute("r:id").set_value(id.toUtf8().constData());
    }
    try {
        pugi::xml_node v = p.edit(vml).document_element();
        // The count gives the new box its id and its place in the stack: with one shape present
        // they are _x0000_s1026 and 2.
        int shapes = 0;
        for (pugi::xml_node n : v.children())
            if (xml::is(n, "shape"))
                ++shapes;
        const double width = widthPt > 0 ? widthPt : 108;
        // Cells count from 1, the VML from 0. For B5 Row is 4 and Column is 1, while the anchor
        // runs from column 2, just right of the cell, to 4 and from row 3 to 7. The maximum keeps
        // the top row from going below 0 for cells in row 1.
        const QString shape = QStringLiteral(
            "<v:shape id=\"_x0000_s%1\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;"
            "margin-top:1.5pt;width:%2pt;height:59.25pt;z-index:%3;visibility:hidden\" fillcolor=\"#ffffe1\" "
            "o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
            "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\">"
            "</div></v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
            "<x:Anchor>%4, 15, %5, 2, %6, 15, %7, 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>%8</x:Row>"
            "<x:Column>%9</x:Column></x:ClientData></v:shape>")
                                  .arg(1025 + shapes)
                                  .arg(width)
                                  .arg(shapes + 1)
                                  .arg(at.col)
                                  .arg(std::max(0, at.row - 2))
                                  .arg(at.col + 2)
                                  .arg(at.row + 2)
                                  .arg(at.row - 1)
                                  .arg(at.col - 1);
        pugi::xml_document piece;
        const QByteArray utf8 = QStringLiteral(
                                    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                                    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">%1</xml>")
                                    .arg(shape)
                                    .toUtf8();
        // Only the shape inside the wrapper is copied; the wrapper just declares its prefixes.
        if (piece.load_buffer(utf8.constData(), size_t(utf8.size())))
            v.append_copy(piece.document_element().first_child());
    } catch (const OfficeError&) {
        // a drawing part that is no XML: the note stays without its box
    }
}

// Compares parsed addresses as addComment does, and gives an empty string both for a sheet without
// comments and for a cell without one.
QString Sheet::comment(Cell at) const
{
    const QString comments = d->relatedPart(QStringLiteral("comments"));
    if (comments.isEmpty())
        return {};
    for (pugi::xml_node c : xml::child(m_book.package.read(comments).document_element(), "commentList").children())
        if (Cell::parse(QString::fromUtf8(c.attribute("ref").value())) == at)
            return SharedStrings::itemText(xml::child(c, "text"));
    return {};
}

}  // namespace kv::office
