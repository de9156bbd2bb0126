/*
 * Renumbers positions, areas and formula references after rows or columns are inserted or deleted.
 * Shift does the arithmetic on plain numbers; shiftReference parses a reference, passes it through
 * Shift::area and writes it back with its dollar signs. rewriteReferences finds the references in
 * a formula and hands each to a callback, so the same scan can serve a shift, an offset or another
 * edit. A reference that no longer has a target becomes "#REF!", while text that does not parse as
 * a cell or area is returned unchanged.
 */
#include "platform/office/Shift.h"

#include <QRegularExpression>

namespace kv::office {

// With at 3 and count 2, row 3 becomes 5 and row 2 stays. With count -2, rows 3 and 4 are gone and
// row 5 becomes 3. The result is not checked against the size of the sheet.
std::optional<int> Shift::index(int i) const
{
    if (count >= 0)
        return i >= at ? i + count : i;
    const int n = -count;
    if (i < at)
        return i;
    if (i >= at + n)
        return i - n;
    return std::nullopt;
}

int Shift::clamp(int i) const
{
    if (const auto j = index(i))
        return *j;
    // After the deletion the first row that followed the deleted ones has the number at.
    return at;
}

// Works on one axis and leaves the other as it was. Inserting 3 rows at 4 turns rows 2 to 5 into 2
// to 8; inserting them at 2 moves the area to 5 to 8.
std::optional<Area> Shift::area(const Area& a) const
{
    int lo = rows ? a.first.row : a.first.col;
    int hi = rows ? a.last.row : a.last.col;
    const int limit = rows ? kMaxRow : kMaxColumn;
    if (count >= 0) {
        // A whole-row or whole-column range stays whole.
        if (!(lo == 1 && hi == limit)) {
            if (lo >= at)
                lo += count;
            if (hi >= at)
                hi += count;
            // The end is cut at the edge of the sheet; an area whose start is pushed past it is
            // gone.
            hi = std::min(hi, limit);
            if (lo > limit)
                return std::nullopt;
        }
    } else {
        const int n = -count;
        // A start inside the deleted rows moves to the first row after them, an end to the last
        // one before. Deleting 5 to 7 from rows 2 to 6 leaves 2 to 4. If both ends were deleted
        // they become at and at - 1, and the crossed ends mean nothing is left.
        const int newLo = lo < at ? lo : (lo >= at + n ? lo - n : at);
        const int newHi = hi < at ? hi : (hi >= at + n ? hi - n : at - 1);
        if (newHi < newLo)
            return std::nullopt;
        lo = newLo;
        hi = newHi;
    }
    Area out = a;
    if (rows) {
        out.first.row = lo;
        out.last.row = hi;
    } else {
        out.first.col = lo;
        out.last.col = hi;
    }
    return out;
}

namespace {

struct RefPart {
    bool absCol = false, absRow = false;
    int col = 0, row = 0;
};

// Needs both letters and a row number, so the halves of "A:C" or "1:5" are refused, and callers
// leave such text alone.
std::optional<RefPart> parsePart(QStringView s)
{
    RefPart p;
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'$') {
        p.absCol = true;
        ++i;
    }
    const qsizetype c0 = i;
    while (i < s.size() && s[i].isLetter())
        ++i;
    p.col = columnNumber(s.mid(c0, i - c0));
    if (i < s.size() && s[i] == u'$') {
        p.absRow = true;
        ++i;
    }
    bool ok = false;
    p.row = s.mid(i).toInt(&ok);
    if (!p.col || !ok || p.row < 1 || p.row > kMaxRow)
        return std::nullopt;
    return p;
}

QString writePart(const RefPart& p)
{
    return (p.absCol ? QStringLiteral("$") : QString()) + columnName(p.col) + (p.absRow ? QStringLiteral("$") : QString())
           + QString::number(p.row);
}

}  // namespace

