#include "platform/office/OfficeError.h"
#include "platform/office/Shift.h"
#include "platform/office/TextMeasurer.h"
#include "platform/office/WorkbookData.h"
#include "platform/office/Xml.h"

#include <QRegularExpression>

#include <cmath>

namespace kv::office {

#define WS_ORDER {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", \
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", \
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", \
    "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", \
    "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "picture", \
    "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"}
#define CELL_ORDER {"f", "v", "is", "extLst"}
#define SHEETVIEW_ORDER {"pane", "selection", "pivotSelection", "extLst"}
#define SHEETPR_ORDER {"tabColor", "outlinePr", "pageSetUpPr"}
#define HF_ORDER {"oddHeader", "oddFooter", "evenHeader", "evenFooter", "firstHeader", "firstFooter"}
#define WB_ORDER {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", \
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", \
    "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"}

namespace {

// Column widths: the file keeps characters of the standard font's widest
// digit plus 5 pixels of padding, in 1/256.
constexpr double kDigitPx = 7.0;

double fileWidth(double chars)
{
    if (chars <= 0)
        return 0;
    return std::trunc((chars * kDigitPx + 5) / kDigitPx * 256) / 256;
}

double charsOfFileWidth(double w)
{
    if (w <= 0)
        return 0;
    const double px = std::trunc(w * kDigitPx + 0.5);
    return std::round((px - 5) / kDigitPx * 100) / 100;
}

// Row heights that the spreadsheet gives a line of a font size.
double lineHeight(double size)
{
    static const std::pair<double, double> kHeights[] = {
        {6, 8.25}, {7, 9.75}, {8, 11.25}, {9, 12}, {10, 12.75}, {11, 15}, {12, 15.75},
        {14, 18}, {16, 21}, {18, 23.25}, {20, 25.5}, {24, 30.75}, {28, 36}, {36, 45.75}};
    for (const auto& [s, h] : kHeights)
        if (std::abs(s - size) < 0.01)
            return h;
    return std::round(size * 1.3 / 0.75) * 0.75;
}

int intAttr(const pugi::xml_node& n, const char* name, int def = 0)
{
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.as_int(def) : def;
}

void setAttrText(pugi::xml_node n, const char* name, const QString& v)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(v.toUtf8().constData());
}

void setAttrNum(pugi::xml_node n, const char* name, double v)
{
    setAttrText(n, name, QString::number(v, 'g', 15));
}

std::optional<Cell> cellOf(const pugi::xml_node& c)
{
    return Cell::parse(QString::fromUtf8(c.attribute("r").value()));
}

QString numberText(double d)
{
    if (d == 0)
        return QStringLiteral("0");
    if (std::isfinite(d) && std::abs(d) < 1e15 && std::abs(d) >= 1e-9) {
        QString s = QString::number(d, 'f', std::max(0, 15 - int(std::floor(std::log10(std::abs(d)))) - 1));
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

// The text of a number in a format of the file, as a Russian viewer shows it.
QString formatNumber(double value, const QString& code)
{
    QString section = code.section(u';', 0, 0);
    if (value < 0 && code.count(u';') >= 1) {
        section = code.section(u';', 1, 1);
        value = -value;
    }
    if (section.isEmpty() || section.compare(u"General", Qt::CaseInsensitive) == 0 || section == u"@") {
        QString s = numberText(value);
        s.replace(u'.', u',');
        return s;
    }
    // Literal text before and after the digits; [..] parts dropped.
    QString prefix, suffix, pattern;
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
            const qsizetype end = section.indexOf(u']', i);
            if (end < 0)
                break;
            i = end;
            continue;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section[++i];
        } else if (c == u'_' && i + 1 < section.size()) {
            ++i;
            literal = QStringLiteral(" ");
        } else if (c == u'*') {
            ++i;
            continue;
        } else if (c == u'0' || c == u'#' || c == u'?' || ((c == u'.' || c == u',') && digitsSeen && !digitsDone)) {
            if (digitsDone) {
                suffix += c;
                continue;
            }
            digitsSeen = true;
            pattern += c;
            continue;
        } else if (c == u'%') {
            value *= 100;
            literal = c;
        } else {
            literal = c;
        }
        if (digitsSeen)
            digitsDone = true;
        (digitsSeen ? suffix : prefix) += literal;
    }
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int minDecimals = int(fracPart.count(u'0'));
    const int maxDecimals = int(fracPart.size());
    const bool thousands = intPart.contains(u',');
    const bool negative = value < 0;
    QString digits = QString::number(std::abs(value), 'f', maxDecimals);
    QString whole = digits.section(u'.', 0, 0);
    QString frac = digits.section(u'.', 1, 1);
    while (frac.size() > minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    const int minWhole = int(intPart.count(u'0'));
    if (whole == u"0" && minWhole == 0)
        whole.clear();
    while (whole.size() < minWhole)
        whole.prepend(u'0');
    if (thousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QChar(0xA0));
    QString out = whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Column properties, one per column while they are changed.
struct ColProps {
    double width = -1;
    bool customWidth = false, hidden = false, bestFit = false;
    int style = 0;
    int outline = 0;
    bool operator==(const ColProps&) const = default;
};

}  // namespace

// ---------------------------------------------------------------- the sheet

struct SheetData {
    WorkbookData& book;
    QString part;
    std::map<int, pugi::xml_node> rows;
    bool indexed = false;

    SheetData(WorkbookData& b, QString p) : book(b), part(std::move(p)) {}

    pugi::xml_node read() const { return book.package.read(part).document_element(); }
    bool edited = false;
    pugi::xml_node edit()
    {
        book.touch();
        edited = true;
        return book.package.edit(part).document_element();
    }
    pugi::xml_node sheetData(bool forEdit)
    {
        pugi::xml_node ws = forEdit ? edit() : read();
        pugi::xml_node sd = xml::child(ws, "sheetData");
        if (!sd && forEdit)
            sd = xml::insertOrdered(ws, "sheetData", WS_ORDER);
        return sd;
    }

    void index()
    {
        if (indexed)
            return;
        rows.clear();
        int next = 1;
        for (pugi::xml_node r : sheetData(false).children()) {
            if (!xml::is(r, "row"))
                continue;
            int n = intAttr(r, "r", 0);
            if (n < 1 || n > kMaxRow || n < next) {
                // rows without a number follow the one before
                n = std::min(next, kMaxRow);
                setAttrText(r, "r", QString::number(n));
            }
            rows[n] = r;
            next = n + 1;
            int nextCol = 1;
            for (pugi::xml_node c : r.children()) {
                if (!xml::is(c, "c"))
                    continue;
                auto cell = cellOf(c);
                if (!cell || cell->row != n || cell->col < nextCol) {
                    cell = Cell{n, std::min(nextCol, kMaxColumn)};
                    setAttrText(c, "r", cell->a1());
                }
                nextCol = cell->col + 1;
            }
        }
        indexed = true;
    }

    pugi::xml_node row(int r, bool create)
    {
        if (r < 1 || r > kMaxRow) {
            if (create)
                throw OfficeError(QStringLiteral("На листе нет <b>строки %1</b>.").arg(r));
            return {};
        }
        index();
        if (const auto it = rows.find(r); it != rows.end()) {
            if (create)
                edit();
            return it->second;
        }
        if (!create)
            return {};
        pugi::xml_node sd = sheetData(true);
        const auto after = rows.upper_bound(r);
        pugi::xml_node n = after == rows.end() ? sd.append_child(xml::name(sd, "row").c_str())
                                               : sd.insert_child_before(xml::name(sd, "row").c_str(), after->second);
        n.append_attribute("r") = r;
        rows[r] = n;
        return n;
    }

    pugi::xml_node cell(const Cell& at, bool create)
    {
        if (at.col < 1 || at.col > kMaxColumn) {
            if (create)
                throw OfficeError(QStringLiteral("На листе нет <b>колонки %1</b>.").arg(at.col));
            return {};
        }
        pugi::xml_node r = row(at.row, create);
        if (!r)
            return {};
        pugi::xml_node before;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!xml::is(c, "c"))
                continue;
            const auto p = cellOf(c);
            if (!p)
                continue;
            if (p->col == at.col)
                return c;
            if (p->col > at.col) {
                before = c;
                break;
            }
        }
        if (!create)
            return {};
        const std::string name = xml::name(r, "c");
        pugi::xml_node c = before ? r.insert_child_before(name.c_str(), before) : r.append_child(name.c_str());
        c.append_attribute("r").set_value(at.a1().toUtf8().constData());
        // A new cell takes the format of its row, or else of its column.
        int s = 0;
        if (r.attribute("customFormat").as_bool())
            s = intAttr(r, "s");
        else
            s = colProps(at.col).style;
        if (s)
            c.append_attribute("s") = s;
        return c;
    }

