// An order priced by hand (no rate on either side, a typed sum) gets a
// fixed rate of its own holding the typed sums, named after the order
// ("Тариф по заказу № 125") and kept inactive, so that the lists never offer
// it. The rate refers to the order by its number, so the order must be
// stored; an order that is not stored yet is never stored for it here: the
// rate is made when the caller runs this again after the user's own save.
#pragma once

#include <QString>

namespace kv {

class AppContext;
class OrderPricing;
namespace db {
class Database;
}

enum class OwnRateResult {
    NotNeeded,    // the order has rates, or both sums are 0
    KeptForSave,  // the order is not stored yet
    Created,      // the rate is stored and is now the order's fixed rate
};

OwnRateResult CreateOrderFixTarif(AppContext& ctx, OrderPricing& pricing, int orderId, const QString& numberText);

// The stored own rate of that name (a fixed rate with fixTarif, a tariff
// otherwise); 0 when there is none yet. Order numbers restart (each year,
// each firm), so several orders' rates may bear one name: the order's is
// keptId, the row it points at, when that row bears the name; else the
// newest inactive row of the name that no order points at (made for this
// order, which is not stored with it yet); else, with anyRow, the first row
// of the name.
int OrderOwnRateId(db::Database& db, bool fixTarif, const QString& name, int keptId, bool anyRow);

}  // namespace kv
