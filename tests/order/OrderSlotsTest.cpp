// The exchange slots of the order window: the order they are taken in, what
// each does to the window's lists, and that a list the user may not change
// is not changed by a slot either.
#include "order/OrderSlots.h"
#include "shell/ParamExchange.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

using namespace kv;

namespace {

using List = OrderSlotTarget::List;

// The enum value is the index into the names, so their order has to follow OrderSlotTarget::List:
// the value 0 is logged as "Clients", 3 as "Tariffs". value() checks the range, so a number past
// the tenth name gives an empty string.
QString slotListName(List l)
{
    static const QStringList names = {"Clients", "Contacts", "VehicleTypes", "Tariffs", "Performers",
                                      "Agents",  "Vehicles", "Drivers",      "Sources", "SourceDetail"};
    return names.value(int(l));
}

// Stands in for the window and logs what a slot does to it as text lines, in the order the calls
// arrive. enabled(), current() and a select() that finds nothing leave no line, so the expected
// lists hold effects and not questions.
class SlotFakeWindow : public OrderSlotTarget {
public:
    QStringList calls;
    QHash<int, QStringList> items;
    QHash<int, QString> chosen;
    QList<List> locked;

    bool enabled(List l) const override { return !locked.contains(l); }
    void reloadList(List l) override { calls << QStringLiteral("reload ") + slotListName(l); }
    QString current(List l) const override { return chosen.value(int(l)); }
    bool select(List l, const QString& name) override
    {
        // A name that is not listed leaves both the choice and the log alone; the caller learns of
        // it from the return value.
        if (!items.value(int(l)).contains(name))
            return false;
        chosen[int(l)] = name;
        calls << QStringLiteral("select %1 %2").arg(slotListName(l), name);
        return true;
    }
    void addAndSelect(List l, const QString& name) override
    {
        // A name already listed is not listed twice, but it is still chosen and still logged as an
        // add.
        if (!items[int(l)].contains(name))
            items[int(l)] << name;
        chosen[int(l)] = name;
        calls << QStringLiteral("add %1 %2").arg(slotListName(l), name);
    }
    void changed(List l) override { calls << QStringLiteral("changed ") + slotListName(l); }
    void clearClient() override { calls << QStringLiteral("clear client"); }
    void clearPerformerBlock() override
    {
        // The chosen performer stays, so current() still answers with the old performer after this
        // call.
        chosen.remove(int(List::Vehicles));
        chosen.remove(int(List::Drivers));
        calls << QStringLiteral("clear performer");
    }
    void setTrailer(const QString& label, bool check) override
    {
        calls << QStringLiteral("trailer '%1' %2").arg(label, check ? "checked" : "unchecked");
    }
    void clearSpecHint() override { calls << QStringLiteral("clear hint"); }
    void reloadServices() override { calls << QStringLiteral("services"); }
    void focusOk() override {}
};

// The store stands before ref because ref is initialised by a claim on it, and members are built
// in the order of declaration.
struct SlotBench {
    ParamExchangeStore store;
    WindowRef ref = store.Claim(3);
    SlotFakeWindow w;
    // A failed ASSERT_TRUE leaves this function, not the test that called it: the test is marked
    // as failed and runs on.
    void put(int slot, const QString& v) { ASSERT_TRUE(store.Put(ref, slot, v)); }
};

}  // namespace

TEST(OrderSlots, SlotsAreTakenInTheirOrderAndEmptied)
{
    SlotBench b;
    b.w.items[int(List::Clients)] = {"Альфа", "Бета"};
    b.w.items[int(List::Performers)] = {"ИП Петров"};
    // The slots are filled as 46, 15, 14, 7, 26 while the expected calls run from 7 up to 46, so
    // the order of filling plays no part.
    b.put(46, "_update_");
    b.put(15, "ИП Петров");
    b.put(14, "Тариф по заказу № 5");
    b.put(7, "Бета");
    b.put(26, "_no_");
    EXPECT_EQ(TakeOrderSlots(b.store, b.ref, b.w), 5);
    // The client and the performer are in the fake's lists and come as a select after a reload;
    // the tariff is in none and comes as an add.
    EXPECT_EQ(b.w.calls, (QStringList{"clear client", "reload Clients", "select Clients Бета", "changed Clients",
                                      "changed VehicleTypes", "add Tariffs Тариф по заказу № 5", "changed Tariffs",
                                      "clear performer", "reload Performers", "select Performers ИП Петров",
                                      "changed Performers", "trailer '' checked", "services"}));
    for (int slot : {7, 14, 15, 26, 46})
        EXPECT_TRUE(b.store.Get(b.ref, slot).isEmpty()) << slot;
    EXPECT_EQ(TakeOrderSlots(b.store, b.ref, b.w), 0);
}

