/*
 * Converts between the forms in which cells are written and the values the program computes with:
 * addresses to row and column numbers, colours to hex, dates to day counts, and Russian number
 * formats to the file's notation. Cell::parse() rests on columnNumber() and Area::parse() on
 * Cell::parse(), so the limits on rows and columns hold for areas too.
 */
#include "platform/office/Cells.h"

#include <cmath>

namespace kv::office {

QString columnName(int col)
{
    if (col < 1 || col > kMaxColumn)
        return {};
    QString out;
    while (col > 0) {
        // Letters count from 1 and there is no zero digit, hence the col - 1. Column 28 gives
        // remainder 1, "B", then col 1 gives "A": "AB".
        const int r = (col - 1) % 26;
        out.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return out;
}

int columnNumber(QStringView letters)
{
    // Three letters reach 18278 at most, so the sum cannot overflow. "XFD" is 24 * 676 + 6 * 26 +
    // 4 = 16384, the last column.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return 0;
        n = n * 26 + (c - u'A' + 1);
    }
    return n <= kMaxColumn ? n : 0;
}

std::optional<Cell> Cell::parse(QStringView a1)
{
    qsizetype i = 0;
    if (i < a1.size() && a1[i] == u'$')
        ++i;
    const qsizetype colStart = i;
    while (i < a1.size() && a1[i].isLetter() && a1[i].unicode() < 128)
        ++i;
    const int col = columnNumber(a1.mid(colStart, i - colStart));
    if (!col)
        return std::nullopt;
    if (i < a1.size() && a1[i] == u'$')
        ++i;
    // At least one and at most seven digits may remain, which keeps row within int before the
    // range check.
    if (i >= a1.size() || i + 7 < a1.size())
        return std::nullopt;
    int row = 0;
    for (; i < a1.size(); ++i) {
        const char16_t c = a1[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        row = row * 10 + (c - u'0');
    }
    if (row < 1 || row > kMaxRow)
        return std::nullopt;
    return Cell{row, col};
}

QString Cell::a1() const { return columnName(col) + QString::number(row); }

std::optional<Area> Area::parse(QStringView a1)
{
    const qsizetype colon = a1.indexOf(u':');
    if (colon < 0) {
        const auto c = Cell::parse(a1);
        if (!c)
            return std::nullopt;
        return Area{*c, *c};
    }
    const auto a = Cell::parse(a1.left(colon));
    const auto b = Cell::parse(a1.mid(colon + 1));
    if (!a || !b)
        return std::nullopt;
    // Corners may come in either order: "C1:A3" becomes A1:C3.
    return Area{{std::min(a->row, b->row), std::min(a->col, b->col)},
                {std::max(a->row, b->row), std::max(a->col, b->col)}};
}

QString Area::a1() const
{
    if (first == last)
        return first.a1();
    return first.a1() + u':' + last.a1();
}

QString Color::hex() const
{
    return QStringLiteral("%1%2%3")
        .arg(r, 2, 16, QChar(u'0'))
        .arg(g, 2, 16, QChar(u'0'))
        .arg(b, 2, 16, QChar(u'0'))
        .toUpper();
}

namespace {
// With this day as 0, 1 March 1900 is 61, as in spreadsheets, which count a 29 February 1900 that
// did not exist.
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

double dateSerial(const QDateTime& dt)
{
    // The clock reading is relabelled as UTC, so a change to summer time cannot shift the result.
    // Noon on 2 January 1900 gives 3.5.
    const QDateTime local(dt.date(), dt.time(), Qt::UTC);
    return double(kEpoch.msecsTo(local)) / 86400000.0;
}

QDateTime fromDateSerial(double serial)
{
    // Rejects NaN and infinity, and keeps the milliseconds well inside qint64.
    if (!std::isfinite(serial) || serial < -1e7 || serial > 3e6)
        return {};
    // Rounded, because a time of day is seldom an exact binary fraction and cutting off could lose
    // a millisecond.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const QDateTime utc = kEpoch.addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

namespace {

// The letters of a date or a time in the Russian notation (Д, М, Г, ч, м,
// с): the file keeps the format's own letters, which a Russian spreadsheet
// shows as these.
char16_t russianDateCode(QChar c)
{
    switch (c.toLower().unicode()) {
    case u'д': return u'd';
    case u'м': return u'm';
    case u'г': return u'y';
    case u'ч': return u'h';
    case u'с': return u's';
    default: return 0;
    }
}

}  // namespace

QString fileNumberFormat(const QString& russian)
{
    if (russian.isEmpty())
        return QStringLiteral("General");
    QString out;
    bool quoted = false;
    // The order of the tests matters: quoted and escaped characters are copied before commas,
    // letters and spaces are looked at. In "# ##0,00" the space stands between two digit places
    // and becomes a comma, and the comma becomes a point: "#,##0.00".
    for (qsizetype i = 0; i < russian.size(); ++i) {
        const QChar c = russian[i];
        if (c == u'"') {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else if (c == u'\\' && i + 1 < russian.size()) {
            out += c;
            out += russian[++i];
        } else if (c == u',') {
            out += u'.';
        } else if (const char16_t code = russianDateCode(c)) {
            out += QChar(code);
        } else if ((c == u' ' || c == QChar(0xA0)) && i > 0 && i + 1 < russian.size()
                   && (russian[i - 1] == u'#' || russian[i - 1] == u'0')
                   && (russian[i + 1] == u'#' || russian[i + 1] == u'0')) {
            out += u',';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kv::office
