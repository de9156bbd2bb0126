// The one SELECT text that the orders journal and the reports over chosen
// orders start from. Its readers cut column groups out of it by exact text
// replacement, so its exact form (item order, ", " and " and " separators, no
// line breaks) is a contract.
#pragma once

#include <QString>

namespace kv {

QString BuildOrdersListQuery(bool internetServer);

}  // namespace kv
