// The insides of a sheet shared by its files: the rows and cells of the
// sheet part, its columns, and the helpers over their attributes. Internal
// to the document layer.
#pragma once

#include "platform/office/Shift.h"
#include "platform/office/WorkbookData.h"
#include "platform/office/Xml.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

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

// Column widths: the file keeps characters of the standard font's widest
// digit plus 5 pixels of padding, in 1/256.
constexpr double kDigitPx = 7.0;

inline double fileWidth(double chars)
{
    if (chars <= 0)
        return 0;
    return std::trunc((chars * kDigitPx + 5) / kDigitPx * 256) / 256;
}

inline double charsOfFileWidth(double w)
{
    if (w <= 0)
        return 0;
    const double px = std::trunc(w * kDigitPx + 0.5);
    return std::round((px - 5) / kDigitPx * 100) / 100;
}

// Row heights that the spreadsheet gives a line of a font size.
inline double lineHeight(double size)
{
    static const std::pair<double, double> kHeights[] = {
        {6, 8.25}, {7, 9.75}, {8, 11.25}, {9, 12}, {10, 12.75}, {11, 15}, {12, 15.75},
        {14, 18}, {16, 21}, {18, 23.25}, {20, 25.5}, {24, 30.75}, {28, 36}, {36, 45.75}};
    for (const auto& [s, h] : kHeights)
        if (std::abs(s - size) < 0.01)
            return h;
    return std::round(size * 1.3 / 0.75) * 0.75;
}

inline int intAttr(const pugi::xml_node& n, const char* name, int def = 0)
{
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.as_int(def) : def;
}

inline void setAttrText(pugi::xml_node n, const char* name, const QString& v)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(v.toUtf8().constData());
}

inline void setAttrNum(pugi::xml_node n, const char* name, double v)
{
    setAttrText(n, name, QString::number(v, 'g', 15));
}

// The cell a node names, read from its bytes as Cell::parse reads its text
// (the address is plain ASCII; anything else is no address).
inline std::optional<Cell> cellOf(const pugi::xml_node& c)
{
    const char* p = c.attribute("r").value();
    if (*p == '$')
        ++p;
    int col = 0, letters = 0;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p, ++letters) {
        if (letters == 3)
            return std::nullopt;
        col = col * 26 + ((*p & ~0x20) - 'A' + 1);
    }
    if (letters == 0 || col > kMaxColumn)
        return std::nullopt;
    if (*p == '$')
        ++p;
    int row = 0, digits = 0;
    for (; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 7)
            return std::nullopt;
        row = row * 10 + (*p - '0');
    }
    if (digits == 0 || row < 1 || row > kMaxRow)
        return std::nullopt;
    return Cell{row, col};
}

// The address of a cell ("B12") into a buffer, as Cell::a1 writes it.
inline const char* refOf(const Cell& at, char (&buf)[16])
{
    char letters[4];
    int n = 0;
    for (int col = at.col; col > 0 && n < 3; col = (col - 1) / 26)
        letters[n++] = char('A' + (col - 1) % 26);
    int k = 0;
    while (n > 0)
        buf[k++] = letters[--n];
    // the row's digits (1 to 7 of them)
    char digits[12];
    int d = 0;
    for (unsigned row = unsigned(std::max(at.row, 0)); d == 0 || row > 0; row /= 10)
        digits[d++] = char('0' + row % 10);
    while (d > 0)
        buf[k++] = digits[--d];
    buf[k] = 0;
    return buf;
}

// A cell node's value, and its text as the spreadsheet shows it in a
// Russian locale (see Sheet::value and Sheet::text); a null node is empty.
Value cellValue(WorkbookData& book, const pugi::xml_node& c);
QString cellText(WorkbookData& book, const pugi::xml_node& c);

// Column properties, one per column while they are changed.
struct ColProps {
    double width = -1;
    bool customWidth = false, hidden = false, bestFit = false;
    int style = 0;
    int outline = 0;
    bool operator==(const ColProps&) const = default;
};

struct SheetData {
    WorkbookData& book;
    QString part;
    std::map<int, pugi::xml_node> rows;
    bool indexed = false;

    SheetData(WorkbookData& b, QString p) : book(b), part(std::move(p)) {}

    pugi::xml_node read() const { return book.package.read(part).document_element(); }
    bool edited = false;
    // The part's root once marked as edited: a part stays marked, so a
    // cell after cell does not look the part up again.
    pugi::xml_node editedRoot;
    pugi::xml_node edit()
    {
        book.touch();
        edited = true;
        if (!editedRoot)
            editedRoot = book.package.edit(part).document_element();
        return editedRoot;
    }
    pugi::xml_node sheetData(bool forEdit)
    {
        pugi::xml_node ws = forEdit ? edit() : read();
        pugi::xml_node sd = xml::child(ws, "sheetData");
        if (!sd && forEdit)
            sd = xml::insertOrdered(ws, "sheetData", WS_ORDER);
        return sd;
    }

