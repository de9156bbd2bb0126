// Formats, merges, sizes of rows and columns, views and the page.
#include "platform/office/OfficeError.h"
#include "platform/office/SheetData.h"
#include "platform/office/TextMeasurer.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace kv::office {

// The order of the workbook's child elements, given to xml::ensure so that a missing definedNames
// is created at its proper place.
#define WB_ORDER {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", \
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", \
    "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"}

QList<Area> Sheet::merges() const
{
    QList<Area> out;
    // The list is read from the XML on every call, and an entry whose address does not parse is
    // skipped.
    for (pugi::xml_node m : xml::child(d->read(), "mergeCells").children())
        if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value())))
            out << *a;
    return out;
}

std::optional<Area> Sheet::mergedArea(Cell at) const
{
    // Each call goes through the merges anew, so a loop over many cells should fetch merges()
    // once, as autoFitRow() does.
    for (const Area& a : merges())
        if (a.contains(at))
            return a;
    return std::nullopt;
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
    // Heights are in points, and the first source that has one decides: hidden (0), the row's own
    // height, the sheet's default, then the table for the standard font, where size 11 gives 15
    // and size 10 gives 12.75.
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
    // A missing row gives a null node, whose absent attribute reads as false.
    return d->row(r, false).attribute("hidden").as_bool();
}

void Sheet::setRowHeight(int r, double points)
{
    pugi::xml_node row = d->row(r, true);
    // The hidden mark is dropped first, so a positive height also shows the row again. Zero or
    // less hides the row and leaves its stored height alone, ready for when it is shown.
    row.remove_attribute("hidden");
    if (points <= 0) {
        row.append_attribute("hidden") = 1;
        return;
    }
    // A height is held to 409 points and marked as custom, so that it is taken as set by hand.
    setAttrNum(row, "ht", std::min(points, 409.0));
    setAttrText(row, "customHeight", QStringLiteral("1"));
}

double Sheet::columnWidth(int col) const
{
    const ColProps p = d->colProps(col);
    if (p.hidden)
        return 0;
    // A width below 0 means the part gives none. The result is in characters without the padding:
    // a stored 9.140625 is 64 pixels, less 5 is 59, and 59 / 7 gives 8.43.
    return charsOfFileWidth(p.width >= 0 ? p.width : d->defaultColumnFileWidth());
}

void Sheet::setColumnWidth(int col, double characters)
{
    if (col < 1 || col > kMaxColumn)
        return;
    // Zero or less hides the column and keeps its width. Otherwise the width is capped at 255
    // characters and converted to the file's measure: 10 characters are 75 pixels, stored as
    // 10.7109375.
    const auto change = [&](ColProps& p) {
        if (characters <= 0) {
            p.hidden = true;
            return;
        }
        p.hidden = false;
        p.width = fileWidth(std::min(characters, 255.0));
        p.customWidth = true;
    };
    // A report sets a column's width row after row: a width it has
    // already changes nothing.
    ColProps now = d->colProps(col);
    // colProps() above has already read the ranges, so trying the change on a copy costs no
    // rewriting of the columns.
    if (d->colRangesRead && d->hasColumn(col)) {
        const ColProps before = now;
        change(now);
        if (now == before) {
            d->edit();
            return;
        }
    }
    // changeCols() splits ranges into single columns and joins equal neighbours again: changing
    // column 3 of a range 1 to 5 writes 1 to 2, 3 and 4 to 5. A column with no range yet starts
    // from default properties.
    d->changeCols([&](std::map<int, ColProps>& cols) { change(cols[col]); });
}

