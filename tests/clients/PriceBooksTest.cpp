/*
 * Checks the stores of the price books: vehicle types with their tariffs, fixed rates for routes,
 * and services with their prices. The store tests save a record, which receives its ID, and read
 * it back through Load, List or a raw cell; a Refusal tests false on success. Deleting marks a row
 * inactive, so it leaves the lists and frees its name but can still be loaded by ID. Later tests
 * let two copies of one record be saved in turn, as two workstations would, and check that neither
 * save undoes the other or writes into a deleted row.
 */
#include "clients/FixedRates.h"
#include "clients/Services.h"
#include "clients/VehicleTypes.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

namespace {

QStringList rowTexts(const QList<catalogue::Row>& rows)
{
    QStringList l;
    for (const catalogue::Row& r : rows)
        l << r.text;
    return l;
}

// Gives the eight rates distinct values for the bases used here, so that two columns swapped on
// the way to the database would show. For 12 the hour is 1250 kopecks, the km 120, the worker's
// hour 960 and the worker's km 96. The four unit rates stay 1 to 4 whatever the base, so sets made
// from two bases differ in the other four.
HourlyRates someRates(int base)
{
    HourlyRates r;
    r.hour = Money::fromKopecks(base * 100 + 50);
    r.km = Money::fromKopecks(base * 10);
    r.unit1 = Money::fromKopecks(1);
    r.unit2 = Money::fromKopecks(2);
    r.workerHour = Money::fromKopecks(base * 80);
    r.workerKm = Money::fromKopecks(base * 8);
    r.workerUnit1 = Money::fromKopecks(3);
    r.workerUnit2 = Money::fromKopecks(4);
    return r;
}

}  // namespace

class VehicleTypeStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(VehicleTypeStoreTest);

TEST_P(VehicleTypeStoreTest, CreateEditDuplicateAndDeleteKeepTheRows)
{
    ctx.rights().ACCESS_EDITOR_TYPE_DEL = true;
    VehicleTypeStore store(ctx);
    VehicleType t;
    // Save trims the name and writes the trimmed form back into the record, as the check after it
    // shows.
    t.Name = QStringLiteral("  Газель 'Next'  ");
    t.DeliveryMinutes = 90;
    t.MinimumMinutes = 4 * 60 + 30;
    t.Rates = someRates(12);
    ASSERT_FALSE(store.Save(t));
    ASSERT_GT(t.ID, 0);
    EXPECT_EQ(t.Name, "Газель 'Next'");

    const VehicleType back = store.Load(t.ID);
    EXPECT_EQ(back.Name, "Газель 'Next'");
    EXPECT_EQ(back.DeliveryMinutes, 90);
    EXPECT_EQ(back.MinimumMinutes, 270);
    EXPECT_EQ(back.Rates, someRates(12));
    EXPECT_TRUE(rowTexts(store.List()).contains("Газель 'Next'"));

    // The same name, in another case, is refused for a new type and for
    // another stored one; a type keeps its own name.
    VehicleType twin;
    twin.Name = QStringLiteral("газель 'next'");
    const Refusal r = store.Save(twin);
    // The title tells a new record from a stored one: twin has ID 0 and gets the creation error,
    // while other, saved before, gets the saving error for the same clash.
    EXPECT_EQ(r.title, "Ошибка создания");
    EXPECT_EQ(r.html, "Данный тип транспорта <b>уже существует</b> в системе.");
    EXPECT_EQ(twin.ID, 0);
    VehicleType other;
    other.Name = QStringLiteral("Фура");
    ASSERT_FALSE(store.Save(other));
    other.Name = QStringLiteral("Газель 'Next'");
    EXPECT_EQ(store.Save(other).title, "Ошибка сохранения");
    // The name check has to leave out the type's own row, or a changed rate could not be saved
    // under an unchanged name.
    VehicleType same = store.Load(t.ID);
    same.Rates.hour = Money::fromKopecks(99900);
    EXPECT_FALSE(store.Save(same));
    EXPECT_EQ(store.Load(t.ID).Rates.hour, Money::fromKopecks(99900));

    VehicleType empty;
    empty.Name = QStringLiteral("   ");
    EXPECT_EQ(store.Save(empty).title, "Ошибка заполнения");

    // Deleting keeps the row inactive; its name can then be used again.
    EXPECT_FALSE(store.Delete(t.ID));
    EXPECT_FALSE(rowTexts(store.List()).contains("Газель 'Next'"));
    EXPECT_EQ(store.Load(t.ID).Name, "Газель 'Next'");
    VehicleType again;
    again.Name = QStringLiteral("Газель 'Next'");
    EXPECT_FALSE(store.Save(again));
    // The old name starts a new row; the inactive one is not brought back to life.
    EXPECT_NE(again.ID, t.ID);

    const QStringList log = logActions();
    EXPECT_TRUE(log.contains("Создание типа транспорта Газель 'Next'"));
    EXPECT_TRUE(log.contains("Редактирование типа транспорта Газель 'Next'"));
    EXPECT_TRUE(log.contains("Удаление типа транспорта Газель 'Next'"));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.first(), (Change{QStringLiteral("ТС"), t.ID, Change::Kind::Created}));
}

