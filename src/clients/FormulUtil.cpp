#include "clients/FormulUtil.h"

#include <QStringView>

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace kv {

namespace {

// The working fault: a code and a position. Inside the pipeline a position
// counts the characters of the blank-free text, each internal operator
// counting as the width of what it replaced (expandedWidth).
struct Fault {
    int code = 0;
    int pos = 0;
};

// The internal one-character operators that the rewriting writes for the
// logical words and the two-character comparisons; none can be typed.
constexpr QChar kAnd = u'&';     // И
constexpr QChar kOr = u'^';      // ИЛИ
constexpr QChar kNot = u'!';     // НЕ
constexpr QChar kLessEq = u'$';  // <=
constexpr QChar kGreaterEq = u'?';  // >=
constexpr QChar kNotEq = u'#';   // <>

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isForbidden(QChar c)
{
    return QStringView(u"&^!#$?<>={}").contains(c);
}

bool isLogicalOperator(QChar c)
{
    return QStringView(u"&^!#$?<>=").contains(c);
}

bool isComparison(QChar c)
{
    return QStringView(u"#$<=>?").contains(c);
}

// The width in the text as typed (blanks left out) of a piece of the
// rewritten text.
int expandedWidth(QStringView piece)
{
    int width = int(piece.size());
    for (QChar c : piece) {
        if (c == kNotEq || c == kLessEq || c == kGreaterEq || c == kNot)
            width += 1;
        else if (c == kOr)
            width += 2;
    }
    return width;
}

// A pipeline position as a position in the text as assigned: the index of
// the n-th character that is not a blank; the text's length when there are
// fewer; 0 stays 0.
int sourcePosition(const QString& text, int n)
{
    if (n <= 0)
        return 0;
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u' ' && ++seen == n)
            return int(i + 1);
    }
    return int(text.size());
}

// ---- Functions -------------------------------------------------------------

using Function = double (*)(double);

double fnSin(double x) { return std::sin(x); }
double fnCos(double x) { return std::cos(x); }
double fnTan(double x) { return std::tan(x); }
double fnCot(double x) { return 1.0 / std::tan(x); }
double fnLog(double x) { return std::log10(x); }
double fnLn(double x) { return std::log(x); }
double fnSqrt(double x) { return std::sqrt(x); }
double fnExp(double x) { return std::exp(x); }
double fnNull(double) { return 0.0; }
double fnPi(double) { return std::numbers::pi; }

// A name (upper case) to its routine; nullptr for a name not in the table.
Function formulaFunction(QStringView name)
{
    struct Entry {
        const char16_t* name;
        Function f;
    };
    static constexpr Entry table[] = {
        {u"СИНУС", fnSin}, {u"SIN", fnSin},   {u"КОСИНУС", fnCos}, {u"COS", fnCos},
        {u"TG", fnTan},    {u"CTG", fnCot},   {u"LOG", fnLog},     {u"LN", fnLn},
        {u"КОРЕНЬ", fnSqrt}, {u"SQRT", fnSqrt}, {u"ЭКСП", fnExp}, {u"EXP", fnExp},
        {u"NULL", fnNull}, {u"ПИ", fnPi},
    };
    for (const Entry& e : table)
        if (name == QStringView(e.name))
            return e.f;
    return nullptr;
}

// ---- Rewriting -------------------------------------------------------------

