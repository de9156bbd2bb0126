/*
 * Reads the style part of a workbook into lists of XML nodes and answers what a cell format, named
 * by its position xf, looks like. A change never edits a format in place. It copies the font, fill
 * or border and the xf into a scratch document, edits the copies there, and then finds an equal
 * item in the pool or appends a new one, so cells that share the old xf are untouched. The result
 * is the xf number that the caller must store in the cell. Caches in front of this path remember
 * which xf a given change made of a given xf, so repeated requests make no XML at all.
 */
#include "platform/office/Styles.h"

#include "platform/office/OfficeError.h"
#include "platform/office/Package.h"
#include "platform/office/Xml.h"

namespace kv::office {

namespace {

// Child names in the order in which they must stand inside their parent, since the format's schema
// fixes a sequence. Each macro expands to a braced list in the call itself, where it becomes the
// initializer_list argument.
#define FONT_ORDER {"b", "i", "strike", "condense", "extend", "outline", "shadow", "u", "vertAlign", "sz", "color", "name", "family", "charset", "scheme"}
// Run properties have a sequence of their own and call the font's name rFont, so this list and
// FONT_ORDER can't be exchanged.
#define RUN_ORDER {"rFont", "charset", "family", "b", "i", "strike", "outline", "shadow", "condense", "extend", "color", "sz", "u", "vertAlign", "scheme"}
#define BORDER_ORDER {"start", "left", "end", "right", "top", "bottom", "diagonal", "vertical", "horizontal"}
#define XF_ORDER {"alignment", "protection", "extLst"}
#define STYLESHEET_ORDER {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors", "extLst"}

// An on/off element counts as on by merely being there: <b/> is true, <b val="0"/> and <b
// val="false"/> are false, and no element is false.
bool flag(const pugi::xml_node& n)
{
    if (!n)
        return false;
    const pugi::xml_attribute v = xml::attr(n, "val");
    if (!v)
        return true;
    const QString s = xml::text(v);
    return s != u"0" && s != u"false";
}

// Gives a colour only when it is written as rgb or as one of the few palette indexes below. A
// theme colour gives nullopt, and the caller picks the fallback: readFont takes black, fill
// reports no colour.
std::optional<Color> readColor(const pugi::xml_node& n)
{
    if (!n)
        return std::nullopt;
    const QString rgb = xml::text(xml::attr(n, "rgb"));
    if (rgb.size() == 8 || rgb.size() == 6) {
        bool ok = false;
        // Eight digits are alpha and RGB, and the alpha is dropped: "FF1F4E79" is read as 1F4E79,
        // that is 31, 78, 121. Text that is not hexadecimal falls through to the palette index.
        const uint v = rgb.right(6).toUInt(&ok, 16);
        if (ok)
            return Color{quint8(v >> 16), quint8(v >> 8), quint8(v)};
    }
    if (xml::attr(n, "indexed")) {
        const int i = xml::attr(n, "indexed").as_int();
        static const quint32 kIndexed[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
        // Palette entries 8 to 15 map onto the table from its start: index 10 takes entry 2,
        // FF0000.
        if (i >= 8 && i < 16)
            return Color{quint8(kIndexed[i - 8] >> 16), quint8(kIndexed[i - 8] >> 8), quint8(kIndexed[i - 8])};
        // 64 is the system's text colour, taken as black here.
        if (i == 64 || i == 0)
            return Color{0, 0, 0};
    }
    return std::nullopt;
}

// Switching on also drops val, or an existing <b val="0"/> would stay off. Switching off removes
// the element instead of writing a zero, so an item without the flag has one spelling and intern
// can match it.
void setFlag(pugi::xml_node parent, const char* name, bool on, std::initializer_list<const char*> order)
{
    pugi::xml_node n = xml::child(parent, name);
    if (on) {
        if (!n)
            n = xml::insertOrdered(parent, name, order);
        n.remove_attribute("val");
    } else if (n) {
        parent.remove_child(n);
    }
}

void setVal(pugi::xml_node parent, const char* name, const QString& value, std::initializer_list<const char*> order)
{
    pugi::xml_node n = xml::ensure(parent, name, order);
    n.remove_attributes();
    n.append_attribute("val").set_value(value.toUtf8().constData());
}

void setColor(pugi::xml_node parent, const char* name, const Color& c, std::initializer_list<const char*> order)
{
    pugi::xml_node n = xml::ensure(parent, name, order);
    // Old attributes such as theme or tint must go, or they would stand beside the new rgb and
    // compete with it. FF in front is the opaque alpha.
    n.remove_attributes();
    n.append_attribute("rgb").set_value(("FF" + c.hex()).toUtf8().constData());
}

// A null result means no line: withBorders then leaves the edge element empty.
const char* lineName(LineStyle s)
{
    switch (s) {
    case LineStyle::Thin: return "thin";
    case LineStyle::Medium: return "medium";
    case LineStyle::Thick: return "thick";
    case LineStyle::None: break;
    }
    return nullptr;
}

// Looks for a date or time letter outside quotes, escapes and brackets, in the first section of
// the code only. So "dd.mm.yyyy" is a date at its first letter, while 0" dm" is not, because its
// letters are quoted.
bool isDateCode(const QString& code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, an underscore or an asterisk is a literal, a width
            // or a filler, so it is skipped even when it is a d or an m.
            ++i;
        } else if (c == u'[') {
            // [Red], [$-419]: not date letters; [h] is
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                return false;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed time such as [h]:mm has its letter inside the brackets, so these few
            // contents count as time. Any other bracket is jumped over whole.
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" || inner == u"s" || inner == u"ss")
                return true;
            i = end;
        } else {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
                return true;
            // The first section, the one for positive numbers, has ended without a date letter,
            // and it alone decides.
            if (c == u';')
                return false;
        }
    }
    return false;
}

// Files refer to these formats by number alone, with no code written in numFmts, so the codes have
// to be supplied here. The dates 14 and 22 are given in the Russian form. An unknown number reads
// as General.
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("dd.mm.yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd.mm.yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("General");
    }
}

}  // namespace

