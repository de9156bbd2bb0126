// The central bank's daily list and typed amounts of any bytes: the readers
// do not crash, a quote read has a positive nominal and a finite value, an
// amount read writes back as an amount that reads the same.
//
// Input: the first byte chooses the reader; the rest is the XML answer
// (bytes as they come) or a typed text (UTF-8, invalid bytes replaced).
#include "order/CurrencyInsurance.h"
#include "order/OrderPricing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "pricing_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 50000)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        for (const char* code : {"USD", "EUR"}) {
            const std::optional<kv::CurrencyQuote> q = kv::ParseDailyRates(rest, QString::fromLatin1(code));
            if (q) {
                require(q->nominal > 0, "a positive nominal");
                require(std::isfinite(q->value), "a finite value");
                require(std::isfinite(q->unitRate()), "a finite rate");
            }
        }
    } else {
        const QString text = QString::fromUtf8(rest);
        if (const std::optional<kv::Money> m = kv::ParseAmount(text)) {
            const std::optional<kv::Money> again = kv::ParseAmount(m->toDecimalString());
            require(again && *again == *m, "an amount reads back as itself");
        }
        kv::ParseQuantity(text);
    }
    return 0;
}