// Writes the logical words and the two-character comparisons as internal
// operators, drops the blanks and upper-cases the letters. Blanks do not end a
// word: letters on both sides of a blank join into one. Sets logical when it
// finds a comparison sign or a logical word (also when it stops on a fault).
// Code 1 carries the position in the text as assigned.
Fault rewrite(const QString& source, QString& out, bool& logical)
{
    const QString text = source + u' ';
    const qsizetype last = text.size() - 1;
    QString word;
    out.clear();
    logical = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u'-' || c == u'/' ||
            isAsciiDigit(c)) {
            if (word == u"И" || word == u"ИЛИ" || word == u"НЕ") {
                out += word == u"И" ? kAnd : word == u"ИЛИ" ? kOr : kNot;
                logical = true;
                word.clear();
            }
            if (c == u' ' && i != last)
                continue;
            out += word;
            word.clear();
            if (c != u' ')
                out += c;
        } else if (c == u'<') {
            out += word;
            word = QStringLiteral("<");
            logical = true;
        } else if (c == u'>') {
            logical = true;
            if (word.endsWith(u'<')) {
                out += QStringView(word).chopped(1);
                out += kNotEq;
                word.clear();
            } else {
                out += word;
                word = QStringLiteral(">");
            }
        } else if (c == u'=') {
            logical = true;
            if (word.endsWith(u'<') || word.endsWith(u'>')) {
                const QChar op = word.endsWith(u'<') ? kLessEq : kGreaterEq;
                out += QStringView(word).chopped(1);
                out += op;
                word.clear();
            } else {
                out += word;
                word = QStringLiteral("=");
            }
        } else if (isForbidden(c)) {
            return {TFormula::ForbiddenChar, int(i + 1)};
        } else {
            word += c.toUpper();
        }
    }
    return {};
}

// The structure of a logical text: every comparison has a left side and is
// alone between two logical words, И and ИЛИ follow a complete comparison,
// НЕ stands before a comparison, and the text ends with a complete one.
Fault checkLogicalStructure(const QString& text)
{
    bool operand = false;
    bool comparison = false;
    int correction = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int at = int(i + 1);
        if (isComparison(c)) {
            if (c == kNotEq || c == kLessEq || c == kGreaterEq)
                correction += 1;
            if (comparison || !operand)
                return {TFormula::LogicalStructure, at + correction};
            comparison = true;
            operand = false;
        } else if (c == kAnd || c == kOr) {
            if (c == kOr)
                correction += 2;
            if (!(comparison && operand))
                return {TFormula::LogicalStructure, at + correction};
            comparison = operand = false;
        } else if (c == kNot) {
            correction += 1;
            if (operand || comparison)
                return {TFormula::LogicalStructure, at + correction};
            comparison = operand = false;
        } else if (c != u'(' && c != u')') {
            operand = true;
        }
    }
    if (!(comparison && operand))
        return {TFormula::LogicalStructure, int(text.size()) + correction};
    return {};
}

// ---- Arithmetic --------------------------------------------------------------

// What the check read last.
enum class Last { Start, Open, Operator, Number, Name, Close };

bool expectsOperand(Last last)
{
    return last == Last::Start || last == Last::Open || last == Last::Operator;
}

