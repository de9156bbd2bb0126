// Fuzz target: the formula evaluator.
//
// Whatever the text, assigning it must not crash, recurse without bound or
// take long; the code is 0 to 9 and the position lies in the text. A correct
// arithmetic formula has a finite value, which the same formula in
// parentheses repeats and with a minus before them negates; a correct
// logical formula is negated by НЕ before it in parentheses.
#include "clients/FormulUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using kv::TFormula;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TFormula f;
    f.setText(text);
    if (f.MistakeCode() < 0 || f.MistakeCode() > TFormula::TooComplex)
        std::abort();
    if (f.MistakePosition() < 0 || f.MistakePosition() > std::max<qsizetype>(text.size(), TFormula::kMaxLength + 1))
        std::abort();
    if ((f.MistakeCode() == 0) != (f.MistakePosition() == 0) && f.MistakeCode() != TFormula::NotFinite)
        std::abort();
    if (f.MistakeCode() != 0)
        return 0;

    TFormula again;
    if (!f.IsBoolean()) {
        if (!std::isfinite(f.FloatResult()))
            std::abort();
        again.setText(QStringLiteral("(") + text + QStringLiteral(")"));
        if (again.MistakeCode() != TFormula::TooComplex &&
            (again.MistakeCode() != 0 || again.IsBoolean() || again.FloatResult() != f.FloatResult()))
            std::abort();
        again.setText(QStringLiteral("-(") + text + QStringLiteral(")"));
        if (again.MistakeCode() != TFormula::TooComplex &&
            (again.MistakeCode() != 0 || again.FloatResult() != 0.0 - f.FloatResult()))
            std::abort();
    } else {
        again.setText(QStringLiteral("НЕ (") + text + QStringLiteral(")"));
        if (again.MistakeCode() != TFormula::TooComplex &&
            (again.MistakeCode() != 0 || !again.IsBoolean() || again.BoolResult() == f.BoolResult()))
            std::abort();
    }
    return 0;
}