TEST_P(VehicleTypeStoreTest, DeletingNeedsTheRight)
{
    // No right is granted at first, so both deletions are refused and the type and its tariff stay
    // listed.
    VehicleTypeStore store(ctx);
    VehicleType t;
    t.Name = QStringLiteral("Манипулятор");
    ASSERT_FALSE(store.Save(t));
    Tariff tariff;
    tariff.AutoType_ID = t.ID;
    tariff.Name = QStringLiteral("Ночной");
    ASSERT_FALSE(store.SaveTariff(tariff));

    EXPECT_EQ(store.Delete(t.ID).title, "Ограничение доступа");
    EXPECT_EQ(store.DeleteTariff(tariff.ID).title, "Ограничение доступа");
    EXPECT_TRUE(rowTexts(store.List()).contains("Манипулятор"));
    EXPECT_EQ(store.Tariffs(t.ID).size(), 1);

    // The tariff right covers tariffs alone; the type is still refused below although it no longer
    // has a tariff.
    ctx.rights().ACCESS_EDITOR_TARF_DEL = true;
    EXPECT_FALSE(store.DeleteTariff(tariff.ID));
    EXPECT_TRUE(store.Tariffs(t.ID).isEmpty());
    EXPECT_EQ(store.Delete(t.ID).title, "Ограничение доступа");
}

TEST_P(VehicleTypeStoreTest, TariffNamesAreUniquePerTypeAndOrderTariffsStayHidden)
{
    ctx.rights().ACCESS_EDITOR_TARF_DEL = true;
    VehicleTypeStore store(ctx);
    VehicleType a, b;
    a.Name = QStringLiteral("Тент");
    b.Name = QStringLiteral("Рефрижератор");
    ASSERT_FALSE(store.Save(a));
    ASSERT_FALSE(store.Save(b));

    Tariff ta{0, a.ID, QStringLiteral("Выходной 'двойной'"), someRates(3)};
    // Names have to differ within one type, so the same name under type b is accepted.
    Tariff tb{0, b.ID, QStringLiteral("Выходной 'двойной'"), someRates(4)};
    ASSERT_FALSE(store.SaveTariff(ta));
    EXPECT_FALSE(store.SaveTariff(tb));
    Tariff twin{0, a.ID, QStringLiteral("выходной 'ДВОЙНОЙ'"), {}};
    const Refusal r = store.SaveTariff(twin);
    EXPECT_EQ(r.title, "Ошибка создания");
    EXPECT_EQ(r.html, "Тариф с данным наименованием <b>уже существует</b> у типа транспорта.");
    EXPECT_EQ(store.LoadTariff(ta.ID).Rates, someRates(3));

    // An order's own tariff is stored inactive and never listed.
    Tariff own{0, kOrderTariffType, QStringLiteral("Тариф по заказу № 15"), someRates(5)};
    // The second argument asks for an inactive row. The column is then read directly, since a
    // missing list entry alone would not tell an inactive row from one that was not written.
    ASSERT_FALSE(store.SaveTariff(own, true));
    EXPECT_FALSE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Тарифы"), QStringLiteral("Активно"), own.ID)));
    EXPECT_TRUE(store.Tariffs(kOrderTariffType).isEmpty());
    // Storing it again keeps it inactive.
    own.Rates.hour = Money::fromKopecks(100);
    // own.ID is set by now, so this is an edit of an inactive row, which without the flag would be
    // taken for a deleted one.
    ASSERT_FALSE(store.SaveTariff(own, true));
    EXPECT_FALSE(ctx.dialect().GetBoolValue(cell(QStringLiteral("Тарифы"), QStringLiteral("Активно"), own.ID)));
    EXPECT_EQ(store.LoadTariff(own.ID).Rates.hour, Money::fromKopecks(100));
}

