/*
 * Turns typed or stored text into the forms that windows, file names and stored lists need. The
 * two conversions that pick one phone number share a digit extractor, the file name stem builds on
 * the sanitizer, and the order list is sorted by the comparison beside it. Input that does not fit
 * mostly comes back empty or unchanged instead of raising an error. Nothing is kept between calls,
 * so their order is free.
 */
#include "shell/ValueHelpers.h"

#include "platform/db/TextColumns.h"

#include <QList>

#include <algorithm>

namespace kv {

namespace {

// The first number of a phone text: cut before the first line feed, ",", ";".
QString firstNumberDigits(const QString& s)
{
    QString t = s;
    // Each cut works on what the one before left, so the earliest separator wins whatever the
    // order of the loop.
    for (const QChar stop : {QChar(u'\n'), QChar(u','), QChar(u';')}) {
        const qsizetype at = t.indexOf(stop);
        if (at >= 0)
            t.truncate(at);
    }
    t = t.trimmed();
    QString digits;
    // Only the digits 0 to 9 pass; brackets, dashes, blanks and the plus sign drop out here.
    for (const QChar c : t)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

}  // namespace

QString GetMobilePhone(const QString& s)
{
    QString d = firstNumberDigits(s);
    // More digits than one number holds (an extension, a second number
    // written on): the first eleven are the number only when they begin with
    // its country code. Without it they would be a landline's ten digits and
    // one more, somebody else's number abroad.
    if (d.size() > 11) {
        if (!d.startsWith(u'7') && !d.startsWith(u'8'))
            return {};
        d.truncate(11);
    }
    // Both spellings end with the country code 7: "9123456789" and "8 (912) 345-67-89" give
    // "79123456789". The test below relies on this, as it looks for the mobile code's 9 in second
    // place.
    if (d.size() == 10)
        d.prepend(u'7');
    else if (d.size() == 11 && d.startsWith(u'8'))
        d[0] = u'7';
    if (d.size() < 2 || d[1] != u'9')
        return {};
    return d;
}

QString GetShowPhone(const QString& s)
{
    QString r = s;
    if (r.startsWith(u'7'))
        r.prepend(u'+');
    // Later numbers of a list are found by the separator and one blank before them; the first has
    // none and is handled above.
    r.replace(QStringLiteral("; 7"), QStringLiteral("; +7"));
    r.replace(QStringLiteral(", 7"), QStringLiteral(", +7"));
    return r;
}

QString NormalizeDialPhone(const QString& s)
{
    QString d = firstNumberDigits(s);
    // The length is not checked, unlike in GetMobilePhone, so landline numbers pass too:
    // "4951234567" becomes "74951234567".
    if (!d.startsWith(u'7') && !d.startsWith(u'8'))
        d.prepend(u'7');
    if (d.startsWith(u'8'))
        d[0] = u'7';
    return d;
}

QString SanitizeFileName(const QString& s)
{
    QString r = db::WithoutControlCharacters(s, false);
    r.replace(u'*', u'x');
    r.replace(u':', u' ');
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'?'), QChar(u'<'), QChar(u'>')})
        r.replace(c, u'-');
    r.replace(u'"', u'\'');
    r.replace(u'|', u'I');
    return r;
}

QString FileNameStem(const QString& name, qsizetype reservedBytes)
{
    const auto trimmed = [](QString t) {
        while (!t.isEmpty() && (t.front().isSpace() || t.front() == u'.'))
            t.remove(0, 1);
        while (!t.isEmpty() && (t.back().isSpace() || t.back() == u'.'))
            t.chop(1);
        return t;
    };
    QString stem = trimmed(SanitizeFileName(name));
    // At least one byte stays even when the reserve takes up the whole 255.
    const qsizetype room = qMax<qsizetype>(1, 255 - reservedBytes);
    if (stem.toUtf8().size() > room) {
        // Whole characters, as many as the bytes hold.
        qsizetype bytes = 0, units = 0;
        while (units < stem.size()) {
            const bool pair = stem[units].isHighSurrogate() && units + 1 < stem.size() && stem[units + 1].isLowSurrogate();
            // The bytes the character takes in UTF-8. With 4 bytes reserved 251 remain: 125
            // Cyrillic letters fill 250, and the next, two bytes long, would not fit.
            const qsizetype n = pair ? 4 : stem[units].unicode() < 0x80 ? 1 : stem[units].unicode() < 0x800 ? 2 : 3;
            if (bytes + n > room)
                break;
            bytes += n;
            units += pair ? 2 : 1;
        }
        // Trimmed again, because the cut can leave a blank or dot at the new end.
        stem = trimmed(stem.left(units));
    }
    return stem.isEmpty() ? QStringLiteral("Документ") : stem;
}

