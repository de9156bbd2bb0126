// The price book of hourly and distance work: vehicle types (ТС) with their
// default rates, delivery and minimum times, and the named tariffs of each
// type (Тарифы). Rows are never removed: a deleted type or tariff is made
// inactive, so that orders keep pointing at it. An order's own tariff is an
// inactive row of type -1.
#pragma once

#include "platform/db/Money.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

namespace kv {

class AppContext;

// The client's and the performer's rates per hour, per kilometre and per
// each of the two further units (their names are settings).
struct HourlyRates {
    Money hour, km, unit1, unit2;
    Money workerHour, workerKm, workerUnit1, workerUnit2;

    friend bool operator==(const HourlyRates&, const HourlyRates&) = default;
};

struct VehicleType {
    int ID = 0;
    QString Name;
    int DeliveryMinutes = 0;  // ВремяПодачи
    int MinimumMinutes = 0;   // Минимал
    HourlyRates Rates;
};

struct Tariff {
    int ID = 0;
    int AutoType_ID = 0;  // the vehicle type; -1 for an order's own tariff
    QString Name;
    HourlyRates Rates;
};

// The type of an order's own tariff.
inline constexpr int kOrderTariffType = -1;

class VehicleTypeStore {
public:
    explicit VehicleTypeStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active types by name.
    QList<catalogue::Row> List();
    // The row; ID 0 when there is none.
    VehicleType Load(int id);
    // Stores a new type (ID 0, then set to the new key) or a stored one,
    // unless its name is empty or another active type has it.
    Refusal Save(VehicleType& t);
    // The same for a card that read the stored type as loaded: a field the
    // card left as it read it takes what is stored now, so what another
    // workstation stored there since is kept.
    Refusal Save(VehicleType& t, const VehicleType& loaded);
    // Makes the type inactive; needs the right ACCESS_EDITOR_TYPE_DEL.
    Refusal Delete(int id);
    // A new type named name with the rates and times of the source and a
    // copy of each of its active tariffs; the name is checked as the card
    // checks it. newId receives the new key.
    Refusal Duplicate(int sourceId, const QString& name, int* newId = nullptr);

    // The active tariffs of a type by name.
    QList<catalogue::Row> Tariffs(int typeId);
    Tariff LoadTariff(int id);
    // Stores a tariff of its type, unless its name is empty or another
    // active tariff of the type has it. An order's tariff (orderTariff) is
    // stored inactive when new.
    Refusal SaveTariff(Tariff& t, bool orderTariff = false);
    // The same for a card that read the stored tariff as loaded (see Save).
    Refusal SaveTariff(Tariff& t, const Tariff& loaded, bool orderTariff = false);
    // Makes the tariff inactive; needs the right ACCESS_EDITOR_TARF_DEL.
    Refusal DeleteTariff(int id);

private:
    Refusal save(VehicleType& t, const VehicleType* loaded);
    Refusal saveTariff(Tariff& t, bool orderTariff, const Tariff* loaded);

    AppContext& m_ctx;
};

}  // namespace kv