// Takes in the pools once. A missing section leaves its pool empty with a null parent, which is
// accepted here and matters only when a format is derived.
Styles::Styles(Package& package, const QString& part) : m_package(package), m_part(part)
{
    const pugi::xml_node ss = m_package.read(m_part).document_element();
    if (!xml::is(ss, "styleSheet"))
        throw OfficeError(QStringLiteral("Файл <b>поврежден</b>: нет таблицы форматов."));
    load(m_fonts, "fonts", "font");
    load(m_fills, "fills", "fill");
    load(m_borders, "borders", "border");
    load(m_xfs, "cellXfs", "xf");
    for (pugi::xml_node n : xml::child(ss, "numFmts").children())
        if (xml::is(n, "numFmt"))
            m_numFmts.insert(n.attribute("numFmtId").as_int(), QString::fromUtf8(n.attribute("formatCode").value()));
}

// Goes through edit, not read, so it is called only when something is about to be added. The pools
// hold nodes got through read, so the code relies on both calls giving the same document.
pugi::xml_node Styles::root() { return m_package.edit(m_part).document_element(); }

// The position in items is the ID by which other elements refer to an item. Items must therefore
// keep the file's order and may only be appended.
void Styles::load(Pool& pool, const char* parentName, const char* itemName)
{
    pugi::xml_node ss = m_package.read(m_part).document_element();
    pool.parent = xml::child(ss, parentName);
    pool.items.clear();
    for (pugi::xml_node n : pool.parent.children())
        if (xml::is(n, itemName))
            pool.items.push_back(n);
}

