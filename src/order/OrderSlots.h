// The exchange slots of the order window: the cards, pickers and lists it
// opened hand their result back into its row of the exchange store, and the
// window takes them, in a fixed order, the next time it becomes active. What
// each slot does to the window's lists is decided here; the window carries
// it out through OrderSlotTarget.
//
// A slot that would change a list the window does not let the user change
// (locked order, no right) is emptied without effect.
#pragma once

#include <QString>

namespace kv {

class ParamExchangeStore;
struct WindowRef;

class OrderSlotTarget {
public:
    enum class List {
        Clients,
        Contacts,
        VehicleTypes,
        Tariffs,
        Performers,
        Agents,
        Vehicles,
        Drivers,
        Sources,
        SourceDetail,
    };
    virtual ~OrderSlotTarget() = default;

    // Whether the user may change the list's choice now.
    virtual bool enabled(List l) const = 0;
    // The list is filled again from its query.
    virtual void reloadList(List l) = 0;
    // The shown choice.
    virtual QString current(List l) const = 0;
    // Selects the item equal to the name when the list holds it; true then.
    virtual bool select(List l, const QString& name) = 0;
    // Adds the name when the list lacks it, and selects it.
    virtual void addAndSelect(List l, const QString& name) = 0;
    // The change handler of the list (ClientNameChange, AutoTypeChange...).
    virtual void changed(List l) = 0;
    // Empties the client's hints and the contact persons.
    virtual void clearClient() = 0;
    // Empties the vehicle and driver of the performer with their lists.
    virtual void clearPerformerBlock() = 0;
    // The trailer label ("/ Марка [Номер]", "" for none) and its check.
    virtual void setTrailer(const QString& label, bool checkDocuments) = 0;
    virtual void clearSpecHint() = 0;
    // The services, their prices and the order's service rows again.
    virtual void reloadServices() = 0;
    virtual void focusOk() = 0;
};

inline const QString kSlotDelete = QStringLiteral("_delete_");
inline const QString kSlotUpdate = QStringLiteral("_update_");
inline const QString kSlotNoTrailer = QStringLiteral("_no_");

// Takes the window's slots 7 to 29, 35 to 37, 40, 42 and 46 in their order,
// acts on each that holds a value and empties it. Returns how many acted.
int TakeOrderSlots(ParamExchangeStore& store, const WindowRef& ref, OrderSlotTarget& target);

// The slots the window empties when it closes.
void ClearOrderSlots(ParamExchangeStore& store, const WindowRef& ref);

}  // namespace kv