namespace {

// The margins LibreOffice keeps between a cell's text and its edges, in
// points (0.35 mm a side).
constexpr double kCellMarginPt = 1.0;
// The share of a box's width the wrapped text is measured into: the
// converter's rounding and hinting never make a line longer than that.
constexpr double kFitWidth = 0.96;

QString fontName(const Font& f, const Font& standard)
{
    // A cell's format may leave out the font's name; the standard font's name then stands in, and
    // Arial if that has none. fontSize() falls back the same way, ending at 10.
    return f.name.value_or(standard.name.value_or(QStringLiteral("Arial")));
}

double fontSize(const Font& f, const Font& standard)
{
    return f.size.value_or(standard.size.value_or(10));
}

// The widest line of a text in points.
double textWidest(const QString& text, const Font& f, const Font& standard)
{
    double widest = 0;
    // Only the line breaks in the text split it; no wrapping is applied, so this is the width the
    // text needs to stay unwrapped.
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, TextMeasurer::widthPt(line, fontName(f, standard), fontSize(f, standard),
                                                      f.bold.value_or(false), f.italic.value_or(false)));
    return widest;
}

}  // namespace

double Sheet::columnWidthPt(int col) const
{
    const ColProps p = d->colProps(col);
    if (p.hidden)
        return 0;
    const Font standard = m_book.style().standardFont();
    const double digit = TextMeasurer::digitWidthPt(fontName(standard, standard), fontSize(standard, standard),
                                                    standard.bold.value_or(false));
    // The stored width counts digits of the standard font, padding included, so it is multiplied
    // by the measured digit rather than first turned into characters.
    return (p.width >= 0 ? p.width : d->defaultColumnFileWidth()) * digit;
}

double Sheet::textWidthPt(Cell at) const
{
    // A merged cell has the width of all columns of its box, less a margin on both sides: columns
    // of 50 and 30 points leave 78. The floor of 1 keeps a box of hidden columns from giving zero
    // or a negative width.
    const Area box = mergedArea(at).value_or(Area{at, at});
    double pt = 0;
    for (int c = box.first.col; c <= box.last.col; ++c)
        pt += columnWidthPt(c);
    return std::max(1.0, pt - 2 * kCellMarginPt);
}

bool Sheet::wraps(Cell at) const
{
    return m_book.style().wraps(d->styleAt(at));
}

int Sheet::textLines(Cell at) const
{
    const pugi::xml_node c = d->cell(at, false);
    const QString t = cellText(m_book, c);
    // An empty or missing cell still counts as one line, so textHeightPt() never comes out as zero
    // for it.
    if (t.isEmpty())
        return 1;
    const int style = c ? intAttr(c, "s") : d->styleAt(at);
    return d->linesOf(*this, at, mergedArea(at), t, m_book.style().font(style), m_book.style().wraps(style));
}

int SheetData::linesOf(const Sheet& sheet, Cell at, const std::optional<Area>& merged, const QString& t, const Font& f,
                       bool wrapped) const
{
    // Without wrapping just the line breaks count: one break makes two lines, whatever the
    // column's width.
    if (!wrapped)
        return int(t.count(u'\n')) + 1;
    // The merge comes from the caller, which may already hold the list, so autoFitRow() does not
    // read the merges again for each cell. A box 100 points wide leaves 98 after the margins, and
    // the text is wrapped into 0.96 of that, 94.08.
    const Area box = merged.value_or(Area{at, at});
    double pt = 0;
    for (int c = box.first.col; c <= box.last.col; ++c)
        pt += sheet.columnWidthPt(c);
    const double width = std::max(1.0, pt - 2 * kCellMarginPt);
    const Font standard = book.style().standardFont();
    return TextMeasurer::wrappedLinesPt(t, fontName(f, standard), fontSize(f, standard), f.bold.value_or(false),
                                        f.italic.value_or(false), width * kFitWidth);
}

double Sheet::textHeightPt(Cell at) const
{
    const Font standard = m_book.style().standardFont();
    const Font f = font(at);
    const double line = TextMeasurer::lineHeightPt(fontName(f, standard), fontSize(f, standard), f.bold.value_or(false),
                                                   f.italic.value_or(false));
    // Two lines of 12 points give 2 * 12 * 1.02 + 1.5 = 25.98. autoFitRow() uses the same formula,
    // so a change to the factors belongs in both places.
    return textLines(at) * line * 1.02 + 1.5;
}