TEST_P(VehicleTypeStoreTest, DuplicateCopiesTheTypeAndItsActiveTariffs)
{
    ctx.rights().ACCESS_EDITOR_TARF_DEL = true;
    VehicleTypeStore store(ctx);
    VehicleType src;
    src.Name = QStringLiteral("Борт 5т");
    src.DeliveryMinutes = 60;
    src.MinimumMinutes = 180;
    src.Rates = someRates(7);
    ASSERT_FALSE(store.Save(src));
    // One tariff stays and one is deleted before copying, so the copy shows that inactive tariffs
    // are left behind.
    Tariff kept{0, src.ID, QStringLiteral("Дневной"), someRates(8)};
    Tariff gone{0, src.ID, QStringLiteral("Старый"), someRates(9)};
    ASSERT_FALSE(store.SaveTariff(kept));
    ASSERT_FALSE(store.SaveTariff(gone));
    ASSERT_FALSE(store.DeleteTariff(gone.ID));

    int copyId = 0;
    ASSERT_FALSE(store.Duplicate(src.ID, QStringLiteral("Борт 5т 'копия'"), &copyId));
    ASSERT_GT(copyId, 0);
    const VehicleType copy = store.Load(copyId);
    EXPECT_EQ(copy.Name, "Борт 5т 'копия'");
    EXPECT_EQ(copy.DeliveryMinutes, 60);
    EXPECT_EQ(copy.MinimumMinutes, 180);
    EXPECT_EQ(copy.Rates, someRates(7));
    const QList<catalogue::Row> tariffs = store.Tariffs(copyId);
    ASSERT_EQ(tariffs.size(), 1);
    EXPECT_EQ(tariffs.first().text, "Дневной");
    // Read through the ID from the copy's own list, so these are the rates of the copied row and
    // not of the source tariff.
    EXPECT_EQ(store.LoadTariff(tariffs.first().id).Rates, someRates(8));
    // The source keeps its tariffs.
    EXPECT_EQ(store.Tariffs(src.ID).size(), 1);

    // A name in use is refused and nothing is written.
    const int before = int(store.List().size());
    // The clash differs in letter case alone. The number of types is compared as well, since a
    // copy made before the check would leave an extra row.
    EXPECT_EQ(store.Duplicate(src.ID, QStringLiteral("борт 5т"), nullptr).title, "Ошибка создания");
    EXPECT_EQ(store.List().size(), before);
    EXPECT_TRUE(logActions().contains("Создание типа транспорта Борт 5т 'копия'"));
}

class FixedRateStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(FixedRateStoreTest);