    int styleAt(const Cell& at)
    {
        if (pugi::xml_node c = cell(at, false))
            return intAttr(c, "s");
        pugi::xml_node r = row(at.row, false);
        if (r && r.attribute("customFormat").as_bool())
            return intAttr(r, "s");
        return colProps(at.col).style;
    }

    static void setStyle(pugi::xml_node c, int s)
    {
        c.remove_attribute("s");
        if (s)
            c.append_attribute("s") = s;
    }

    static void clearContent(pugi::xml_node c)
    {
        for (const char* name : {"f", "v", "is"})
            while (pugi::xml_node n = xml::child(c, name))
                c.remove_child(n);
        c.remove_attribute("t");
    }

    static void setV(pugi::xml_node c, const QString& v)
    {
        pugi::xml_node n = xml::insertOrdered(c, "v", CELL_ORDER);
        n.text().set(v.toUtf8().constData());
    }

    // ---- columns

    ColProps colProps(int col)
    {
        for (pugi::xml_node n : xml::child(read(), "cols").children()) {
            if (!xml::is(n, "col"))
                continue;
            if (col >= intAttr(n, "min") && col <= intAttr(n, "max"))
                return propsOf(n);
        }
        return {};
    }
    static ColProps propsOf(const pugi::xml_node& n)
    {
        ColProps p;
        if (n.attribute("width"))
            p.width = n.attribute("width").as_double();
        p.customWidth = n.attribute("customWidth").as_bool();
        p.hidden = n.attribute("hidden").as_bool();
        p.bestFit = n.attribute("bestFit").as_bool();
        p.style = intAttr(n, "style");
        p.outline = intAttr(n, "outlineLevel");
        return p;
    }
    double defaultColumnFileWidth()
    {
        const pugi::xml_node f = xml::child(read(), "sheetFormatPr");
        if (f.attribute("defaultColWidth"))
            return f.attribute("defaultColWidth").as_double();
        const double base = f.attribute("baseColWidth") ? f.attribute("baseColWidth").as_double() : 8;
        return fileWidth(base + 0.43);
    }
    // Reads all column ranges, lets the caller change them, writes them
    // back as ranges of equal columns.
    template <class Change>
    void changeCols(Change change)
    {
        std::map<int, ColProps> cols;
        pugi::xml_node ws = edit();
        pugi::xml_node colsNode = xml::child(ws, "cols");
        for (pugi::xml_node n : colsNode.children()) {
            if (!xml::is(n, "col"))
                continue;
            const int lo = std::max(1, intAttr(n, "min")), hi = std::min(kMaxColumn, intAttr(n, "max"));
            for (int c = lo; c <= hi; ++c)
                cols[c] = propsOf(n);
        }
        change(cols);
        if (!colsNode)
            colsNode = xml::insertOrdered(ws, "cols", WS_ORDER);
        colsNode.remove_children();
        const std::string colName = xml::name(ws, "col");
        for (auto it = cols.begin(); it != cols.end();) {
            auto end = std::next(it);
            int hi = it->first;
            while (end != cols.end() && end->first == hi + 1 && end->second == it->second) {
                hi = end->first;
                ++end;
            }
            const ColProps& p = it->second;
            pugi::xml_node n = colsNode.append_child(colName.c_str());
            n.append_attribute("min") = it->first;
            n.append_attribute("max") = hi;
            const double w = p.width >= 0 ? p.width : defaultColumnFileWidth();
            setAttrNum(n, "width", w);
            if (p.style)
                n.append_attribute("style") = p.style;
            if (p.hidden)
                n.append_attribute("hidden") = 1;
            if (p.bestFit)
                n.append_attribute("bestFit") = 1;
            if (p.customWidth)
                n.append_attribute("customWidth") = 1;
            if (p.outline)
                n.append_attribute("outlineLevel") = p.outline;
            it = end;
        }
        if (cols.empty())
            ws.remove_child(colsNode);
    }

    // ---- related parts

    QString relatedPart(const QString& type)
    {
        for (const Relation& r : relations(book.package, part))
            if (r.type == ns::kRelBase + type && !r.external && book.package.contains(r.target))
                return r.target;
        return {};
    }

    QString sheetName() const;
    int sheetIndex() const;

    // ---- the shift of rows or columns

    void shiftAreaAttr(pugi::xml_node n, const char* attrName, const Shift& s, bool removeNodeWhenGone)
    {
        const pugi::xml_attribute a = n.attribute(attrName);
        if (!a)
            return;
        QStringList out;
        for (const QString& piece : QString::fromUtf8(a.value()).split(u' ', Qt::SkipEmptyParts)) {
            const auto area = Area::parse(piece);
            if (!area) {
                out << piece;
                continue;
            }
            if (const auto moved = s.area(*area))
                out << moved->a1();
        }
        if (out.isEmpty() && removeNodeWhenGone) {
            n.parent().remove_child(n);
            return;
        }
        setAttrText(n, attrName, out.join(u' '));
    }

