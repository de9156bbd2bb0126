// The tracking service's units bound to the company's vehicles (Авто.
// Wialon_ID): a unit to at most one vehicle, a vehicle to at most one unit.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace tracker {

// The vehicle a unit is bound to.
struct BoundVehicle {
    int id = 0;
    QString make;
    QString number;
};
std::optional<BoundVehicle> VehicleOfUnit(AppContext& ctx, const QString& unitId);

// A change of a unit's binding: a vehicle to bind, or -1 to unbind.
struct BindingChange {
    QString unitId;
    int vehicleId = -1;
};
// Stores the changes at once: each unit first loses its vehicle, then gets
// the new one (which loses any unit it had).
void SaveBindings(AppContext& ctx, const QList<BindingChange>& changes);

// The tracking service token of the signed-in user, in the secret store.
QString TokenKey(const AppContext& ctx);

}  // namespace tracker
}  // namespace kv
