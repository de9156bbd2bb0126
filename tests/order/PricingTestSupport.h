// What the pricing tests share.
#pragma once

#include "platform/db/Money.h"

namespace kv::test {

// Roubles as typed, into money.
inline Money pricingRub(double r)
{
    return Money::fromDouble(r);
}

}  // namespace kv::test