    void shift(const Shift& s);
    void shiftFormulas(const Shift& s, const QString& thisSheet, bool qualifiedOnly);
    void shiftComments(const Shift& s);
    void shiftDrawing(const Shift& s);
};

QString SheetData::sheetName() const
{
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i]->d.get() == this)
            return book.sheets[i]->name();
    return {};
}

int SheetData::sheetIndex() const
{
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i]->d.get() == this)
            return int(i) + 1;
    return 0;
}

void SheetData::shiftFormulas(const Shift& s, const QString& thisSheet, bool qualifiedOnly)
{
    const auto editor = [&](const QString& sheet, const QString& ref) -> QString {
        if (sheet.isEmpty() ? qualifiedOnly : sheet.compare(thisSheet, Qt::CaseInsensitive) != 0)
            return ref;
        return shiftReference(ref, s);
    };
    bool editing = !qualifiedOnly;
    for (pugi::xml_node r : sheetData(false).children()) {
        for (pugi::xml_node c : r.children()) {
            pugi::xml_node f = xml::child(c, "f");
            if (!f)
                continue;
            const QString text = xml::text(f);
            if (qualifiedOnly && !text.contains(u'!'))
                continue;
            const QString moved = rewriteReferences(text, editor);
            if (moved != text) {
                if (!editing) {
                    edit();
                    editing = true;
                }
                f.text().set(moved.toUtf8().constData());
            }
            if (!qualifiedOnly && f.attribute("ref"))
                shiftAreaAttr(f, "ref", s, false);
        }
    }
}

void SheetData::shiftComments(const Shift& s)
{
    const QString comments = relatedPart(QStringLiteral("comments"));
    if (!comments.isEmpty()) {
        pugi::xml_node root = book.package.edit(comments).document_element();
        pugi::xml_node list = xml::child(root, "commentList");
        for (pugi::xml_node c = list.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (const auto at = Cell::parse(QString::fromUtf8(c.attribute("ref").value()))) {
                const auto moved = s.area({*at, *at});
                if (moved)
                    setAttrText(c, "ref", moved->first.a1());
                else
                    list.remove_child(c);
            }
            c = next;
        }
    }
    const QString vml = relatedPart(QStringLiteral("vmlDrawing"));
    if (vml.isEmpty())
        return;
    try {
        pugi::xml_node root = book.package.edit(vml).document_element();
        for (pugi::xml_node shape = root.first_child(); shape;) {
            pugi::xml_node next = shape.next_sibling();
            pugi::xml_node data = xml::child(shape, "ClientData");
            if (data && QString::fromUtf8(data.attribute("ObjectType").value()) == u"Note") {
                pugi::xml_node rowNode = xml::child(data, "Row");
                pugi::xml_node colNode = xml::child(data, "Column");
                const int r = rowNode.text().as_int() + 1, c = colNode.text().as_int() + 1;
                const auto moved = s.area({{r, c}, {r, c}});
                if (!moved) {
                    root.remove_child(shape);
                } else {
                    rowNode.text().set(moved->first.row - 1);
                    colNode.text().set(moved->first.col - 1);
                    pugi::xml_node anchor = xml::child(data, "Anchor");
                    QStringList v = xml::text(anchor).split(u',');
                    if (v.size() == 8) {
                        const int idx[2] = {s.rows ? 2 : 0, s.rows ? 6 : 4};
                        for (int k : idx)
                            v[k] = QString::number(s.clamp(v[k].trimmed().toInt() + 1) - 1);
                        anchor.text().set(v.join(QStringLiteral(", ")).toUtf8().constData());
                    }
                }
            }
            shape = next;
        }
    } catch (const OfficeError&) {
        // a drawing that is no XML keeps its places
    }
}

void SheetData::shiftDrawing(const Shift& s)
{
    const QString drawing = relatedPart(QStringLiteral("drawing"));
    if (drawing.isEmpty())
        return;
    pugi::xml_node root = book.package.edit(drawing).document_element();
    for (pugi::xml_node anchor : root.children()) {
        if (!xml::is(anchor, "twoCellAnchor") && !xml::is(anchor, "oneCellAnchor"))
            continue;
        if (QString::fromUtf8(anchor.attribute("editAs").value()) == u"absolute")
            continue;
        for (const char* corner : {"from", "to"}) {
            pugi::xml_node p = xml::child(anchor, corner);
            pugi::xml_node n = xml::child(p, s.rows ? "row" : "col");
            if (n)
                n.text().set(s.clamp(n.text().as_int() + 1) - 1);
        }
    }
}

void SheetData::shift(const Shift& s)
{
    pugi::xml_node ws = edit();
    index();
    // Cells and rows.
    pugi::xml_node sd = sheetData(true);
    if (s.rows) {
        for (pugi::xml_node r = sd.first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            if (xml::is(r, "row")) {
                const auto to = s.index(intAttr(r, "r"));
                if (!to) {
                    sd.remove_child(r);
                } else if (*to != intAttr(r, "r")) {
                    r.attribute("r").set_value(*to);
                    for (pugi::xml_node c : r.children())
                        if (const auto at = cellOf(c))
                            setAttrText(c, "r", Cell{*to, at->col}.a1());
                }
            }
            r = next;
        }
    } else {
        for (pugi::xml_node r : sd.children()) {
            r.remove_attribute("spans");
            for (pugi::xml_node c = r.first_child(); c;) {
                pugi::xml_node next = c.next_sibling();
                if (const auto at = cellOf(c)) {
                    const auto to = s.index(at->col);
                    if (!to)
                        r.remove_child(c);
                    else if (*to != at->col)
                        setAttrText(c, "r", Cell{at->row, *to}.a1());
                }
                c = next;
            }
        }
        changeCols([&](std::map<int, ColProps>& cols) {
            std::map<int, ColProps> out;
            for (const auto& [c, p] : cols)
                if (const auto to = s.index(c); to && *to <= kMaxColumn)
                    out[*to] = p;
            cols = std::move(out);
        });
    }
    indexed = false;
    const QString name = sheetName();
    shiftFormulas(s, name, false);
    for (auto& other : book.sheets)
        if (other->d.get() != this)
            other->d->shiftFormulas(s, name, true);

    // Areas of the sheet.
    if (pugi::xml_node dim = xml::child(ws, "dimension"))
        shiftAreaAttr(dim, "ref", s, false);
    if (pugi::xml_node mc = xml::child(ws, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m;) {
            pugi::xml_node next = m.next_sibling();
            if (xml::is(m, "mergeCell")) {
                const auto area = Area::parse(QString::fromUtf8(m.attribute("ref").value()));
                const auto moved = area ? s.area(*area) : std::nullopt;
                if (!moved || moved->first == moved->last)
                    mc.remove_child(m);
                else
                    setAttrText(m, "ref", moved->a1());
            }
            m = next;
        }
        if (!mc.first_child())
            ws.remove_child(mc);
        else
            mc.attribute("count").set_value(int(std::distance(mc.children().begin(), mc.children().end())));
    }
    for (pugi::xml_node n = ws.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (xml::is(n, "conditionalFormatting"))
            shiftAreaAttr(n, "sqref", s, true);
        n = next;
    }
    for (const char* group : {"dataValidations", "hyperlinks", "ignoredErrors"}) {
        pugi::xml_node g = xml::child(ws, group);
        for (pugi::xml_node n = g.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            shiftAreaAttr(n, n.attribute("sqref") ? "sqref" : "ref", s, true);
            n = next;
        }
    }
    if (pugi::xml_node af = xml::child(ws, "autoFilter"))
        shiftAreaAttr(af, "ref", s, false);
    for (pugi::xml_node view : xml::child(ws, "sheetViews").children()) {
        for (pugi::xml_node n : view.children()) {
            if (xml::is(n, "selection")) {
                shiftAreaAttr(n, "sqref", s, false);
                shiftAreaAttr(n, "activeCell", s, false);
            }
        }
    }
    // Page breaks below (or right of) the change move with it.
    if (pugi::xml_node breaks = xml::child(ws, s.rows ? "rowBreaks" : "colBreaks")) {
        for (pugi::xml_node b = breaks.first_child(); b;) {
            pugi::xml_node next = b.next_sibling();
            const int id = intAttr(b, "id");
            // a break under row id: it stays under that row
            const auto to = id >= 1 ? s.index(id) : std::optional<int>(id);
            if (!to)
                breaks.remove_child(b);
            else
                b.attribute("id").set_value(*to);
            b = next;
        }
    }
    shiftComments(s);
    shiftDrawing(s);
    // Names of the workbook that point into this sheet.
    pugi::xml_node names = xml::child(book.workbookRead(), "definedNames");
    bool namesEdited = false;
    for (pugi::xml_node dn : names.children()) {
        const QString text = xml::text(dn);
        const QString moved = rewriteReferences(text, [&](const QString& sheet, const QString& ref) {
            if (sheet.compare(name, Qt::CaseInsensitive) != 0)
                return ref;
            return shiftReference(ref, s);
        });
        if (moved != text) {
            if (!namesEdited) {
                book.workbook();
                namesEdited = true;
            }
            dn.text().set(moved.toUtf8().constData());
        }
    }
}