TEST(OrderSlots, WhatEachSlotDoes)
{
    struct Case {
        const char* what;
        QList<QPair<int, QString>> slots;
        QStringList calls;
    };
    // Each case starts with "ИП Петров" already chosen, which is why slot 15 with the same name
    // expects no call at all. The contact "Иван" is in no list, and for him just the change is
    // expected, without an add.
    const QList<Case> cases = {
        {"the same performer reloads nothing", {{15, "ИП Петров"}}, {}},
        {"a deleted client selects nothing", {{11, "_delete_"}},
         {"clear client", "reload Clients", "changed Clients"}},
        {"the client search fills client and contact",
         {{8, "Альфа"}, {9, "Иван"}},
         {"clear client", "select Clients Альфа", "changed Clients", "changed Contacts"}},
        {"the performer search adds what the lists lack; no driver without a vehicle",
         {{17, "ИП Новый"}, {19, "Водитель 1"}},
         {"clear performer", "add Performers ИП Новый", "changed Performers"}},
        {"the performer search with a vehicle",
         {{17, "ИП Новый"}, {18, "ГАЗель [А001]"}, {19, "Водитель 1"}},
         {"clear performer", "add Performers ИП Новый", "changed Performers", "add Vehicles ГАЗель [А001]",
          "changed Vehicles", "add Drivers Водитель 1", "changed Drivers"}},
        {"a vehicle deleted from the list is not added",
         {{23, "_delete_"}},
         {"changed Performers", "changed Vehicles"}},
        {"a trailer card", {{40, "/ Прицеп [АБ12]"}}, {"trailer '/ Прицеп [АБ12]' unchecked"}},
        {"an advertising kind", {{29, "Газета"}}, {"reload SourceDetail", "clear hint"}},
    };
    for (const Case& c : cases) {
        // A new bench for each case, so that neither the log nor the choices of one case reach the
        // next.
        SlotBench b;
        b.w.items[int(List::Clients)] = {"Альфа"};
        b.w.items[int(List::Performers)] = {"ИП Петров"};
        b.w.chosen[int(List::Performers)] = "ИП Петров";
        for (const auto& [slot, value] : c.slots)
            b.put(slot, value);
        TakeOrderSlots(b.store, b.ref, b.w);
        EXPECT_EQ(b.w.calls, c.calls) << c.what << ": " << b.w.calls.join(" | ").toStdString();
    }
}

TEST(OrderSlots, ALockedListIsNotChangedByASlot)
{
    SlotBench b;
    // The client is listed, so a select would succeed and be logged; the empty log below therefore
    // comes from the lock.
    b.w.items[int(List::Clients)] = {"Альфа"};
    b.w.locked = {List::Clients, List::Performers, List::Vehicles};
    b.put(8, "Альфа");
    b.put(7, "Альфа");
    b.put(17, "ИП Новый");
    b.put(26, "Прицеп [АБ12]");
    // Refused slots are counted and emptied like the others, so their values do not wait for the
    // list to be unlocked.
    EXPECT_EQ(TakeOrderSlots(b.store, b.ref, b.w), 4);
    EXPECT_TRUE(b.w.calls.isEmpty()) << b.w.calls.join(" | ").toStdString();
    EXPECT_TRUE(b.store.Get(b.ref, 8).isEmpty());
}

TEST(OrderSlots, ClosingEmptiesTheWindowsSlots)
{
    SlotBench b;
    b.put(7, "Альфа");
    b.put(29, "Газета");
    b.put(46, "_update_");
    b.put(42, "Иван");
    ClearOrderSlots(b.store, b.ref);
    EXPECT_TRUE(b.store.Get(b.ref, 7).isEmpty());
    EXPECT_TRUE(b.store.Get(b.ref, 29).isEmpty());
    EXPECT_TRUE(b.store.Get(b.ref, 46).isEmpty());
    EXPECT_EQ(b.store.Get(b.ref, 42), "Иван");  // not among the slots a closing empties
}
