/*
 * Runs formula texts through TFormula::setText and checks the mistake code, the mistake position
 * and the number or truth value left behind. Table rows are parsed by a new TFormula apiece, so
 * one row cannot affect the next; the test of kept and cleared results reuses one object because
 * it checks what survives between texts. Positions count from 1 in the text as typed, spaces
 * included, and 0 stands for no mistake or for an arithmetic result that is not finite. The last
 * test covers the earlier step, where words are replaced by numbers before parsing.
 */
#include "clients/FormulUtil.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kv;

namespace {

// Spaces are dropped even inside a number, so "2 3" reads as 23. Operators of equal rank group to
// the left: 10-2-3 is (10-2)-3 = 5 and not 11, and 12/2/3 is 2 and not 18. An empty text and empty
// parentheses both count as 0, which makes 2*() a valid 0.
struct ValueCase {
    const char* text;
    double value;
};

// Arithmetic formulas and their values.
const ValueCase kValues[] = {
    {"", 0},
    {"   ", 0},
    {"0,3 * 1000", 300},
    {",5", 0.5},
    {"1 000", 1000},
    {"2 3", 23},
    {"5,", 5},
    {"10-2-3", 5},
    {"12/2/3", 2},
    {"2+3*4", 14},
    {"2*(3+4)", 14},
    {"(1+2)*(3+4)", 21},
    {"10/4", 2.5},
    {"-2*3", -6},
    {"-2+3", 1},
    {"-(2+3)", -5},
    {"(-3)", -3},
    {"2*(-3)", -6},
    {"2*()", 0},
    {"((((1))))", 1},
    {"ПИ*2", 2 * std::numbers::pi},
    {"sin(0)", 0},
    {"SQRT(16)+КОРЕНЬ(9)", 7},
    {"SIN(COS(0))", std::sin(1.0)},
    {"косинус(0)", 1},
    {"эксп(0) + Ln(exp(2))", 3},
    {"LOG(1000)", 3},
    {"NULL(5)", 0},
    {"1,5+,5", 2},
    {"200 + 0,3 * 1000", 500},
    {"(((1000 - 0,06 * 1000) - 400)) * 0,1", 54},
    {"1000 * 20 / 120", 1000.0 * 20 / 120},
};

// An unknown name is reported at the character after it, or at its last letter when the text ends
// there: "ABC(1)" gives 4, "ABC" gives 3. A comparison side that is not finite is reported at the
// character just before that side, so "1<1/0" gives 2, the sign itself, and "(1/0<1)" gives 1, the
// parenthesis; with nothing before it, "1/0<1" gives 0.
struct MistakeCase {
    const char* text;
    int code;
    // Counted in QString characters, not UTF-8 bytes: the second group in "ПИ()(3)" opens at 5,
    // although the two Cyrillic letters take four bytes.
    int position;
};

// Faults with their codes and positions in the text as typed.
const MistakeCase kMistakes[] = {
    {"+5", TFormula::MisplacedOperator, 1},
    {"*5", TFormula::MisplacedOperator, 1},
    {"--5", TFormula::MisplacedOperator, 2},
    {"2*-3", TFormula::MisplacedOperator, 3},
    {"2+", TFormula::MisplacedOperator, 2},
    {"(2+)", TFormula::MisplacedOperator, 4},
    {"(+2)", TFormula::MisplacedOperator, 2},
    {"LOG10(5)", TFormula::UnknownFunction, 6},
    {"ABC(1)", TFormula::UnknownFunction, 4},
    {"ABC", TFormula::UnknownFunction, 3},
    {"ABC+1", TFormula::UnknownFunction, 4},
    {"SIN.5", TFormula::UnknownFunction, 4},
    {"2 + ABC (1)", TFormula::UnknownFunction, 9},
    {"1.2.3", TFormula::SecondSeparator, 4},
    {"1,2,3", TFormula::SecondSeparator, 4},
    {"2(3)", TFormula::MissingOperator, 2},
    {"2ПИ", TFormula::MissingOperator, 2},
    {"(2)3", TFormula::MissingOperator, 4},
    {"(2)(3)", TFormula::MissingOperator, 4},
    {"ПИ()(3)", TFormula::MissingOperator, 5},
    {"(2),5", TFormula::MissingOperator, 4},
    {"(2", TFormula::UnpairedParenthesis, 2},
    {"SIN(1", TFormula::UnpairedParenthesis, 5},
    {"2)", TFormula::UnpairedParenthesis, 2},
    {"1/0", TFormula::NotFinite, 0},
    {"0/0", TFormula::NotFinite, 0},
    {"SQRT(-1)", TFormula::NotFinite, 0},
    {"LN(0)", TFormula::NotFinite, 0},
    {"CTG(0)", TFormula::NotFinite, 0},
    {"NULL(1/0)", TFormula::NotFinite, 0},
    {"EXP(100000)", TFormula::NotFinite, 0},
    {"2&3", TFormula::ForbiddenChar, 2},
    {"1 + 2 & 3", TFormula::ForbiddenChar, 7},
    {"{1}", TFormula::ForbiddenChar, 1},
    {"5 $", TFormula::ForbiddenChar, 3},
    // Logical formulas.
    {"1<2<3", TFormula::LogicalStructure, 4},
    {"1 ИЛИ 2<3", TFormula::LogicalStructure, 5},
    {"5>", TFormula::LogicalStructure, 2},
    {"5 > ", TFormula::LogicalStructure, 3},
    {"1<=1<2", TFormula::LogicalStructure, 5},
    {"1<2 НЕ 3<4", TFormula::LogicalStructure, 6},
    {"(1<2 И 3)<4", TFormula::LogicalStructure, 9},
    {"1<1/0", TFormula::NotFinite, 2},
    {"1/0<1", TFormula::NotFinite, 0},
    {"(1/0<1)", TFormula::NotFinite, 1},
    {"1<2 ИЛИ 3<4/0", TFormula::NotFinite, 10},
    {"1<ABC", TFormula::UnknownFunction, 5},
    {"1<2)", TFormula::LogicalStructure, 4},
};

// И binds tighter than ИЛИ: "1<2 ИЛИ 3>4 И 5>6" is true or (false and false), which is true, while
// reading from left to right would give false. Spaces inside a two-character sign do not split it,
// so "1 < > 1" is 1<>1 and false.
struct TruthCase {
    const char* text;
    bool value;
};

const TruthCase kTruths[] = {
    {"1<2 И 3>4", false},
    {"НЕ 1>2", true},
    {"1<2 ИЛИ 3>4 И 5>6", true},
    {"1>2 ИЛИ 3<4 И 5<6", true},
    {"(1<2) И (3<4)", true},
    {"НЕ (1<2 И 3<4)", false},
    {"1<2 и 2<3", true},
    {"1<=1", true},
    {"2>=3", false},
    {"1<>2", true},
    {"1 < > 1", false},
    {"1=1", true},
    {"1 = 2", false},
    {"1+1=2", true},
    {"ПИ > 3", true},
    {"-1 < 0", true},
    // A run of НЕ negates once per word.
    {"НЕ НЕ 1<2", true},
};

}  // namespace