// ---------------------------------------------------------------- Sheet

Sheet::Sheet(WorkbookData& book) : m_book(book) {}

QString sheetPart(const Sheet& sheet) { return sheet.d->part; }

void finishSheet(Sheet& sheet)
{
    SheetData& sd = *sheet.d;
    if (!sd.edited)
        return;
    pugi::xml_node ws = sd.read();
    if (!xml::is(ws, "worksheet"))
        return;
    const auto used = sheet.usedRange();
    pugi::xml_node dim = xml::ensure(ws, "dimension", WS_ORDER);
    setAttrText(dim, "ref", used ? used->a1() : QStringLiteral("A1"));
}

std::unique_ptr<Sheet> makeSheet(WorkbookData& book, const QString& part)
{
    std::unique_ptr<Sheet> s(new Sheet(book));
    s->d = std::make_unique<SheetData>(book, part);
    return s;
}

Sheet::~Sheet() = default;

int Sheet::index() const { return d->sheetIndex(); }

namespace {
pugi::xml_node sheetElement(WorkbookData& book, const SheetData* sd, bool forEdit)
{
    pugi::xml_node wb = forEdit ? book.workbook() : book.workbookRead();
    int i = 0;
    const int wanted = sd->sheetIndex();
    for (pugi::xml_node s : xml::child(wb, "sheets").children())
        if (xml::is(s, "sheet") && ++i == wanted)
            return s;
    return {};
}
}  // namespace

QString Sheet::name() const
{
    return xml::text(sheetElement(m_book, d.get(), false).attribute("name"));
}

void Sheet::setName(const QString& wanted)
{
    QString name;
    for (QChar c : wanted)
        if (!QStringView(u"[]:*?/\\").contains(c))
            name += c;
    name = name.left(31);
    if (name.isEmpty())
        name = QStringLiteral("Лист%1").arg(index());
    QString unique = name;
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const auto& s : m_book.sheets)
            if (s.get() != this && s->name().compare(unique, Qt::CaseInsensitive) == 0)
                taken = true;
        if (!taken)
            break;
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    const QString old = this->name();
    if (old == unique)
        return;
    sheetElement(m_book, d.get(), true).attribute("name").set_value(unique.toUtf8().constData());
    // Names and formulas that name the sheet follow it.
    const auto rename = [&](const QString& text) -> QString {
        if (!text.contains(u'!'))
            return text;
        QString out;
        // rewrite the sheet prefixes of references naming the old sheet
        static const QRegularExpression kPrefix(QStringLiteral(R"(((?:'(?:[^']|'')+'|[\w.]+)!))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
        qsizetype last = 0;
        auto it = kPrefix.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            QString sheet = m.captured(1);
            sheet.chop(1);
            if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
                sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            out += text.mid(last, m.capturedStart() - last);
            out += sheet.compare(old, Qt::CaseInsensitive) == 0 ? quotedSheetName(unique) + u'!' : m.captured(1);
            last = m.capturedEnd();
        }
        return QString(out + text.mid(last));
    };
    for (pugi::xml_node dn : xml::child(m_book.workbook(), "definedNames").children())
        dn.text().set(rename(xml::text(dn)).toUtf8().constData());
    for (auto& s : m_book.sheets) {
        for (pugi::xml_node r : s->d->sheetData(false).children())
            for (pugi::xml_node c : r.children())
                if (pugi::xml_node f = xml::child(c, "f")) {
                    const QString text = xml::text(f);
                    const QString moved = rename(text);
                    if (moved != text) {
                        s->d->edit();
                        f.text().set(moved.toUtf8().constData());
                    }
                }
    }
}

void Sheet::set(Cell at, const Value& value)
{
    if (std::holds_alternative<std::monostate>(value)) {
        clear(at);
        return;
    }
    pugi::xml_node c = d->cell(at, true);
    SheetData::clearContent(c);
    if (const auto* text = std::get_if<QString>(&value)) {
        if (text->isEmpty())
            return;
        c.append_attribute("t") = "s";
        SheetData::setV(c, QString::number(m_book.sst().add(*text)));
    } else if (const auto* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number)) {
            c.append_attribute("t") = "e";
            SheetData::setV(c, QStringLiteral("#NUM!"));
        } else {
            SheetData::setV(c, QString::number(*number, 'g', 17));
        }
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        c.append_attribute("t") = "b";
        SheetData::setV(c, *flag ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (const auto* dt = std::get_if<QDateTime>(&value)) {
        SheetData::setV(c, QString::number(dateSerial(*dt), 'g', 15));
        const int s = intAttr(c, "s");
        if (!m_book.style().isDate(s)) {
            const bool withTime = dt->time() != QTime(0, 0);
            SheetData::setStyle(c, m_book.style().withNumberFormat(
                                       s, withTime ? QStringLiteral("dd.mm.yyyy hh:mm") : QStringLiteral("dd.mm.yyyy")));
        }
    }
}

