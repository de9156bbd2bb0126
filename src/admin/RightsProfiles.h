// The rights profiles (Статусы) and their grants (Полномочия): one row per
// profile and key, the view and change boxes of a field key, the one box of
// a rights key (in Изменение). A profile is stored in one transaction with a
// row for every key the program knows; a key this installation does not
// offer (the freight exchange without its dictionary, the performers' checks
// without their option) is not shown in the editor and is stored as it was
// loaded, so that a save here does not take away a right that other
// workstations offer (a new profile loads it as not granted). The editor's
// save writes the boxes changed in it; every other key keeps what is stored
// at the save, so two editors of one profile keep each other's changes. Rows
// of keys the program does not know are left as they are.
//
// Every command needs the right ACCESS_CONTROL_STATUS. A profile that active
// users hold is not deleted, and no change may leave the database without an
// active user who may keep the user accounts. Users signed in keep the
// rights they loaded until they sign in again.
#pragma once

#include "shell/Catalogue.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

inline constexpr int kProfileNameLength = 50;

struct Grant {
    bool view = false;    // field keys only
    bool change = false;  // a rights key: granted
};

// The grants of one profile by key (the keys the program knows).
struct ProfileGrants {
    QHash<QString, Grant> byKey;
    // The profile had grant rows when it was read (edit) or none (create).
    bool stored = false;
};

// What this installation offers of the conditional keys.
struct RightsAvailability {
    bool ati = false;           // the freight-exchange dictionary is there
    bool checkWorkers = false;  // the option "Предпроверка перевозчиков"
    bool offered(const QString& key) const;
};

class RightsProfileStore {
public:
    explicit RightsProfileStore(AppContext& ctx) : m_ctx(ctx) {}

    // The profiles by name.
    QList<catalogue::Row> List();
    // A new profile without grants; its ID in id.
    Refusal Create(const QString& name, int* id = nullptr);
    // A new name; the same name (letter case included) does nothing.
    Refusal Rename(int id, const QString& name);
    // Refused while an active user holds the profile.
    Refusal Delete(int id);

    ProfileGrants Load(int id);
    // Stores every key of the profile (see above), those not offered here as
    // the editor loaded them into grants. Refused when no box offered here is
    // ticked. With loaded (what the editor read when it opened), a key whose
    // boxes the editor left as loaded keeps what is stored now, so that a save
    // keeps what another editor stored meanwhile.
    Refusal Save(int id, const ProfileGrants& grants, const RightsAvailability& offered,
                 const ProfileGrants* loaded = nullptr);

    // The profile's grants as a workbook: the sheets "Полномочия" and "Поля
    // данных", a section row above its keys, "Да" for a ticked box.
    static office::Workbook Export(const ProfileGrants& grants, const RightsAvailability& offered);

private:
    QString nameOf(int id);
    AppContext& m_ctx;
};

}  // namespace kv