TEST(FormulaEvaluator, ArithmeticValues)
{
    for (const ValueCase& c : kValues) {
        TFormula f;
        f.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.MistakeCode(), 0) << c.text;
        EXPECT_EQ(f.MistakePosition(), 0) << c.text;
        EXPECT_FALSE(f.IsBoolean()) << c.text;
        EXPECT_NEAR(f.FloatResult(), c.value, 1e-9) << c.text;
    }
}

TEST(FormulaEvaluator, MistakesWithTheirPositions)
{
    for (const MistakeCase& c : kMistakes) {
        TFormula f;
        f.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.MistakeCode(), c.code) << c.text;
        EXPECT_EQ(f.MistakePosition(), c.position) << c.text;
    }
}

TEST(FormulaEvaluator, LogicalValues)
{
    for (const TruthCase& c : kTruths) {
        TFormula f;
        f.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(f.MistakeCode(), 0) << c.text << " at " << f.MistakePosition();
        EXPECT_TRUE(f.IsBoolean()) << c.text;
        EXPECT_EQ(f.BoolResult(), c.value) << c.text;
    }
}

TEST(FormulaEvaluator, TangentNearItsPoleIsLargeButNoMistake)
{
    TFormula f;
    f.setText(QStringLiteral("TG(ПИ/2)"));
    EXPECT_EQ(f.MistakeCode(), 0);
    // The double nearest to pi/2 is not the pole itself, so the tangent is about 1.6e16 and
    // finite, unlike CTG(0).
    EXPECT_GT(std::abs(f.FloatResult()), 1e15);
}

TEST(FormulaEvaluator, ResultsKeptOrClearedAfterMistakes)
{
    TFormula f;
    f.setText(QStringLiteral("5"));
    f.setText(QStringLiteral("2&3"));
    EXPECT_EQ(f.MistakeCode(), TFormula::ForbiddenChar);
    EXPECT_FALSE(f.IsBoolean());
    // A forbidden character leaves the number of the previous text in place, while 1/0 below
    // resets it to 0.
    EXPECT_EQ(f.FloatResult(), 5);
    f.setText(QStringLiteral("1/0"));
    EXPECT_EQ(f.FloatResult(), 0);

    f.setText(QStringLiteral("1<2"));
    EXPECT_TRUE(f.BoolResult());
    f.setText(QStringLiteral("1<2<3"));
    EXPECT_EQ(f.MistakeCode(), TFormula::LogicalStructure);
    EXPECT_TRUE(f.BoolResult());
    // An arithmetic text leaves the truth as it was, and the other way round.
    f.setText(QStringLiteral("7"));
    EXPECT_TRUE(f.BoolResult());
    // A comparison with a side that is not finite clears the truth to false but does not touch the
    // number, still 7 from the text before.
    f.setText(QStringLiteral("1<1/0"));
    EXPECT_FALSE(f.BoolResult());
    EXPECT_EQ(f.FloatResult(), 7);

    // The logical mark keeps what was found before the forbidden character.
    f.setText(QStringLiteral("1<2 & 3"));
    EXPECT_TRUE(f.IsBoolean());
    EXPECT_EQ(f.MistakePosition(), 5);
}