void Sheet::clear(Cell at)
{
    if (pugi::xml_node c = d->cell(at, false)) {
        d->edit();
        SheetData::clearContent(c);
    }
}

void Sheet::setRich(Cell at, const QList<Run>& runs)
{
    pugi::xml_node c = d->cell(at, true);
    SheetData::clearContent(c);
    const int id = m_book.sst().addRich(runs, m_book.style().font(intAttr(c, "s")));
    c.append_attribute("t") = "s";
    SheetData::setV(c, QString::number(id));
}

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
        int cut[4] = {pos, std::clamp(from, pos, end), std::clamp(to, pos, end), end};
        for (int k = 0; k < 3; ++k) {
            if (cut[k + 1] <= cut[k])
                continue;
            Run part{run.text.mid(cut[k] - pos, cut[k + 1] - cut[k]), run.font};
            if (k == 1) {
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

QList<Run> Sheet::runs(Cell at) const
{
    pugi::xml_node c = d->cell(at, false);
    const Font cellFont;
    if (c && QString::fromUtf8(c.attribute("t").value()) == u"s")
        return m_book.sst().runs(xml::child(c, "v").text().as_int(-1), cellFont);
    const QString t = text(at);
    if (t.isEmpty())
        return {};
    return {Run{t, cellFont}};
}

Value Sheet::value(Cell at) const
{
    pugi::xml_node c = d->cell(at, false);
    if (!c)
        return {};
    const QString type = QString::fromUtf8(c.attribute("t").value());
    const pugi::xml_node v = xml::child(c, "v");
    if (type == u"s")
        return m_book.sst().text(v.text().as_int(-1));
    if (type == u"inlineStr")
        return SharedStrings::itemText(xml::child(c, "is"));
    if (!v)
        return {};
    const QString raw = xml::text(v);
    if (type == u"str" || type == u"e")
        return raw;
    if (type == u"b")
        return raw == u"1" || raw.compare(u"true", Qt::CaseInsensitive) == 0;
    if (type == u"d") {
        QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(raw, Qt::ISODate), QTime(0, 0));
        return dt;
    }
    bool ok = false;
    const double number = raw.toDouble(&ok);
    if (!ok)
        return raw;
    if (m_book.style().isDate(intAttr(c, "s"))) {
        const QDateTime dt = fromDateSerial(number);
        if (dt.isValid())
            return dt;
    }
    return number;
}

QString Sheet::text(Cell at) const
{
    const Value v = value(at);
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    if (const auto* dt = std::get_if<QDateTime>(&v)) {
        const QString code = numberFormat(at).toLower();
        const bool hasDate = code.contains(u'd') || code.contains(u'y') || (code.contains(u'm') && !code.contains(u'h'));
        const bool hasTime = code.contains(u'h') || dt->time() != QTime(0, 0);
        if (!hasDate)
            return dt->time().toString(code.contains(u's') ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        if (hasTime && code.contains(u'h'))
            return dt->toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        return dt->date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (const auto* n = std::get_if<double>(&v))
        return formatNumber(*n, numberFormat(at));
    return {};
}

bool Sheet::hasFormula(Cell at) const
{
    return bool(xml::child(d->cell(at, false), "f"));
}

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

QList<Area> Sheet::merges() const
{
    QList<Area> out;
    for (pugi::xml_node m : xml::child(d->read(), "mergeCells").children())
        if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value())))
            out << *a;
    return out;
}

std::optional<Area> Sheet::mergedArea(Cell at) const
{
    for (const Area& a : merges())
        if (a.contains(at))
            return a;
    return std::nullopt;
}

// ---- comments

namespace {
const char* kVmlHead =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
    "data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
    "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
    "o:connecttype=\"rect\"/></v:shapetype></xml>";
}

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
    for (pugi::xml_node c : list.children())
        if (Cell::parse(QString::fromUtf8(c.attribute("ref").value())) == at)
            return;  // one comment a cell; a second is not added
    root = p.edit(comments).document_element();
    d->edit();
    if (!list)
        list = root.append_child(xml::name(root, "commentList").c_str());
    pugi::xml_node c = list.append_child(xml::name(root, "comment").c_str());
    c.append_attribute("ref").set_value(at.a1().toUtf8().constData());
    c.append_attribute("authorId") = 0;
    pugi::xml_node t = c.append_child(xml::name(root, "text").c_str())
                           .append_child(xml::name(root, "r").c_str())
                           .append_child(xml::name(root, "t").c_str());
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
        if (!ws.attribute("xmlns:r"))
            ws.append_attribute("xmlns:r") = ns::kRel;
        pugi::xml_node legacy = xml::insertOrdered(ws, "legacyDrawing", WS_ORDER);
        legacy.append_attribute("r:id").set_value(id.toUtf8().constData());
    }
    try {
        pugi::xml_node v = p.edit(vml).document_element();
        int shapes = 0;
        for (pugi::xml_node n : v.children())
            if (xml::is(n, "shape"))
                ++shapes;
        const double width = widthPt > 0 ? widthPt : 108;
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
        if (piece.load_buffer(utf8.constData(), size_t(utf8.size())))
            v.append_copy(piece.document_element().first_child());
    } catch (const OfficeError&) {
        // a drawing part that is no XML: the note stays without its box
    }
}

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

Range Sheet::range(const QString& a1)
{
    const auto a = Area::parse(a1);
    if (!a)
        throw OfficeError(QStringLiteral("Неверный адрес ячеек <b>%1</b>.").arg(a1.toHtmlEscaped()));
    return range(*a);
}

// ---- rows and columns

double Sheet::rowHeight(int r) const
{
    pugi::xml_node row = d->row(r, false);
    if (row && row.attribute("hidden").as_bool())
        return 0;
    if (row && row.attribute("ht"))
        return row.attribute("ht").as_double();
    const pugi::xml_node f = xml::child(d->read(), "sheetFormatPr");
    if (f.attribute("defaultRowHeight"))
        return f.attribute("defaultRowHeight").as_double();
    return lineHeight(m_book.style().standardFont().size.value_or(10));
}

bool Sheet::rowHidden(int r) const
{
    return d->row(r, false).attribute("hidden").as_bool();
}

void Sheet::setRowHeight(int r, double points)
{
    pugi::xml_node row = d->row(r, true);
    row.remove_attribute("hidden");
    if (points <= 0) {
        row.append_attribute("hidden") = 1;
        return;
    }
    setAttrNum(row, "ht", std::min(points, 409.0));
    setAttrText(row, "customHeight", QStringLiteral("1"));
}

