// Spreadsheets (.xlsx): a blank opened as a copy in memory (the file itself
// is never written) or a new workbook, changed cell by cell and saved; and
// the cells of a workbook a user gives, read as the spreadsheet shows them.
//
// Rows and columns count from 1. Sheets are found by index from 1 or by
// name. What is not changed is saved as it was read, part by part.
#pragma once

#include "platform/office/Cells.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

namespace kv::office {

class Workbook;
class Sheet;
struct WorkbookData;
struct SheetData;

// Formatting of a range: every cell of an area, or whole rows or columns
// (their own format and the cells they have).
class Range {
public:
    Range& setFont(const Font& font);
    Range& setFill(Color color);
    Range& clearFill();
    // In the Russian notation ("0,00", "@", ""), see fileNumberFormat.
    Range& setNumberFormat(const QString& russianFormat);
    Range& setAlignment(std::optional<HAlign> h, std::optional<VAlign> v = {});
    Range& setWrap(bool wrap);
    // The edges of every cell; a line style None removes them.
    Range& setBorders(int edges, LineStyle style = LineStyle::Thin);
    // Merges an area: the values of all but its top-left cell are cleared.
    Range& merge();

private:
    friend class Sheet;
    enum class Kind { Area, Rows, Columns };
    Range(Sheet& sheet, Kind kind, Area area) : m_sheet(&sheet), m_kind(kind), m_area(area) {}
    template <class Edit> Range& apply(Edit edit);
    Sheet* m_sheet;
    Kind m_kind;
    Area m_area;
};

struct HeaderFooter {
    QString left, center, right;  // plain text; "&P" the page number
};

struct PageSetup {
    std::optional<bool> landscape;
    // Margins in points; the header's and the footer's distance from the
    // page's edge.
    std::optional<double> left, right, top, bottom, headerMargin, footerMargin;
    // Fit the print-out to this many pages across and down (0: as many as
    // needed).
    std::optional<std::pair<int, int>> fitToPages;
    std::optional<HeaderFooter> header, footer;
    // Headers and footers not on the first page.
    std::optional<bool> differentFirst;
};

class Sheet {
public:
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    int index() const;  // from 1
    QString name() const;
    // At most 31 characters, without []:*?/\ ; a name another sheet has
    // gets a number.
    void setName(const QString& name);

    // Values. Text is always text ("00123" stays text); a date gets the
    // date format when the cell has none.
    void set(Cell cell, const Value& value);
    void set(int row, int col, const Value& value) { set(Cell{row, col}, value); }
    void clear(Cell cell);
    void setRich(Cell cell, const QList<Run>& runs);
    // The characters start..start+length-1 (from 1) of the cell's text in
    // the font; the rest keeps the cell's font.
    void setCharactersFont(Cell cell, int start, int length, const Font& font);
    Value value(Cell cell) const;
    // The cell's text as the spreadsheet shows it in a Russian locale:
    // numbers with a decimal comma in their format, dates as dd.MM.yyyy.
    QString text(Cell cell) const;
    // The text pieces of a rich cell (one piece for plain text).
    QList<Run> runs(Cell cell) const;
    bool hasFormula(Cell cell) const;
    // The used rectangle (nullopt when the sheet has no cells).
    std::optional<Area> usedRange() const;

    // A comment (note); a second one on the same cell replaces nothing.
    void addComment(Cell cell, const QString& text, double widthPt = 0);
    QString comment(Cell cell) const;

    Range cell(Cell c) { return Range(*this, Range::Kind::Area, {c, c}); }
    Range range(Area a) { return Range(*this, Range::Kind::Area, a); }
    Range range(const QString& a1);
    Range rows(int first, int last) { return Range(*this, Range::Kind::Rows, {{first, 1}, {last, kMaxColumn}}); }
    Range columns(int first, int last) { return Range(*this, Range::Kind::Columns, {{1, first}, {kMaxRow, last}}); }
    Font font(Cell cell) const;  // the full font of the cell
    QString numberFormat(Cell cell) const;  // in the file's notation
    std::optional<Color> fill(Cell cell) const;
    std::optional<Area> mergedArea(Cell cell) const;
    QList<Area> merges() const;