double Sheet::boxHeightPt(Cell at) const
{
    const Area box = mergedArea(at).value_or(Area{at, at});
    double h = 0;
    // Hidden rows add 0, since rowHeight() reports them so.
    for (int r = box.first.row; r <= box.last.row; ++r)
        h += rowHeight(r);
    return h;
}

void Sheet::autoFitColumns(int first, int last)
{
    // A last column of zero or less means up to the sheet's end.
    if (last <= 0)
        last = kMaxColumn;
    // The loop below goes over d->rows directly, so the index has to be built first; it also gives
    // addresses to cells that had none.
    d->index();
    std::map<int, double> widest;
    // Only a merge across columns keeps its cells out.
    QList<Area> wide;
    // Text in such a merge spreads over several columns and says nothing about the width of one. A
    // merge down a single column is still measured.
    for (const Area& a : merges())
        if (a.first.col != a.last.col)
            wide << a;
    const Font standard = m_book.style().standardFont();
    // The widths of the texts met, by the cell format: a column mostly
    // repeats its dashes, days and names. A cell's text follows from its
    // format, type and stored value, so those bytes are the key and the
    // text is made only for a value not met before (-1: no text).
    QHash<int, Font> fonts;
    QHash<std::pair<int, QString>, double> widths;
    std::unordered_map<std::string, double> byValue;
    std::string key;
    for (const auto& [r, node] : d->rows) {
        for (pugi::xml_node c : node.children()) {
            const auto at = cellOf(c);
            if (!at || at->col < first || at->col > last)
                continue;
            bool inWideMerge = false;
            for (const Area& a : wide)
                if (a.contains(*at))
                    inWideMerge = true;
            if (inWideMerge)
                continue;
            const char* type = c.attribute("t").value();
            const pugi::xml_node v = xml::child(c, "v");
            // An inline string keeps its text in the "is" element, so two different texts could
            // share the same key; such cells are measured without this table.
            const bool keyed = std::strcmp(type, "inlineStr") != 0 && !xml::child(c, "is");
            if (keyed) {
                // The separators keep the fields apart: format 3, type s and value 17 make
                // "3|s|17". For a shared string the value is its number in the table, which is
                // enough to tell texts apart.
                key.assign(c.attribute("s").value());
                key += '|';
                key += type;
                key += '|';
                key += v.text().get();
            }
            auto met = keyed ? byValue.find(key) : byValue.end();
            if (met == byValue.end()) {
                const QString t = cellText(m_book, c);
                double w = -1;
                if (!t.isEmpty()) {
                    const int style = intAttr(c, "s");
                    // Different stored values can show the same text, so a second table by format
                    // and text saves measuring it again.
                    auto known = widths.constFind({style, t});
                    if (known == widths.constEnd()) {
                        auto font = fonts.constFind(style);
                        if (font == fonts.constEnd())
                            font = fonts.insert(style, m_book.style().font(style));
                        known = widths.insert({style, t}, textWidest(t, *font, standard));
                    }
                    w = *known;
                }
                // A cell without a key ends here: its width counts for the column but is not
                // stored under the stale contents of key.
                if (!keyed) {
                    if (w >= 0)
                        widest[at->col] = std::max(widest[at->col], w);
                    continue;
                }
                met = byValue.emplace(key, w).first;
            }
            // A text width of -1 makes no entry, so a column without any text keeps its width.
            if (met->second >= 0)
                widest[at->col] = std::max(widest[at->col], met->second);
        }
    }
    // Leaving before changeCols() keeps a sheet with nothing to fit from being marked as edited.
    if (widest.empty())
        return;
    const double digit = TextMeasurer::digitWidthPt(fontName(standard, standard), fontSize(standard, standard),
                                                    standard.bold.value_or(false));
    d->changeCols([&](std::map<int, ColProps>& cols) {
        for (const auto& [col, pt] : widest) {
            ColProps& p = cols[col];
            // the text, its margins and a little more, in digits of the
            // standard font as the file keeps them
            const double chars = (pt / kFitWidth + 2 * kCellMarginPt + 1) / digit;
            // With a text of 96 points and a digit of 5: 96 / 0.96 + 2 + 1 = 103, or 20.6 digits,
            // rounded up to 20.6015625. Dividing by kFitWidth undoes the factor in linesOf(), so
            // below the cap of 255 a wrapped text still fits on its line.
            p.width = std::min(255.0, std::ceil(chars * 256) / 256);
            p.customWidth = true;
            p.bestFit = true;
            // A hidden column that holds measured text is shown again by the fit.
            p.hidden = false;
        }
    });
}