// A single cell is treated as an area with equal corners. Dollar signs are kept but do not hold
// the reference in place, since the cells themselves have moved; that is the difference from
// offsetReference.
QString shiftReference(const QString& ref, const Shift& shift)
{
    const qsizetype colon = ref.indexOf(u':');
    const auto a = parsePart(colon < 0 ? QStringView(ref) : QStringView(ref).left(colon));
    const auto b = colon < 0 ? a : parsePart(QStringView(ref).mid(colon + 1));
    if (!a || !b)
        return ref;
    const auto moved = shift.area(Area{{a->row, a->col}, {b->row, b->col}});
    if (!moved)
        return QStringLiteral("#REF!");
    RefPart na = *a, nb = *b;
    na.row = moved->first.row;
    na.col = moved->first.col;
    nb.row = moved->last.row;
    nb.col = moved->last.col;
    if (colon < 0)
        return writePart(na);
    return writePart(na) + u':' + writePart(nb);
}

// "$A1" moved by 2 rows and 1 column gives "$A3": the column is held, the row is not.
QString offsetReference(const QString& ref, int rows, int cols)
{
    const qsizetype colon = ref.indexOf(u':');
    auto move = [&](QStringView s) -> QString {
        auto p = parsePart(s);
        if (!p)
            return s.toString();
        if (!p->absRow)
            p->row += rows;
        if (!p->absCol)
            p->col += cols;
        if (p->row < 1 || p->row > kMaxRow || p->col < 1 || p->col > kMaxColumn)
            return QStringLiteral("#REF!");
        return writePart(*p);
    };
    if (colon < 0)
        return move(ref);
    const QString a = move(QStringView(ref).left(colon));
    const QString b = move(QStringView(ref).mid(colon + 1));
    // One corner off the sheet spoils the whole area.
    if (a.startsWith(u'#') || b.startsWith(u'#'))
        return QStringLiteral("#REF!");
    return a + u':' + b;
}

// Takes turns between a plain stretch, where references are replaced, and a quoted string, which
// is copied. An area reaches the callback as one piece, such as "B2:C5".
QString rewriteReferences(const QString& formula, const RefEditor& edit)
{
    // An optional sheet ('Лист 1'! or Лист1!), then a cell or an area; not
    // part of a longer name, not a function name.
    static const QRegularExpression kRef(
        QStringLiteral(R"((?<![\w.$'!])((?:'(?:[^']|'')+'|[\w.]+)!)?(\$?[A-Za-z]{1,3}\$?[0-9]{1,7}(?::\$?[A-Za-z]{1,3}\$?[0-9]{1,7})?)(?![\w(!])(?!\s*\())"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        // Quoted text stays as it is.
        qsizetype quote = formula.indexOf(u'"', i);
        const qsizetype end = quote < 0 ? formula.size() : quote;
        const QString plain = formula.mid(i, end - i);
        qsizetype last = 0;
        auto it = kRef.globalMatch(plain);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += plain.mid(last, m.capturedStart() - last);
            QString sheet = m.captured(1);
            if (!sheet.isEmpty()) {
                sheet.chop(1);
                // The callback gets the bare name, Bob's for 'Bob''s'!, but the captured prefix is
                // written back as it stood, so the callback can change only the reference.
                if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
                    sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            }
            const QString ref = edit(sheet, m.captured(2));
            out += m.captured(1) + ref;
            last = m.capturedEnd();
        }
        out += plain.mid(last);
        if (quote < 0)
            break;
        // to the closing quote ("" inside is an escaped quote)
        qsizetype close = quote + 1;
        while (close < formula.size()) {
            if (formula[close] == u'"') {
                if (close + 1 < formula.size() && formula[close + 1] == u'"') {
                    close += 2;
                    continue;
                }
                break;
            }
            ++close;
        }
        // If the closing quote is missing, close is at the end of the formula: the rest is copied
        // and the loop ends.
        out += formula.mid(quote, close - quote + 1);
        i = close + 1;
    }
    return out;
}

QString quotedSheetName(const QString& name)
{
    static const QRegularExpression kPlain(QStringLiteral(R"(^[A-Za-z_\x{0400}-\x{04FF}][\w.\x{0400}-\x{04FF}]*$)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // A name such as Q1 has only plain characters but reads as a cell, so it is quoted too. A name
    // that starts with a digit or has a space fails the pattern.
    if (kPlain.match(name).hasMatch() && !Cell::parse(name))
        return name;
    QString q = name;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

}  // namespace kv::office