// Checks an arithmetic text (blank-free, upper case) and writes the form the
// evaluation reads: "." as the separator, "0" before a number that begins
// with one, every call as "{NAME(argument)}" and a bare name as a call with
// an empty argument. Positions are 1-based in this text.
Fault checkArithmetic(QStringView text, QString& out)
{
    out.clear();
    out.reserve(text.size() * 2);
    int depth = 0;
    QList<int> calls;  // per open call, the count of its own open parentheses
    Last last = Last::Start;
    bool separatorSeen = false;
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int at = int(i + 1);
        int code = 0;
        bool closeCall = false;
        if (c == u' ')
            continue;
        if (c == u'(') {
            ++depth;
            if (!calls.isEmpty() && last != Last::Name)
                ++calls.last();
            if (last == Last::Number || last == Last::Close) {
                code = TFormula::MissingOperator;
            } else if (last == Last::Name) {
                if (!formulaFunction(name))
                    code = TFormula::UnknownFunction;
                calls.append(1);
            }
            if (depth > TFormula::kMaxNesting)
                code = TFormula::TooComplex;
            last = Last::Open;
        } else if (c == u')') {
            if (last == Last::Name) {
                out += QStringLiteral("()}");
                if (!formulaFunction(name))
                    code = TFormula::UnknownFunction;
            }
            --depth;
            if (!calls.isEmpty())
                --calls.last();
            if (depth < 0)
                code = TFormula::UnpairedParenthesis;
            if (last == Last::Operator)
                code = TFormula::MisplacedOperator;
            if (!calls.isEmpty() && calls.last() == 0) {
                calls.removeLast();
                closeCall = true;
            }
            last = Last::Close;
        } else if (isAsciiDigit(c)) {
            if (last == Last::Name) {
                name += c;
            } else if (last != Last::Number) {
                if (!expectsOperand(last))
                    code = TFormula::MissingOperator;
                separatorSeen = false;
                last = Last::Number;
            }
        } else if (c == u',' || c == u'.') {
            if (last == Last::Name) {
                code = TFormula::UnknownFunction;
            } else {
                if (last != Last::Number) {
                    if (!expectsOperand(last))
                        code = TFormula::MissingOperator;
                    out += u'0';
                    separatorSeen = false;
                }
                if (separatorSeen)
                    code = TFormula::SecondSeparator;
                separatorSeen = true;
                last = Last::Number;
            }
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            if ((last == Last::Start || last == Last::Open) && c != u'-')
                code = TFormula::MisplacedOperator;
            if (last == Last::Name) {
                out += QStringLiteral("()}");
                if (!formulaFunction(name))
                    code = TFormula::UnknownFunction;
            }
            if (last == Last::Operator)
                code = TFormula::MisplacedOperator;
            last = Last::Operator;
        } else if (last == Last::Name) {
            name += c;
        } else {
            if (!expectsOperand(last))
                code = TFormula::MissingOperator;
            out += u'{';
            name = c;
            last = Last::Name;
        }
        if (code)
            return {code, at};
        out += c == u',' ? QChar(u'.') : c;
        if (closeCall)
            out += u'}';
    }
    const int end = int(text.size());
    if (last == Last::Name) {
        out += QStringLiteral("()}");
        if (!formulaFunction(name))
            return {TFormula::UnknownFunction, end};
    }
    if (last == Last::Operator)
        return {TFormula::MisplacedOperator, end};
    if (depth != 0)
        return {TFormula::UnpairedParenthesis, end};
    return {};
}

// Evaluates the text the check wrote. Precedence from the weakest: + and -;
// * and /; calls and parentheses; both levels left-associative; a leading
// minus subtracts its term from 0; an empty piece ("()") is 0. Any result
// that is not a finite number fails the evaluation.
class ArithmeticRun {
public:
    explicit ArithmeticRun(QStringView text) : m_s(text) {}

    // False when a value was not finite or the text was not in the checked
    // form.
    bool run(double& value)
    {
        value = expression();
        if (m_i != m_s.size())
            m_failed = true;
        if (m_failed)
            value = 0;
        return !m_failed;
    }

private:
    QChar peek() const { return m_i < m_s.size() ? m_s[m_i] : QChar(); }

    double finite(double v)
    {
        if (!std::isfinite(v))
            m_failed = true;
        return v;
    }

    double expression()
    {
        double v = 0;
        if (peek() == u')' || m_i >= m_s.size())
            return 0;
        if (peek() != u'-')
            v = term();
        while (!m_failed && (peek() == u'+' || peek() == u'-')) {
            const QChar op = m_s[m_i++];
            const double r = term();
            v = finite(op == u'+' ? v + r : v - r);
        }
        return v;
    }

    double term()
    {
        double v = factor();
        while (!m_failed && (peek() == u'*' || peek() == u'/')) {
            const QChar op = m_s[m_i++];
            const double r = factor();
            v = finite(op == u'*' ? v * r : v / r);
        }
        return v;
    }

    double factor()
    {
        if (m_failed)
            return 0;
        const QChar c = peek();
        if (isAsciiDigit(c) || c == u'.')
            return number();
        if (c == u'(') {
            ++m_i;
            const double v = expression();
            if (peek() != u')') {
                m_failed = true;
                return 0;
            }
            ++m_i;
            return v;
        }
        if (c == u'{') {
            const qsizetype open = m_s.indexOf(u'(', m_i);
            if (open < 0) {
                m_failed = true;
                return 0;
            }
            const Function f = formulaFunction(m_s.sliced(m_i + 1, open - m_i - 1));
            m_i = open + 1;
            const double argument = expression();
            if (!f || peek() != u')' || m_i + 1 >= m_s.size() || m_s[m_i + 1] != u'}') {
                m_failed = true;
                return 0;
            }
            m_i += 2;
            return m_failed ? 0 : finite(f(argument));
        }
        m_failed = true;
        return 0;
    }

