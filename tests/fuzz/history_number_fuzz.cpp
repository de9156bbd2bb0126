// Fuzz target: the volumes and weights of the performer order history.
//
// HistoryNumber must not crash on any text; a number it gives is finite, and
// the same text with its decimal comma written as a point, or with spaces
// around it, gives the same number.
#include "dispatch/OrdersHistory.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<double> v = kv::HistoryNumber(text);
    if (!v)
        return 0;
    if (!std::isfinite(*v))
        std::abort();
    QString point = text;
    point.replace(u',', u'.');
    const std::optional<double> again = kv::HistoryNumber(QStringLiteral("  ") + point + QStringLiteral(" "));
    if (!again || *again != *v)
        std::abort();
    return 0;
}