double Sheet::columnWidth(int col) const
{
    const ColProps p = d->colProps(col);
    if (p.hidden)
        return 0;
    return charsOfFileWidth(p.width >= 0 ? p.width : d->defaultColumnFileWidth());
}

void Sheet::setColumnWidth(int col, double characters)
{
    if (col < 1 || col > kMaxColumn)
        return;
    d->changeCols([&](std::map<int, ColProps>& cols) {
        ColProps& p = cols[col];
        if (characters <= 0) {
            p.hidden = true;
            return;
        }
        p.hidden = false;
        p.width = fileWidth(std::min(characters, 255.0));
        p.customWidth = true;
    });
}

namespace {
double textWidthPx(const QString& text, const Font& f)
{
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, TextMeasurer::widthPx(line, f.name.value_or(QStringLiteral("Arial")),
                                                       f.size.value_or(10), f.bold.value_or(false)));
    return widest;
}
}  // namespace

void Sheet::autoFitColumns(int first, int last)
{
    if (last <= 0)
        last = kMaxColumn;
    d->index();
    std::map<int, double> widest;
    const QList<Area> merged = merges();
    for (const auto& [r, node] : d->rows) {
        for (pugi::xml_node c : node.children()) {
            const auto at = cellOf(c);
            if (!at || at->col < first || at->col > last)
                continue;
            bool inWideMerge = false;
            for (const Area& a : merged)
                if (a.contains(*at) && a.first.col != a.last.col)
                    inWideMerge = true;
            if (inWideMerge)
                continue;
            const QString t = text(*at);
            if (t.isEmpty())
                continue;
            const double px = textWidthPx(t, font(*at));
            widest[at->col] = std::max(widest[at->col], px);
        }
    }
    if (widest.empty())
        return;
    d->changeCols([&](std::map<int, ColProps>& cols) {
        for (const auto& [col, px] : widest) {
            ColProps& p = cols[col];
            // the text, plus the cell's padding of 5 pixels
            p.width = fileWidth(std::min(255.0, std::ceil((px + 5) / kDigitPx * 100) / 100));
            p.customWidth = true;
            p.bestFit = true;
            p.hidden = false;
        }
    });
}

void Sheet::autoFitRow(int r)
{
    pugi::xml_node row = d->row(r, false);
    double height = 0;
    const QList<Area> merged = merges();
    for (pugi::xml_node c : row.children()) {
        const auto at = cellOf(c);
        if (!at)
            continue;
        const std::optional<Area> area = mergedArea(*at);
        if (area && area->first.row != area->last.row)
            continue;
        const QString t = text(*at);
        const Font f = font(*at);
        int lines = 1;
        if (!t.isEmpty() && m_book.style().wraps(d->styleAt(*at))) {
            double widthChars = 0;
            const int c1 = area ? area->first.col : at->col, c2 = area ? area->last.col : at->col;
            for (int col = c1; col <= c2; ++col)
                widthChars += columnWidth(col);
            const int px = int(std::max(1.0, widthChars * kDigitPx + 5 * (c2 - c1 + 1) - 5));
            lines = TextMeasurer::wrappedLines(t, f.name.value_or(QStringLiteral("Arial")), f.size.value_or(10),
                                               f.bold.value_or(false), px);
        }
        height = std::max(height, lines * lineHeight(f.size.value_or(10)));
    }
    if (height <= 0)
        height = lineHeight(m_book.style().standardFont().size.value_or(10));
    setRowHeight(r, height);
}

void Sheet::insertRows(int before, int count)
{
    if (count <= 0 || before < 1 || before > kMaxRow)
        return;
    d->shift(Shift{true, before, count});
    // The new rows take the format of the row above.
    if (before > 1) {
        pugi::xml_node above = d->row(before - 1, false);
        if (!above)
            return;
        for (int k = 0; k < count; ++k) {
            const int r = before + k;
            pugi::xml_node row = d->row(r, true);
            for (const char* a : {"s", "customFormat", "ht", "customHeight"})
                if (above.attribute(a))
                    setAttrText(row, a, QString::fromUtf8(above.attribute(a).value()));
            for (pugi::xml_node c : above.children()) {
                const auto at = cellOf(c);
                if (at && intAttr(c, "s"))
                    SheetData::setStyle(d->cell({r, at->col}, true), intAttr(c, "s"));
            }
        }
    }
}

void Sheet::copyRow(int from, int to)
{
    if (from == to || from < 1 || to < 1 || from > kMaxRow || to > kMaxRow)
        return;
    pugi::xml_node source = d->row(from, false);
    pugi::xml_node target = d->row(to, true);
    target.remove_children();
    for (pugi::xml_attribute a = target.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        if (QByteArrayView(a.name()) != "r")
            target.remove_attribute(a);
        a = next;
    }
    if (source) {
        for (pugi::xml_attribute a : source.attributes())
            if (QByteArrayView(a.name()) != "r")
                target.append_attribute(a.name()).set_value(a.value());
        for (pugi::xml_node c : source.children()) {
            pugi::xml_node copy = target.append_copy(c);
            if (const auto at = cellOf(copy))
                setAttrText(copy, "r", Cell{to, at->col}.a1());
            if (pugi::xml_node f = xml::child(copy, "f")) {
                if (f.attribute("t") || f.attribute("ref")) {
                    copy.remove_child(f);  // shared formulas stay with their row
                } else {
                    const QString moved = rewriteReferences(xml::text(f), [&](const QString& sheet, const QString& ref) {
                        return sheet.isEmpty() ? offsetReference(ref, to - from, 0) : ref;
                    });
                    f.text().set(moved.toUtf8().constData());
                }
            }
        }
    }
    // Merges inside the row come along in place of the target row's own;
    // merges over several rows stay as they are.
    pugi::xml_node ws = d->edit();
    QList<Area> add;
    for (const Area& a : merges())
        if (a.first.row == from && a.last.row == from)
            add << Area{{to, a.first.col}, {to, a.last.col}};
    if (!add.isEmpty()) {
        pugi::xml_node mc = xml::ensure(ws, "mergeCells", WS_ORDER);
        for (pugi::xml_node m = mc.first_child(); m;) {
            pugi::xml_node next = m.next_sibling();
            if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value())))
                if (a->first.row == to && a->last.row == to)
                    mc.remove_child(m);
            m = next;
        }
        for (const Area& a : add)
            mc.append_child(xml::name(ws, "mergeCell").c_str()).append_attribute("ref").set_value(a.a1().toUtf8().constData());
        mc.remove_attribute("count");
        mc.prepend_attribute("count") = int(std::distance(mc.children().begin(), mc.children().end()));
    }
}

void Sheet::repeatRow(int templateRow, int count)
{
    if (count <= 1)
        return;
    insertRows(templateRow + 1, count - 1);
    for (int k = 1; k < count; ++k)
        copyRow(templateRow, templateRow + k);
}

void Sheet::deleteRows(int first, int count)
{
    if (count > 0 && first >= 1 && first <= kMaxRow)
        d->shift(Shift{true, first, -std::min(count, kMaxRow - first + 1)});
}