// A number outside the table gives a null node, on which pugixml reads yield defaults. The getters
// need no other range check for xf.
pugi::xml_node Styles::xfNode(int xf) const
{
    if (xf >= 0 && size_t(xf) < m_xfs.items.size())
        return m_xfs.items[size_t(xf)];
    return {};
}

// Serves both a font of the style table, which has name, and the properties of a text run, which
// have rFont. Every field gets a value: without a name it is Calibri, without a size 11, without a
// readable colour black.
Font Styles::readFont(const pugi::xml_node& f)
{
    Font out;
    QString name = xml::text(xml::attr(xml::child(f, "name"), "val"));
    if (name.isEmpty())
        name = xml::text(xml::attr(xml::child(f, "rFont"), "val"));
    out.name = name.isEmpty() ? QStringLiteral("Calibri") : name;
    const pugi::xml_node sz = xml::child(f, "sz");
    out.size = sz ? xml::attr(sz, "val").as_double(11) : 11.0;
    out.bold = flag(xml::child(f, "b"));
    out.italic = flag(xml::child(f, "i"));
    const pugi::xml_node u = xml::child(f, "u");
    // An underline element without val is a single underline, so only an explicit "none" counts as
    // off. Double and accounting underlines are read as plain true.
    out.underline = u && xml::text(xml::attr(u, "val")) != u"none";
    out.color = readColor(xml::child(f, "color")).value_or(Color{0, 0, 0});
    return out;
}

Font Styles::fontAt(int fontId) const
{
    if (fontId >= 0 && size_t(fontId) < m_fonts.items.size()) {
        // The cache is grown before the reference into it is taken, since a resize would
        // invalidate that reference. Entries stay right because a font, once in the pool, is not
        // edited.
        if (m_fontCache.size() < m_fonts.items.size())
            m_fontCache.resize(m_fonts.items.size());
        std::optional<Font>& cached = m_fontCache[size_t(fontId)];
        if (!cached)
            cached = readFont(m_fonts.items[size_t(fontId)]);
        return *cached;
    }
    // Used when the file has no font of that ID. It is the same Arial 10 that a new workbook gets,
    // not the Calibri 11 that readFont uses for fields missing from a font.
    Font f;
    f.name = QStringLiteral("Arial");
    f.size = 10;
    f.bold = f.italic = f.underline = false;
    f.color = Color{};
    return f;
}

Font Styles::font(int xf) const
{
    const pugi::xml_node n = xfNode(xf);
    return fontAt(n ? n.attribute("fontId").as_int() : 0);
}

QString Styles::numberFormat(int xf) const
{
    const pugi::xml_node n = xfNode(xf);
    if (!n)
        return QStringLiteral("General");
    const int id = n.attribute("numFmtId").as_int();
    // A code written in the file wins over the built-in meaning of the same number.
    if (m_numFmts.contains(id))
        return m_numFmts.value(id);
    return builtinFormat(id);
}

bool Styles::isDate(int xf) const
{
    const pugi::xml_node n = xfNode(xf);
    if (!n)
        return false;
    const int id = n.attribute("numFmtId").as_int();
    // Built-in date and time numbers are decided without looking at a code. Other numbers need a
    // code in the file, which is then scanned.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    return m_numFmts.contains(id) && isDateCode(m_numFmts.value(id));
}

bool Styles::wraps(int xf) const
{
    return xml::child(xfNode(xf), "alignment").attribute("wrapText").as_bool();
}

std::optional<HAlign> Styles::hAlign(int xf) const
{
    const QString h = QString::fromUtf8(xml::child(xfNode(xf), "alignment").attribute("horizontal").value());
    if (h == u"left") return HAlign::Left;
    // Centring across a selection is reported as plain centring. Values without a counterpart,
    // such as "fill", give nullopt like a missing attribute.
    if (h == u"center" || h == u"centerContinuous") return HAlign::Center;
    if (h == u"right") return HAlign::Right;
    if (h == u"justify") return HAlign::Justify;
    return std::nullopt;
}

