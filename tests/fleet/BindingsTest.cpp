/*
 * Runs BindingStore against a test database holding one driver, three active vehicles and an
 * inactive one. A driver's main vehicle is kept in Авто_ID of his row in Водители, his further
 * vehicles as rows of Привязки, and the tests check how the two kinds keep out of each other's
 * way. They call the store, then read the tables and the log directly, so a refusal is judged by
 * what was left unchanged as well as by its text. Steps within a test build on one another: rights
 * are withdrawn only after the permitted calls have been tried.
 */
#include "FleetFixture.h"

#include "fleet/Bindings.h"
#include "fleet/Drivers.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

// Keeps the order of the rows, so comparisons made through it check the sorting of an offer as
// well as its contents.
QList<int> ids(const QList<VehicleRow>& rows)
{
    QList<int> l;
    for (const VehicleRow& r : rows)
        l << r.ID;
    return l;
}

}  // namespace

class BindingStoreTest : public test::FleetDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the helpers below write to the database it
        // prepares.
        FleetDbTest::SetUp();
        man = addVehicle(QStringLiteral("МАН"), QStringLiteral("А1"));
        volvo = addVehicle(QStringLiteral("Вольво"), QStringLiteral("В2"));
        kamaz = addVehicle(QStringLiteral("Камаз"), QStringLiteral("К3"));
        gone = addVehicle(QStringLiteral("Старый"), QStringLiteral("С4"), false);
        driver = addDriver(QStringLiteral("Иванов"), man);
    }
    // The rows of Привязки of the driver: their keys by vehicle.
    QMap<int, int> further()
    {
        // Read with plain SQL instead of through the store, so that bindings to inactive vehicles
        // show up too. The map is sorted by vehicle ID and has one entry per vehicle.
        Query q(db(), QStringLiteral("select ID, Auto_ID from Привязки where Driver_ID=:В"));
        q.bind("В", driver).open();
        QMap<int, int> m;
        for (; !q.eof(); q.next())
            m.insert(q.integer("Auto_ID"), q.integer("ID"));
        return m;
    }
    int man = 0, volvo = 0, kamaz = 0, gone = 0, driver = 0;
};
KV_INSTANTIATE_DB_TEST(BindingStoreTest);

TEST_P(BindingStoreTest, TheMainVehicleIsNeverOfferedFurtherNorAFurtherOneAsMain)
{
    // The store's writing methods return a Refusal that tests as true when the change was refused,
    // hence ASSERT_FALSE for success throughout.
    BindingStore store(ctx);
    bindFurther(volvo, driver);
    ASSERT_TRUE(store.MainVehicle(driver).has_value());
    EXPECT_EQ(store.MainVehicle(driver)->text(), "МАН [А1]");
    // Of the four vehicles МАН is the current main one, Вольво is bound further and Старый is
    // inactive, which leaves Камаз.
    EXPECT_EQ(ids(store.MainOffer(driver, man)), QList<int>{kamaz});
    EXPECT_EQ(ids(store.FurtherVehicles(driver)), QList<int>{volvo});
    EXPECT_EQ(ids(store.FurtherOffer(driver, man)), QList<int>{kamaz});

    // A new main vehicle: the old one does not move into the further ones.
    ASSERT_FALSE(store.SetMainVehicle(driver, kamaz));
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), kamaz);
    EXPECT_EQ(ids(store.FurtherVehicles(driver)), QList<int>{volvo});
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка водителя Иванов к транспорту Камаз [К3]"));
    // "Без привязки"; a driver without a main vehicle is offered every active
    // vehicle not bound to him further.
    ASSERT_FALSE(store.SetMainVehicle(driver, -1));
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), -1);
    EXPECT_FALSE(store.MainVehicle(driver).has_value());
    // The order is that of the names: Камаз comes before МАН although МАН was added first. Вольво
    // is still bound further and so stays out.
    EXPECT_EQ(ids(store.MainOffer(driver, 0)), (QList<int>{kamaz, man}));
    EXPECT_EQ(logActions().last(), QStringLiteral("Отмена привязки водителя Иванов к транспорту"));
    // An inactive vehicle or the placeholder cannot be chosen.
    EXPECT_TRUE(store.SetMainVehicle(driver, gone));
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), -1);

    ctx.rights().ACCESS_EDITOR_DRV_EDIT = false;
    EXPECT_EQ(store.SetMainVehicle(driver, man).html, catalogue::AccessDenied().html);
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), -1);
}

