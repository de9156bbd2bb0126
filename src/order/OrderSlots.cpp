/*
 * Empties an order window's exchange slots one after another and turns their values into calls on
 * its OrderSlotTarget. Taker holds the store, the window's reference, the target and the running
 * count, and carries the sequences that several slots share. A typical step takes the value, tests
 * it for empty, asks mayChange about the affected list, then reloads, selects and runs the change
 * handler. Where two lists depend on each other, the parent's handler runs before the child is
 * selected, so that it cannot overwrite the newer choice. ClearOrderSlots drops values without
 * touching the target.
 */
#include "order/OrderSlots.h"

#include "shell/ParamExchange.h"

namespace kv {

namespace {

using List = OrderSlotTarget::List;

// Holds references only, so it must not outlive the TakeOrderSlots call that creates it.
struct Taker {
    ParamExchangeStore& store;
    const WindowRef& ref;
    OrderSlotTarget& t;
    // Counts handled steps, not filled slots or changed lists: 17, 18 and 19 filled together add
    // 1, and a value dropped because its list is locked still adds 1.
    int acted = 0;

    QString take(int slot) { return store.Take(ref, slot); }
    void done()
    {
        ++acted;
        t.focusOk();
    }
    // The choice of a list the user may not change is not made by a slot.
    bool mayChange(List l) const { return t.enabled(l); }