std::optional<Color> Styles::fill(int xf) const
{
    const pugi::xml_node n = xfNode(xf);
    if (!n)
        return std::nullopt;
    const int id = n.attribute("fillId").as_int();
    if (id < 0 || size_t(id) >= m_fills.items.size())
        return std::nullopt;
    // Only a solid pattern has one colour to report, and in a solid pattern it is the foreground
    // colour that shows. Gradients and hatchings give nullopt.
    const pugi::xml_node p = xml::child(m_fills.items[size_t(id)], "patternFill");
    if (QString::fromUtf8(p.attribute("patternType").value()) != u"solid")
        return std::nullopt;
    return readColor(xml::child(p, "fgColor"));
}

// Returns the ID of an item that prints the same as the candidate, or appends a copy of it. The
// comparison is by text, so attributes in another order make a different item.
int Styles::intern(Pool& pool, pugi::xml_node candidate)
{
    if (!pool.indexed) {
        // emplace keeps the first entry for a key, so of duplicate items in the file the lowest ID
        // is the one reused.
        for (size_t i = 0; i < pool.items.size(); ++i)
            pool.index.emplace(xml::print(pool.items[i]), int(i));
        pool.indexed = true;
    }
    const std::string key = xml::print(candidate);
    const auto it = pool.index.find(key);
    if (it != pool.index.end())
        return it->second;
    root();  // the part is changed from here
    // The candidate lives in the scratch document, so a copy goes into the part. With 11 items,
    // IDs 0 to 10, the new one gets ID 11 and count becomes 12.
    const pugi::xml_node added = pool.parent.append_copy(candidate);
    pool.items.push_back(added);
    const int id = int(pool.items.size() - 1);
    pool.index.emplace(key, id);
    pool.parent.remove_attribute("count");
    pool.parent.prepend_attribute("count").set_value(int(pool.items.size()));
    return id;
}

// Copies item id, lets edit change the copy and interns it. An ID outside the pool starts from
// item 0, and an empty pool throws.
int Styles::deriveItem(Pool& pool, int id, const std::function<void(pugi::xml_node)>& edit)
{
    // One scratch document serves all pools, and this reset destroys the previous copy. So edit
    // must not derive anything itself; callers make the font, fill or border first and carry only
    // its number into the xf.
    m_scratch.reset();
    pugi::xml_node copy;
    if (id >= 0 && size_t(id) < pool.items.size())
        copy = m_scratch.append_copy(pool.items[size_t(id)]);
    else if (!pool.items.empty())
        copy = m_scratch.append_copy(pool.items[0]);
    else
        throw OfficeError(QStringLiteral("Файл <b>поврежден</b>: нет таблицы форматов."));
    edit(copy);
    return intern(pool, copy);
}

int Styles::derive(int xf, const std::function<void(pugi::xml_node)>& edit)
{
    // A file without cell formats gets the section with one xf whose references are all 0. It is
    // the item that deriveItem then copies, whatever xf was asked for.
    if (!m_xfs.parent) {
        pugi::xml_node ss = root();
        m_xfs.parent = xml::insertOrdered(ss, "cellXfs", STYLESHEET_ORDER);
        pugi::xml_node x = m_xfs.parent.append_child(xml::name(ss, "xf").c_str());
        x.append_attribute("numFmtId") = 0;
        x.append_attribute("fontId") = 0;
        x.append_attribute("fillId") = 0;
        x.append_attribute("borderId") = 0;
        x.append_attribute("xfId") = 0;
        m_xfs.items.push_back(x);
    }
    return deriveItem(m_xfs, xf, edit);
}

namespace {
// An existing attribute is changed where it stands and a new one goes to the end. The order
// matters because intern compares printed text.
void setIntAttr(pugi::xml_node n, const char* name, int v)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(v);
}
}  // namespace

