// A number cell of a report read back; a sentinel for any other value.
#pragma once

#include "platform/office/Spreadsheet.h"

#include <variant>

namespace kv::test {

inline double num(office::Sheet& s, office::Cell c)
{
    const office::Value v = s.value(c);
    return std::holds_alternative<double>(v) ? std::get<double>(v) : -99999.0;
}

}  // namespace kv::test
