// Any number in Russian words with a unit word and up to four decimal
// places: "двенадцать целых пять десятых", "двадцать одна тысяча". The
// document routines reach it through NumberInWords.
//
// The results keep the blank after each word (callers trim). Values whose
// whole part reaches a trillion, and values that are no finite number, are
// beyond the words: the result is then "" (a refusal, never a cut number).
#pragma once

#include <QString>

#include <cstdint>

namespace kv {

enum class TGender { genNeuter, genMasculine, genFeminine };

// A unit word: its gender, its stem and the endings after one, after two to
// four, and after zero and five to twenty.
struct TRusWord {
    TGender Gender = TGender::genMasculine;
    QString Base, End1, End2, End5;
};

// No unit word (masculine), and the groups' words.
const TRusWord& NoUnitWord();
const TRusWord& ThousandWord();
const TRusWord& MillionWord();
const TRusWord& MilliardWord();
// The fraction tables: 0 whole units ("цел"), 1 tenths, 2 hundredths,
// 3 thousandths, 4 ten-thousandths (feminine).
const TRusWord& FractionWord(int digits);

// Flags of IntToText and RealNumberToText.
enum NumberTextFlag : int {
    NtZero = 1,        // a zero is written ("ноль"); RealNumberToText: "ноль целых " before a fraction
    NtMinus = 2,       // a negative value starts with "минус " ("-" with NtDigits)
    NtPlus = 4,        // a positive value starts with "плюс " ("+" with NtDigits)
    NtDigits = 8,      // IntToText: digits and the unit word in its right form ("5 рублей")
    NtKeepZeros = 16,  // RealNumberToText: trailing zeros of the fraction stay
};

// Words of a number below one thousand with a unit word.
class TNumberAnalyser {
public:
    // The words of ANumber (0..999) followed by the unit word in its right
    // form, each followed by one blank; "" for 0.
    QString ConvertToText(const TRusWord& AUnit, int ANumber);
    // The unit word's stem with the ending that the units level asks for.
    QString UnitWordInRightForm() const;
    // Level 1 units (10..19 when the tens digit is 1), 2 tens, 3 hundreds.
    int Levels(int i) const;
    TGender Gender() const { return m_unit.Gender; }
    int Number() const { return m_number; }
    void setNumber(int n);
    const TRusWord& UnitWord() const { return m_unit; }

private:
    TRusWord m_unit;
    int m_number = 0;
    int m_first = 0, m_second = 0, m_third = 0;
};

// A whole number with a unit word; "" beyond ±999 999 999 999.
QString IntToText(const TRusWord& AUnit, int Flags, std::int64_t V);
// A number with up to Digits (0..4) decimal places and a unit word; a
// fraction that rounds to a whole unit is carried into the whole part.
QString RealNumberToText(const TRusWord& AUnit, int Digits, int Flags, double X);
// X in words with up to Digits decimal places and no unit word ("ноль" for
// 0, "минус" before a negative value).
QString DecimalToText(int Digits, double X);

}  // namespace kv