// Fields that are not set in font keep what the old format has. Two caches are asked in turn: the
// results of the last font by xf, then the text key that covers earlier fonts too.
int Styles::withFont(int xf, const Font& font)
{
    // m_lastFontResults holds for m_lastFont only, so another font must empty it before anything
    // is looked up or stored.
    if (!m_lastFont || !(*m_lastFont == font)) {
        m_lastFont = font;
        m_lastFontResults.clear();
    } else if (const auto it = m_lastFontResults.constFind(xf); it != m_lastFontResults.constEnd()) {
        return *it;
    }
    // The name last and as it is: the fields before it hold no "|", so
    // no two changes share a key whatever the name ("%" included).
    const auto flag = [](const std::optional<bool>& b) { return b ? QString::number(int(*b)) : QStringLiteral("-"); };
    // Bold alone on xf 5 gives "F5||1|-|-||-". An unset flag is "-", unlike an explicit false,
    // which is "0". The "=" before a name keeps a font called "-" apart from no name.
    const QString key = u'F' + QString::number(xf) + u'|' + (font.size ? QString::number(*font.size) : QString()) + u'|'
                        + flag(font.bold) + u'|' + flag(font.italic) + u'|' + flag(font.underline) + u'|'
                        + (font.color ? font.color->hex() : QString()) + u'|'
                        + (font.name ? u'=' + *font.name : QStringLiteral("-"));
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd()) {
        m_lastFontResults.insert(xf, *it);
        return *it;
    }
    const pugi::xml_node x = xfNode(xf);
    const int fontId = x ? x.attribute("fontId").as_int() : 0;
    const int newFont = deriveItem(m_fonts, fontId, [&](pugi::xml_node f) {
        if (font.bold)
            setFlag(f, "b", *font.bold, FONT_ORDER);
        if (font.italic)
            setFlag(f, "i", *font.italic, FONT_ORDER);
        if (font.underline)
            setFlag(f, "u", *font.underline, FONT_ORDER);
        if (font.size)
            setVal(f, "sz", QString::number(*font.size), FONT_ORDER);
        if (font.color)
            setColor(f, "color", *font.color, FONT_ORDER);
        if (font.name) {
            setVal(f, "name", *font.name, FONT_ORDER);
            // the theme's font would win over the name
            if (pugi::xml_node s = xml::child(f, "scheme"))
                f.remove_child(s);
        }
    });
    // The font exists by now, so the xf can refer to it. applyFont tells the spreadsheet program
    // to use the cell's own font and not that of its named style.
    const int result = derive(xf, [&](pugi::xml_node n) {
        setIntAttr(n, "fontId", newFont);
        setIntAttr(n, "applyFont", 1);
    });
    m_cache.insert(key, result);
    m_lastFontResults.insert(xf, result);
    return result;
}

// No colour clears the fill by pointing the xf at fill 0, which the format reserves for no fill.
// The key starts with P, so it can share m_cache with the font keys, which start with F.
int Styles::withFill(int xf, std::optional<Color> color)
{
    const QString key = u'P' + QString::number(xf) + u'|' + (color ? color->hex() : QStringLiteral("-"));
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    const pugi::xml_node x = xfNode(xf);
    int fillId = 0;
    if (color) {
        fillId = deriveItem(m_fills, x ? x.attribute("fillId").as_int() : 0, [&](pugi::xml_node f) {
            // Whatever was there goes, a gradient or another pattern included, so the result
            // depends on the colour and not on the old fill's content.
            f.remove_children();
            pugi::xml_node p = f.append_child(xml::name(f, "patternFill").c_str());
            p.append_attribute("patternType") = "solid";
            pugi::xml_node fg = p.append_child(xml::name(f, "fgColor").c_str());
            fg.append_attribute("rgb").set_value(("FF" + color->hex()).toUtf8().constData());
            p.append_child(xml::name(f, "bgColor").c_str()).append_attribute("indexed") = 64;
        });
    }
    const int result = derive(xf, [&](pugi::xml_node n) {
        setIntAttr(n, "fillId", fillId);
        setIntAttr(n, "applyFill", 1);
    });
    m_cache.insert(key, result);
    return result;
}

