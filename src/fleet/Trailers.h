// Trailers (Прицепы): each attached to at most one vehicle through Auto_ID
// (-1 none), and a vehicle pulls one trailer at a time. A trailer is never
// removed, only made inactive; its number is unique among the active ones.
// The row with ID 1 stands for "no trailer" on orders and is never offered.
//
// The store holds what the trailer card, the trailer list, the trailer
// picker and the vehicle card do to the table. Every value is bound; the
// rights are checked here.
#pragma once

#include "fleet/FleetValues.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppContext;

namespace trailer_limits {
inline constexpr int Make = 30;      // ПрицепМарка
inline constexpr int Number = 30;    // ПрицепНомер
inline constexpr int District = 100; // Стоянка
inline constexpr int DOPOG = 30;
inline constexpr int SanInfo = 255;
}  // namespace trailer_limits

struct Trailer {
    int ID = 0;
    QString Make;           // ПрицепМарка
    QString Number;         // ПрицепНомер
    QString District;       // Стоянка
    QString Length, Width, Height, Capacity;  // as typed
    QString Pallets;        // КЕ
    QString DOPOG;
    TickedDate DOPOGDate;
    QString SanInfo;        // "Санитарная обработка:"
    TickedDate San;
    int AutoID = -1;        // the vehicle it is attached to, -1 none

    QString text() const { return VehicleText(Make, Number); }
};

struct TrailerRow {
    int ID = 0;
    QString Make;
    QString Number;

    QString text() const { return VehicleText(Make, Number); }
};

// The trailer a vehicle pulls, as the vehicle card's label shows it:
// "/ Марка [Номер]".
struct AttachedTrailer {
    int ID = 0;
    QString label;
};

class TrailerStore {
public:
    explicit TrailerStore(AppContext& ctx) : m_ctx(ctx) {}

    std::optional<Trailer> Load(int id);
    bool Editable(int id) const;

    // The card's save: the rights, a ticked date without a date, the required
    // make and number, the numbers, a number held by another active trailer;
    // then the row with a log row. A new trailer with AutoID set is attached
    // to that vehicle, which lets go of any other trailer at once (that
    // needs the right to change the vehicle, unless vehicleCreatedHere: the
    // vehicle card that asks has just created the vehicle).
    Refusal Save(Trailer& t, bool vehicleCreatedHere = false);

    QList<TrailerRow> List();
    // Makes the trailer inactive (needs ACCESS_EDITOR_TLR_DEL).
    Refusal Delete(int id);

    // The first active trailer attached to the vehicle.
    std::optional<AttachedTrailer> Attached(int vehicleId);
    // The active vehicle the trailer is attached to, as "Марка [Номер]".
    std::optional<QString> CurrentVehicle(int trailerId);

    // Attaches the trailer to the vehicle (-1: to none) in one transaction:
    // any other trailer of that vehicle is let go, and the trailer leaves
    // the vehicle it was attached to. fromVehicleCard: asked by the vehicle
    // card (needs the right to change the vehicle, or vehicleCreatedHere),
    // else by the trailer list (needs ACCESS_EDITOR_TLR_EDIT). Logged.
    Refusal Attach(int trailerId, int vehicleId, bool fromVehicleCard, bool vehicleCreatedHere = false);
    // Lets go of every trailer attached to the vehicle (the vehicle card's
    // "Отменить" and the picker's "Без прицепа"). Logged.
    Refusal Release(int vehicleId, bool vehicleCreatedHere = false);

private:
    AppContext& m_ctx;
};

namespace trailer_texts {
inline const QString Exists = QStringLiteral("Данный прицеп <b>уже существует</b> в системе.");
}

}  // namespace kv
