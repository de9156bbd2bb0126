// The one SELECT text that the orders journal and the reports over chosen
// orders start from: every column group, no condition (OrdersQuery renders
// it). Readers that cut column groups out of it by exact text replacement
// rely on its exact form (item order, ", " and " and " separators, no line
// breaks); new readers build their statement with OrdersQuery instead.
#pragma once

#include <QString>

namespace kv {

QString BuildOrdersListQuery(bool internetServer);

}  // namespace kv
