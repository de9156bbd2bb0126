/*
 * Renders a fresh OrdersQuery to text; no setter narrows its defaults.
 */
#include "journal/OrdersListQuery.h"

#include "journal/OrdersQuery.h"

namespace kv {

QString BuildOrdersListQuery(bool internetServer)
{
    return OrdersQuery(internetServer).render().text;
}

}  // namespace kv
