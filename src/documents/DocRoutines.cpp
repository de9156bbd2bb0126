/*
 * Arithmetic and wording for printed documents: VAT and shares in whole kopecks, then dates, sums,
 * cell names and numbers as text. Money calculations go through 128-bit products, one half-to-even
 * division and a clamp back to 64 bits, so a large product is not cut off midway. Numbers in words
 * are built from three-digit groups, each worded by TriadInWords and joined by NumberInWords. The
 * functions keep no changing state, so they can be called in any order.
 */
#include "documents/DocRoutines.h"

#include "documents/Num2Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kv {

namespace {

// num / den (den > 0) to the nearest whole number, halves to the even one.
__int128 divideHalfEven(__int128 num, __int128 den)
{
    // C++ division cuts towards zero, so a negative remainder is shifted to make it 0 or more. For
    // -5 / 2 that turns q = -2, r = -1 into q = -3, r = 1; the tie then moves the odd -3 up to -2.
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {  // floor division
        q -= 1;
        r += den;
    }
    const __int128 twice = 2 * r;
    // On a tie only an odd q moves up: 5 / 2 stays 2, 7 / 2 goes from 3 to 4.
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += 1;
    return q;
}

Money clampKopecks(__int128 k)
{
    // Out-of-range results stop at the 64-bit limits instead of wrapping to the other sign.
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
    return Money::fromKopecks(std::int64_t(k > hi ? hi : k < lo ? lo : k));
}

}  // namespace

double RoundMoney(double x)
{
    if (!std::isfinite(x))
        return x;
    // 0.125 becomes 12.5 and then 12, giving 0.12; 0.375 becomes 37.5 and then 38, giving 0.38.
    const double k = x * 100.0;
    if (std::fabs(k) >= 4.5e15)  // no fraction left to round
        return x;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(k) / 100.0;
}

Money RoundToMoney(double x)
{
    // NaN becomes zero, while the infinities fall through to the limits below.
    if (std::isnan(x))
        return {};
    const double k = std::nearbyint(x * 100.0);
    // The bound lies a little under the 64-bit maximum because converting a double outside the
    // integer's range is undefined behaviour.
    if (k >= 9.2e18)
        return Money::fromKopecks(std::numeric_limits<std::int64_t>::max());
    if (k <= -9.2e18)
        return Money::fromKopecks(std::numeric_limits<std::int64_t>::min());
    return Money::fromKopecks(std::int64_t(k));
}

std::int64_t ShareHalfEven(Money part, Money whole, int scale)
{
    if (whole.kopecks() == 0)
        return 0;
    // With scale 100 the result is a percentage: 1.00 of 3.00 is 100 * 100 / 300, rounded to 33.
    // The signs are swapped together because divideHalfEven needs a positive divisor.
    __int128 num = __int128(part.kopecks()) * scale, den = whole.kopecks();
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return clampKopecks(divideHalfEven(num, den)).kopecks();
}

Money VatInside(Money amount, int rate)
{
    if (rate <= 0)
        return {};
    // The amount already holds the tax: 120.00 at 20 gives 12000 * 20 / 120 = 2000 kopecks, or
    // 20.00.
    return clampKopecks(divideHalfEven(__int128(amount.kopecks()) * rate, 100 + rate));
}

Money VatOnTop(Money amount, int rate)
{
    if (rate <= 0)
        return {};
    return clampKopecks(divideHalfEven(__int128(amount.kopecks()) * rate, 100));
}

Money AmountBeforeVatOnTop(Money total, int rate)
{
    if (rate <= 0)
        return total;
    // The net is within a kopeck of total × 100 / (100 + rate).
    const Money guess = clampKopecks(divideHalfEven(__int128(total.kopecks()) * 100, 100 + rate));
    // Rounding can put the guess one off, so its neighbours are tried against VatOnTop itself.
    // Some totals have no match: at 20, a net of 0.02 gives 0.02 and 0.03 gives 0.04, so a total
    // of 0.03 is returned unchanged.
    for (const std::int64_t step : {-1, 0, 1}) {
        const Money net = Money::fromKopecks(guess.kopecks() + step);
        if (net + VatOnTop(net, rate) == total)
            return net;
    }
    return total;
}

