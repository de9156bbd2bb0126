// Fuzz target: Money::parse and the decimal text of an amount.
//
// Whatever the text, parse must not crash or overflow; an amount it accepts
// reads back the same from its decimal text, with a comma and with blanks.
// Any 64-bit kopeck value survives the same round trip.
#include "platform/db/Money.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using kv::Money;
    auto roundTrips = [](Money m) {
        const QString text = m.toDecimalString();
        Money back;
        if (!Money::parse(text, &back) || back != m)
            std::abort();
        QString comma = text;
        comma.replace(u'.', u',');
        if (!Money::parse(QStringLiteral(" ") + comma + QStringLiteral(" "), &back) || back != m)
            std::abort();
    };

    Money m;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Money::parse(text, &m))
        roundTrips(m);

    if (size >= 8) {
        std::int64_t k = 0;
        std::memcpy(&k, data, 8);
        roundTrips(Money::fromKopecks(k));
    }
    return 0;
}