TEST(FixedRateNames, SplitJoinAndListTexts)
{
    const QString dash(kRouteDash);
    // Both places are trimmed and joined by the bare dash; the full stop after Тверь is kept.
    EXPECT_EQ(FixedRateName(QStringLiteral(" Москва "), QStringLiteral(" Тверь.")), "Москва" + dash + "Тверь.");
    struct Case {
        // The list text puts spaces around the first dash only, so Тверь and Клин stay joined in
        // the second case.
        QString name, from, to, list;
    };
    // Longer than kRoutePlaceLength, so the second place is cut to that length in the split and in
    // the list text alike.
    const QString longTo(200, u'я');
    const QList<Case> cases = {
        {"Москва" + dash + "Тверь", "Москва", "Тверь", "Москва " + dash + " Тверь"},
        {"Москва" + dash + "Тверь" + dash + "Клин", "Москва", "Тверь" + dash + "Клин",
         "Москва " + dash + " Тверь" + dash + "Клин"},
        {"По городу", "", "По городу", "По городу"},
        {"А" + dash + longTo, "А", longTo.left(kRoutePlaceLength), "А " + dash + " " + longTo.left(kRoutePlaceLength)},
    };
    for (const Case& c : cases) {
        // The first dash separates the places and later ones stay in the second. A name without a
        // dash is all second place, with an empty first, whereas SplitRoute puts it in the first.
        const auto [from, to] = SplitFixedRateName(c.name);
        EXPECT_EQ(from, c.from) << c.name.toStdString();
        EXPECT_EQ(to, c.to) << c.name.toStdString();
        EXPECT_EQ(FixedRateListText(c.name), c.list) << c.name.toStdString();
    }
    struct Time {
        int minutes, days, rest;
    };
    // A day has 1440 minutes: 1500 is 1 day and 60 minutes, 59 is 0 days and 59 minutes. A
    // negative time gives 0 and 0 instead of a negative rest.
    for (const Time& t : {Time{1440, 1, 0}, Time{1500, 1, 60}, Time{59, 0, 59}, Time{4 * 1440 + 5, 4, 5},
                          Time{-5, 0, 0}}) {
        EXPECT_EQ(SplitNormTime(t.minutes).days, t.days) << t.minutes;
        EXPECT_EQ(SplitNormTime(t.minutes).minutes, t.rest) << t.minutes;
    }
}

TEST_P(FixedRateStoreTest, CreateEditDeleteAndOrderRates)
{
    ctx.rights().ACCESS_EDITOR_FIX_DEL = true;
    FixedRateStore store(ctx);
    FixedRate r;
    r.Name = FixedRateName(QStringLiteral("Склад 'Север'"), QStringLiteral("Тверь"));
    r.ClientPrice = Money::fromKopecks(1500000);
    r.WorkerPrice = Money::fromKopecks(1200050);
    r.NormMinutes = 1500;
    ASSERT_FALSE(store.Save(r));
    const FixedRate back = store.Load(r.ID);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.ClientPrice, Money::fromKopecks(1500000));
    EXPECT_EQ(back.WorkerPrice, Money::fromKopecks(1200050));
    EXPECT_EQ(back.NormMinutes, 1500);
    ASSERT_EQ(store.List().size(), 1);
    EXPECT_EQ(store.List().first().text, FixedRateListText(r.Name));

    FixedRate twin;
    twin.Name = r.Name;
    EXPECT_EQ(store.Save(twin).html, "Фиксированная ставка с данным наименованием <b>уже существует</b> в системе.");
    // A route needs both places.
    FixedRate half;
    half.Name = FixedRateName(QString(), QStringLiteral("Тверь"));
    EXPECT_EQ(store.Save(half).title, "Ошибка заполнения");

    // An order's own rate is inactive from the start and stays so.
    FixedRate own;
    // This name has no dash and so no first place, yet it is accepted: the rule that a route needs
    // both places does not bind an order's own rate.
    own.Name = QStringLiteral("Тариф по заказу № 7");
    ASSERT_FALSE(store.Save(own, true));
    own.ClientPrice = Money::fromKopecks(500);
    ASSERT_FALSE(store.Save(own, true));
    EXPECT_FALSE(ctx.dialect().GetBoolValue(cell(QStringLiteral("ФиксТарифы"), QStringLiteral("Активно"), own.ID)));
    EXPECT_EQ(store.List().size(), 1);

    ctx.rights().ACCESS_EDITOR_FIX_DEL = false;
    EXPECT_EQ(store.Delete(r.ID).title, "Ограничение доступа");
    ctx.rights().ACCESS_EDITOR_FIX_DEL = true;
    EXPECT_FALSE(store.Delete(r.ID));
    EXPECT_TRUE(store.List().isEmpty());
    FixedRate reuse;
    reuse.Name = r.Name;
    EXPECT_FALSE(store.Save(reuse));
    EXPECT_TRUE(logActions().contains("Удаление фиксированной ставки " + r.Name));
}

class ServiceStoreTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(ServiceStoreTest);

TEST_P(ServiceStoreTest, CreateEditDeleteAndTheirPrices)
{
    ServiceStore store(ctx);
    Service s;
    // FullName is left empty, and Load then gives the name in its place.
    s.Name = QStringLiteral("Упаковка 'люкс'");
    s.Unit = QStringLiteral("шт");
    s.UnitCode = QStringLiteral("796");
    ASSERT_FALSE(store.Save(s));
    EXPECT_EQ(store.Load(s.ID).FullName, "Упаковка 'люкс'");
    Service lift;
    lift.Name = QStringLiteral("Подъем на этаж");
    lift.FullName = QStringLiteral("Подъем груза на этаж без лифта");
    ASSERT_FALSE(store.Save(lift));
    Service twin;
    twin.Name = QStringLiteral("упаковка 'ЛЮКС'");
    EXPECT_EQ(store.Save(twin).html, "Услуга с данным наименованием <b>уже существует</b> в системе.");

    VehicleTypeStore types(ctx);
    VehicleType t;
    t.Name = QStringLiteral("Тент 'Евро'");
    ASSERT_FALSE(types.Save(t));

    // No price stored: both are 0, and storing zeros writes nothing.
    QList<ServicePrice> prices = store.Prices(t.ID, 0);
    // Prices takes a vehicle type and a tariff, with 0 for the one not meant. The result has an
    // entry for each listed service, priced or not, in order of name: Подъем на этаж was saved
    // second but comes first.
    ASSERT_EQ(prices.size(), 2);
    EXPECT_EQ(prices[0].ServiceName, "Подъем на этаж");
    EXPECT_EQ(prices[1].ServiceName, "Упаковка 'люкс'");
    for (const ServicePrice& p : prices) {
        EXPECT_EQ(p.Client, Money());
        EXPECT_EQ(p.PriceRowID, 0);
    }
    // Prices that are 0 and have no row are skipped, so opening and saving the window leaves the
    // table empty.
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, prices));
    Query count(db(), QStringLiteral("select count(*) as N from Тарификация"));
    count.open();
    EXPECT_EQ(count.integer("N"), 0);

    prices[1].Client = Money::fromKopecks(25050);
    prices[1].Worker = Money::fromKopecks(20000);
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, prices));
    prices = store.Prices(t.ID, 0);
    EXPECT_EQ(prices[1].Client, Money::fromKopecks(25050));
    EXPECT_EQ(prices[1].Worker, Money::fromKopecks(20000));
    ASSERT_GT(prices[1].PriceRowID, 0);
    // The prices of a type are not those of its tariffs.
    EXPECT_EQ(store.Prices(0, t.ID)[1].Client, Money());

    // A price set back to 0 keeps its row.
    prices[1].Client = Money();
    prices[1].Worker = Money();
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, prices));
    // The zeros are written into the existing row instead of removing it, so a PriceRowID that was
    // read earlier stays valid.
    EXPECT_EQ(store.Prices(t.ID, 0)[1].PriceRowID, prices[1].PriceRowID);
    count.open();
    EXPECT_EQ(count.integer("N"), 1);

    // A deleted service is no longer listed nor priced; its price row stays.
    EXPECT_FALSE(store.Delete(s.ID));
    // The deletion went through although this test grants no right, unlike those of types, tariffs
    // and fixed rates.
    EXPECT_EQ(store.List().size(), 1);
    EXPECT_EQ(store.Prices(t.ID, 0).size(), 1);
    count.open();
    EXPECT_EQ(count.integer("N"), 1);
    EXPECT_TRUE(logActions().contains("Изменение цен на услуги для типа транспорта Тент 'Евро'"));
    EXPECT_TRUE(logActions().contains("Удаление услуги Упаковка 'люкс'"));
}