TEST(FormulaEvaluator, DeepNestingAndLongTextsEndInAMistake)
{
    const auto nested = [](int n, const QString& inner) -> QString {
        return QString(n, u'(') + inner + QString(n, u')');
    };
    struct Case {
        QString text;
        int code;
        int position;
    };
    // The nesting limit itself is accepted and the first parenthesis beyond it is the mistake; SIN
    // in front moves that parenthesis by three, to kMaxNesting + 4. A text of kMaxLength ones
    // fits, but its value overflows a double, hence NotFinite. "1<2 И " is six characters, so
    // kMaxLength / 6 + 1 copies are too long, and the position is the first character past the
    // limit. Position 0 in a failing case means that the loop below does not compare it.
    const QList<Case> cases = {
        {nested(TFormula::kMaxNesting, QStringLiteral("1")), 0, 0},
        {nested(TFormula::kMaxNesting + 1, QStringLiteral("1")), TFormula::TooComplex, TFormula::kMaxNesting + 1},
        {QStringLiteral("SIN") + nested(TFormula::kMaxNesting + 1, QStringLiteral("1")), TFormula::TooComplex,
         TFormula::kMaxNesting + 4},
        {nested(TFormula::kMaxNesting, QStringLiteral("1<2")), 0, 0},
        {nested(TFormula::kMaxNesting + 1, QStringLiteral("1<2")), TFormula::TooComplex,
         TFormula::kMaxNesting + 1},
        {QStringLiteral("1<") + nested(5000, QStringLiteral("1")), TFormula::TooComplex, 0},
        {QString(5000, u'('), TFormula::TooComplex, 0},
        {QString(TFormula::kMaxLength, u'1'), TFormula::NotFinite, 0},
        {QStringLiteral("1+").repeated(TFormula::kMaxLength / 2 - 1) + u'1', 0, 0},
        {QStringLiteral("1<2 И ").repeated(TFormula::kMaxLength / 6 + 1) + QStringLiteral("1<2"), TFormula::TooComplex,
         TFormula::kMaxLength + 1},
        {QStringLiteral("НЕ ").repeated(1000) + QStringLiteral("1<2"), 0, 0},
    };
    for (const Case& c : cases) {
        TFormula f;
        f.setText(c.text);
        EXPECT_EQ(f.MistakeCode(), c.code) << c.text.left(40).toStdString();
        if (c.position) {
            EXPECT_EQ(f.MistakePosition(), c.position) << c.text.left(40).toStdString();
        }
    }
    TFormula sum;
    sum.setText(QStringLiteral("1+").repeated(TFormula::kMaxLength / 2 - 1) + u'1');
    EXPECT_EQ(sum.FloatResult(), TFormula::kMaxLength / 2);
}

TEST(FormulaEvaluator, SubstitutedValuesReadAsOneOperandInAnyLocale)
{
    // The default locale belongs to the whole process and is put back at the end. The checks
    // between use EXPECT, because a failing ASSERT would leave the test before that line.
    const QLocale before;
    // Russian writes a decimal comma, so a number formatted by the default locale would come out
    // as 1234,5 instead of the 1234.5 expected below.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FormulaNumber(-3), "(-3)");
    EXPECT_EQ(FormulaNumber(1234.5), "(1234.5)");
    EXPECT_EQ(FormulaNumber(0.1 + 0.2), "(0.3)");
    EXPECT_EQ(FormulaNumber(-0.0), "(0)");
    EXPECT_EQ(FormulaNumber(1e9), "(1000000000)");

    struct Case {
        const char* text;
        double summ;
        double value;
    };
    const Case cases[] = {
        {"2*Сумма", -3, -6},
        {"Сумма-Сумма", -3, 0},
        {"0,3 * Сумма", 1000, 300},
        {"Сумма/Сумма", 0.5, 1},
    };
    for (const Case& c : cases) {
        TFormula f;
        // The parentheses around a substituted value matter for negative ones: 2*Сумма with -3
        // becomes 2*(-3) = -6, whereas 2*-3 is a MisplacedOperator.
        f.setText(SubstituteFormulaWords(QString::fromUtf8(c.text), {{QStringLiteral("Сумма"), c.summ}}));
        EXPECT_EQ(f.MistakeCode(), 0) << c.text;
        EXPECT_DOUBLE_EQ(f.FloatResult(), c.value) << c.text;
    }
    // The longer word first keeps each its own value.
    EXPECT_EQ(SubstituteFormulaWords(QStringLiteral("РасходСНДС+Расход"),
                                     {{QStringLiteral("РасходСНДС"), 1}, {QStringLiteral("Расход"), 2}}),
              "(1)+(2)");
    // A value that is not finite fails the formula instead of reading as 0.
    TFormula inf;
    inf.setText(SubstituteFormulaWords(QStringLiteral("Сумма"), {{QStringLiteral("Сумма"), INFINITY}}));
    EXPECT_EQ(inf.MistakeCode(), TFormula::NotFinite);
    QLocale::setDefault(before);
}