void Sheet::deleteColumns(int first, int count)
{
    if (count > 0 && first >= 1 && first <= kMaxColumn)
        d->shift(Shift{false, first, -std::min(count, kMaxColumn - first + 1)});
}

// ---- views and page

namespace {
pugi::xml_node firstView(pugi::xml_node ws)
{
    pugi::xml_node views = xml::ensure(ws, "sheetViews", WS_ORDER);
    pugi::xml_node view = xml::child(views, "sheetView");
    if (!view) {
        view = views.append_child(xml::name(ws, "sheetView").c_str());
        view.append_attribute("workbookViewId") = 0;
    }
    return view;
}
}  // namespace

void Sheet::freezeRows(int count)
{
    pugi::xml_node view = firstView(d->edit());
    while (pugi::xml_node p = xml::child(view, "pane"))
        view.remove_child(p);
    for (pugi::xml_node n = view.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (xml::is(n, "selection") && n.attribute("pane"))
            view.remove_child(n);
        n = next;
    }
    if (count <= 0)
        return;
    pugi::xml_node pane = xml::insertOrdered(view, "pane", SHEETVIEW_ORDER);
    pane.append_attribute("ySplit") = count;
    pane.append_attribute("topLeftCell").set_value(Cell{count + 1, 1}.a1().toUtf8().constData());
    pane.append_attribute("activePane") = "bottomLeft";
    pane.append_attribute("state") = "frozen";
    pugi::xml_node sel = xml::insertOrdered(view, "selection", SHEETVIEW_ORDER);
    sel.append_attribute("pane") = "bottomLeft";
    sel.append_attribute("activeCell").set_value(Cell{count + 1, 1}.a1().toUtf8().constData());
    sel.append_attribute("sqref").set_value(Cell{count + 1, 1}.a1().toUtf8().constData());
}

void Sheet::setAutoFilter(Area area)
{
    pugi::xml_node ws = d->edit();
    pugi::xml_node af = xml::ensure(ws, "autoFilter", WS_ORDER);
    af.remove_children();
    setAttrText(af, "ref", area.a1());
    // The spreadsheet program also keeps the range as a hidden name.
    pugi::xml_node wb = m_book.workbook();
    pugi::xml_node names = xml::ensure(wb, "definedNames", WB_ORDER);
    const int local = index() - 1;
    pugi::xml_node dn;
    for (pugi::xml_node n : names.children())
        if (QString::fromUtf8(n.attribute("name").value()) == u"_xlnm._FilterDatabase" && intAttr(n, "localSheetId", -1) == local)
            dn = n;
    if (!dn) {
        dn = names.append_child(xml::name(wb, "definedName").c_str());
        dn.append_attribute("name") = "_xlnm._FilterDatabase";
        dn.append_attribute("localSheetId") = local;
        dn.append_attribute("hidden") = 1;
    }
    const QString ref = quotedSheetName(name()) + u'!' + QStringLiteral("$%1$%2:$%3$%4")
                                                               .arg(columnName(area.first.col))
                                                               .arg(area.first.row)
                                                               .arg(columnName(area.last.col))
                                                               .arg(area.last.row);
    dn.text().set(ref.toUtf8().constData());
}

void Sheet::select(Cell at)
{
    pugi::xml_node view = firstView(d->edit());
    const QString active = QString::fromUtf8(xml::child(view, "pane").attribute("activePane").value());
    pugi::xml_node sel;
    for (pugi::xml_node n : view.children())
        if (xml::is(n, "selection") && QString::fromUtf8(n.attribute("pane").value()) == active)
            sel = n;
    if (!sel) {
        sel = xml::insertOrdered(view, "selection", SHEETVIEW_ORDER);
        if (!active.isEmpty())
            sel.append_attribute("pane").set_value(active.toUtf8().constData());
    }
    setAttrText(sel, "activeCell", at.a1());
    setAttrText(sel, "sqref", at.a1());
}

namespace {
QString headerText(const HeaderFooter& hf)
{
    const auto esc = [](QString s) {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'&' && i + 1 < s.size() && (s[i + 1] == u'P' || s[i + 1] == u'N')) {
                out += s[i];
                out += s[++i];
            } else if (s[i] == u'&') {
                out += QStringLiteral("&&");
            } else {
                out += s[i];
            }
        }
        return out;
    };
    QString out;
    if (!hf.left.isEmpty())
        out += QStringLiteral("&L") + esc(hf.left);
    if (!hf.center.isEmpty())
        out += QStringLiteral("&C") + esc(hf.center);
    if (!hf.right.isEmpty())
        out += QStringLiteral("&R") + esc(hf.right);
    return out;
}

HeaderFooter parseHeader(const QString& s)
{
    HeaderFooter hf;
    QString* section = &hf.center;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            const QChar c = s[i + 1];
            if (c == u'L') { section = &hf.left; ++i; continue; }
            if (c == u'C') { section = &hf.center; ++i; continue; }
            if (c == u'R') { section = &hf.right; ++i; continue; }
            if (c == u'&') { *section += u'&'; ++i; continue; }
        }
        *section += s[i];
    }
    return hf;
}
}  // namespace

PageSetup Sheet::pageSetup() const
{
    PageSetup out;
    const pugi::xml_node ws = d->read();
    const pugi::xml_node ps = xml::child(ws, "pageSetup");
    out.landscape = QString::fromUtf8(ps.attribute("orientation").value()) == u"landscape";
    const pugi::xml_node m = xml::child(ws, "pageMargins");
    if (m) {
        out.left = m.attribute("left").as_double() * 72;
        out.right = m.attribute("right").as_double() * 72;
        out.top = m.attribute("top").as_double() * 72;
        out.bottom = m.attribute("bottom").as_double() * 72;
    }
    if (xml::child(xml::child(ws, "sheetPr"), "pageSetUpPr").attribute("fitToPage").as_bool())
        out.fitToPages = std::make_pair(intAttr(ps, "fitToWidth", 1), intAttr(ps, "fitToHeight", 1));
    const pugi::xml_node hf = xml::child(ws, "headerFooter");
    out.differentFirst = hf.attribute("differentFirst").as_bool();
    if (const pugi::xml_node h = xml::child(hf, "oddHeader"))
        out.header = parseHeader(xml::text(h));
    if (const pugi::xml_node f = xml::child(hf, "oddFooter"))
        out.footer = parseHeader(xml::text(f));
    return out;
}

