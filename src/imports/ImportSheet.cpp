/*
 * Turns a workbook into rows of text and gives the helpers that read those rows. The path runs
 * from reading the active sheet, through the first-row tests that decide whether there is data and
 * whether a heading must go, to CellOf, which finds a code's cell through the layout. The typed
 * readers then turn that text into numbers and dates, returning nullopt for what does not read.
 * The sample workbook is written from the same layout and titles, so its heading is recognised
 * when it comes back filled in.
 */
#include "imports/ImportSheet.h"

#include "imports/ImportColumns.h"
#include "platform/office/Converter.h"
#include "platform/office/OfficeError.h"
#include "platform/office/Spreadsheet.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>

namespace kv::imports {

namespace {

SheetRows RowsOf(office::Workbook& book)
{
    // Sheets count from 1; an active index outside the book is pulled to the nearest sheet.
    office::Sheet& sheet = book.sheet(std::max(1, std::min(book.activeSheet(), book.sheetCount())));
    const std::optional<office::Area> used = sheet.usedRange();
    if (!used)
        return {};
    // The rows and columns from A1, as the grid shows them.
    const int rows = used->last.row;
    // The last row and column are counted from A1, not from the start of the used range. A range
    // C3:E10 gives 10 rows of 5 cells, the first two rows and columns blank, so column numbers
    // still match the layout.
    const int cols = used->last.col;
    // Tested before any cell is read, so a stray cell far down the sheet does not cause a huge
    // read.
    if (rows > kMaxSheetRows || cols > kMaxSheetColumns)
        throw office::OfficeLimitError(QStringLiteral("Лист книги слишком велик для импорта: в нем больше %1 строк или %2 столбцов.")
                                           .arg(kMaxSheetRows)
                                           .arg(kMaxSheetColumns));
    SheetRows out;
    out.reserve(rows);
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        row.reserve(cols);
        for (int c = 1; c <= cols; ++c)
            row << sheet.text({r, c});
        out << row;
    }
    // Trailing empty rows are no data.
    while (!out.isEmpty() && out.last().join(QString()).trimmed().isEmpty())
        out.removeLast();
    return out;
}

}  // namespace

SheetRows ReadWorkbookRows(const QString& path, office::Converter* converter)
{
    if (!QFileInfo(path).isFile())
        throw office::OfficeError(QStringLiteral("Файл «%1» не найден.").arg(QFileInfo(path).fileName()));
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
        // A null converter and one that is not available are refused alike, with the converter's
        // own message.
        if (!converter || !converter->available())
            throw office::OfficeError(office::Converter::missingMessage());
        // The directory must outlive the workbook opened from it. The book is declared later, so
        // it is destroyed first, and then the directory goes with the converted file.
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("import.xlsx"));
        converter->convert(path, xlsx);
        office::Workbook book = office::Workbook::open(xlsx);
        return RowsOf(book);
    }
    office::Workbook book = office::Workbook::open(path);
    return RowsOf(book);
}

SheetRows ReadWorkbookData(const QByteArray& xlsx)
{
    office::Workbook book = office::Workbook::fromData(xlsx);
    return RowsOf(book);
}

SheetLayout SheetLayout::Default(int mode)
{
    return {mode, DefaultLayout(mode), false};
}

SheetLayout SheetLayout::Template(int mode, const QList<int>& codes)
{
    return {mode, codes, true};
}

int SheetLayout::column(int code) const
{
    return int(codes.indexOf(code));
}

QStringList SheetLayout::titles() const
{
    QStringList t;
    for (int code : codes)
        t << GetColumnTitle(code);
    return t;
}