// Two price windows of one vehicle type open at once (two workstations):
// each stores the prices changed in it, and what the other stored meanwhile
// in the other prices stays.
TEST_P(ServiceStoreTest, TwoPriceWindowsKeepEachOthersPrices)
{
    ServiceStore store(ctx);
    QList<int> ids;
    // In alphabetical order, so the index in ids is also the index in the lists that Prices
    // returns.
    for (const char* name : {"Грузчик", "Подъем на этаж", "Упаковка"}) {
        Service s;
        s.Name = QString::fromUtf8(name);
        ASSERT_FALSE(store.Save(s));
        ids << s.ID;
    }
    VehicleType t;
    t.Name = QStringLiteral("Газель");
    ASSERT_FALSE(VehicleTypeStore(ctx).Save(t));
    const auto rub = [](int r) { return Money::fromKopecks(r * 100LL); };
    QList<ServicePrice> first = store.Prices(t.ID, 0);
    ASSERT_EQ(first.size(), 3);
    first[0].Client = rub(100);
    first[0].Worker = rub(80);
    first[1].Client = rub(200);
    first[1].Worker = rub(150);
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, first));

    // Both windows read before either saves, so b still holds 200 for Подъем на этаж and no price
    // for Упаковка when it is stored after a. SavePrices therefore has to write just what was
    // changed in the window: taking b as a whole would put 250 back to 200 and the worker price of
    // 40 back to 0.
    QList<ServicePrice> a = store.Prices(t.ID, 0);
    QList<ServicePrice> b = store.Prices(t.ID, 0);
    a[1].Client = rub(250);  // "Подъем на этаж", client
    a[2].Worker = rub(40);   // "Упаковка", which has no price yet
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, a));
    b[0].Client = rub(120);  // "Грузчик", client
    b[2].Client = rub(60);   // "Упаковка", client
    ASSERT_FALSE(store.SavePrices(t.ID, 0, t.Name, b));

    const QList<ServicePrice> stored = store.Prices(t.ID, 0);
    EXPECT_EQ(stored[0].Client, rub(120));
    EXPECT_EQ(stored[0].Worker, rub(80));
    EXPECT_EQ(stored[1].Client, rub(250));
    EXPECT_EQ(stored[1].Worker, rub(150));
    EXPECT_EQ(stored[2].Client, rub(60));
    EXPECT_EQ(stored[2].Worker, rub(40));
    // Window b had read Упаковка without a row, but a has created one since; b's save must use
    // that row and not add a second.
    Query count(db(), QStringLiteral("select count(*) as N from Тарификация where Услуга_ID=:S"));
    count.bind("S", ids[2]).open();
    EXPECT_EQ(count.integer("N"), 1);
}

