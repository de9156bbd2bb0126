// The formula evaluator: checks and evaluates one formula text.
//
// A formula is arithmetic (decimal numbers with a point or a comma, + - * /,
// parentheses and the named one-argument functions) or logical
// (comparisons of arithmetic sides joined by the words И, ИЛИ and НЕ, in any
// case). It knows no variables: the caller writes the values into the text
// first (FormulaNumber), assigns the text and reads the result:
//
//   TFormula f;
//   f.setText(SubstituteFormulaWords(text, {{"Сумма", summ}}));
//   if (f.MistakeCode() == 0) value = f.FloatResult();
//
// Assigning a text checks, compiles and evaluates it at once; nothing else
// survives between two assignments. A faulty text never throws: it gives a
// code (TFormula::Mistake) and the 1-based position of the fault in the text
// as assigned, blanks counted.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kv {

class TFormula {
public:
    enum Mistake : int {
        NoMistake = 0,
        ForbiddenChar = 1,        // one of & ^ ! # $ ? { } typed
        UnknownFunction = 2,      // a name not in the function table; a separator inside a name
        SecondSeparator = 3,      // a second decimal separator in one number
        MissingOperator = 4,      // an operand right after an operand
        UnpairedParenthesis = 5,  // a ")" without "(", or a "(" not closed
        MisplacedOperator = 6,    // an operator at the start, after another, before ")" or at the end
        LogicalStructure = 7,     // a comparison or a logical word out of place
        NotFinite = 8,            // a division by zero, a function outside its domain, an overflow
        TooComplex = 9,           // longer than kMaxLength or nested deeper than kMaxNesting
    };

    // Limits of a text: beyond them the text gives TooComplex instead of
    // being evaluated (a stored formula holds 255 characters).
    static constexpr int kMaxLength = 4000;
    static constexpr int kMaxNesting = 100;

    const QString& Text() const { return m_text; }
    // Stores the text and evaluates it; every other property then describes
    // it. After a forbidden character or a logical structure fault both
    // results keep their earlier values; after any other fault the result of
    // the kind evaluated is 0 or false.
    void setText(const QString& text);

    // The text is logical: it holds a comparison sign or one of И, ИЛИ, НЕ.
    bool IsBoolean() const { return m_isBoolean; }
    double FloatResult() const { return m_floatResult; }
    bool BoolResult() const { return m_boolResult; }
    int MistakeCode() const { return m_mistakeCode; }
    // 1-based position of the fault in the text as assigned; 0 without a
    // fault, and for a failed evaluation of an arithmetic text.
    int MistakePosition() const { return m_mistakePos; }

private:
    QString m_text;
    bool m_isBoolean = false;
    double m_floatResult = 0;
    bool m_boolResult = false;
    int m_mistakeCode = 0;
    int m_mistakePos = 0;
};

// A value as a formula takes it: "(value)" in a fixed decimal form with a
// point, whatever the locale, so that a negative value after an operator
// ("2*(-3)") and a value beside a digit are read as one operand. A value
// that is not finite gives a text that fails with NotFinite.
QString FormulaNumber(double value);

// The text with every occurrence of each word replaced by its value
// (FormulaNumber), word after word in the order given (case-sensitive).
QString SubstituteFormulaWords(QString text, const QList<QPair<QString, double>>& values);

// What a mistake code means, for the user: "неизвестная функция".
QString FormulaMistakeText(int code);

}  // namespace kv