Money NetOfNDS(int rule, int rate, Money sum)
{
    // Only NdsApart takes the included tax out; under other rules the sum passes through.
    return rule == NdsApart ? sum - VatInside(sum, rate) : sum;
}

QString GetTaxIdLabel(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("ИНН");
    case 1:
        return QStringLiteral("УНП");
    case 2:
        return QStringLiteral("БИН");
    default:
        return {};
    }
}

QString TrimAddressList(QString s)
{
    // The tail goes first, then empty entries inside: "A; ; B; " becomes "A; ; B" and then "A;B".
    while (!s.isEmpty() && (s.back() == u';' || s.back() == u' '))
        s.chop(1);
    s.remove(QStringLiteral(" ; "));
    return s;
}

QString DigitsOnly(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString GetValidUntilText(const QString& s)
{
    // The separators are tried in this order, not by position: "01.02.2020-01.02.2030" gives " до
    // 01.02.2030". Ten characters are the length of such a date.
    for (const QChar sep : {QChar(0x2014), QChar(u'-'), QChar(u' ')}) {
        const qsizetype at = s.indexOf(sep);
        if (at >= 0)
            return QStringLiteral(" до ") + s.mid(at + 1, 10);
    }
    return {};
}

QString ToBuyerWording(QString s)
{
    s.replace(QStringLiteral("Продажа"), QStringLiteral("Покупка"));
    s.replace(QStringLiteral("Оплата"), QStringLiteral("Приход"));
    return s;
}

QString ToPerformerWording(QString s)
{
    s.replace(QStringLiteral("Поступление"), QStringLiteral("Оказание"));
    return s;
}

QString DateInWords(const QDate& d)
{
    static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    if (!d.isValid())
        return {};
    // 5 March 2024 gives "05 марта 2024 г.".
    return QStringLiteral("%1 ").arg(d.day(), 2, 10, QChar(u'0')) + QString::fromUtf8(months[d.month() - 1])
           + QStringLiteral(" %1 г.").arg(d.year(), 4, 10, QChar(u'0'));
}

QString GetCellName(int col, int row)
{
    if (col < 1 || col > 16384)
        throw std::out_of_range("Column index out of range 1..16384");
    if (row < 1 || row > 1048576)
        throw std::out_of_range("Row index out of range 1..1048576");
    QString letters;
    // Letters count from 1 with no zero digit, hence c - 1: column 28 gives B, then (28 - 1) / 26
    // = 1 gives A, so "AB".
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString MoneyTwoDecimals(Money x)
{
    const std::int64_t k = x.kopecks();
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, which has no
    // positive counterpart. The sign is written separately, so -5 kopecks prints "-0,05".
    const unsigned long long mag = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    return (k < 0 ? QStringLiteral("-") : QString()) + QString::number(mag / 100)
           + QStringLiteral(",%1").arg(int(mag % 100), 2, 10, QChar(u'0'));
}

QString MoneyToRubText(Money x)
{
    return MoneyTwoDecimals(x) + QStringLiteral(" руб.");
}

QString MoneyToCurrencyText(const QString& currency, Money x)
{
    return MoneyTwoDecimals(x) + u' ' + currency;
}

QString TrimText(const QString& s)
{
    qsizetype b = 0, e = s.size();
    // Control characters go along with spaces; a no-break space (0xA0) stays.
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString TriadInWords(int value, int index)
{
    // Each word carries its own leading space, so pieces join without separators. The entries for
    // one and two in units are empty because their gender depends on the group.
    static const char* const hundreds[] = {"",          " сто",       " двести",   " триста",   " четыреста",
                                           " пятьсот",  " шестьсот",  " семьсот",  " восемьсот", " девятьсот"};
    static const char* const tens[] = {"",           "",           " двадцать",   " тридцать",   " сорок",
                                       " пятьдесят", " шестьдесят", " семьдесят", " восемьдесят", " девяносто"};
    static const char* const units[] = {"", "", "", " три", " четыре", " пять", " шесть", " семь", " восемь", " девять"};
    static const char* const teens[] = {" десять",      " одиннадцать",  " двенадцать", " тринадцать",
                                        " четырнадцать", " пятнадцать",   " шестнадцать", " семнадцать",
                                        " восемнадцать", " девятнадцать"};
    static const char* const groups[] = {"",          " тысяч",       " миллион",   " миллиард",
                                         " триллион", " квадриллион", " квинтиллион"};
    if (value < 0 || value > 999 || index < 0 || index > 6)
        return {};
    QString r = QString::fromUtf8(hundreds[value / 100]);
    // A zero group gives no words, not even the group's name, so 1000000 does not mention
    // thousands.
    if (value == 0)
        return r;
    const QString group = QString::fromUtf8(groups[index]);
    const int t = value / 10 % 10;
    const int u = value % 10;
    // 10 to 19 take one word and the plural form whatever the last digit: 12 with index 2 is "
    // двенадцать миллионов".
    if (t == 1) {
        r += QString::fromUtf8(teens[u]) + group;
        if (index > 1)
            r += QStringLiteral("ов");
        return r;
    }
    r += QString::fromUtf8(tens[t]);
    // Thousands are feminine: 21 with index 1 gives " двадцать одна тысяча", with index 2 "
    // двадцать один миллион".
    if (u == 1)
        r += index == 1 ? QStringLiteral(" одна") : QStringLiteral(" один");
    else if (u == 2)
        r += index == 1 ? QStringLiteral(" две") : QStringLiteral(" два");
    else
        r += QString::fromUtf8(units[u]);
    r += group;
    if (u == 1) {
        if (index == 1)
            r += u'а';
    } else if (u >= 2 && u <= 4) {
        if (index == 1)
            r += u'и';
        else if (index > 1)
            r += u'а';
    } else if (index > 1) {
        r += QStringLiteral("ов");
    }
    return r;
}

namespace {

// A decimal number written with a comma ("12,5", "-0,25", ",5"): sign,
// digits, one comma, digits; nullopt for anything else.
std::optional<double> readDecimal(const QString& s)
{
    QString t = s.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype comma = t.indexOf(u',');
    if (comma < 0 || t.indexOf(u',', comma + 1) >= 0)
        return std::nullopt;
    const QString whole = t.left(comma);
    const QString frac = t.mid(comma + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    const QString digits = whole + frac;
    // Also rejects exponents and a second sign, which the conversion below might accept.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const QString number = (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' + frac;
    const double v = number.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

}  // namespace

QString NumberInWords(const QString& s)
{
    if (s.contains(u'.') || s.contains(u',')) {
        QString t = s;
        t.replace(u'.', u',');
        // A text with two separators, such as "1.2,3", fails here and is returned as it came.
        const std::optional<double> v = readDecimal(t);
        if (!v)
            return s;
        const QString words = DecimalToText(2, *v);
        return words.isEmpty() ? s : words.trimmed();
    }
    if (s.isEmpty() || s == u"0")
        return QStringLiteral("ноль");
    // Up to 19 digits make at most seven groups, the highest index TriadInWords can name. 1234
    // becomes "001234" and splits into "234" and "001".
    const QString padded = QStringLiteral("00") + s;
    QStringList groups;  // from the right
    for (qsizetype end = padded.size(); end > 0; end -= 3)
        groups << padded.mid(std::max<qsizetype>(0, end - 3), end - std::max<qsizetype>(0, end - 3));
    if (groups.size() > 7)
        return QStringLiteral("Value is too large");
    QString result;
    bool allZero = true;
    for (int i = 0; i < groups.size(); ++i) {
        for (const QChar c : groups[i])
            if (c < u'0' || c > u'9')
                return s;
        const int v = groups[i].toInt();
        allZero = allZero && v == 0;
        // Groups run from the right, so each new one goes in front of the text so far.
        result = TriadInWords(v, i) + result;
    }
    if (allZero)
        return QStringLiteral("ноль");
    // Drops the leading space of the first word.
    return result.mid(1);
}

}  // namespace kv