    double number()
    {
        const qsizetype start = m_i;
        while (isAsciiDigit(peek()) || peek() == u'.')
            ++m_i;
        std::string digits = m_s.sliced(start, m_i - start).toLatin1().toStdString();
        if (digits.back() == '.')
            digits += '0';
        double v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (ec == std::errc::result_out_of_range) {
            // Too large fails; too small to tell from 0 is 0.
            const std::size_t whole = digits.find_first_not_of('0');
            if (whole != std::string::npos && digits[whole] != '.')
                m_failed = true;
            return 0;
        }
        if (ec != std::errc() || end != digits.data() + digits.size())
            m_failed = true;
        return finite(v);
    }

    QStringView m_s;
    qsizetype m_i = 0;
    bool m_failed = false;
};

// Checks and evaluates an arithmetic text; the fault's position is 1-based
// in it, or 0 for a failed evaluation.
Fault evaluateArithmetic(QStringView text, double& value)
{
    value = 0;
    QString checked;
    const Fault f = checkArithmetic(text, checked);
    if (f.code)
        return f;
    ArithmeticRun run(checked);
    if (!run.run(value))
        return {TFormula::NotFinite, 0};
    return {};
}

// ---- Logic -------------------------------------------------------------------

// The positions of the operator at depth 0 of a piece, the depth counted
// from the piece's right end (where the weakest operator of a left-
// associative chain stands), in the order they appear.
QList<qsizetype> splitPoints(QStringView piece, QChar op)
{
    QList<qsizetype> points;
    int depth = 0;
    for (qsizetype i = piece.size() - 1; i >= 0; --i) {
        const QChar c = piece[i];
        if (c == u')')
            ++depth;
        else if (c == u'(')
            --depth;
        else if (depth == 0 && c == op)
            points.prepend(i);
    }
    return points;
}

qsizetype lastComparison(QStringView piece)
{
    int depth = 0;
    for (qsizetype i = piece.size() - 1; i >= 0; --i) {
        const QChar c = piece[i];
        if (c == u')')
            ++depth;
        else if (c == u'(')
            --depth;
        else if (depth == 0 && isComparison(c))
            return i;
    }
    return -1;
}

bool holdsLogicalOperator(QStringView piece)
{
    for (QChar c : piece)
        if (isLogicalOperator(c))
            return true;
    return false;
}

// Evaluates a logical piece of the rewritten text. offset is the expanded
// width of the text before the piece, so that faults carry positions in the
// whole text. Precedence from the weakest: ИЛИ, И, НЕ, the comparison, the
// arithmetic of each side; sides are evaluated left before right and the
// first fault in reading order stops the evaluation.
Fault evaluateLogical(QStringView piece, int offset, int nesting, bool& result)
{
    result = false;
    for (const QChar op : {kOr, kAnd}) {
        const QList<qsizetype> points = splitPoints(piece, op);
        if (points.isEmpty())
            continue;
        qsizetype start = 0;
        bool combined = op == kAnd;
        for (qsizetype k = 0; k <= points.size(); ++k) {
            const qsizetype end = k < points.size() ? points[k] : piece.size();
            bool part = false;
            const Fault f = evaluateLogical(piece.sliced(start, end - start),
                                            offset + expandedWidth(piece.first(start)), nesting, part);
            if (f.code)
                return f;
            combined = op == kAnd ? (combined && part) : (combined || part);
            start = end + 1;
        }
        result = combined;
        return {};
    }

    // НЕ: a run of them negates once per word.
    int negations = 0;
    while (negations < piece.size() && piece[negations] == kNot)
        ++negations;
    if (negations > 0) {
        bool inner = false;
        const Fault f =
            evaluateLogical(piece.sliced(negations), offset + expandedWidth(piece.first(negations)), nesting, inner);
        if (f.code)
            return f;
        result = negations % 2 ? !inner : inner;
        return {};
    }

    const qsizetype k = lastComparison(piece);
    if (k >= 0) {
        const QStringView left = piece.first(k);
        const QStringView right = piece.sliced(k + 1);
        double values[2] = {0, 0};
        const QStringView sides[2] = {left, right};
        const int offsets[2] = {offset, offset + expandedWidth(piece.first(k + 1))};
        for (int s = 0; s < 2; ++s) {
            // A side is arithmetic; a logical part beside arithmetic is a fault
            // of the structure.
            if (holdsLogicalOperator(sides[s]))
                return {TFormula::LogicalStructure, offsets[s] + expandedWidth(sides[s])};
            Fault f = evaluateArithmetic(sides[s], values[s]);
            if (f.code) {
                f.pos += offsets[s];
                return f;
            }
        }
        const double a = values[0];
        const double b = values[1];
        switch (piece[k].unicode()) {
        case u'#': result = a != b; break;
        case u'$': result = a <= b; break;
        case u'<': result = a < b; break;
        case u'=': result = a == b; break;
        case u'>': result = a > b; break;
        case u'?': result = a >= b; break;
        default: break;
        }
        return {};
    }

    // A parenthesised logical part, or arithmetic where a truth is expected.
    if (!holdsLogicalOperator(piece) || !piece.startsWith(u'(') || !piece.endsWith(u')') || piece.size() < 2)
        return {TFormula::LogicalStructure, offset + expandedWidth(piece)};
    if (nesting >= TFormula::kMaxNesting)
        return {TFormula::TooComplex, offset + 1};
    return evaluateLogical(piece.sliced(1, piece.size() - 2), offset + 1, nesting + 1, result);
}

}  // namespace