void Sheet::autoFitRow(int r)
{
    pugi::xml_node row = d->row(r, false);
    // The merges are read once for the whole row; a missing row has no cells and needs none.
    const QList<Area> merged = row ? merges() : QList<Area>();
    const Font standard = m_book.style().standardFont();
    double height = 0;
    for (pugi::xml_node c : row.children()) {
        const auto at = cellOf(c);
        if (!at)
            continue;
        std::optional<Area> area;
        for (const Area& a : merged)
            if (a.contains(*at)) {
                area = a;
                break;
            }
        // The text of a merge over several rows has their joint height and must not stretch this
        // one. A merge within the row stays, and linesOf() gets its full width.
        if (area && area->first.row != area->last.row)
            continue;
        const QString t = cellText(m_book, c);
        if (t.isEmpty())
            continue;
        const int style = intAttr(c, "s");
        const Font f = m_book.style().font(style);
        const int lines = d->linesOf(*this, *at, area, t, f, m_book.style().wraps(style));
        const double line = TextMeasurer::lineHeightPt(fontName(f, standard), fontSize(f, standard), f.bold.value_or(false),
                                                       f.italic.value_or(false));
        // The tallest cell decides, and a cell takes the larger of its measured height and the
        // table's height per line: two lines at size 11 give at least 30 points.
        height = std::max({height, lines * line * 1.02 + 1.5, lines * lineHeight(f.size.value_or(10))});
    }
    // A row with no text to measure gets the height of one line of the standard font.
    if (height <= 0)
        height = lineHeight(m_book.style().standardFont().size.value_or(10));
    // setRowHeight() creates a missing row, shows a hidden one and limits the height to 409.
    setRowHeight(r, height);
}

// ---- views and page