// Finds the number of a format code, or registers the code under a new number.
int Styles::numberFormatId(const QString& code)
{
    // Only built-in numbers whose look is fixed by their code are reused. Dates are not among
    // them: number 14 is shown in the short date form of the user's locale, so "dd.mm.yyyy" is
    // written as a custom code.
    for (int id : {0, 1, 2, 3, 4, 9, 10, 49})
        if (builtinFormat(id) == code)
            return id;
    for (auto it = m_numFmts.cbegin(); it != m_numFmts.cend(); ++it)
        if (it.value() == code)
            return it.key();
    // Custom numbers begin at 164, those below being reserved. If the file has 164 and 170, the
    // new one is 171, so no number in use is taken.
    int id = 164;
    for (auto it = m_numFmts.cbegin(); it != m_numFmts.cend(); ++it)
        id = std::max(id, it.key() + 1);
    pugi::xml_node ss = root();
    pugi::xml_node fmts = xml::ensure(ss, "numFmts", STYLESHEET_ORDER);
    pugi::xml_node n = fmts.append_child(xml::name(ss, "numFmt").c_str());
    n.append_attribute("numFmtId") = id;
    n.append_attribute("formatCode").set_value(code.toUtf8().constData());
    fmts.remove_attribute("count");
    // The map does not hold the new code yet, hence the + 1.
    fmts.prepend_attribute("count") = int(m_numFmts.size() + 1);
    m_numFmts.insert(id, code);
    return id;
}

// The format text is turned into a small number first, so the cache key is a plain integer and a
// run of cells with one format needs no text hashing.
int Styles::withNumberFormat(int xf, const QString& fileFormat)
{
    // kind 3, the format by the order it was first asked for, and the xf
    if (m_lastFormatOrder < 0 || fileFormat != m_lastFormat) {
        // Numbers are given from 0 in order of first use and never change, as keys already stored
        // in m_numberCache contain them.
        auto format = m_formatOrder.constFind(fileFormat);
        if (format == m_formatOrder.constEnd())
            format = m_formatOrder.insert(fileFormat, int(m_formatOrder.size()));
        m_lastFormat = fileFormat;
        m_lastFormatOrder = *format;
    }
    // The top four bits hold the kind, which keeps number formats, alignments and borders apart in
    // the shared cache. The second format asked for, order 1, on xf 7 gives 0x3000000100000007.
    const quint64 key = (quint64(3) << 60) | (quint64(quint32(m_lastFormatOrder)) << 32) | quint64(quint32(xf));
    if (const auto it = m_numberCache.constFind(key); it != m_numberCache.constEnd())
        return *it;
    const int id = numberFormatId(fileFormat);
    const int result = derive(xf, [&](pugi::xml_node n) {
        setIntAttr(n, "numFmtId", id);
        setIntAttr(n, "applyNumberFormat", 1);
    });
    m_numberCache.insert(key, result);
    return result;
}

