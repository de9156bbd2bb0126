// What binds drivers to vehicles: a driver's main vehicle (Водители.Авто_ID,
// -1 none) and his further vehicles (rows of Привязки, each vehicle once per
// driver). The vehicle card lists, and the order window offers, the drivers
// bound to a vehicle either way. Only active vehicles are offered or listed,
// never the placeholder row.
#pragma once

#include "fleet/Vehicles.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

class BindingStore {
public:
    explicit BindingStore(AppContext& ctx) : m_ctx(ctx) {}

    // The driver's main vehicle, when it is active.
    std::optional<VehicleRow> MainVehicle(int driverId);
    // The vehicles offered as the driver's main vehicle: every active one
    // but his further vehicles and his current main vehicle (mainId, 0 for
    // none).
    QList<VehicleRow> MainOffer(int driverId, int mainId);
    // Chooses the driver's main vehicle, or none with -1 (needs the right to
    // change drivers; logged).
    Refusal SetMainVehicle(int driverId, int vehicleId);

    // The driver's further vehicles that are active, by make and number.
    QList<VehicleRow> FurtherVehicles(int driverId);
    // The active vehicles that can be bound further: not the main one
    // (mainId) and not bound already.
    QList<VehicleRow> FurtherOffer(int driverId, int mainId);
    // Stores the further vehicles as the list holds them: rows of vehicles
    // still listed stay as they are, the others go, new ones are added; the
    // main vehicle and inactive vehicles are left out. In one transaction,
    // logged with the driver's text curName (needs the right to change
    // drivers).
    Refusal SaveFurther(int driverId, const QList<int>& vehicles, const QString& curName);

    // The vehicle card's "Привязать": binds a further driver to the vehicle
    // (needs the right to change the vehicle's links; logged with the
    // vehicle's number). A driver already bound to it is not bound twice.
    Refusal BindDriver(int vehicleId, int driverId, bool vehicleCreatedHere = false);

private:
    AppContext& m_ctx;
};

}  // namespace kv