TEST_P(BindingStoreTest, FurtherBindingsAreMergedKeepingTheRowsThatStay)
{
    BindingStore store(ctx);
    bindFurther(volvo, driver);
    bindFurther(gone, driver);
    // Row IDs are remembered to tell a row that was kept from one deleted and inserted again for
    // the same vehicle.
    const QMap<int, int> before = further();

    // Unchanged: nothing deleted or inserted, the binding to the deleted
    // vehicle goes, the log row is written all the same.
    ASSERT_FALSE(store.SaveFurther(driver, ids(store.FurtherVehicles(driver)), QStringLiteral("Иванов — 1")));
    QMap<int, int> after = further();
    EXPECT_EQ(after.keys(), QList<int>{volvo});
    EXPECT_EQ(after.value(volvo), before.value(volvo));
    EXPECT_EQ(logActions(), QStringList{QStringLiteral("Редактирование привязок транспорта к водителю Иванов — 1")});

    // Вольво off, Камаз on; the main vehicle, a repeat and the placeholder
    // are left out.
    ASSERT_FALSE(store.SaveFurther(driver, {kamaz, kamaz, man, 1}, QStringLiteral("Иванов")));
    // The list passed was Камаз twice, the main vehicle and 1, the ID of the placeholder; one
    // binding comes of it.
    after = further();
    EXPECT_EQ(after.keys(), QList<int>{kamaz});

    ctx.rights().ACCESS_EDITOR_DRV_EDIT = false;
    // An empty list would clear the bindings if it were accepted, so finding Камаз still bound
    // shows that the right is checked before anything is deleted.
    EXPECT_EQ(store.SaveFurther(driver, {}, QStringLiteral("Иванов")).html, catalogue::AccessDenied().html);
    EXPECT_EQ(further().keys(), QList<int>{kamaz});
}

TEST_P(BindingStoreTest, TheVehicleCardBindsADriverOnceWithItsRight)
{
    BindingStore store(ctx);
    DriverStore drivers(ctx);
    const int other = addDriver(QStringLiteral("Петров"));
    ASSERT_FALSE(store.BindDriver(volvo, other));
    EXPECT_EQ(drivers.VehicleDrivers(volvo).size(), 1);
    EXPECT_EQ(logActions().last(), QStringLiteral("Привязка водителя Петров к транспорту В2"));
    // Bound already (further, or as his main vehicle): no second row.
    ASSERT_FALSE(store.BindDriver(volvo, other));
    ASSERT_FALSE(store.BindDriver(man, driver));
    // The one row is Петров with Вольво. Иванов has МАН as his main vehicle, which is recorded in
    // Водители and needs no row here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привязки")), 1);
    // A repeated binding is not logged either, unlike SaveFurther, which logs even an unchanged
    // list.
    EXPECT_EQ(logActions().size(), 1);

    // Binding from the vehicle's side depends on the right to edit vehicles; the driver's side,
    // tested above, depends on ACCESS_EDITOR_DRV_EDIT.
    ctx.rights().ACCESS_EDITOR_TRP_EDIT = false;
    EXPECT_EQ(store.BindDriver(kamaz, other).html, catalogue::AccessDenied().html);
    // A vehicle the card has just created.
    EXPECT_FALSE(store.BindDriver(kamaz, other, true));
    // The third argument let the binding through without the right, so Камаз has joined Вольво in
    // the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привязки")), 2);
}

TEST_P(BindingStoreTest, ADriverOrVehicleDeletedElsewhereIsRefusedNotTakenAsBound)
{
    BindingStore store(ctx);
    const int other = addDriver(QStringLiteral("Петров"));
    // Another workstation deletes the vehicle, then the drivers, while the
    // pickers are open.
    Query(db(), QStringLiteral("update Авто set Активно=:Нет where ID=:ID")).bind("Нет", db().dialect().GetBool(false)).bind("ID", kamaz).exec();
    // Deleting only clears Активно and the row remains, so the store has to look at the flag to
    // notice it.
    Refusal r = store.BindDriver(kamaz, other);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Транспорт <b>удален</b> другим пользователем.");
    for (int id : {driver, other})
        Query(db(), QStringLiteral("update Водители set Активно=:Нет where ID=:ID")).bind("Нет", db().dialect().GetBool(false)).bind("ID", id).exec();
    // Вольво is still active, so this refusal can only be about the driver.
    r = store.BindDriver(volvo, other);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Водитель <b>удален</b> другим пользователем.");
    r = store.SetMainVehicle(driver, volvo);
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Водитель <b>удален</b> другим пользователем.");
    EXPECT_EQ(cell(QStringLiteral("Водители"), QStringLiteral("Авто_ID"), driver).toInt(), man);
    r = store.SaveFurther(driver, {volvo}, QStringLiteral("Иванов"));
    EXPECT_EQ(r.title, "Ошибка сохранения");
    EXPECT_EQ(r.html, "Водитель <b>удален</b> другим пользователем.");
    // None of the four refused calls left a binding or a log row behind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Привязки")), 0);
    EXPECT_TRUE(logActions().isEmpty());
}