// Each of the three changes is optional: nullopt leaves that attribute as it is, while a value
// replaces or removes it.
int Styles::withAlignment(int xf, std::optional<HAlign> h, std::optional<VAlign> v, std::optional<bool> wrap)
{
    // kind 1, then the three changes (each "not changed" or its value) and
    // the xf
    const quint64 key = (quint64(1) << 60) | (quint64(h ? int(*h) + 1 : 0) << 56) | (quint64(v ? int(*v) + 1 : 0) << 52)
                        | (quint64(wrap ? int(*wrap) + 1 : 0) << 48) | quint64(quint32(xf));
    // Each change has four bits, 0 for "not changed" and otherwise its value plus 1, so wrap false
    // (1) differs from wrap not given (0). Centre with wrap true on xf 5 gives 0x1302000000000005.
    if (const auto it = m_numberCache.constFind(key); it != m_numberCache.constEnd())
        return *it;
    const int result = derive(xf, [&](pugi::xml_node n) {
        pugi::xml_node a = xml::ensure(n, "alignment", XF_ORDER);
        if (h) {
            a.remove_attribute("horizontal");
            // Indexed by the enum's value, so the names must follow the order of HAlign. Null
            // stands for the default, which is written by leaving the attribute out.
            static const char* kNames[] = {nullptr, "left", "center", "right", "justify"};
            if (const char* name = kNames[int(*h)])
                a.append_attribute("horizontal") = name;
        }
        if (v) {
            a.remove_attribute("vertical");
            // The same for VAlign. The last entry is null because a cell without the attribute is
            // aligned to the bottom.
            static const char* kNames[] = {"top", "center", nullptr};
            if (const char* name = kNames[int(*v)])
                a.append_attribute("vertical") = name;
        }
        if (wrap) {
            a.remove_attribute("wrapText");
            if (*wrap)
                a.append_attribute("wrapText") = 1;
        }
        setIntAttr(n, "applyAlignment", 1);
    });
    m_numberCache.insert(key, result);
    return result;
}

// Changes only the edges whose bits are set; the others keep their lines.
int Styles::withBorders(int xf, int edges, LineStyle style)
{
    // kind 2, the style, the edges and the xf
    const quint64 key = (quint64(2) << 60) | (quint64(quint8(int(style))) << 52) | (quint64(quint16(edges)) << 32)
                        | quint64(quint32(xf));
    if (const auto it = m_numberCache.constFind(key); it != m_numberCache.constEnd())
        return *it;
    const pugi::xml_node x = xfNode(xf);
    const int borderId = deriveItem(m_borders, x ? x.attribute("borderId").as_int() : 0, [&](pugi::xml_node b) {
        // Makes sure that the edge elements exist and stand in the schema's order, so the lookup
        // in the loop below finds a node for each edge. Those already there keep their content.
        for (const char* name : {"left", "right", "top", "bottom", "diagonal"})
            xml::ensure(b, name, BORDER_ORDER);
        const std::pair<int, const char*> kEdges[] = {{EdgeLeft, "left"}, {EdgeRight, "right"}, {EdgeTop, "top"}, {EdgeBottom, "bottom"}};
        for (const auto& [bit, name] : kEdges) {
            if (!(edges & bit))
                continue;
            pugi::xml_node e = xml::child(b, name);
            // The old style and colour go first. For LineStyle::None nothing is put back, and an
            // empty edge element means no line.
            e.remove_attributes();
            e.remove_children();
            if (const char* line = lineName(style)) {
                e.append_attribute("style") = line;
                e.append_child(xml::name(b, "color").c_str()).append_attribute("indexed") = 64;
            }
        }
    });
    const int result = derive(xf, [&](pugi::xml_node n) {
        setIntAttr(n, "borderId", borderId);
        setIntAttr(n, "applyBorder", 1);
    });
    m_numberCache.insert(key, result);
    return result;
}

// Unlike withFont this starts from nothing: the run's old properties are dropped, and an unset
// field or a false flag is simply left out. It needs no pool, since a run carries its font itself
// and not by number.
void Styles::writeRunFont(pugi::xml_node rPr, const Font& f)
{
    rPr.remove_children();
    if (f.bold.value_or(false))
        setFlag(rPr, "b", true, RUN_ORDER);
    if (f.italic.value_or(false))
        setFlag(rPr, "i", true, RUN_ORDER);
    if (f.underline.value_or(false))
        setFlag(rPr, "u", true, RUN_ORDER);
    if (f.size)
        setVal(rPr, "sz", QString::number(*f.size), RUN_ORDER);
    if (f.color)
        setColor(rPr, "color", *f.color, RUN_ORDER);
    if (f.name)
        setVal(rPr, "rFont", *f.name, RUN_ORDER);
}

}  // namespace kv::office