void Sheet::setPageSetup(const PageSetup& setup)
{
    pugi::xml_node ws = d->edit();
    if (setup.left || setup.right || setup.top || setup.bottom) {
        pugi::xml_node m = xml::child(ws, "pageMargins");
        if (!m) {
            m = xml::insertOrdered(ws, "pageMargins", WS_ORDER);
            for (const auto& [k, v] : {std::pair{"left", 0.7}, {"right", 0.7}, {"top", 0.75}, {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}})
                m.append_attribute(k) = v;
        }
        if (setup.left) setAttrNum(m, "left", *setup.left / 72);
        if (setup.right) setAttrNum(m, "right", *setup.right / 72);
        if (setup.top) setAttrNum(m, "top", *setup.top / 72);
        if (setup.bottom) setAttrNum(m, "bottom", *setup.bottom / 72);
    }
    if (setup.landscape || setup.fitToPages) {
        pugi::xml_node ps = xml::ensure(ws, "pageSetup", WS_ORDER);
        if (setup.landscape)
            setAttrText(ps, "orientation", *setup.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        if (!ps.attribute("paperSize"))
            ps.prepend_attribute("paperSize") = 9;  // A4
        if (setup.fitToPages) {
            setAttrText(ps, "fitToWidth", QString::number(setup.fitToPages->first));
            setAttrText(ps, "fitToHeight", QString::number(setup.fitToPages->second));
            pugi::xml_node pr = xml::ensure(ws, "sheetPr", WS_ORDER);
            pugi::xml_node fit = xml::ensure(pr, "pageSetUpPr", SHEETPR_ORDER);
            setAttrText(fit, "fitToPage", QStringLiteral("1"));
        }
    }
    if (setup.header || setup.footer || setup.differentFirst) {
        pugi::xml_node hf = xml::ensure(ws, "headerFooter", WS_ORDER);
        if (setup.differentFirst) {
            hf.remove_attribute("differentFirst");
            if (*setup.differentFirst)
                hf.append_attribute("differentFirst") = 1;
        }
        const auto put = [&](const char* name, const std::optional<HeaderFooter>& v) {
            if (!v)
                return;
            pugi::xml_node n = xml::ensure(hf, name, HF_ORDER);
            n.text().set(headerText(*v).toUtf8().constData());
        };
        put("oddHeader", setup.header);
        put("oddFooter", setup.footer);
        if (hf.attribute("differentFirst").as_bool()) {
            // the first page shows none
            xml::ensure(hf, "firstHeader", HF_ORDER);
            xml::ensure(hf, "firstFooter", HF_ORDER);
        }
    }
}

QList<int> Sheet::rowBreaks() const
{
    QList<int> out;
    for (pugi::xml_node b : xml::child(d->read(), "rowBreaks").children())
        out << intAttr(b, "id");
    return out;
}

// ---------------------------------------------------------------- Range

template <class Edit>
Range& Range::apply(Edit edit)
{
    SheetData& sd = *m_sheet->d;
    WorkbookData& book = m_sheet->m_book;
    QHash<int, int> done;
    const auto map = [&](int s) {
        const auto it = done.constFind(s);
        if (it != done.constEnd())
            return *it;
        const int to = edit(book.style(), s);
        done.insert(s, to);
        return to;
    };
    switch (m_kind) {
    case Kind::Area:
        for (int r = m_area.first.row; r <= m_area.last.row; ++r)
            for (int c = m_area.first.col; c <= m_area.last.col; ++c) {
                pugi::xml_node cell = sd.cell({r, c}, true);
                SheetData::setStyle(cell, map(intAttr(cell, "s")));
            }
        break;
    case Kind::Rows:
        for (int r = m_area.first.row; r <= m_area.last.row; ++r) {
            pugi::xml_node row = sd.row(r, true);
            const int s = map(row.attribute("customFormat").as_bool() ? intAttr(row, "s") : 0);
            row.remove_attribute("s");
            row.remove_attribute("customFormat");
            row.append_attribute("s") = s;
            row.append_attribute("customFormat") = 1;
            for (pugi::xml_node c : row.children())
                if (xml::is(c, "c"))
                    SheetData::setStyle(c, map(intAttr(c, "s")));
        }
        break;
    case Kind::Columns: {
        sd.changeCols([&](std::map<int, ColProps>& cols) {
            for (int c = m_area.first.col; c <= m_area.last.col; ++c)
                cols[c].style = map(cols.count(c) ? cols[c].style : 0);
        });
        sd.index();
        for (const auto& [r, row] : sd.rows)
            for (pugi::xml_node c : row.children()) {
                const auto at = cellOf(c);
                if (at && at->col >= m_area.first.col && at->col <= m_area.last.col)
                    SheetData::setStyle(c, map(intAttr(c, "s")));
            }
        break;
    }
    }
    return *this;
}

Range& Range::setFont(const Font& font)
{
    return apply([&](Styles& st, int s) { return st.withFont(s, font); });
}

Range& Range::setFill(Color color)
{
    return apply([&](Styles& st, int s) { return st.withFill(s, color); });
}

Range& Range::clearFill()
{
    return apply([&](Styles& st, int s) { return st.withFill(s, std::nullopt); });
}

Range& Range::setNumberFormat(const QString& russianFormat)
{
    const QString code = fileNumberFormat(russianFormat);
    return apply([&](Styles& st, int s) { return st.withNumberFormat(s, code); });
}

Range& Range::setAlignment(std::optional<HAlign> h, std::optional<VAlign> v)
{
    return apply([&](Styles& st, int s) { return st.withAlignment(s, h, v, std::nullopt); });
}

Range& Range::setWrap(bool wrap)
{
    return apply([&](Styles& st, int s) { return st.withAlignment(s, std::nullopt, std::nullopt, wrap); });
}

Range& Range::setBorders(int edges, LineStyle style)
{
    return apply([&](Styles& st, int s) { return st.withBorders(s, edges, style); });
}

Range& Range::merge()
{
    if (m_kind != Kind::Area || m_area.first == m_area.last)
        return *this;
    SheetData& sd = *m_sheet->d;
    pugi::xml_node ws = sd.edit();
    pugi::xml_node mc = xml::ensure(ws, "mergeCells", WS_ORDER);
    for (pugi::xml_node m = mc.first_child(); m;) {
        pugi::xml_node next = m.next_sibling();
        if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value()))) {
            const bool overlap = !(a->last.row < m_area.first.row || a->first.row > m_area.last.row
                                   || a->last.col < m_area.first.col || a->first.col > m_area.last.col);
            if (overlap)
                mc.remove_child(m);
        }
        m = next;
    }
    mc.append_child(xml::name(ws, "mergeCell").c_str()).append_attribute("ref").set_value(m_area.a1().toUtf8().constData());
    mc.remove_attribute("count");
    mc.prepend_attribute("count") = int(std::distance(mc.children().begin(), mc.children().end()));
    // Only the top-left value stays.
    for (int r = m_area.first.row; r <= m_area.last.row; ++r)
        for (int c = m_area.first.col; c <= m_area.last.col; ++c)
            if (!(r == m_area.first.row && c == m_area.first.col))
                if (pugi::xml_node cell = sd.cell({r, c}, false))
                    SheetData::clearContent(cell);
    return *this;
}

}  // namespace kv::office
