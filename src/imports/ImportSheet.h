// A workbook given for import, read as the rows of text its active sheet
// shows in a Russian locale, and the layout that says which column holds
// which code: the mode's built-in layout or a template's columns.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::office {
class Converter;
class Workbook;
}

namespace kv::imports {

using SheetRows = QList<QStringList>;

// The most rows and columns an import takes from a sheet; a larger used
// range is refused (OfficeLimitError) before its cells are read.
inline constexpr int kMaxSheetRows = 100000;
inline constexpr int kMaxSheetColumns = 256;

// The used range of the workbook's active sheet, every cell as the text the
// sheet shows, from its top-left cell; rows of one length. A ".xls" file is
// first turned into .xlsx through the converter (none: refused). Throws
// OfficeError with a message for the user.
SheetRows ReadWorkbookRows(const QString& path, office::Converter* converter);
// The same from the bytes of an .xlsx file.
SheetRows ReadWorkbookData(const QByteArray& xlsx);

struct SheetLayout {
    int mode = 0;
    // Workbook column n (from 0) holds codes[n].
    QList<int> codes;
    bool fromTemplate = false;

    static SheetLayout Default(int mode);
    static SheetLayout Template(int mode, const QList<int>& codes);
    // The first column (from 0) holding the code; -1 when none does.
    int column(int code) const;
    QStringList titles() const;
};

// Whether the sheet's first row holds data to load (the mode's data test).
bool SheetHasData(const SheetRows& rows, const SheetLayout& layout);
// Whether the first row is the sheet's own heading (to be dropped).
bool IsHeadingRow(const QStringList& row, const SheetLayout& layout);
// The data rows of a read sheet: empty when it has none, the heading
// dropped.
SheetRows DataRows(SheetRows rows, const SheetLayout& layout);

// The text of a code's cell in a row ("" when the layout or the row lacks
// the column).
QString CellOf(const QStringList& row, const SheetLayout& layout, int code);

// Values typed as a Russian spreadsheet shows them: "1 234,5"; "31.12.2026",
// "31.12.2026 9:30" or with seconds. Empty text is no value; nullopt when
// the text is not one.
std::optional<double> ReadNumber(const QString& text);
std::optional<qint64> ReadInteger(const QString& text);
std::optional<QDate> ReadDate(const QString& text);
std::optional<QDateTime> ReadDateTime(const QString& text);

// The empty workbook to fill: one sheet named after the mode, its first
// row the layout's titles (a required column's with a red "*" in front),
// bold and framed.
office::Workbook SampleWorkbook(const SheetLayout& layout);

// The stored pay type a text names: "без" 2, "c " or "20% " 1, "нал" 0,
// "карта" 3, anything else 1.
int PayTypeFromText(const QString& text);

}  // namespace kv::imports
