// Vehicles (Авто): the company's own and the performers' hired vehicles,
// with their type, body sizes, load capacity, ownership, registration and
// the validity of their inspection and permits. A vehicle is never removed,
// only made inactive; its registration number is unique among the active
// ones, and the lists show it as make + " [" + number + "]". The row with ID 1
// stands for "no vehicle" on orders and is never offered.
//
// The store holds what the vehicle card, the vehicle list and the performer
// link do to the table. Every value is bound; the rights are checked here.
#pragma once

#include "fleet/FleetValues.h"
#include "shell/AutoCompleteLists.h"
#include "shell/Catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class AppContext;

// The lengths the vehicle card keeps to: the columns of Авто.
namespace vehicle_limits {
inline constexpr int Make = 30;         // Марка
inline constexpr int Number = 30;       // Номер
inline constexpr int STS = 30;
inline constexpr int MadeYear = 4;
inline constexpr int District = 100;    // Стоянка
inline constexpr int DiagCard = 21;
inline constexpr int DOPOG = 30;
inline constexpr int Description = 255; // Описание: the sanitary note
inline constexpr int Measure = 12;      // the sizes, capacity and pallets as typed
}  // namespace vehicle_limits

struct Vehicle {
    int ID = 0;
    int WorkerID = -1;      // Исполнитель_ID: the owning performer, -1 none
    QString Make;           // Марка
    QString Number;         // Номер
    QString Type;           // the name of its ТС row
    int Ownership = 0;      // 1..5 (OwnershipNames), 0 none
    QString STS;
    QString MadeYear;
    QString District;       // Стоянка
    QString Length, Width, Height, Capacity;  // metres and tonnes, as typed
    QString Pallets;        // КЕ
    QString DiagCard;
    TickedDate DiagDate;
    QString DOPOG;
    TickedDate DOPOGDate;
    QString Description;    // Описание: "Санитарная обработка:"
    TickedDate San;
    bool Tach = false;
    bool Navi = false;

    QString text() const { return VehicleText(Make, Number); }
};

// A vehicle as the lists show it.
struct VehicleRow {
    int ID = 0;
    QString Make;
    QString Number;

    QString text() const { return VehicleText(Make, Number); }
};

// A performer to link a vehicle to.
struct PerformerItem {
    int ID = 0;
    QString Name;
};

class VehicleStore {
public:
    explicit VehicleStore(AppContext& ctx) : m_ctx(ctx) {}

    // The names of the active vehicle types, by name.
    QStringList Types();
    // The stored vehicle (also an inactive one); nullopt when there is none.
    std::optional<Vehicle> Load(int id);
    // Whether the user may change the stored vehicle (0: create one).
    // createdHere: the vehicle was created by the card that changes it now,
    // so the right to create vehicles suffices.
    bool Editable(int id, bool createdHere = false) const;
    // Whether the user may change what is bound to a vehicle (its trailer,
    // its further drivers): the right to change vehicles, or, for a vehicle
    // the asking card has just created, the right to create them.
    bool MayChangeLinks(bool createdHere = false) const;

    // The card's save: the rights, a ticked date without a date, the
    // required make, number and type, the numbers, a number held by another
    // active vehicle; then the row with a log row. Make and number are
    // cleaned as cards clean names; a new vehicle gets its key in v.ID.
    Refusal Save(Vehicle& v, bool createdHere = false);

    // The active vehicles by make and number.
    QList<VehicleRow> List();
    // Makes the vehicle inactive (needs ACCESS_EDITOR_TRP_DEL); its drivers
    // and trailers keep their bindings.
    Refusal Delete(int id);

    // The active performer the vehicle belongs to.
    std::optional<PerformerItem> CurrentPerformer(int vehicleId);
    // The active performers by name, the one given left out.
    QList<PerformerItem> Performers(int exceptId);
    // Links the vehicle to a performer, or to none with -1 (needs
    // ACCESS_EDITOR_TRP_EDIT; logged).
    Refusal LinkPerformer(int vehicleId, int performerId);

    // Up to three known makes that contain the text (the auto-complete list
    // of vehicle makes, or of trailer makes), as the make field offers them.
    QStringList MakeSuggestions(const QString& text, bool trailers);
    // Adds a stored make to its auto-complete list (unless auto-completion
    // is off).
    void RememberMake(const QString& make, bool trailers);

private:
    // The auto-complete list of makes, with the stored makes in it.
    AutoCompleteLists::List makesList(bool trailers);

    AppContext& m_ctx;
    bool m_makesLoaded[2] = {false, false};
};

namespace vehicle_texts {
inline const QString Exists = QStringLiteral("Данный транспорт <b>уже существует</b> в системе.");
inline const QString Gone = QStringLiteral("Транспорт <b>удален</b> другим пользователем.");
}

}  // namespace kv
