/*
 * Turns one order row into what the journal table displays: a cell for each column kind, with its
 * text or number, note, colour, pictures and sort key, and the colours of the row as a whole.
 * Cell() first asks may() whether the user has the right to the kind, then reads the row's fields,
 * looks up ids in the tables of m_ctx and hands the values to small text and cell builders. The
 * methods are const and share only m_ctx, which supplies the rights, settings, lookups and the
 * current moment. Column kinds are bare numbers, so may(), Cell() and WidestCellText() have to
 * agree on them.
 */
#include "journal/JournalCells.h"

#include "shell/PayTypes.h"
#include "shell/Rights.h"
#include "shell/ValueHelpers.h"

#include <QLocale>

#include <cmath>

namespace kv {

namespace {

using F = OrderField;
using Type = JournalCell::Type;

// Dates and times written digit by digit: the calendar's own formatting
// costs more than the rest of a row.
void put2(QChar*& out, int v)
{
    *out++ = QChar(u'0' + v / 10 % 10);
    *out++ = QChar(u'0' + v % 10);
}

// The buffer is exactly ten characters and is filled completely, since an uninitialized QString
// must not keep an unwritten character.
QString dayText(const QDate& d)
{
    // An invalid date gives an empty text, which momentCell() in turn takes as a reason to set no
    // sort key.
    if (!d.isValid())
        return {};
    QString s(10, Qt::Uninitialized);
    QChar* out = s.data();
    put2(out, d.day());
    *out++ = u'.';
    put2(out, d.month());
    *out++ = u'.';
    const int y = d.year();
    // The year goes out as two pairs: 2025 gives 20, then 25.
    put2(out, y / 100);
    put2(out, y % 100);
    return s;
}

// Does not test the time itself; the callers here check that the moment is valid before asking for
// its clock text.
QString clockText(const QTime& t)
{
    QString s(5, Qt::Uninitialized);
    QChar* out = s.data();
    put2(out, t.hour());
    *out++ = u':';
    put2(out, t.minute());
    return s;
}

// "dd.mm.yyyy  hh:nn — hh:nn" (one day), "dd.mm.yyyy  hh:nn — dd.mm.yyyy
// hh:nn", or the days alone, written into one buffer.
QString periodText(const WallTime& a, const WallTime& b, bool hideTime)
{
    // Without times, an order that starts and ends on one day shows that day once. Two missing
    // moments are equal empty texts, so they give an empty text and no dash.
    if (hideTime) {
        const QString sa = a.isValid() ? dayText(a.date) : QString();
        const QString sb = b.isValid() ? dayText(b.date) : QString();
        return sa == sb ? sa : sa + QStringLiteral(" — ") + sb;
    }
    // The slow path for a missing moment: its side of the dash stays empty, so a start without an
    // end reads "01.02.2025  08:00 — ". The fixed-size buffer below needs both moments.
    if (!a.isValid() || !b.isValid()) {
        auto full = [](const WallTime& t) {
            return t.isValid() ? dayText(t.date) + QStringLiteral("  ") + clockText(t.time) : QString();
        };
        return a.date == b.date ? full(a) + QStringLiteral(" — ") + (b.isValid() ? clockText(b.time) : QString())
                                : full(a) + QStringLiteral(" — ") + full(b);
    }
    const bool sameDay = a.date == b.date;
    // The lengths must match what is written below: 10 for the day, 2 spaces, 5 for the time, 3
    // for the dash with its spaces and 5 for the second time make 25. A second day with its 2
    // spaces adds 12, which makes 37.
    QString s(sameDay ? 25 : 37, Qt::Uninitialized);
    QChar* out = s.data();
    auto day = [&out](const QDate& d) {
        put2(out, d.day());
        *out++ = u'.';
        put2(out, d.month());
        *out++ = u'.';
        put2(out, d.year() / 100);
        put2(out, d.year() % 100);
    };
    auto time = [&out](const QTime& t) {
        put2(out, t.hour());
        *out++ = u':';
        put2(out, t.minute());
    };
    day(a.date);
    *out++ = u' ';
    *out++ = u' ';
    time(a.time);
    *out++ = u' ';
    *out++ = QChar(0x2014);
    *out++ = u' ';
    if (!sameDay) {
        day(b.date);
        *out++ = u' ';
        *out++ = u' ';
    }
    time(b.time);
    return s;
}

QString dateText(const WallTime& t)
{
    return t.isValid() ? dayText(t.date) : QString();
}

QString dateTimeText(const WallTime& t)
{
    return t.isValid() ? dayText(t.date) + QStringLiteral("  ") + clockText(t.time) : QString();
}

QString timeText(const WallTime& t)
{
    return t.isValid() ? clockText(t.time) : QString();
}

// Line breaks (LF or CR LF) replaced by a text.
QString joinLines(QString s, const QString& separator)
{
    // CR LF has to go first: replacing only the LF would leave a stray CR in front of each
    // separator.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\n', separator);
    return s;
}

QString firstLine(const QString& s)
{
    // A text without a line feed is returned whole. After a cut at the LF of a CR LF pair the CR
    // is still at the end, so it is chopped separately.
    const qsizetype lf = s.indexOf(u'\n');
    QString line = lf < 0 ? s : s.left(lf);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// Trimmed in place when the text is no longer shared.
QString trimmed(QString s)
{
    return std::move(s).trimmed();
}

// The sort key keeps its default here; builders that sort by something other than the text set it
// afterwards.
JournalCell text(const QString& t)
{
    JournalCell c;
    c.text = t;
    return c;
}

// The cell carries the value and no text of its own, so whoever draws it has to format the number.
JournalCell numberCell(double v, Type type = Type::Number)
{
    JournalCell c;
    c.type = type;
    c.number = v;
    return c;
}

// The sort keys of dates and times: seconds since the start of the
// calendar's days.
double dayKey(const QDate& d)
{
    // 1 January 2000 is Julian day 2451545, which gives 211813488000. A double holds such whole
    // seconds exactly.
    return double(d.toJulianDay()) * 86400.0;
}

// 08:30 adds 30600 to the key of its day, so moments of one day sort by time and no time reaches
// into the next day.
double momentKey(const WallTime& t)
{
    return dayKey(t.date) + t.time.msecsSinceStartOfDay() / 1000.0;
}

// A text cell that sorts by a date and time (nothing when it is none).
JournalCell momentCell(const QString& t, const WallTime& moment)
{
    // Both conditions matter: an empty text gets no key even when the moment is valid, so a blank
    // cell does not sort among the dated ones.
    JournalCell c = text(t);
    if (moment.isValid() && !t.isEmpty())
        c.sortKey = momentKey(moment);
    return c;
}

JournalCell minutesCell(const QString& t, int minutes)
{
    // The key is the plain count of minutes, because as texts "10:00" would sort before "9:00". An
    // empty text gets no key.
    JournalCell c = text(t);
    if (!t.isEmpty())
        c.sortKey = minutes;
    return c;
}

// The settlements of a route text: each point cut before its first comma.
QStringList settlements(const QString& route)
{
    QString s = route;
    // Points are separated either by "; " or by a line break, so both are first brought to line
    // breaks. "Москва, склад 1; Тверь, склад 2" ends as "Москва" and "Тверь".
    s.replace(QStringLiteral("; "), QStringLiteral("\n"));
    QStringList lines = s.split(u'\n');
    for (QString& line : lines) {
        const qsizetype comma = line.indexOf(u',');
        if (comma >= 0)
            line.truncate(comma);
    }
    // Joining and trimming before the second split drops blank points at both ends, while a blank
    // one in the middle stays. An empty route gives a list with one empty string, not an empty
    // list.
    return lines.join(u'\n').trimmed().split(u'\n');
}

}  // namespace

// ---- Shared texts ---------------------------------------------------------

QString TotalTimeText(int minutes)
{
    // Hours are not wrapped at 24: 125 minutes give "2:05" and 1500 give "25:00". The remainder
    // gets a leading zero up to 9.
    const int h = minutes / 60;
    const int r = minutes - 60 * h;
    return QString::number(h) + (r > 9 ? QStringLiteral(":") : QStringLiteral(":0")) + QString::number(r);
}

// Drops the marks that empty points leave in a route: "A;  ; B; " first loses its trailing "; "
// and then the inner " ; ", which leaves "A; B". RouteLinesText() expects this form.
QString CleanRouteText(QString s)
{
    // The trailing separators cut, then every " ; " dropped (met from the
    // left, as a search for the next one after the last would meet them),
    // in one pass over the characters.
    qsizetype end = s.size();
    const QChar* in = s.constData();
    while (end > 0 && (in[end - 1] == u';' || in[end - 1] == u' '))
        --end;
    // The result only ever loses characters, so a buffer of the cut length is enough; it is
    // truncated to what was really written.
    QString out(end, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < end;) {
        // The first test keeps the three-character look-ahead inside the cut text, so the
        // separators already removed from the end are not matched again.
        if (i + 3 <= end && in[i] == u' ' && in[i + 1] == u';' && in[i + 2] == u' ') {
            i += 3;
            continue;
        }
        *o++ = in[i++];
    }
    out.truncate(o - out.constData());
    return out;
}

// Takes the result of CleanRouteText(): "A; B" becomes two lines. Two characters turn into one, so
// the output fits a buffer of the input's length.
QString RouteLinesText(const QString& clean)
{
    // "; " never overlaps itself: each becomes a line break.
    const qsizetype n = clean.size();
    const QChar* in = clean.constData();
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n;) {
        // A semicolon without a space after it belongs to the point's own text and is copied as it
        // is.
        if (in[i] == u';' && i + 1 < n && in[i + 1] == u' ') {
            *o++ = u'\n';
            i += 2;
            continue;
        }
        *o++ = in[i++];
    }
    out.truncate(o - out.constData());
    return out;
}

// Counts from today to base plus days: base 10 March, 5 days and today 12 March give "Через 3
// дн.". The distance loses its sign, so a caller must deal with a day already past before calling,
// as documentDeadline() does.
QString DueDayText(int days, const QDate& base, const QDate& today)
{
    const qint64 d = qAbs(base.addDays(days).daysTo(today));
    if (d == 0)
        return QStringLiteral("Сегодня");
    if (d == 1)
        return QStringLiteral("Завтра");
    return QStringLiteral("Через ") + QString::number(d) + QStringLiteral(" дн.");
}

namespace {

// PlainNumberText of whole numbers and of numbers of a few hundredths,
// written into text (24 characters at most); its length, or -1 for other
// numbers.
int shortPlainNumber(double v, char16_t* text)
{
    int n = 0;
    auto digitsOf = [&](qint64 w) {
        // Digits come out lowest first and are then copied backwards. Twenty places hold any
        // qint64, which has at most 19 digits, and the do-while makes zero come out as "0".
        char16_t reversed[20];
        int count = 0;
        do {
            reversed[count++] = char16_t(u'0' + w % 10);
            w /= 10;
        } while (w != 0);
        while (count > 0)
            text[n++] = reversed[--count];
    };
    // Whole numbers below 1e15 are exact both in a double and in qint64, so the cast loses
    // nothing. Minus zero becomes the integer 0 here and gets no sign.
    if (v == std::trunc(v) && std::abs(v) < 1e15) {
        const qint64 w = qint64(v);
        if (w < 0)
            text[n++] = u'-';
        digitsOf(qAbs(w));
        return n;
    }
    // Sizes and weights hold a few hundredths at most: written from their
    // hundredths, as the twelve digits of the general form would write them.
    if (std::abs(v) >= 0.01 && std::abs(v) < 1e9) {
        const qint64 hundredths = std::llround(v * 100.0);
        // Dividing back proves that the value really has no more than two decimals. 12.05 gives
        // 1205 and passes; 0.125 gives 13, and 0.13 is not 0.125, so it goes to the general form.
        if (double(hundredths) / 100.0 == v) {
            const qint64 a = qAbs(hundredths);
            if (v < 0)
                text[n++] = u'-';
            digitsOf(a / 100);
            text[n++] = u',';
            // The tenths digit is always written, since whole numbers have returned above; the
            // hundredths digit only when it is not zero. 1250 hundredths give "12,5" and 1205 give
            // "12,05".
            text[n++] = char16_t(u'0' + a % 100 / 10);
            if (a % 10 != 0)
                text[n++] = char16_t(u'0' + a % 10);
            return n;
        }
    }
    return -1;
}

// s += PlainNumberText(v), without a text of its own for the usual numbers.
void appendPlainNumber(QString& s, double v)
{
    // The longest short form is a sign and 15 digits, so 24 characters are enough. QChar has the
    // layout of char16_t, which is what allows the cast below.
    char16_t text[24];
    const int n = shortPlainNumber(v, text);
    if (n >= 0)
        s.append(reinterpret_cast<const QChar*>(text), n);
    else
        s += PlainNumberText(v);
}

}  // namespace

// Tries the short form first and falls back to twelve significant digits, then to fixed decimals.
// The decimal sign is a comma on each of the three paths.
QString PlainNumberText(double v)
{
    char16_t text[24];
    if (const int n = shortPlainNumber(v, text); n >= 0)
        return QString(reinterpret_cast<const QChar*>(text), n);
    // Outside this range the 'g' format with 12 digits would switch to an exponent. Inside it one
    // third reads "0,333333333333".
    if (std::abs(v) >= 1e-4 && std::abs(v) < 1e12)
        return QString::number(v, 'g', 12).replace(u'.', u',');
    // Very small and very large numbers are written with ten decimals and then stripped: 0.00001
    // is first "0.0000100000" and ends as "0,00001". Zeros are cut before the point, so the point
    // goes only when no decimal is left.
    QString s = QString::number(v, 'f', 10);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative number rounds to "-0.0000000000", and the stripping above leaves "-0" of it.
    if (s == u"-0")
        s = QStringLiteral("0");
    return s.replace(u'.', u',');
}

// With thousands and kopecks 1234567.891 becomes "1 234 567,89"; with noKopecks it is rounded to
// the whole number and has no comma.
QString FormatJournalNumber(double v, bool thousands, bool noKopecks)
{
    const int decimals = noKopecks ? 0 : 2;
    // The limits are half of the last digit shown, so a value that would round to zero is made a
    // plain zero first.
    if (std::abs(v) < (noKopecks ? 0.5 : 0.005))
        v = 0;  // no "-0,00"
    const QString s = QString::number(v, 'f', decimals);
    const qsizetype point = s.indexOf(u'.');
    QString whole = point < 0 ? s : s.left(point);
    const QString fraction = point < 0 ? QString() : s.mid(point + 1);
    if (thousands) {
        // The sign is set aside while grouping; counted as a digit, it would give -123456 a
        // separator right after the minus.
        const bool negative = whole.startsWith(u'-');
        QString digitsOnly = negative ? whole.mid(1) : whole;
        // Going from the right keeps the positions still to come valid after each insertion, and
        // stopping above 0 avoids a separator in front. The separator is a no-break space, so an
        // amount is not wrapped between its groups.
        for (qsizetype i = digitsOnly.size() - 3; i > 0; i -= 3)
            digitsOnly.insert(i, QChar(0x00A0));
        whole = negative ? u'-' + digitsOnly : digitsOnly;
    }
    return fraction.isEmpty() ? whole : whole + u',' + fraction;
}

// ---- Cells ----------------------------------------------------------------

bool JournalCellRules::may(int kind) const
{
    // Several kinds share one right, because they show parts of the same data. Kinds not listed
    // pass here; the status column, for one, tests FIELD_STATE itself in status(). A new kind that
    // needs a right must be added here, since Cell() refuses nothing else up front.
    const Rights& r = *m_ctx.rights;
    switch (kind) {
    case 2: case 3: return r.FIELD_PERIOD.View;
    case 4: return r.FIELD_EXP.View;
    case 5: return r.FIELD_ADD.View;
    case 6: case 7: case 8: case 9: return r.FIELD_CLT.View;
    case 10: case 11: return r.FIELD_ROUTE.View;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: return r.FIELD_GOOD.View;
    case 20: case 21: case 23: case 24: case 25: case 26: case 27: case 28: case 53: case 54:
        return r.FIELD_WRK.View;
    case 22: return r.FIELD_TTT.View;
    case 29: case 30: case 31: return r.FIELD_VALUE.View;
    case 32: case 34: return r.FIELD_CASH.View;
    case 33: case 56: return r.FIELD_CLT_SUMM.View;
    case 35: return r.FIELD_CLT_LIMIT.View;
    case 36: return r.FIELD_CLT_DOC.View;
    case 37: case 67: return r.FIELD_WRK_SUMM.View;
    case 38: return r.FIELD_WRK_LIMIT.View;
    case 39: return r.FIELD_WRK_DOC.View;
    case 40: return r.FIELD_DSP_SUMM.View;
    case 41: return r.FIELD_PROFIT.View;
    case 42: case 43: case 44: case 45: return r.FIELD_SRC.View;
    case 50: return r.FIELD_MEMO.View;
    case 57: return r.FIELD_BNS_SUMM.View;
    case 58: return r.FIELD_CLT_PAY.View;
    case 59: return r.FIELD_WRK_PAY.View;
    case 76: return r.FIELD_PROFITABILITY.View;
    default: return true;
    }
}

// Sets the colour in every case, so it overrides an earlier one: paid clears it, and partly counts
// only while the order is not paid.
void JournalCellRules::paidColoring(JournalCell& c, bool paid, bool partly) const
{
    if (paid)
        c.color.reset();
    else
        c.color = partly ? journal_colors::PartlyPaid : journal_colors::Unpaid;
}

// Only ever adds the overdue colour and otherwise leaves the cell as it was. The due day itself is
// not overdue: with 10 March as the due date the colour appears on 11 March.
void JournalCellRules::overdueColoring(JournalCell& c, bool paid, OrderField due, OrderField dueDate,
                                       const JournalOrderRow& r) const
{
    if (!paid && r.flag(due)) {
        const WallTime d = r.moment(dueDate);
        if (d.isValid() && m_ctx.now.date > d.date)
            c.color = journal_colors::Overdue;
    }
}

// The text is rich text, so the cell that takes it must be of type Html. Nothing is shown without
// a day count of at least 1 and a valid end of the order.
QString JournalCellRules::documentDeadline(const JournalOrderRow& r, OrderField daysField) const
{
    const int days = int(r.id(daysField));
    const WallTime end = r.moment(F::ОкончаниеЗаказа);
    if (days < 1 || !end.isValid())
        return {};
    // With the end on 10 March and 5 days the due day is 15 March. On 18 March the text is red
    // with 3 days, on 12 March green with "Через 3 дн.".
    const WallTime due = end.addDays(days);
    const QDate today = m_ctx.now.date;
    // The due day itself reads "Сегодня" whatever the hour.
    if (today > due.date) {
        return QStringLiteral("<font color=\"#ff0000\">► ") + QString::number(qAbs(due.date.daysTo(today)))
               + QStringLiteral(" дн.</font>");
    }
    // DueDayText() adds the days itself, so it gets the end of the order and not the due day.
    return QStringLiteral("<font color=\"#22b14c\">► ") + DueDayText(days, end.date, today) + QStringLiteral("</font>");
}

// Gives up to two lines, the dimensions with the volume and the load capacity, each left out when
// its data is missing.
QString JournalCellRules::vehicleSize(const JournalOrderRow& r) const
{
    const double l = r.number(F::Длина), w = r.number(F::Ширина), h = r.number(F::Высота);
    const double gp = r.number(F::ГП);
    QString s;
    // One missing dimension makes the product zero and drops the whole line. 6, 2.45 and 2.5 give
    // "6  x  2,45  x  2,5  =  36,75 м3".
    if (l * w * h != 0) {
        s.reserve(80);
        appendPlainNumber(s, l);
        s += QStringLiteral("  x  ");
        appendPlainNumber(s, w);
        s += QStringLiteral("  x  ");
        appendPlainNumber(s, h);
        s += QStringLiteral("  =  ");
        appendPlainNumber(s, std::round(l * w * h * 100.0) / 100.0);
        s += QStringLiteral(" м3");
    }
    if (gp != 0) {
        if (!s.isEmpty())
            s += u'\n';
        appendPlainNumber(s, gp);
        s += QStringLiteral(" т");
    }
    return s;
}

// A null document, meaning that the order has none or its id was not found, gives an empty cell.
// prefixIndex picks which of the firm's prefixes goes before the number; an unknown firm gives no
// prefix.
JournalCell JournalCellRules::paymentDocument(const JournalLookups::PaymentDocument* d, int prefixIndex,
                                              bool wide) const
{
    if (!d)
        return {};
    QString prefix;
    if (const auto firm = m_ctx.lookups->firms.constFind(d->firm); firm != m_ctx.lookups->firms.constEnd())
        prefix = firm->prefix[prefixIndex];
    const QString number = prefix + DocumentNumberText(d->number, d->postfix);
    JournalCell c = text(number);
    // Sorting goes by the bare number, so neither the prefix nor the postfix affects it, and the
    // narrow and wide forms sort alike.
    c.sortKey = double(d->number);
    if (!wide)
        return c;
    // The wide form is markup, so the number, which contains the firm's free prefix text, has to
    // be escaped.
    c.type = Type::Html;
    c.text = QStringLiteral("<b>№ ") + number.toHtmlEscaped() + QStringLiteral("</b><FONT color=\"#8f8f8f\"> от ")
             + dayText(d->date) + QStringLiteral("</FONT>");
    return c;
}

JournalCell JournalCellRules::status(bool wide, const JournalOrderRow& r) const
{
    const JournalSettings& s = *m_ctx.settings;
    // Stays a default state, without colour or name, when states are switched off or the order has
    // none.
    JournalLookups::State state;
    const qint64 stateId = r.id(F::Состояние_ID);
    if (s.UseOrderState && stateId != 0)
        state = m_ctx.lookups->states.value(stateId);
    const bool closed = r.flag(F::CloseOrder);
    const bool mayState = m_ctx.rights->FIELD_STATE.View;
    JournalCell c;
    // A narrow column has room for one thing: the closed picture, else the state's colour, else
    // its name. The wide form puts the name beside the picture or colour. In both, the name needs
    // the right to see states, but the colour does not.
    if (!wide) {
        if (closed) {
            c.pictures = {JournalPicture::Closed};
            c.centredPicture = true;
        } else if (state.color) {
            c.shape = state.color;
        } else if (mayState) {
            c.text = state.name;
        }
        return c;
    }
    if (closed)
        c.pictures = {JournalPicture::Closed};
    else if (state.color)
        c.shape = state.color;
    if (mayState)
        c.text = state.name;
    return c;
}

JournalCell JournalCellRules::Cell(int kind, bool wide, const JournalOrderRow& r) const
{
    // This comes before any field is read, so a refused kind gives an empty cell with no note,
    // colour or sort key.
    if (!may(kind))
        return {};
    const JournalSettings& s = *m_ctx.settings;
    const JournalLookups& look = *m_ctx.lookups;
    const Rights& rights = *m_ctx.rights;
    const bool hide = m_ctx.hideContacts;
    const qint64 orderId = r.id(F::ID);
    // Экспедирование adds one hour: 125 minutes with the flag read "3:05". Kind 3 repeats this sum
    // for its sort key and kind 4 shows the same hour, so the three must change together.
    auto totalTime = [&] {
        return TotalTimeText(int(r.id(F::ОбщееВремя)) + (r.flag(F::Экспедирование) ? 60 : 0));
    };
    auto withNote = [](JournalCell c, const QString& note) {
        c.note = note;
        return c;
    };
    switch (kind) {
    case 1: {
        JournalCell c;
        // The order's own number is a text cell, the id an integer cell. The note is set after the
        // choice, because numberCell() replaces the whole cell.
        const QString own = r.str(F::OrderNum);
        if (s.ManualOrderNumber && !own.isEmpty())
            c.text = own;
        else
            c = numberCell(double(orderId), Type::Integer);
        if (rights.FIELD_MEMO.View)
            c.note = r.str(F::Заметки);
        return c;
    }
    case 2: {
        const WallTime a = r.moment(F::НачалоЗаказа), b = r.moment(F::ОкончаниеЗаказа);
        // The period sorts by its start, including the time when times are hidden from the text.
        return withNote(momentCell(periodText(a, b, s.HideTime), a), totalTime());
    }
    case 3: return minutesCell(totalTime(), int(r.id(F::ОбщееВремя)) + (r.flag(F::Экспедирование) ? 60 : 0));
    case 4: return minutesCell(r.flag(F::Экспедирование) ? QStringLiteral("1:00") : QString(), 60);
    case 5: {
        const int m = int(r.id(F::ДопПодача));
        // Zero minutes become an empty text, which also keeps minutesCell() from setting a key.
        return minutesCell(m != 0 ? TotalTimeText(m) : QString(), m);
    }
    case 6: {
        JournalCell c = text(r.str(F::Организация));
        if (!hide)
            c.note = trimmed(r.str(F::КлтТел) + u'\n' + r.str(F::Контакты));
        if (rights.FIELD_CLT_LIMIT.View)
            overdueColoring(c, r.flag(F::ОплатаКлиента), F::КлтСрок, F::КлтСрокДата, r);
        return c;
    }
    case 7: return withNote(text(hide ? QString() : r.str(F::КлтТел)), trimmed(r.str(F::Контакты)));
    case 8: {
        JournalCell c = text(r.str(F::Заказчик));
        if (!hide)
            c.note = r.str(F::ЗаказчикТел);
        // The missing-documents colour tells something about documents, so it depends on their own
        // right and not only on the right to this column.
        if (rights.FIELD_CLT_DOC.View && !r.flag(F::КлтДокПол))
            c.color = journal_colors::NoDocuments;
        return c;
    }
    case 9:
        return withNote(text(hide ? QString() : joinLines(r.str(F::ЗаказчикТел), QStringLiteral("; "))),
                        r.str(F::Заказчик));
    case 10:
    case 11: {
        const QString route = r.str(kind == 10 ? F::Загрузка : F::Разгрузка);
        const QString clean = CleanRouteText(route);
        JournalCell c = text(clean);
        if (!route.isEmpty())
            c.note = RouteLinesText(clean);
        return c;
    }
    case 12:
        return withNote(text(r.str(F::Груз)), QStringLiteral("Мест: ") + r.str(F::Мест) + QStringLiteral("\nОбъем: ")
                                                    + r.str(F::Объем) + QStringLiteral("\nВес: ") + r.str(F::Вес)
                                                    + QStringLiteral("\nКомплектация: ") + r.str(F::Комплектация));
    case 13: return text(r.str(F::Мест));
    case 14: return text(r.str(F::Объем));
    case 15: return text(r.str(F::Вес));
    case 16: return text(r.str(F::Комплектация));
    case 17:
        return withNote(text(r.str(F::Условия)), QStringLiteral("Тип загрузки: ") + r.str(F::ТипЗагр)
                                                       + QStringLiteral("\nТип выгрузки: ") + r.str(F::ТипВыгр));
    case 18: return text(r.str(F::ТипЗагр));
    case 19: return text(r.str(F::ТипВыгр));
    case 20: {
        JournalCell c = withNote(text(r.str(F::Исполнитель)), trimmed(r.str(F::ИспТел) + u'\n' + r.str(F::Примечание)));
        if (rights.FIELD_WRK_LIMIT.View)
            overdueColoring(c, r.flag(F::ОплатаИсполнителю), F::ИспСрок, F::ИспСрокДата, r);
        return c;
    }
    case 21: return withNote(text(r.str(F::ИспТел)), trimmed(r.str(F::Примечание)));
    case 22: {
        JournalCell c = text(r.str(F::ТипТС));
        // The note shows fields of kinds 23 and 24, which may() ties to another right than this
        // column. Kinds 23 and 24 make the opposite check for their own note.
        if (rights.FIELD_WRK.View)
            c.note = trimmed(r.str(F::Марка) + u'\n' + r.str(F::Номер));
        return c;
    }
    case 23:
    case 24: {
        const bool make = kind == 23;
        JournalCell c = text(r.str(make ? F::Марка : F::Номер));
        if (rights.FIELD_TTT.View)
            c.note = trimmed(r.str(F::ТипТС) + u'\n' + r.str(make ? F::Номер : F::Марка) + u'\n' + vehicleSize(r));
        return c;
    }
    case 25:
    case 26: {
        const qint64 id = r.id(F::Прицеп_ID);
        if (id == 0)
            return {};
        const auto t = look.trailers.value(id);
        return kind == 25 ? withNote(text(t.first), t.second) : withNote(text(t.second), t.first);
    }
    case 27: {
        JournalCell c = text(r.str(F::Водитель));
        const QString phone = r.str(F::ВодительТел);
        if (!phone.isEmpty()) {
            // Without a passport the heading is left out too, and the outer trim removes the line
            // break after the phone. With one, a blank line separates the two.
            const QString passport = trimmed(r.str(F::Паспорт));
            c.note = trimmed(phone + u'\n'
                             + (passport.isEmpty() ? QString() : QStringLiteral("\nПаспорт\n") + passport));
        }
        if (rights.FIELD_WRK_DOC.View && !r.flag(F::ИспДокПол))
            c.color = journal_colors::NoDocuments;
        return c;
    }
    case 28: return withNote(text(joinLines(r.str(F::ВодительТел), QStringLiteral("; "))), r.str(F::Водитель));
    case 29:
    case 30:
    case 31: {
        // Quantity and money are independent: a zero quantity leaves the cell empty, yet a sum
        // still appears in the note.
        const F qty = kind == 29 ? F::Пробег : (kind == 30 ? F::Тоннаж : F::Кубометры);
        const F sum = kind == 29 ? F::Километраж : (kind == 30 ? F::ТоннажСумма : F::КубометрыСумма);
        const double q = r.number(qty), m = r.number(sum);
        JournalCell c = q != 0 ? numberCell(q) : JournalCell{};
        if (m != 0)
            c.note = PlainNumberText(m) + s.Currency;
        return c;
    }
    case 32:
    case 34: {
        // The helper gets the last valid index of the list. An index outside the list gives an
        // empty text through value().
        const int i = GetPayTypeForField(int(r.id(kind == 32 ? F::Нал : F::WrkNal)),
                                         int(m_ctx.payTypes.size()) - 1);
        return text(m_ctx.payTypes.value(i));
    }
    case 33:
    case 37: {
        const bool client = kind == 33;
        const double sum = r.number(client ? F::Сумма : F::СуммаИсполнителю);
        JournalCell c;
        if (sum != 0) {
            c = numberCell(sum);
        } else {
            // An amount in another currency: sorted by its currency, then
            // by the amount.
            const double amount = r.number(client ? F::ВалютаКлт : F::ВалютаИсп);
            const qint64 currency = r.id(F::Валюта_ID);
            c = text(PlainNumberText(amount) + look.currencyName(currency));
            c.sortKey = amount;
            // The group is 16 bits wide, so larger ids are clamped to 65535 rather than wrapped;
            // 65537 would otherwise turn into group 1.
            c.sortGroup = quint16(qBound(qint64(0), currency, qint64(0xFFFF)));
        }
        const bool mayPay = client ? rights.FIELD_CLT_PAY.View : rights.FIELD_WRK_PAY.View;
        if (mayPay) {
            // Payment state has its own right: without it the amount is still shown, but with
            // neither payment date nor colour.
            const bool paid = r.flag(client ? F::ОплатаКлиента : F::ОплатаИсполнителю);
            if (paid)
                c.note = dateText(r.moment(client ? F::ОплКлтДата : F::ОплИспДата));
            paidColoring(c, paid, (client ? look.clientPartly : look.workerPartly).contains(orderId));
        }
        return c;
    }
    case 35:
    case 38: {
        const bool client = kind == 35;
        JournalCell c;
        // Midnight is used for the key, so rows due on one day compare equal whatever time is
        // stored. An order without a due term stays blank, and overdueColoring() tests the same
        // flag.
        if (r.flag(client ? F::КлтСрок : F::ИспСрок))
            c = momentCell(dateText(r.moment(client ? F::КлтСрокДата : F::ИспСрокДата)),
                           {r.moment(client ? F::КлтСрокДата : F::ИспСрокДата).date, QTime(0, 0)});
        overdueColoring(c, r.flag(client ? F::ОплатаКлиента : F::ОплатаИсполнителю), client ? F::КлтСрок : F::ИспСрок,
                        client ? F::КлтСрокДата : F::ИспСрокДата, r);
        return c;
    }
    case 36:
    case 39: {
        const bool client = kind == 36;
        JournalCell c;
        // One column has two meanings: the day the documents came, with a remark as the note, or,
        // until then, the time left for them as rich text. Only the first has a sort key.
        if (r.flag(client ? F::КлтДокПол : F::ИспДокПол)) {
            const WallTime received = r.moment(client ? F::КлтДокДата : F::ИспДокДата);
            c = momentCell(dateText(received), {received.date, QTime(0, 0)});
            c.note = r.str(client ? F::КлтДокИнфо : F::ИспДокИнфо);
        } else {
            c.type = Type::Html;
            c.text = documentDeadline(r, client ? F::CltDayForDoc : F::WrkDayForDoc);
        }
        return c;
    }
    case 40: {
        JournalCell c = numberCell(r.number(F::СуммаДиспетчеру));
        if (rights.FIELD_DSP_PAY.View) {
            const bool paid = r.flag(F::ОплатаДиспетчеру);
            if (paid)
                c.note = dateText(r.moment(F::ОплДспДата));
            // A zero amount counts as paid for the colouring, so orders that owe the dispatcher
            // nothing are not marked as unpaid.
            paidColoring(c, paid || r.money(F::СуммаДиспетчеру) == Money(), look.dispatcherPartly.contains(orderId));
        }
        return c;
    }
    case 41: return numberCell(r.number(F::СуммаПрибыли));
    case 42: {
        JournalCell c = text(r.str(F::Источник));
        // The note names the dispatcher when there is one, and the advert only otherwise.
        const qint64 dsp = r.id(F::Диспетчер_ID), adv = r.id(F::Реклама_ID);
        if (dsp != 0)
            c.note = look.dispatchers.value(dsp).name;
        else if (adv != 0)
            c.note = look.adverts.value(adv);
        return c;
    }
    case 43: {
        const qint64 adv = r.id(F::Реклама_ID);
        return text(adv != 0 ? look.adverts.value(adv) : QString());
    }
    case 44:
    case 45: {
        const qint64 dsp = r.id(F::Диспетчер_ID);
        if (dsp == 0)
            return {};
        const JournalLookups::Dispatcher d = look.dispatchers.value(dsp);
        return kind == 44 ? withNote(text(d.name), d.contacts) : text(firstLine(d.contacts));
    }
    case 46:
    case 73: {
        const qint64 id = r.id(kind == 46 ? F::Счет_ID : F::УПД_ID);
        if (id == 0)
            return {};
        const auto& docs = kind == 46 ? look.invoices : look.upds;
        const auto it = docs.constFind(id);
        // An id missing from the table is passed on as null and gives an empty cell. The invoice
        // takes prefix 1 and the УПД prefix 4 of the firm.
        return paymentDocument(it == docs.constEnd() ? nullptr : &*it, kind == 46 ? 1 : 4, wide);
    }
    case 47: {
        const qint64 id = r.id(F::ПутЛист);
        return text(id != 0 ? look.wayLists.value(id) : QString());
    }
    case 48: return text(r.str(F::Автор));
    case 49: return momentCell(dateTimeText(r.moment(F::Создано)), r.moment(F::Создано));
    case 50: {
        const QString notes = r.str(F::Заметки);
        return withNote(text(firstLine(notes)), notes);
    }
    case 51: return text(r.str(F::Firm));
    case 52: {
        JournalCell c;
        const qint64 sent = r.id(F::SentState);
        if (sent >= 10001) {
            // The first digit only keeps the leading zeros, and the four after it are flags. 11010
            // leaves "1010", which shows pictures 1 and 3; the Blank ones keep each picture in its
            // own place. The cast relies on the first four pictures having the values 1 to 4.
            const QString digitsText = QString::number(sent).mid(1);
            for (int k = 1; k <= 4; ++k)
                c.pictures << (k - 1 < digitsText.size() && digitsText[k - 1] == u'1' ? JournalPicture(k)
                                                                                      : JournalPicture::Blank);
        }
        return c;
    }
    case 53: return withNote(text(r.str(F::Агент)), r.str(F::АгентТел));
    case 54: return withNote(text(joinLines(r.str(F::АгентТел), QStringLiteral("; "))), r.str(F::Агент));
    case 55: {
        const qint64 id = r.id(F::ИспСчет_ID);
        const auto it = look.workerInvoices.constFind(id);
        if (id == 0 || it == look.workerInvoices.constEnd())
            return {};
        // Built like paymentDocument(), but the number comes from the performer's invoice and gets
        // no firm prefix.
        const QString number = DocumentNumberText(it->number, it->postfix);
        JournalCell c = text(number);
        c.sortKey = double(it->number);
        if (!wide)
            return c;
        c.type = Type::Html;
        c.text = QStringLiteral("<b>№ ") + number.toHtmlEscaped()
                 + QStringLiteral("</b><FONT color=\"#8f8f8f\"> от ") + dayText(it->date)
                 + QStringLiteral("</FONT>");
        return c;
    }
    case 56: {
        JournalCell c = numberCell(r.number(F::СуммаКлиенту));
        if (rights.FIELD_CLT_PAY.View) {
            const bool paid = r.flag(F::ОплатаКлиента);
            if (paid)
                c.note = dateText(r.moment(F::ОплКлтДата));
            paidColoring(c, paid, look.clientPartly.contains(orderId));
        }
        return c;
    }
    case 57: {
        JournalCell c = numberCell(r.number(F::BonusSum));
        if (rights.FIELD_BNS_PAY.View) {
            const bool paid = r.flag(F::BonusPayment);
            if (paid)
                c.note = dateText(r.moment(F::BonusPayDate));
            // A bonus has no partly paid state, so paidColoring() is not used; a zero bonus is
            // left uncoloured.
            if (r.money(F::BonusSum) == Money() || paid)
                c.color.reset();
            else
                c.color = journal_colors::Unpaid;
        }
        return c;
    }
    case 58:
    case 59: {
        const bool client = kind == 58;
        if (!r.flag(client ? F::ОплатаКлиента : F::ОплатаИсполнителю))
            return {};
        const WallTime paid = r.moment(client ? F::ОплКлтДата : F::ОплИспДата);
        return momentCell(dateText(paid), {paid.date, QTime(0, 0)});
    }
    case 60: return status(wide, r);
    case 61: {
        const int n = look.stages.value(orderId);
        return n > 0 ? numberCell(n, Type::Integer) : JournalCell{};
    }
    case 62: return text(r.str(F::CltNum));
    case 63: {
        const qint64 firm = r.id(F::ФирмаИсп_ID);
        return text(firm >= 1 ? look.firms.value(firm).name : QString());
    }
    case 64: {
        const qint64 dep = r.id(F::Отдел_ID);
        return text(dep != 0 ? look.departments.value(dep) : QString());
    }
    case 65:
    case 66: {
        const WallTime t = r.moment(kind == 65 ? F::НачалоЗаказа : F::ОкончаниеЗаказа);
        // Hiding the time moves it into the note; the sort key still uses the full moment, so the
        // order of rows does not depend on the setting.
        if (s.HideTime)
            return withNote(momentCell(dateText(t), t), timeText(t));
        return momentCell(dateTimeText(t), t);
    }
    case 67: return numberCell(r.number(F::SubSum));
    case 68: return s.InsuranceService ? numberCell(r.number(F::Insurance)) : JournalCell{};
    case 69: {
        auto marks = [&](const QHash<qint64, quint8>& table, F field) {
            const qint64 id = r.id(field);
            return id != 0 ? table.value(id) : quint8(0);
        };
        // The marks of the act and of the УПД are merged, so a scan of either one is enough for
        // the picture. A paper original hides the sent mark, while the scan picture is independent
        // of both.
        const quint8 m = marks(look.actMarks, F::Акт_ID) | marks(look.updMarks, F::УПД_ID);
        JournalCell c;
        if (m & JournalLookups::Scan)
            c.pictures << JournalPicture::Scan;
        if (m & JournalLookups::Orig)
            c.pictures << JournalPicture::PaperCopy;
        else if (m & JournalLookups::Sent)
            c.pictures << JournalPicture::Sent;
        return c;
    }
    case 70: {
        JournalCell c;
        if (look.withFiles.contains(orderId)) {
            c.pictures = {JournalPicture::Files};
            c.centredPicture = true;
        }
        return c;
    }
    case 71:
    case 72: {
        const QStringList lines = settlements(r.str(kind == 71 ? F::Загрузка : F::Разгрузка));
        return withNote(text(lines.join(QStringLiteral("; "))), lines.join(u'\n'));
    }
    case 74:
    case 75: {
        if ((kind == 74 ? s.ShowDoc1 : s.ShowDoc2) == 0)
            return {};
        // An order without a delivery date yields an invalid date, hence an empty text and no sort
        // key.
        const QDate d = (kind == 74 ? look.delivered1 : look.delivered2).value(orderId);
        return momentCell(dayText(d), {d, QTime(0, 0)});
    }
    case 76: {
        const Money sum = r.money(F::Сумма);
        JournalCell c;
        // Handled apart to avoid dividing by zero; the key is set as well, so these rows sort
        // among the other percentages.
        if (sum == Money()) {
            c = text(QStringLiteral("0%"));
            c.sortKey = 0;
            return c;
        }
        // In the default rounding mode halves go to the even number: a profit of 2500 on 20000 is
        // 12.5 and shows "12%". The key is the rounded value, so equal texts sort as equal.
        const qint64 p = qint64(std::nearbyint(r.money(F::СуммаПрибыли).toDouble() / sum.toDouble() * 100.0));
        c = text(QString::number(p) + u'%');
        c.sortKey = double(p);
        return c;
    }
    case 77: {
        const qint64 id = r.id(F::Счет_ID);
        const auto it = look.invoices.constFind(id);
        if (id == 0 || it == look.invoices.constEnd())
            return {};
        return momentCell(dayText(it->date), {it->date, QTime(0, 0)});
    }
    default: return {};
    }
}

RowColors JournalCellRules::Row(const JournalOrderRow& r) const
{
    const JournalSettings& s = *m_ctx.settings;
    RowColors c;
    const bool noPerformer = r.str(F::Исполнитель).isEmpty();
    // The font marks a missing performer only when the rows are coloured by something other than
    // status. Status colouring shows it through the background when order states are not in use.
    if (noPerformer && s.BandsShow != RowColoring::Off && s.BandsShow != RowColoring::Status)
        c.font = journal_colors::NoPerformerFont;
    switch (s.BandsShow) {
    case RowColoring::Creator:
        c.background = ColorFromText(r.str(F::Цвет));
        break;
    case RowColoring::Firm:
        c.background = ColorFromText(r.str(F::ЦветФирмы));
        break;
    case RowColoring::Status:
        // With order states in use the background is the state's own colour, and an order without
        // a state gets none. Otherwise the status is worked out from the performer and the period.
        if (s.UseOrderState) {
            const qint64 state = r.id(F::Состояние_ID);
            if (state != 0)
                c.background = m_ctx.lookups->states.value(state).color;
        } else if (noPerformer) {
            c.background = journal_colors::StatusNoPerformer;
        } else {
            const WallTime start = r.moment(F::НачалоЗаказа), end = r.moment(F::ОкончаниеЗаказа);
            const WallTime now = m_ctx.now;
            // The order of the tests matters: the last branch is reached only when the order is
            // not running, so it means finished. An order that ends exactly now already counts as
            // finished.
            if (now < start)
                c.background = journal_colors::StatusBefore;
            else if (start < now && now < end)
                c.background = journal_colors::StatusRunning;
            else if (start < now)
                c.background = journal_colors::StatusFinished;
        }
        break;
    default:
        break;
    }
    return c;
}

// Gives a sample text for measuring a column's width, following the same settings as Cell(). An
// empty result means that the kind has no typical widest text.
QString WidestCellText(int kind, const JournalSettings& s)
{
    // Digits drawn as zeros: in the fonts in use every digit is as wide.
    const QString day = QStringLiteral("00.00.0000");
    const QString moment = day + QStringLiteral("  00:00");
    // Going through FormatJournalNumber() gives the sample the same separators and kopecks as real
    // amounts. With both it reads "-0 000 000,00".
    const QString sum = FormatJournalNumber(-9999999.99, s.ThousandSeparate, s.HideZeros).replace(u'9', u'0');
    switch (kind) {
    case 1: return QStringLiteral("0000000");
    case 2: return s.HideTime ? QString(day + QStringLiteral(" — ") + day) : QString(moment + QStringLiteral(" — 00:00"));
    case 3: case 4: case 5: return QStringLiteral("000:00");
    case 29: case 30: case 31: case 33: case 37: case 40: case 41: case 56: case 57: case 67: case 68: return sum;
    case 35: case 36: case 38: case 39: case 58: case 59: case 74: case 75: case 77: return day;
    // The sample is the wide form, with the number and the date, but without the markup that would
    // distort the width.
    case 46: case 55: case 73:
        return QStringLiteral("№ 00000/0 от ") + day;
    case 49: return moment;
    case 61: return QStringLiteral("000");
    case 65: case 66: return s.HideTime ? day : moment;
    case 76: return QStringLiteral("-000%");
    default: return {};
    }
}

}  // namespace kv
