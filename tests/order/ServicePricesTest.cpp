// The prices of the additional services that the order window reads from the
// price book: those of the order's tariff, else those of its vehicle type.
#include "clients/Services.h"
#include "clients/VehicleTypes.h"
#include "order/OrderPricing.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

Money servicePriceRub(int r)
{
    return Money::fromKopecks(qint64(r) * 100);
}

class ServicePricesTest : public test::ContextDbTest {
protected:
    // A vehicle type with a tariff, each with its own price of one service.
    void SetUp() override
    {
        ContextDbTest::SetUp();
        ctx.rights().ACCESS_EDITOR_TYPE_DEL = true;
        ServiceStore services(ctx);
        Service packing;
        packing.Name = QStringLiteral("Упаковка");
        ASSERT_FALSE(services.Save(packing));
        packingId = packing.ID;

        VehicleTypeStore types(ctx);
        VehicleType van;
        van.Name = QStringLiteral("Фургон");
        ASSERT_FALSE(types.Save(van));
        vanId = van.ID;
        Tariff city;
        city.AutoType_ID = van.ID;
        city.Name = QStringLiteral("Город");
        ASSERT_FALSE(types.SaveTariff(city));

        QList<ServicePrice> typePrices = services.Prices(van.ID, 0);
        ASSERT_EQ(typePrices.size(), 1);
        typePrices[0].Client = servicePriceRub(150);
        typePrices[0].Worker = servicePriceRub(90);
        ASSERT_FALSE(services.SavePrices(van.ID, 0, van.Name, typePrices));
        QList<ServicePrice> tariffPrices = services.Prices(0, city.ID);
        tariffPrices[0].Client = servicePriceRub(120);
        tariffPrices[0].Worker = servicePriceRub(70);
        ASSERT_FALSE(services.SavePrices(0, city.ID, city.Name, tariffPrices));
    }

    // The service's prices as the order window reads them for the type and
    // tariff named.
    ServiceLine priced(const QString& type, const QString& tariff)
    {
        test::RecordingMessages messages;
        OrderPricing p(db(), {}, {}, messages);
        p.in.AutoType = type;
        p.in.TarifName = tariff;
        p.in.ServicesShown = true;
        p.services = {{packingId, QStringLiteral("Упаковка"), false, 2, {}, {}, {}, {}}};
        p.LoadTarification();
        p.CalcServiceTotals();
        return p.services.value(0);
    }

    int packingId = 0;
    int vanId = 0;
};
KV_INSTANTIATE_DB_TEST(ServicePricesTest);

}  // namespace

TEST_P(ServicePricesTest, TheTypesOrTheTariffsOwnPrices)
{
    ServiceLine s = priced(QStringLiteral("Фургон"), kDefaultTariffItem);
    EXPECT_EQ(s.clientPrice, servicePriceRub(150));
    EXPECT_EQ(s.workerPrice, servicePriceRub(90));
    EXPECT_EQ(s.clientCost, servicePriceRub(300));
    s = priced(QStringLiteral("Фургон"), QStringLiteral("Город"));
    EXPECT_EQ(s.clientPrice, servicePriceRub(120));
    EXPECT_EQ(s.workerPrice, servicePriceRub(70));
    EXPECT_EQ(s.workerCost, servicePriceRub(140));
}

// An order of a vehicle type deleted since (its window still shows the
// type's name) has no type to take prices from: the prices of some tariff,
// which belong to no type, are not its prices.
TEST_P(ServicePricesTest, ADeletedTypeTakesNoTariffsPrices)
{
    ASSERT_FALSE(VehicleTypeStore(ctx).Delete(vanId));
    ServiceLine s = priced(QStringLiteral("Фургон"), kDefaultTariffItem);
    EXPECT_EQ(s.clientPrice, Money());
    EXPECT_EQ(s.workerPrice, Money());
    EXPECT_EQ(s.clientCost, Money());
    // Nor does a name that no type bears.
    s = priced(QStringLiteral("Контейнеровоз"), kDefaultTariffItem);
    EXPECT_EQ(s.clientPrice, Money());
    EXPECT_EQ(s.workerPrice, Money());
}