QString UnsignedFileName(const QString& s)
{
    QString r = s;
    r.replace(QStringLiteral(".pdf"), QStringLiteral(" (не подписан).pdf"), Qt::CaseSensitive);
    // This also marks ".docx", which begins with the same text: "a.docx" gives "a (не
    // подписан).docx". Upper-case extensions stay as they are.
    r.replace(QStringLiteral(".doc"), QStringLiteral(" (не подписан).doc"), Qt::CaseSensitive);
    return r;
}

namespace {

// A whole number: optional blanks and sign, then decimal digits.
bool wholeNumber(const QString& s, qlonglong* value)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-')
        i = 1;
    if (i >= t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9')
            return false;
    // Digits too many for 64 bits fail here, and the text then counts as no whole number.
    bool ok = false;
    *value = t.toLongLong(&ok);
    return ok;
}

// The value of the leading digits; 0 when there are none.
qlonglong leadingDigits(const QString& s)
{
    qsizetype n = 0;
    while (n < s.size() && s[n] >= u'0' && s[n] <= u'9')
        ++n;
    // Eighteen digits always fit in 64 bits, so a longer run is cut instead of failing to convert.
    return n == 0 ? 0 : s.left(std::min<qsizetype>(n, 18)).toLongLong();
}

}  // namespace

int CompareOrderListItems(const QString& a, const QString& b)
{
    qlonglong va = 0;
    qlonglong vb = 0;
    const bool na = wholeNumber(a, &va);
    const bool nb = wholeNumber(b, &vb);
    // One whole number is enough to compare by value; the other side then counts by its leading
    // digits. "12а" comes after "5", and a name without leading digits counts as 0. Two texts that
    // are both no whole numbers go by the locale's order.
    if (na || nb) {
        if (!na)
            va = leadingDigits(a);
        if (!nb)
            vb = leadingDigits(b);
        return va < vb ? -1 : (va > vb ? 1 : 0);
    }
    return QString::localeAwareCompare(a, b);
}

QString OneLineText(const QString& typed)
{
    QString text;
    text.reserve(typed.size());
    bool lineBreak = false;
    for (const QChar c : typed) {
        if (c == u'\r' || c == u'\n') {
            lineBreak = true;
            continue;
        }
        // The blank is written only once the next character is known, so CR LF or several empty
        // lines give a single one, and breaks at the start give none.
        if (lineBreak && !text.isEmpty() && !text.back().isSpace() && !c.isSpace())
            text += u' ';
        lineBreak = false;
        text += c;
    }
    return text.trimmed();
}

QString SortOrderList(const QStringList& items)
{
    QStringList sorted = items;
    // Stable, so items that compare equal, such as "5" and "05", keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return CompareOrderListItems(a, b) < 0; });
    QString text;
    for (const QString& s : sorted)
        text += s + QStringLiteral("\r\n");
    return text;
}

QList<int> FirmIdList(const QString& text)
{
    QList<int> ids;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // Text that is no number, or one too large for an int, leaves ok false and is skipped.
        if (ok && id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString GetTruePeriodTime(const QString& t1, const QString& t2)
{
    const QString midnight = QStringLiteral("00:00");
    if (t2.isEmpty())
        return t1 == midnight ? QString() : t1;
    // Midnight on both sides means no time was given; on one side only it is a real bound, as in
    // "00:00 — 12:00".
    if (t1 == midnight && t2 == midnight)
        return {};
    if (t1 != t2)
        return t1 + QStringLiteral(" — ") + t2;
    return t1;
}

QString TrimPeriodTime(const QString& t)
{
    // date (10), two blanks, time at 13..17, " — ", time at 21..25
    if (t.size() >= 25 && t.mid(12, 5) == t.mid(20, 5))
        return t.left(17);
    return t;
}

QString CallPanelText(const QString& phone)
{
    if (phone.size() >= 15)
        return phone.left(14) + QStringLiteral("...");
    return phone;
}

QString DocumentNumberText(qint64 number, const QString& postfix)
{
    return number != 0 ? QString::number(number) + postfix : postfix;
}

}  // namespace kv
