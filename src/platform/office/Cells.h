// Addresses and formatting values of spreadsheet cells, shared by the
// spreadsheet and its callers.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace kv::office {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// A cell: row and column from 1.
struct Cell {
    int row = 1;
    int col = 1;
    // "B12", "$B$12"; nullopt when it is no cell address.
    static std::optional<Cell> parse(QStringView a1);
    QString a1() const;
    bool operator==(const Cell&) const = default;
};
// "A", "Z", "AA", "XFD"; 0 for anything else.
QString columnName(int col);
int columnNumber(QStringView letters);

// A rectangle of cells, first above and left of last.
struct Area {
    Cell first, last;
    // "A1:C3", a single cell "B2"; nullopt otherwise.
    static std::optional<Area> parse(QStringView a1);
    QString a1() const;  // a single cell without the colon
    bool contains(const Cell& c) const
    {
        return c.row >= first.row && c.row <= last.row && c.col >= first.col && c.col <= last.col;
    }
    bool operator==(const Area&) const = default;
};

struct Color {
    quint8 r = 0, g = 0, b = 0;
    // The automation's colour number: blue, green, red from the high byte
    // down (255 is red, 15921906 the light grey F2F2F2).
    static Color fromBgr(int bgr) { return {quint8(bgr & 0xFF), quint8((bgr >> 8) & 0xFF), quint8((bgr >> 16) & 0xFF)}; }
    QString hex() const;  // "F2F2F2"
    bool operator==(const Color&) const = default;
};

// The light grey of the reports' headings and of the Word tables' bold
// cells.
inline constexpr Color kLightGrey{0xF2, 0xF2, 0xF2};

// A change of font: only what is set changes.
struct Font {
    std::optional<QString> name;
    std::optional<double> size;
    std::optional<bool> bold, italic, underline;
    std::optional<Color> color;
    bool operator==(const Font&) const = default;
};

enum class HAlign { General, Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// Edges of each cell of a range: the automation's edges 1 to 4.
enum Edge { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8, AllEdges = 15 };
enum class LineStyle { None, Thin, Medium, Thick };

// A piece of rich text in a cell.
struct Run {
    QString text;
    Font font;
};

// A cell's value: empty, text, number, true/false, or a date and time.
using Value = std::variant<std::monostate, QString, double, bool, QDateTime>;

// The day count of the spreadsheet for a date and time (1900 system), and
// back.
double dateSerial(const QDateTime& dt);
QDateTime fromDateSerial(double serial);

// A number format in the Russian notation of the automation ("0,00",
// "# ##0,00", "ДД.ММ.ГГГГ", "@", "" = General) in the file's notation
// ("0.00", "#,##0.00", "dd.mm.yyyy", "@", "General"): decimal comma to
// point, space between digit places to the thousands comma, the letters of
// dates and times (Д, М, Г, ч, м, с) to d, m, y, h, m, s; quoted text and
// escapes are kept.
QString fileNumberFormat(const QString& russian);

}  // namespace kv::office
