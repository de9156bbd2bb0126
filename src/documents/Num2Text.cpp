/*
 * Spells numbers in Russian words and makes the unit word agree with them in gender and ending.
 * IntToText cuts a whole number into groups of three digits and passes each through one
 * TNumberAnalyser, which keeps only the latest group and its unit word. RealNumberToText rounds
 * the fraction to a whole count of tenths, hundredths and so on, then sends both parts through
 * IntToText with the fraction words as units. Values too large for the milliards group are refused
 * with an empty text.
 */
#include "documents/Num2Text.h"

#include <cmath>

namespace kv {

namespace {

// The top group is the milliards and holds at most 999 of them; this is the first value that would
// need another group.
constexpr std::int64_t kBeyond = 1000000000000LL;  // a trillion: no words for it

// Entries 1 and 2 are empty because their words depend on gender and are chosen in ConvertToText.
// The table runs to 19 because setNumber keeps the teens as one figure.
const char* const kUnits[] = {"",           "",            "",           "три",         "четыре",
                              "пять",       "шесть",       "семь",       "восемь",      "девять",
                              "десять",     "одиннадцать", "двенадцать", "тринадцать",  "четырнадцать",
                              "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const kTens[] = {"",          "десять",     "двадцать",   "тридцать",    "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят",  "восемьдесят", "девяносто"};
const char* const kHundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

TRusWord word(TGender g, const char* base, const char* e1, const char* e2, const char* e5)
{
    return {g, QString::fromUtf8(base), QString::fromUtf8(e1), QString::fromUtf8(e2), QString::fromUtf8(e5)};
}

// The ending for a number: after one, after two to four, else (zero, five
// to twenty, and the teens).
QString rightForm(const TRusWord& w, std::int64_t n)
{
    // The teens are tested before the last digit: 112 ends in 2 but takes End5, while 22 takes
    // End2 and 21 takes End1.
    const std::int64_t last2 = n % 100;
    const std::int64_t last = n % 10;
    if (last2 >= 10 && last2 <= 19)
        return w.Base + w.End5;
    if (last == 1)
        return w.Base + w.End1;
    if (last >= 2 && last <= 4)
        return w.Base + w.End2;
    return w.Base + w.End5;
}

}  // namespace

const TRusWord& NoUnitWord()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const TRusWord w = word(TGender::genMasculine, "", "", "", "");
    return w;
}

const TRusWord& ThousandWord()
{
    // Feminine, which gives "одна тысяча" and "две тысячи"; five and more take the bare stem,
    // "пять тысяч".
    static const TRusWord w = word(TGender::genFeminine, "тысяч", "а", "и", "");
    return w;
}

const TRusWord& MillionWord()
{
    static const TRusWord w = word(TGender::genMasculine, "миллион", "", "а", "ов");
    return w;
}

const TRusWord& MilliardWord()
{
    static const TRusWord w = word(TGender::genMasculine, "миллиард", "", "а", "ов");
    return w;
}

const TRusWord& FractionWord(int digits)
{
    static const TRusWord table[] = {
        word(TGender::genFeminine, "цел", "ая", "ых", "ых"),
        word(TGender::genFeminine, "десят", "ая", "ых", "ых"),
        word(TGender::genFeminine, "сот", "ая", "ых", "ых"),
        word(TGender::genFeminine, "тысячн", "ая", "ых", "ых"),
        word(TGender::genFeminine, "десятитысячн", "ая", "ых", "ых"),
    };
    // The index is held within the table's 0 to 4 for any argument.
    return table[digits < 0 ? 0 : digits > 4 ? 4 : digits];
}

void TNumberAnalyser::setNumber(int n)
{
    m_number = n;
    m_first = n % 10;
    m_second = n / 10 % 10;
    m_third = n / 100 % 10;
    // A teen is folded into the units level: 112 becomes units 12, tens 0, hundreds 1, whereas 120
    // stays 0, 2, 1.
    if (m_second == 1) {
        m_first = 10 + n % 10;
        m_second = 0;
    }
}

int TNumberAnalyser::Levels(int i) const
{
    return i == 1 ? m_first : i == 2 ? m_second : i == 3 ? m_third : 0;
}

QString TNumberAnalyser::UnitWordInRightForm() const
{
    // Looking at the units alone is enough because the teens are folded in: 11 arrives as 11, not
    // 1, and falls through to End5.
    if (m_first == 1)
        return m_unit.Base + m_unit.End1;
    if (m_first >= 2 && m_first <= 4)
        return m_unit.Base + m_unit.End2;
    return m_unit.Base + m_unit.End5;
}

QString TNumberAnalyser::ConvertToText(const TRusWord& AUnit, int ANumber)
{
    m_unit = AUnit;
    setNumber(ANumber < 0 ? 0 : ANumber % 1000);
    // A zero group loses its unit word too, so five million is not followed by an empty "тысяч".
    if (m_number == 0)
        return {};
    QString r;
    if (m_third)
        r += QString::fromUtf8(kHundreds[m_third]) + u' ';
    if (m_second)
        r += QString::fromUtf8(kTens[m_second]) + u' ';
    if (m_first == 1)
        r += m_unit.Gender == TGender::genFeminine  ? QStringLiteral("одна ")
             : m_unit.Gender == TGender::genNeuter ? QStringLiteral("одно ")
                                                    : QStringLiteral("один ");
    else if (m_first == 2)
        r += m_unit.Gender == TGender::genFeminine ? QStringLiteral("две ") : QStringLiteral("два ");
    else if (m_first)
        r += QString::fromUtf8(kUnits[m_first]) + u' ';
    return r + UnitWordInRightForm() + u' ';
}

QString IntToText(const TRusWord& AUnit, int Flags, std::int64_t V)
{
    // Checking both ends first also keeps the negation below from overflowing on the lowest 64-bit
    // value.
    if (V >= kBeyond || V <= -kBeyond)
        return {};
    QString sign;
    if (V < 0 && (Flags & NtMinus))
        sign = (Flags & NtDigits) ? QStringLiteral("-") : QStringLiteral("минус ");
    else if (V > 0 && (Flags & NtPlus))
        sign = (Flags & NtDigits) ? QStringLiteral("+") : QStringLiteral("плюс ");
    const std::int64_t a = V < 0 ? -V : V;
    // Digits are returned before the zero test, so 0 is written as "0" with its unit word even
    // without NtZero.
    if (Flags & NtDigits)
        return sign + QString::number(a) + u' ' + rightForm(AUnit, a);
    if (a == 0)
        return (Flags & NtZero) ? QStringLiteral("ноль ") + AUnit.Base + AUnit.End5 : QString();
    TNumberAnalyser n;
    QString r = sign;
    // For 1 002 005 the groups are 0, 1, 2 and 5: nothing, "один миллион ", "две тысячи ", then
    // "пять " with the caller's unit.
    r += n.ConvertToText(MilliardWord(), int(a / 1000000000 % 1000));
    r += n.ConvertToText(MillionWord(), int(a / 1000000 % 1000));
    r += n.ConvertToText(ThousandWord(), int(a / 1000 % 1000));
    // An empty last group would drop the unit word, so it is added here: 3000 still ends with the
    // unit in its End5 form.
    if (a % 1000 > 0)
        r += n.ConvertToText(AUnit, int(a % 1000));
    else
        r += AUnit.Base + AUnit.End5;
    return r;
}

QString RealNumberToText(const TRusWord& AUnit, int Digits, int Flags, double X)
{
    // Must precede the cast to an integer, which is undefined for values that do not fit.
    if (!std::isfinite(X) || std::fabs(X) >= double(kBeyond))
        return {};
    Digits = Digits < 0 ? 0 : Digits > 4 ? 4 : Digits;
    static const int multipliers[] = {1, 10, 100, 1000, 10000};
    const double ax = std::fabs(X);
    std::int64_t whole = std::int64_t(ax);
    // nearbyint: halves to even.
    std::int64_t frac = std::int64_t(std::nearbyint((ax - double(whole)) * multipliers[Digits]));
    if (frac >= multipliers[Digits]) {  // 2.999 to two places is 3
        whole += 1;
        frac -= multipliers[Digits];
    }
    // Tested again because the carry can reach the limit: 999 999 999 999.999 to two places rounds
    // up to a trillion.
    if (whole >= kBeyond)
        return {};
    // 12.50 to two places has frac 50, which becomes 5 with Digits 1, hence "пять десятых". Both
    // must change together, since Digits picks the fraction word.
    if (!(Flags & NtKeepZeros))
        while (frac != 0 && frac % 10 == 0 && Digits > 0) {
            frac /= 10;
            --Digits;
        }
    // Returned before the sign is chosen, so -0.001 to two places is a plain "ноль".
    if (whole == 0 && frac == 0)
        return QStringLiteral("ноль ") + AUnit.Base + AUnit.End5;
    QString r;
    if (X < 0 && (Flags & NtMinus))
        r = QStringLiteral("минус ");
    else if (X > 0 && (Flags & NtPlus))
        r = QStringLiteral("плюс ");
    // The sign is already in r, so no flags are passed on.
    if (frac == 0)
        return r + IntToText(AUnit, 0, whole);
    if (whole == 0 && (Flags & NtZero))
        r += QStringLiteral("ноль целых ");
    // A whole part of 0 yields nothing here, so without NtZero 0.5 is just "пять десятых".
    r += IntToText(FractionWord(0), 0, whole);
    r += IntToText(FractionWord(Digits), 0, frac);
    // After a fraction the unit takes End2 whatever the digits: 2.5 thousands end in "пять десятых
    // тысячи".
    return r + AUnit.Base + AUnit.End2;
}

QString DecimalToText(int Digits, double X)
{
    return RealNumberToText(NoUnitWord(), Digits, NtZero | NtMinus, X);
}

}  // namespace kv