    // Row heights in points; 0 hides the row.
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    bool rowHidden(int row) const;
    // The height that the row's text needs in its fonts (wrapped cells
    // counted by lines).
    void autoFitRow(int row);
    // Column widths in characters of the standard font, as the automation
    // gives them; 0 hides the column.
    double columnWidth(int col) const;
    void setColumnWidth(int col, double characters);
    void autoFitColumns(int first = 1, int last = 0);

    // The text of cells as the converter lays it out (TextMeasurer): a
    // column is as many points wide as its width in the file times the
    // widest digit of the standard font; a cell's text keeps a margin of a
    // point from each side of its box (a merged area taken whole).
    double columnWidthPt(int col) const;
    double textWidthPt(Cell cell) const;
    // The lines the cell's text takes in its box: wrapped when the cell
    // wraps, else its line feeds only.
    int textLines(Cell cell) const;
    // The height those lines need, in points (with the cell's margins).
    double textHeightPt(Cell cell) const;
    // The height the box has: the rows of its merged area summed.
    double boxHeightPt(Cell cell) const;
    bool wraps(Cell cell) const;

    // Inserts count empty rows before the row: everything from it down
    // moves (cells, heights, merges — a merge across the place grows —,
    // comments, pictures, names and print areas, conditional formats,
    // validations, page breaks, formula references); a new row takes the
    // format of the row above.
    void insertRows(int before, int count);
    // Values, formats, merges inside the row and height of one row onto
    // another.
    void copyRow(int from, int to);
    // The template row repeated: count - 1 rows inserted under it and the
    // template copied onto each, so the template plus copies give count
    // rows.
    void repeatRow(int templateRow, int count);
    void deleteRows(int first, int count);
    void deleteColumns(int first, int count);

    void freezeRows(int count);
    void setAutoFilter(Area area);
    void select(Cell cell);
    // The rows printed again at the top of every page (a table's heading);
    // first 0 removes them.
    void setPrintTitleRows(int first, int last);
    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup& setup);
    // Manual page breaks under these rows.
    QList<int> rowBreaks() const;

private:
    friend class Workbook;
    friend class Range;
    friend struct SheetData;
    friend std::unique_ptr<Sheet> makeSheet(WorkbookData& book, const QString& part);
    friend QString sheetPart(const Sheet& sheet);
    friend void finishSheet(Sheet& sheet);
    explicit Sheet(WorkbookData& book);
    WorkbookData& m_book;
    std::unique_ptr<SheetData> d;
};

class Workbook {
public:
    // A new workbook with one sheet, its standard font Arial 10 unless
    // given.
    static Workbook create(const QString& firstSheetName = QStringLiteral("Лист1"),
                           const Font& standardFont = {});
    // Reads a workbook (a blank or a user's file); throws OfficeError with
    // a message naming the file. The file is not written.
    static Workbook open(const QString& path);
    static Workbook fromData(const QByteArray& data);
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    int sheetCount() const;
    Sheet& sheet(int index);  // from 1; throws when there is none
    Sheet* sheet(const QString& name);
    // A new empty sheet placed before the sheet of that index (0: last).
    Sheet& addSheet(const QString& name, int beforeIndex = 0);
    void removeSheet(int index);
    int activeSheet() const;
    void setActiveSheet(int index);
    // The standard font (the Normal style) and its row height.
    Font standardFont() const;

    // Names of the workbook ("Print_Area" of a sheet included) and their
    // references as written.
    QString definedName(const QString& name, int sheetIndex = 0) const;

    // Writes the workbook; throws OfficeError. A workbook whose cells
    // changed is recalculated by the program that opens it.
    void save(const QString& path) const;
    QByteArray toData() const;

private:
    Workbook();
    std::unique_ptr<WorkbookData> d;
};

}  // namespace kv::office