    void client(const QString& v, bool deleted)
    {
        if (!mayChange(List::Clients))
            return;
        // The former client's hints and contact persons go before the handler runs, so that the
        // clearing cannot wipe what the handler sets for the new client.
        t.clearClient();
        t.reloadList(List::Clients);
        // After a deletion the value is the marker "_delete_", not a name, so nothing is selected;
        // the handler still runs because the reload may have changed the shown choice.
        if (!deleted)
            t.select(List::Clients, v);
        t.changed(List::Clients);
    }
    void vehicleType(const QString& v, bool deleted)
    {
        if (!mayChange(List::VehicleTypes))
            return;
        t.reloadList(List::VehicleTypes);
        if (!deleted)
            t.select(List::VehicleTypes, v);
        t.changed(List::VehicleTypes);
    }
    void vehicleDriverTrio(const QString& worker, const QString& vehicle, const QString& driver, bool addMissing)
    {
        if (!mayChange(List::Performers))
            return;
        // Vehicle and driver belong to the former performer and are emptied first; a trio that
        // names only a worker therefore leaves both empty.
        t.clearPerformerBlock();
        if (addMissing)
            t.addAndSelect(List::Performers, worker);
        else
            t.select(List::Performers, worker);
        t.changed(List::Performers);
        if (!vehicle.isEmpty()) {
            if (addMissing)
                t.addAndSelect(List::Vehicles, vehicle);
            else
                t.select(List::Vehicles, vehicle);
            t.changed(List::Vehicles);
        }
        // With addMissing a driver is added only once a vehicle is current, so a worker and driver
        // without a vehicle leave the driver list alone. Without addMissing the driver is looked
        // up whatever the vehicle is.
        if (!driver.isEmpty() && (!addMissing || !t.current(List::Vehicles).isEmpty())) {
            if (addMissing)
                t.addAndSelect(List::Drivers, driver);
            else
                t.select(List::Drivers, driver);
            t.changed(List::Drivers);
        }
    }
};

}  // namespace

int TakeOrderSlots(ParamExchangeStore& store, const WindowRef& ref, OrderSlotTarget& t)
{
    Taker k{store, ref, t};
    QString v;
    // 7: a client card confirmed.
    if (!(v = k.take(7)).isEmpty()) {
        k.client(v, false);
        k.done();
    }
    // 8, 9: the client search's choice of client and contact person.
    {
        // Both slots are taken before either is tested, so a contact person that arrived without a
        // client is emptied too and cannot be paired with a later client.
        const QString client = k.take(8);
        const QString contact = k.take(9);
        if (!client.isEmpty()) {
            if (k.mayChange(List::Clients)) {
                t.clearClient();
                t.select(List::Clients, client);
                t.changed(List::Clients);
                if (!contact.isEmpty()) {
                    t.select(List::Contacts, contact);
                    t.changed(List::Contacts);
                }
            }
            k.done();
        }
    }
    // 10: a contact person card confirmed.
    if (!(v = k.take(10)).isEmpty()) {
        if (k.mayChange(List::Contacts)) {
            // The client's handler runs first so that the contact persons are up to date when the
            // confirmed one is selected.
            t.changed(List::Clients);
            t.select(List::Contacts, v);
            t.changed(List::Contacts);
        }
        k.done();
    }
    // 11: the client list (a card confirmed, or a client deleted).
    if (!(v = k.take(11)).isEmpty()) {
        k.client(v, v == kSlotDelete);
        k.done();
    }
    // 12, 13: vehicle types.
    if (!(v = k.take(12)).isEmpty()) {
        k.vehicleType(v, false);
        k.done();
    }
    if (!(v = k.take(13)).isEmpty()) {
        k.vehicleType(v, v == kSlotDelete);
        k.done();
    }
    // 14: a tariff or fixed rate confirmed.
    if (!(v = k.take(14)).isEmpty()) {
        if (k.mayChange(List::Tariffs)) {
            t.changed(List::VehicleTypes);
            t.addAndSelect(List::Tariffs, v);
            t.changed(List::Tariffs);
        }
        k.done();
    }
    // 15: the performer card confirmed (nothing when the name is the same).
    if (!(v = k.take(15)).isEmpty()) {
        // Clearing the block for an unchanged name would lose the chosen vehicle and driver. The
        // step still counts as handled.
        if (k.mayChange(List::Performers) && t.current(List::Performers) != v) {
            t.clearPerformerBlock();
            t.reloadList(List::Performers);
            t.select(List::Performers, v);
            t.changed(List::Performers);
        }
        k.done();
    }
    // 16: the performer list.
    if (!(v = k.take(16)).isEmpty()) {
        if (k.mayChange(List::Performers)) {
            t.reloadList(List::Performers);
            // On a deletion the vehicle and driver are not cleared here; the list is reloaded and
            // its handler deals with whatever choice is left.
            if (v != kSlotDelete) {
                t.clearPerformerBlock();
                t.select(List::Performers, v);
            }
            t.changed(List::Performers);
        }
        k.done();
    }
    // 17, 18, 19: the performer search's choice.
    {
        const QString worker = k.take(17);
        const QString vehicle = k.take(18);
        const QString driver = k.take(19);
        if (!worker.isEmpty()) {
            k.vehicleDriverTrio(worker, vehicle, driver, true);
            k.done();
        }
    }
    // 20, 21: the vehicle and the driver pickers.
    if (!(v = k.take(20)).isEmpty()) {
        if (k.mayChange(List::Vehicles)) {
            t.addAndSelect(List::Vehicles, v);
            t.changed(List::Vehicles);
        }
        k.done();
    }
    if (!(v = k.take(21)).isEmpty()) {
        if (k.mayChange(List::Drivers)) {
            t.addAndSelect(List::Drivers, v);
            t.changed(List::Drivers);
        }
        k.done();
    }
    // 22, 23: a vehicle card; the vehicle list.
    if (!(v = k.take(22)).isEmpty()) {
        if (k.mayChange(List::Vehicles)) {
            t.changed(List::Performers);
            // A vehicle that the performer's refreshed list does not hold is neither added nor
            // announced, unlike the choice from slot 23 below.
            if (t.select(List::Vehicles, v))
                t.changed(List::Vehicles);
        }
        k.done();
    }
    if (!(v = k.take(23)).isEmpty()) {
        if (k.mayChange(List::Vehicles)) {
            t.changed(List::Performers);
            // The selection is tried first and the name added only when that fails. The marker
            // "_delete_" must never be added, or it would show up as a vehicle.
            if (!t.select(List::Vehicles, v) && v != kSlotDelete)
                t.addAndSelect(List::Vehicles, v);
            t.changed(List::Vehicles);
        }
        k.done();
    }
    // 24, 25: a driver card; the driver list.
    if (!(v = k.take(24)).isEmpty()) {
        if (k.mayChange(List::Drivers)) {
            t.changed(List::Vehicles);
            t.addAndSelect(List::Drivers, v);
            t.changed(List::Drivers);
        }
        k.done();
    }
    if (!(v = k.take(25)).isEmpty()) {
        if (k.mayChange(List::Drivers)) {
            t.changed(List::Vehicles);
            if (!t.select(List::Drivers, v) && v != kSlotDelete)
                t.addAndSelect(List::Drivers, v);
            t.changed(List::Drivers);
        }
        k.done();
    }
    // 26: the trailer picker ("_no_": without a trailer).
    if (!(v = k.take(26)).isEmpty()) {
        // The picker hands over the bare text, so "X" becomes the label "/ X", while "_no_"
        // becomes an empty label. The flag asks for the trailer's check; slot 40 below passes its
        // value unaltered and without the check.
        if (k.mayChange(List::Vehicles))
            t.setTrailer(v == kSlotNoTrailer ? QString() : QStringLiteral("/ ") + v, true);
        k.done();
    }
    // 27, 28, 29: the order sources, the dispatchers, the advertising kinds.
    if (!(v = k.take(27)).isEmpty()) {
        if (k.mayChange(List::Sources)) {
            t.reloadList(List::Sources);
            if (v != kSlotDelete)
                t.select(List::Sources, v);
            t.changed(List::Sources);
        }
        k.done();
    }
    if (!(v = k.take(28)).isEmpty()) {
        if (k.mayChange(List::SourceDetail)) {
            t.reloadList(List::SourceDetail);
            if (v != kSlotDelete)
                t.select(List::SourceDetail, v);
            t.changed(List::SourceDetail);
        }
        k.done();
    }
    if (!(v = k.take(29)).isEmpty()) {
        // Shares the SourceDetail list with slot 28 but ends by clearing the hint instead of
        // running the change handler.
        if (k.mayChange(List::SourceDetail)) {
            t.reloadList(List::SourceDetail);
            if (v != kSlotDelete)
                t.select(List::SourceDetail, v);
            t.clearSpecHint();
        }
        k.done();
    }
    // 35, 36, 37: the busy list's choice.
    {
        const QString worker = k.take(35);
        const QString vehicle = k.take(36);
        const QString driver = k.take(37);
        if (!worker.isEmpty()) {
            // Unlike the performer search, this choice adds nothing: names the lists lack are not
            // selected.
            k.vehicleDriverTrio(worker, vehicle, driver, false);
            k.done();
        }
    }
    // 40: a trailer card confirmed from the trailer list.
    if (!(v = k.take(40)).isEmpty()) {
        if (k.mayChange(List::Vehicles))
            t.setTrailer(v, false);
        k.done();
    }
    // 42: a performer contact card confirmed.
    if (!(v = k.take(42)).isEmpty()) {
        if (k.mayChange(List::Agents)) {
            t.reloadList(List::Agents);
            t.select(List::Agents, v);
            t.changed(List::Agents);
        }
        k.done();
    }
    // 46: the services changed.
    if (!(v = k.take(46)).isEmpty()) {
        // The value is just a signal; its text is not used and no list permission is asked.
        t.reloadServices();
        k.done();
    }
    return k.acted;
}

void ClearOrderSlots(ParamExchangeStore& store, const WindowRef& ref)
{
    // Nothing is taken here, so no list is reloaded and no handler runs: the window is closing,
    // and a result left in these slots must not be acted on later.
    for (int slot = 7; slot <= 29; ++slot)
        store.Clear(ref, slot);
    for (int slot : {35, 36, 37, 46})
        store.Clear(ref, slot);
}

}  // namespace kv