    // The lines a cell's text takes in its box (the merged area it is in),
    // in the font, wrapped or not.
    int linesOf(const Sheet& sheet, Cell at, const std::optional<Area>& merged, const QString& text, const Font& font,
                bool wrapped) const;

    // The rows by number (read once; rows and cells without a number get
    // the one after the one before).
    void index();
    [[noreturn]] void tooLarge(const QString& what) const;
    // A row or a cell; created (a new cell in the format of its row or
    // column) when asked to.
    pugi::xml_node row(int r, bool create);
    // The row and the cell asked for last: a report writes a cell and
    // formats it, along a row. Forgotten whenever rows or cells may go.
    int lastRow = 0;
    pugi::xml_node lastRowNode;
    Cell lastCell{0, 0};
    pugi::xml_node lastCellNode;
    void forgetPlaces()
    {
        lastRow = 0;
        lastRowNode = {};
        lastCell = {0, 0};
        lastCellNode = {};
    }
    pugi::xml_node cell(const Cell& at, bool create);
    // The cell of the row (made when asked to and missing).
    pugi::xml_node find(pugi::xml_node r, const Cell& at, bool create);
    // A new cell of the row before the node given (none: last), in the
    // format of its row or else of its column.
    pugi::xml_node newCell(pugi::xml_node r, pugi::xml_node before, const Cell& at);
    int styleAt(const Cell& at);

    // The format of a cell, changed where the cell has one (no attribute
    // removed and made again for every cell of a range).
    static void setStyle(pugi::xml_node c, int s)
    {
        pugi::xml_attribute a = c.attribute("s");
        if (!s) {
            if (a)
                c.remove_attribute(a);
        } else if (a) {
            a.set_value(s);
        } else {
            c.append_attribute("s") = s;
        }
    }

    static void clearContent(pugi::xml_node c)
    {
        for (const char* name : {"f", "v", "is"})
            while (pugi::xml_node n = xml::child(c, name))
                c.remove_child(n);
        c.remove_attribute("t");
    }

    static void setV(pugi::xml_node c, const QString& v) { setV(c, v.toUtf8().constData()); }
    // The value as it is written (ASCII): a cell cleared of its content
    // takes it as its only child, else at its place.
    static void setV(pugi::xml_node c, const char* v)
    {
        pugi::xml_node n = c.first_child() ? xml::insertOrdered(c, "v", CELL_ORDER)
                                           : c.append_child(xml::name(c, "v").c_str());
        n.text().set(v);
    }

    // ---- columns

    // The column ranges as the part has them, read once (a new cell asks
    // for its column's format) and again after the columns change.
    struct ColRange {
        int min, max;
        ColProps props;
    };
    std::vector<ColRange> colRanges;
    bool colRangesRead = false;

    ColProps colProps(int col)
    {
        if (!colRangesRead) {
            colRanges.clear();
            for (pugi::xml_node n : xml::child(read(), "cols").children())
                if (xml::is(n, "col"))
                    colRanges.push_back({intAttr(n, "min"), intAttr(n, "max"), propsOf(n)});
            colRangesRead = true;
        }
        for (const ColRange& r : colRanges)
            if (col >= r.min && col <= r.max)
                return r.props;
        return {};
    }
    // Whether a column range of the part holds the column (read once).
    bool hasColumn(int col)
    {
        colProps(col);
        for (const ColRange& r : colRanges)
            if (col >= r.min && col <= r.max)
                return true;
        return false;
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
        colRangesRead = false;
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
        colRangesRead = false;
    }

    // ---- related parts

    QString relatedPart(const QString& type);

    QString sheetName() const;
    int sheetIndex() const;

    // ---- the shift of rows or columns

    void shiftAreaAttr(pugi::xml_node n, const char* attrName, const Shift& s, bool removeNodeWhenGone);
    void shift(const Shift& s);
    void shiftFormulas(const Shift& s, const QString& thisSheet, bool qualifiedOnly);
    void shiftComments(const Shift& s);
    void shiftDrawing(const Shift& s);

    // ---- copies of rows

    // The row's cells (formulas moved along) and its format onto another.
    void copyRowCells(int from, int to);
    // The merges inside the row onto the rows first..last.
    void copyRowMerges(int from, int first, int last);
};

}  // namespace kv::office