namespace {

QString At(const QStringList& row, int column)
{
    // Column -1 (code not in the layout) and a column past the row's end both give an empty text,
    // so callers need no bounds check.
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

bool Contains(const QString& cell, const QString& what)
{
    return cell.toLower().contains(what.toLower());
}

}  // namespace

QString CellOf(const QStringList& row, const SheetLayout& layout, int code)
{
    return At(row, layout.column(code));
}

bool SheetHasData(const SheetRows& rows, const SheetLayout& layout)
{
    if (rows.isEmpty())
        return false;
    const QStringList& first = rows.first();
    // These are the first two cells by position, whatever codes the layout puts there. A heading
    // row passes this test too; DataRows removes it afterwards.
    const bool one = !At(first, 0).isEmpty();
    const bool two = !At(first, 1).isEmpty();
    switch (layout.mode) {
    case OrdersMode: return one && two;
    case ClientsMode:
    case PerformersMode: return one;
    case VehiclesMode:
    // The built-in layout wants both cells filled, while a template is content with the first.
    case DriversMode: return layout.fromTemplate ? one : one && two;
    default: return false;
    }
}

bool IsHeadingRow(const QStringList& row, const SheetLayout& layout)
{
    // The built-in layout is matched by fixed words at fixed positions, a template by the
    // catalogue titles in whatever columns it puts them.
    if (!layout.fromTemplate) {
        switch (layout.mode) {
        case OrdersMode: return Contains(At(row, 0), QStringLiteral("клиент")) && Contains(At(row, 1), QStringLiteral("контакт"));
        case ClientsMode:
        case PerformersMode: return Contains(At(row, 1), QStringLiteral("наименование"));
        case VehiclesMode: return Contains(At(row, 0), QStringLiteral("марка")) && Contains(At(row, 1), QStringLiteral("номер"));
        case DriversMode: return Contains(At(row, 1), QStringLiteral("тел"));
        default: return false;
        }
    }
    // A search inside the cell rather than equality, so "*Клиент" from the sample workbook still
    // counts as the title "Клиент".
    auto titled = [&](int code) { return layout.column(code) >= 0 && Contains(CellOf(row, layout, code), GetColumnTitle(code)); };
    switch (layout.mode) {
    case OrdersMode: return titled(1) && titled(2);
    case ClientsMode: return titled(100);
    case PerformersMode: return titled(200);
    case VehiclesMode: return titled(300);
    case DriversMode: return titled(400);
    default: return false;
    }
}

SheetRows DataRows(SheetRows rows, const SheetLayout& layout)
{
    // The data test comes first because the heading test needs a first row. A sheet holding just
    // its heading passes it and ends up as an empty list.
    if (!SheetHasData(rows, layout))
        return {};
    if (IsHeadingRow(rows.first(), layout))
        rows.removeFirst();
    return rows;
}

std::optional<double> ReadNumber(const QString& text)
{
    QString t = text.trimmed();
    // The ordinary, no-break and narrow no-break spaces that group thousands are removed: "1
    // 234,5" becomes "1234,5" and reads as 1234.5.
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(u' ');
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale(QLocale::Russian, QLocale::Russia).toDouble(t, &ok);
    // Infinity and not-a-number can parse as doubles, but neither is a usable value.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> ReadInteger(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(u' ');
    bool ok = false;
    // Empty text, a fraction such as "12,5" and a value beyond 64 bits all fail the conversion and
    // give nullopt.
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> ReadDate(const QString& text)
{
    QString t = text.trimmed().simplified();
    // A date cell with a time of day shows it: "17.05.1980 00:00".
    if (const int blank = int(t.indexOf(u' ')); blank > 0) {
        // The time is checked and then dropped: "17.05.1980 00:00" gives the date, while
        // "17.05.1980 abc" is refused as a whole.
        const QString time = t.mid(blank + 1);
        if (!QTime::fromString(time, QStringLiteral("H:mm")).isValid() && !QTime::fromString(time, QStringLiteral("H:mm:ss")).isValid())
            return std::nullopt;
        t = t.left(blank);
    }
    // The second pattern takes days and months without a leading zero, such as "7.5.1980".
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    // A year of two digits: 30..99 are the 1900s, 00..29 the 2000s.
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yy"));
    if (!d.isValid())
        return std::nullopt;
    // Qt reads a two-digit year as 19xx. "31.12.26" comes out as 1926 and moves to 2026, while
    // "17.05.80" stays 1980.
    if (d.year() < 1930)
        d = d.addYears(100);
    return d;
}

std::optional<QDateTime> ReadDateTime(const QString& text)
{
    // The date as ReadDate reads it (a year of two digits too), then the
    // time of day when one follows.
    const QString t = text.trimmed().simplified();
    const int blank = int(t.indexOf(u' '));
    // The date goes to ReadDate without its tail, so the time is judged once, below.
    const std::optional<QDate> d = ReadDate(blank > 0 ? t.left(blank) : t);
    if (!d)
        return std::nullopt;
    // A date alone means midnight; a tail that is not a time makes the whole text fail instead.
    if (blank < 0)
        return QDateTime(*d, QTime(0, 0));
    for (const char* f : {"H:mm", "H:mm:ss"}) {
        const QTime time = QTime::fromString(t.mid(blank + 1), QString::fromLatin1(f));
        if (time.isValid())
            return QDateTime(*d, time);
    }
    return std::nullopt;
}

office::Workbook SampleWorkbook(const SheetLayout& layout)
{
    office::Font arial;
    arial.name = QStringLiteral("Arial");
    arial.size = 10;
    office::Workbook book = office::Workbook::create(SampleSheetName(layout.mode), arial);
    office::Sheet& s = book.sheet(1);
    const QList<int> required = RequiredCodes(layout.mode);
    const int n = int(layout.codes.size());
    for (int i = 0; i < n; ++i) {
        const int code = layout.codes[i];
        const bool must = required.contains(code);
        // Sheet cells count from 1, layout columns from 0, hence i + 1.
        s.set(1, i + 1, (must ? QStringLiteral("*") : QString()) + GetColumnTitle(code));
    }
    // An empty layout would make a range ending at column 0, so the formatting is skipped.
    if (n > 0) {
        office::Font head;
        head.name = QStringLiteral("Tahoma");
        head.size = 8;
        head.bold = true;
        s.setRowHeight(1, 24);
        s.range({{1, 1}, {1, n}}).setFont(head).setAlignment(std::nullopt, office::VAlign::Center).setBorders(office::AllEdges);
        for (int i = 0; i < n; ++i)
            if (required.contains(layout.codes[i])) {
                // The whole heading font is copied and just the colour changed, then applied to
                // one character, the star. In BGR order 255 is pure red.
                office::Font red = head;
                red.color = office::Color::fromBgr(255);
                s.setCharactersFont({1, i + 1}, 1, 1, red);
            }
        // Done last, so that the widths fit the heading in its final bold font.
        s.autoFitColumns(1, n);
    }
    return book;
}

int PayTypeFromText(const QString& text)
{
    const QString t = text.toLower();
    // Must come before the "нал" test: "безнал" contains both and has to give 2, while "наличные"
    // falls through to 0.
    if (t.contains(QStringLiteral("без")))
        return 2;
    if (t.contains(QStringLiteral("c ")) || t.contains(QStringLiteral("20% ")))
        return 1;
    if (t.contains(QStringLiteral("нал")))
        return 0;
    if (t.contains(QStringLiteral("карта")))
        return 3;
    return 1;
}

}  // namespace kv::imports