void TFormula::setText(const QString& text)
{
    m_text = text;
    if (text.size() > kMaxLength) {
        m_isBoolean = false;
        m_floatResult = 0;
        m_mistakeCode = TooComplex;
        m_mistakePos = kMaxLength + 1;
        return;
    }

    QString rewritten;
    bool logical = false;
    Fault fault = rewrite(text, rewritten, logical);
    if (!fault.code && logical)
        fault = checkLogicalStructure(rewritten);
    m_isBoolean = logical;
    if (fault.code) {
        // The results keep their earlier values.
        m_mistakeCode = fault.code;
        m_mistakePos = fault.code == ForbiddenChar ? fault.pos : sourcePosition(text, fault.pos);
        return;
    }

    if (logical) {
        bool result = false;
        fault = evaluateLogical(rewritten, 0, 0, result);
        m_boolResult = fault.code ? false : result;
    } else {
        double result = 0;
        fault = evaluateArithmetic(rewritten, result);
        m_floatResult = fault.code ? 0 : result;
    }
    m_mistakeCode = fault.code;
    m_mistakePos = fault.code ? sourcePosition(text, fault.pos) : 0;
}

QString FormulaNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("(1/0)");
    // Fixed notation with enough decimals for money and percents; trailing
    // zeros dropped.
    QString s = QString::number(value, 'f', 10);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == u"-0")
        s = QStringLiteral("0");
    return u'(' + s + u')';
}

QString SubstituteFormulaWords(QString text, const QList<QPair<QString, double>>& values)
{
    for (const auto& [word, value] : values)
        if (!word.isEmpty())
            text.replace(word, FormulaNumber(value));
    return text;
}

QString FormulaMistakeText(int code)
{
    switch (code) {
    case TFormula::NoMistake: return {};
    case TFormula::ForbiddenChar: return QStringLiteral("недопустимый символ");
    case TFormula::UnknownFunction: return QStringLiteral("неизвестная функция");
    case TFormula::SecondSeparator: return QStringLiteral("лишний десятичный разделитель");
    case TFormula::MissingOperator: return QStringLiteral("пропущен знак действия");
    case TFormula::UnpairedParenthesis: return QStringLiteral("непарная скобка");
    case TFormula::MisplacedOperator: return QStringLiteral("лишний или неуместный знак действия");
    case TFormula::LogicalStructure: return QStringLiteral("ошибка в логическом выражении");
    case TFormula::NotFinite: return QStringLiteral("деление на ноль или недопустимое значение функции");
    case TFormula::TooComplex: return QStringLiteral("слишком длинная или сложная формула");
    default: return QStringLiteral("ошибка в формуле");
    }
}

}  // namespace kv