// Two cards of one vehicle type, tariff or fixed rate open at once (two
// workstations): each save takes what the other stored in the fields it
// left untouched, and the name checked is the one the row will hold.
TEST_P(VehicleTypeStoreTest, TwoCardsKeepEachOthersRates)
{
    VehicleTypeStore types(ctx);
    VehicleType t;
    t.Name = QStringLiteral("Газель");
    t.DeliveryMinutes = 30;
    t.Rates = someRates(5);
    ASSERT_FALSE(types.Save(t));
    VehicleType other;
    other.Name = QStringLiteral("Фура");
    ASSERT_FALSE(types.Save(other));
    // The state both cards start from. Passed as the second argument, it lets Save tell the fields
    // changed on the card from those left alone; the latter keep what the table holds now.
    const VehicleType read = types.Load(t.ID);
    VehicleType a = read, b = read;
    a.Rates.hour = Money::fromKopecks(99900);
    a.Name = QStringLiteral("Газель 3 т");
    ASSERT_FALSE(types.Save(a, read));
    b.Rates.workerKm = Money::fromKopecks(777);
    b.DeliveryMinutes = 45;
    // Card b still has the old name and the old hourly rate. Both equal read, so the name and the
    // 999.00 stored by a stay, and b adds its own two fields.
    ASSERT_FALSE(types.Save(b, read));
    VehicleType back = types.Load(t.ID);
    EXPECT_EQ(back.Name, "Газель 3 т");
    EXPECT_EQ(back.Rates.hour, Money::fromKopecks(99900));
    EXPECT_EQ(back.Rates.workerKm, Money::fromKopecks(777));
    EXPECT_EQ(back.Rates.km, someRates(5).km);
    EXPECT_EQ(back.DeliveryMinutes, 45);
    // A name typed on the card is still checked.
    VehicleType c = read;
    // This card is two saves behind, but its name differs from read and is therefore checked
    // against the other types.
    c.Name = QStringLiteral("Фура");
    EXPECT_EQ(types.Save(c, read).html, "Данный тип транспорта <b>уже существует</b> в системе.");

    Tariff tariff;
    tariff.AutoType_ID = t.ID;
    tariff.Name = QStringLiteral("Город");
    tariff.Rates = someRates(6);
    ASSERT_FALSE(types.SaveTariff(tariff));
    const Tariff readTariff = types.LoadTariff(tariff.ID);
    Tariff ta = readTariff, tb = readTariff;
    ta.Rates.unit1 = Money::fromKopecks(1234);
    ASSERT_FALSE(types.SaveTariff(ta, readTariff));
    tb.Rates.workerUnit2 = Money::fromKopecks(4321);
    ASSERT_FALSE(types.SaveTariff(tb, readTariff));
    EXPECT_EQ(types.LoadTariff(tariff.ID).Rates.unit1, Money::fromKopecks(1234));
    EXPECT_EQ(types.LoadTariff(tariff.ID).Rates.workerUnit2, Money::fromKopecks(4321));

    FixedRateStore rates(ctx);
    FixedRate route;
    route.Name = FixedRateName(QStringLiteral("Москва"), QStringLiteral("Тула"));
    route.ClientPrice = Money::fromKopecks(1000000);
    route.NormMinutes = 300;
    ASSERT_FALSE(rates.Save(route));
    const FixedRate readRoute = rates.Load(route.ID);
    FixedRate ra = readRoute, rb = readRoute;
    // The cards change different fields, the norm time and the worker price; the client price,
    // touched by neither, must come through both saves.
    ra.NormMinutes = 360;
    ASSERT_FALSE(rates.Save(ra, readRoute));
    rb.WorkerPrice = Money::fromKopecks(800000);
    ASSERT_FALSE(rates.Save(rb, readRoute));
    EXPECT_EQ(rates.Load(route.ID).NormMinutes, 360);
    EXPECT_EQ(rates.Load(route.ID).WorkerPrice, Money::fromKopecks(800000));
    EXPECT_EQ(rates.Load(route.ID).ClientPrice, Money::fromKopecks(1000000));
}

// A card stays open on one workstation while another deletes its row: the
// save is refused instead of writing into a row that no list shows; an
// order's own tariff or rate, inactive from the start, is saved as ever.
class PriceBookDeletedMeanwhileTest : public test::ContextDbTest {};
KV_INSTANTIATE_DB_TEST(PriceBookDeletedMeanwhileTest);