namespace {
pugi::xml_node firstView(pugi::xml_node ws)
{
    // The node may be changed here, so the caller has to pass a root obtained from edit(). A new
    // view gets workbookViewId, which the format requires.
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
    // The old split goes first, along with the selections tied to one of its panes; a selection
    // without a pane stays. This makes a repeated call replace the split, and a count of zero or
    // less just removes it.
    while (pugi::xml_node p = xml::child(view, "pane"))
        view.remove_child(p);
    for (pugi::xml_node n = view.first_child(); n;) {
        // The next node is taken before the removal, as a removed node can no longer lead to it.
        pugi::xml_node next = n.next_sibling();
        if (xml::is(n, "selection") && n.attribute("pane"))
            view.remove_child(n);
        n = next;
    }
    if (count <= 0)
        return;
    pugi::xml_node pane = xml::insertOrdered(view, "pane", SHEETVIEW_ORDER);
    pane.append_attribute("ySplit") = count;
    // The lower pane starts right under the frozen rows: a count of 3 gives A4, which also becomes
    // its active cell.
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
    // Conditions of an earlier filter would refer to the columns of its old range, so they are
    // dropped.
    af.remove_children();
    setAttrText(af, "ref", area.a1());
    // The spreadsheet program also keeps the range as a hidden name.
    pugi::xml_node wb = m_book.workbook();
    pugi::xml_node names = xml::ensure(wb, "definedNames", WB_ORDER);
    // localSheetId counts sheets from 0, while index() counts from 1.
    const int local = index() - 1;
    pugi::xml_node dn;
    for (pugi::xml_node n : names.children())
        if (QString::fromUtf8(n.attribute("name").value()) == u"_xlnm._FilterDatabase" && intAttr(n, "localSheetId", -1) == local)
            dn = n;
    // An existing name of this sheet is reused, so setting the filter again does not leave two
    // definitions.
    if (!dn) {
        dn = names.append_child(xml::name(wb, "definedName").c_str());
        dn.append_attribute("name") = "_xlnm._FilterDatabase";
        dn.append_attribute("localSheetId") = local;
        dn.append_attribute("hidden") = 1;
    }
    // The name holds an absolute reference with the sheet in front: A3 to F20 becomes $A$3:$F$20
    // after the quoted sheet name.
    const QString ref = quotedSheetName(name()) + u'!' + QStringLiteral("$%1$%2:$%3$%4")
                                                               .arg(columnName(area.first.col))
                                                               .arg(area.first.row)
                                                               .arg(columnName(area.last.col))
                                                               .arg(area.last.row);
    dn.text().set(ref.toUtf8().constData());
}

void Sheet::setPrintTitleRows(int first, int last)
{
    pugi::xml_node wb = m_book.workbook();
    pugi::xml_node names = xml::ensure(wb, "definedNames", WB_ORDER);
    const int local = index() - 1;
    pugi::xml_node dn;
    for (pugi::xml_node n : names.children())
        if (QString::fromUtf8(n.attribute("name").value()) == u"_xlnm.Print_Titles" && intAttr(n, "localSheetId", -1) == local)
            dn = n;
    // A range that is reversed or off the sheet, such as 0 to 0, is the way to remove the title
    // rows.
    if (first < 1 || last < first || last > kMaxRow) {
        if (dn)
            names.remove_child(dn);
        return;
    }
    if (!dn) {
        dn = names.append_child(xml::name(wb, "definedName").c_str());
        dn.append_attribute("name") = "_xlnm.Print_Titles";
        dn.append_attribute("localSheetId") = local;
    }
    // Whole rows are written without columns: rows 1 to 2 become $1:$2 after the sheet name.
    const QString ref = quotedSheetName(name()) + u'!' + QStringLiteral("$%1:$%2").arg(first).arg(last);
    dn.text().set(ref.toUtf8().constData());
}

void Sheet::select(Cell at)
{
    pugi::xml_node view = firstView(d->edit());
    // With split panes the selection that matters is that of the active pane, bottomLeft after
    // freezeRows(). Without a split the name is empty and matches a selection with no pane
    // attribute.
    const QString active = QString::fromUtf8(xml::child(view, "pane").attribute("activePane").value());
    pugi::xml_node sel;
    for (pugi::xml_node n : view.children())
        if (xml::is(n, "selection") && QString::fromUtf8(n.attribute("pane").value()) == active)
            sel = n;
    if (!sel) {
        sel = xml::insertOrdered(view, "selection", SHEETVIEW_ORDER);
        // The pane is named only when there is one, so the new selection is found again by the
        // same comparison.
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
            // &P and &N pass through as the codes for the page number and the page count; another
            // ampersand is doubled to stand for itself, so "A&B" is written "A&&B".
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
    // An empty section is left out together with its mark, so three empty sections give an empty
    // string.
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
    // Text before the first section mark belongs to the centre.
    QString* section = &hf.center;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            // Section marks switch the target and a doubled ampersand becomes one. &P and &N fall
            // through and are kept as two characters, the form headerText() expects:
            // "&LReport&R&P" gives left "Report" and right "&P".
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
    // The file keeps margins in inches and the program in points: 0.75 becomes 54. Without the
    // element the margins stay unset.
    if (m) {
        out.left = m.attribute("left").as_double() * 72;
        out.right = m.attribute("right").as_double() * 72;
        out.top = m.attribute("top").as_double() * 72;
        out.bottom = m.attribute("bottom").as_double() * 72;
        out.headerMargin = m.attribute("header").as_double() * 72;
        out.footerMargin = m.attribute("footer").as_double() * 72;
    }
    // The page counts apply only while the fitToPage flag in sheetPr is on; a count not given is
    // 1.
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
    // These conditions ask whether a field is given, not whether it is nonzero, so a margin of 0
    // is written. Fields left unset do not touch what the sheet has.
    if (setup.left || setup.right || setup.top || setup.bottom || setup.headerMargin || setup.footerMargin) {
        pugi::xml_node m = xml::child(ws, "pageMargins");
        if (!m) {
            m = xml::insertOrdered(ws, "pageMargins", WS_ORDER);
            // The element must carry all six margins, so a new one is filled with defaults in
            // inches before the given ones replace theirs.
            for (const auto& [k, v] : {std::pair{"left", 0.7}, {"right", 0.7}, {"top", 0.75}, {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}})
                m.append_attribute(k) = v;
        }
        if (setup.left) setAttrNum(m, "left", *setup.left / 72);
        if (setup.right) setAttrNum(m, "right", *setup.right / 72);
        if (setup.top) setAttrNum(m, "top", *setup.top / 72);
        if (setup.bottom) setAttrNum(m, "bottom", *setup.bottom / 72);
        if (setup.headerMargin) setAttrNum(m, "header", *setup.headerMargin / 72);
        if (setup.footerMargin) setAttrNum(m, "footer", *setup.footerMargin / 72);
    }
    if (setup.landscape || setup.fitToPages) {
        pugi::xml_node ps = xml::ensure(ws, "pageSetup", WS_ORDER);
        if (setup.landscape)
            setAttrText(ps, "orientation", *setup.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // A paper size the sheet already has is kept; A4 is set only where there is none.
        if (!ps.attribute("paperSize"))
            ps.prepend_attribute("paperSize") = 9;  // A4
        if (setup.fitToPages) {
            setAttrText(ps, "fitToWidth", QString::number(setup.fitToPages->first));
            setAttrText(ps, "fitToHeight", QString::number(setup.fitToPages->second));
            // The counts alone do not switch fitting on: the flag sits in another element, and
            // pageSetup() checks it too.
            pugi::xml_node pr = xml::ensure(ws, "sheetPr", WS_ORDER);
            pugi::xml_node fit = xml::ensure(pr, "pageSetUpPr", SHEETPR_ORDER);
            setAttrText(fit, "fitToPage", QStringLiteral("1"));
        }
    }
    if (setup.header || setup.footer || setup.differentFirst) {
        pugi::xml_node hf = xml::ensure(ws, "headerFooter", WS_ORDER);
        if (setup.differentFirst) {
            // Removing the attribute first covers both cases: false leaves it absent, true adds it
            // once.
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
        // The attribute is read back from the node, so this also holds for a sheet that had it
        // before the call. A first-page element that already exists keeps its text.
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
    // The formats met and what they became: a few kept at hand (a cell or
    // a row has one or two), the rest in a table.
    std::array<std::pair<int, int>, 8> few;
    std::size_t fewCount = 0;
    QHash<int, int> done;
    // The edit works on format numbers, not on cells: it turns an old number into a new one, and
    // its answer is kept so that a thousand cells of one format call it once.
    const auto map = [&](int s) {
        for (std::size_t i = 0; i < fewCount; ++i)
            if (few[i].first == s)
                return few[i].second;
        const auto it = done.constFind(s);
        if (it != done.constEnd())
            return *it;
        const int to = edit(book.style(), s);
        if (fewCount < few.size())
            few[fewCount++] = {s, to};
        else
            done.insert(s, to);
        return to;
    };
    switch (m_kind) {
    case Kind::Area:
        for (int r = m_area.first.row; r <= m_area.last.row; ++r) {
            // Along the row: the cell after the last one is taken as it
            // comes when it is of the next column (no walk from the start).
            pugi::xml_node prev;
            for (int c = m_area.first.col; c <= m_area.last.col; ++c) {
                pugi::xml_node cell;
                if (prev) {
                    pugi::xml_node n = prev.next_sibling();
                    while (n && !xml::is(n, "c"))
                        n = n.next_sibling();
                    // For C to E in a row that has C and E: C comes from cell(), the next node E
                    // is past D, so D is made before it, and E is then found right after D.
                    const auto at = n ? cellOf(n) : std::nullopt;
                    if (at && at->col == c) {
                        cell = n;
                    } else if (!n || (at && at->col > c)) {
                        // no cell of this column between the last one
                        // and the next: a new one goes there
                        sd.edit();
                        // newCell() does not mark the part itself, unlike cell(), hence the edit()
                        // before it.
                        cell = sd.newCell(prev.parent(), n, {r, c});
                    }
                }
                // The first cell of a row comes this way, and so does one whose neighbour has an
                // unreadable address. It marks the part as edited, which covers the style changes
                // along the row.
                if (!cell)
                    cell = sd.cell({r, c}, true);
                SheetData::setStyle(cell, map(intAttr(cell, "s")));
                prev = cell;
            }
        }
        break;
    case Kind::Rows:
        for (int r = m_area.first.row; r <= m_area.last.row; ++r) {
            pugi::xml_node row = sd.row(r, true);
            // An s without customFormat is not in force, so such a row starts from format 0.
            const int s = map(row.attribute("customFormat").as_bool() ? intAttr(row, "s") : 0);
            row.remove_attribute("s");
            row.remove_attribute("customFormat");
            row.append_attribute("s") = s;
            row.append_attribute("customFormat") = 1;
            // Existing cells carry their own format, which outweighs the row's, so they are
            // changed as well. Each starts from its own format and keeps its other properties.
            for (pugi::xml_node c : row.children())
                if (xml::is(c, "c"))
                    SheetData::setStyle(c, map(intAttr(c, "s")));
        }
        break;
    case Kind::Columns: {
        // The column's format serves cells not made yet; the existing ones are changed below. A
        // column without a range starts from format 0, and changeCols() marks the part as edited.
        sd.changeCols([&](std::map<int, ColProps>& cols) {
            for (int c = m_area.first.col; c <= m_area.last.col; ++c)
                cols[c].style = map(cols.count(c) ? cols[c].style : 0);
        });
        // sd.rows may not be filled yet, as changing columns does not need it.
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
    // Reports give cell after cell the same format: it is translated once.
    thread_local QString lastRussian, lastCode = fileNumberFormat(QString());
    // The two values start as a matching pair, the empty format and its code, so a first call with
    // an empty format is answered correctly. They are kept per thread and need no lock.
    if (russianFormat != lastRussian) {
        lastCode = fileNumberFormat(russianFormat);
        lastRussian = russianFormat;
    }
    const QString code = lastCode;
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
    // A single cell, or a range of whole rows or columns, is left as it is.
    if (m_kind != Kind::Area || m_area.first == m_area.last)
        return *this;
    SheetData& sd = *m_sheet->d;
    pugi::xml_node ws = sd.edit();
    pugi::xml_node mc = xml::ensure(ws, "mergeCells", WS_ORDER);
    for (pugi::xml_node m = mc.first_child(); m;) {
        pugi::xml_node next = m.next_sibling();
        if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value()))) {
            // Two areas overlap unless one lies wholly above, below, left or right of the other:
            // A1:B2 and B2:C3 share B2, so the older merge is dropped. Overlapping merges are not
            // valid in the format.
            const bool overlap = !(a->last.row < m_area.first.row || a->first.row > m_area.last.row
                                   || a->last.col < m_area.first.col || a->first.col > m_area.last.col);
            if (overlap)
                mc.remove_child(m);
        }
        m = next;
    }
    mc.append_child(xml::name(ws, "mergeCell").c_str()).append_attribute("ref").set_value(m_area.a1().toUtf8().constData());
    mc.remove_attribute("count");
    // The count is taken after the removals and the new entry, so it matches the children.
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