TEST_P(PriceBookDeletedMeanwhileTest, AStoredRowDeletedElsewhereIsNotSavedIntoNothing)
{
    // The rows are really deleted below through a second store of each kind, which takes these
    // three rights; a service needs none of them.
    ctx.rights().ACCESS_EDITOR_TYPE_DEL = true;
    ctx.rights().ACCESS_EDITOR_TARF_DEL = true;
    ctx.rights().ACCESS_EDITOR_FIX_DEL = true;
    auto refusedAsGone = [](const Refusal& r, const char* html) {
        EXPECT_EQ(r.title, "Ошибка сохранения");
        EXPECT_EQ(r.html, html);
    };

    VehicleTypeStore types(ctx);
    VehicleType t;
    t.Name = QStringLiteral("Газель");
    t.Rates = someRates(5);
    ASSERT_FALSE(types.Save(t));
    Tariff tariff;
    tariff.AutoType_ID = t.ID;
    tariff.Name = QStringLiteral("Город");
    tariff.Rates = someRates(6);
    ASSERT_FALSE(types.SaveTariff(tariff));
    ASSERT_FALSE(VehicleTypeStore(ctx).DeleteTariff(tariff.ID));
    ASSERT_FALSE(VehicleTypeStore(ctx).Delete(t.ID));
    t.Name = QStringLiteral("Газель Next");
    t.Rates = someRates(9);
    // Saved without the values first read. The record has an ID, so it is an edit, and it is
    // refused because the row is inactive.
    refusedAsGone(types.Save(t), "Тип транспорта <b>удален</b> другим пользователем.");
    // Load still reads inactive rows, so it can show that neither the name nor the rates were
    // written.
    EXPECT_EQ(types.Load(t.ID).Name, "Газель");
    EXPECT_EQ(types.Load(t.ID).Rates, someRates(5));
    tariff.Rates = someRates(10);
    refusedAsGone(types.SaveTariff(tariff), "Тариф <b>удален</b> другим пользователем.");
    EXPECT_EQ(types.LoadTariff(tariff.ID).Rates, someRates(6));

    FixedRateStore rates(ctx);
    FixedRate route;
    route.Name = FixedRateName(QStringLiteral("Москва"), QStringLiteral("Тверь"));
    route.ClientPrice = Money::fromKopecks(1000000);
    ASSERT_FALSE(rates.Save(route));
    ASSERT_FALSE(FixedRateStore(ctx).Delete(route.ID));
    route.ClientPrice = Money::fromKopecks(900000);
    refusedAsGone(rates.Save(route), "Фиксированная ставка <b>удалена</b> другим пользователем.");
    EXPECT_EQ(rates.Load(route.ID).ClientPrice, Money::fromKopecks(1000000));

    ServiceStore services(ctx);
    Service packing;
    packing.Name = QStringLiteral("Упаковка");
    ASSERT_FALSE(services.Save(packing));
    ASSERT_FALSE(ServiceStore(ctx).Delete(packing.ID));
    packing.Name = QStringLiteral("Упаковка в пленку");
    refusedAsGone(services.Save(packing), "Услуга <b>удалена</b> другим пользователем.");
    EXPECT_EQ(services.Load(packing.ID).Name, "Упаковка");

    // Runs before the order's own tariff and rate are saved again: up to here the edits were all
    // refused, so none may be in the log.
    for (const QString& action : logActions())
        EXPECT_FALSE(action.startsWith("Редактирование")) << action.toStdString();

    // An order's own tariff and rate are stored inactive and saved again.
    Tariff ownTariff;
    ownTariff.AutoType_ID = kOrderTariffType;
    ownTariff.Name = QStringLiteral("Тариф по заказу № 7");
    // The flag tells Save that the row is meant to be inactive. The second save below would
    // otherwise be refused as an edit of a deleted tariff.
    ASSERT_FALSE(types.SaveTariff(ownTariff, true));
    ownTariff.Rates = someRates(3);
    EXPECT_FALSE(types.SaveTariff(ownTariff, true));
    EXPECT_EQ(types.LoadTariff(ownTariff.ID).Rates, someRates(3));
    FixedRate ownRate;
    ownRate.Name = QStringLiteral("Тариф по заказу № 7");
    ASSERT_FALSE(rates.Save(ownRate, true));
    ownRate.WorkerPrice = Money::fromKopecks(700000);
    EXPECT_FALSE(rates.Save(ownRate, true));
    EXPECT_EQ(rates.Load(ownRate.ID).WorkerPrice, Money::fromKopecks(700000));
}
