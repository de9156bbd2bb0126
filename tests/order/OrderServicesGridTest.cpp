// The services and the staff of the order window's model across saves: the
// prices of the services not taken stay those of the rates when "Записать"
// keeps the window open, so that a quantity typed next is priced as before
// the save; a stored service set to 0 and back is priced at its stored price;
// a member booked for a service since archived stays booked for it.
#include "OrderTestSupport.h"
#include "order/OrderWindowModel.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"

using namespace kv;
using kv::test::OrderDbTest;

class OrderServicesGrid : public OrderDbTest {
public:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        openWindowsContext();
        ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
        ctx.options().system.TarificationService = true;
    }
    std::unique_ptr<OrderWindowModel> opened(int id)
    {
        auto m = std::make_unique<OrderWindowModel>(ctx, OrderWindowMode::StoredOrder, dialogs);
        EXPECT_TRUE(m->FillStored(id, {}));
        m->Settle();
        return m;
    }
    static int rowOf(const OrderWindowModel& m, const QString& service)
    {
        for (int i = 0; i < m.record.Services.size(); ++i)
            if (m.record.Services[i].serviceName == service)
                return i;
        return -1;
    }
};
KV_INSTANTIATE_DB_TEST(OrderServicesGrid);

TEST_P(OrderServicesGrid, AQuantityTypedAfterASaveThatKeepsTheWindowOpenIsPricedAtTheRates)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    r.Services.clear();
    stored(r);
    const int service2 = idOf(QStringLiteral("Услуги"), QStringLiteral("Услуга"), QStringLiteral("Услуга 2"));
    exec(QStringLiteral("insert into Тарификация (Услуга_ID, ТипТС_ID, Тариф_ID, ЦенаКлт, ЦенаИсп) values (:S, :T, :R, 150, 100)"),
         {{QStringLiteral("S"), service2},
          {QStringLiteral("T"), idOf(QStringLiteral("ТС"), QStringLiteral("Наименование"), r.AutoType)},
          {QStringLiteral("R"), idOf(QStringLiteral("Тарифы"), QStringLiteral("Тариф"), r.TarifName)}});

    auto m = opened(r.ID);
    const int row = rowOf(*m, QStringLiteral("Услуга 2"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(m->record.Services[row].clientPrice, Money::fromDouble(150));
    // Priced once from the rates (the sample's sums are typed), then
    // "Записать": the order stored, the window open.
    m->PeriodChanged();
    m->record.Comment = QStringLiteral("новая заметка");
    ASSERT_TRUE(m->Store(true, *files).stored) << dialogs.lastText().toStdString();
    ASSERT_EQ(rowOf(*m, QStringLiteral("Услуга 2")), row);
    EXPECT_EQ(m->record.Services[row].clientPrice, Money::fromDouble(150));
    EXPECT_EQ(m->record.Services[row].workerPrice, Money::fromDouble(100));

    // Two of it typed: 2 x 150 to the client, 2 x 100 to the performer.
    const Money summ = m->record.Summ;
    const Money workerMoney = m->record.WorkerMoney;
    m->ServiceCountTyped(row, 2);
    EXPECT_EQ(m->record.Services[row].client, Money::fromDouble(300));
    EXPECT_EQ(m->record.Services[row].worker, Money::fromDouble(200));
    EXPECT_EQ(m->pricing.ServiceClientTotal(), Money::fromDouble(300));
    EXPECT_EQ(m->record.Summ - summ, Money::fromDouble(300));
    EXPECT_EQ(m->record.WorkerMoney - workerMoney, Money::fromDouble(200));
    ASSERT_TRUE(m->Store(true, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select СуммаКлт from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service2}}),
              Money::fromDouble(300));
    EXPECT_EQ(money(QStringLiteral("select СуммаИсп from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service2}}),
              Money::fromDouble(200));

    // Set back to 0 and stored (its row goes): its price is the rates' again.
    m->ServiceCountTyped(row, 0);
    ASSERT_TRUE(m->Store(true, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}}), 0);
    m->ServiceCountTyped(row, 3);
    EXPECT_EQ(m->record.Services[row].client, Money::fromDouble(450));
    EXPECT_EQ(m->record.Services[row].worker, Money::fromDouble(300));
}

// Services are archived (made inactive), never deleted: a member booked for
// one keeps it through the saves of the order.
TEST_P(OrderServicesGrid, StaffBookedForAServiceMadeInactiveKeepItThroughTheSaves)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    ASSERT_EQ(r.Staff.size(), 3);
    ASSERT_EQ(r.Staff[0].serviceName, QStringLiteral("Услуга 1"));
    stored(r);
    const int service1 = idOf(QStringLiteral("Услуги"), QStringLiteral("Услуга"), QStringLiteral("Услуга 1"));
    const auto bookedFor = [&](int service) {
        return scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O and Услуга_ID=:S"),
                      {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service}});
    };
    ASSERT_EQ(bookedFor(service1), 1);
    exec(QStringLiteral("update Услуги set Активно=:A where ID=:S"), {{QStringLiteral("A"), no()}, {QStringLiteral("S"), service1}});

    // Another field changed and stored, twice: the member stays booked for it.
    for (const QString& note : {QStringLiteral("первая правка"), QStringLiteral("вторая правка")}) {
        auto m = opened(r.ID);
        ASSERT_EQ(m->record.Staff.size(), 3) << note.toStdString();
        EXPECT_EQ(m->record.Staff[0].serviceName, QStringLiteral("Услуга 1")) << note.toStdString();
        m->record.Comment = note;
        ASSERT_TRUE(m->Store(false, *files).stored) << dialogs.lastText().toStdString();
        EXPECT_EQ(bookedFor(service1), 1) << note.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Грузчики where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}}), 3)
            << note.toStdString();
    }
}

// A stored service shows the price its cost was stored at: set to 0 and then
// to another quantity, it is priced at that price again.
TEST_P(OrderServicesGrid, AStoredServiceSetToNothingAndBackKeepsItsPrice)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    // "Услуга 2" taken twice: 200 to the client, 160 to the performer.
    ASSERT_EQ(r.Services[1].serviceName, QStringLiteral("Услуга 2"));
    ASSERT_EQ(r.Services[1].count, 2);
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    ASSERT_EQ(r.Services[1].worker, Money::fromDouble(160));
    stored(r);

    auto m = opened(r.ID);
    const int row = rowOf(*m, QStringLiteral("Услуга 2"));
    ASSERT_GE(row, 0);
    m->ServiceCountTyped(row, 0);
    EXPECT_EQ(m->record.Services[row].client, Money());
    // Three of it: 3 x 100 and 3 x 80.
    m->ServiceCountTyped(row, 3);
    EXPECT_EQ(m->record.Services[row].client, Money::fromDouble(300));
    EXPECT_EQ(m->record.Services[row].worker, Money::fromDouble(240));
    Money total;
    for (const OrderServiceRow& s : m->record.Services)
        total += s.client;
    EXPECT_EQ(m->pricing.ServiceClientTotal(), total);
    ASSERT_TRUE(m->Store(false, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select СуммаКлт from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), r.Services[1].serviceId}}),
              Money::fromDouble(300));
}

// A service made inactive after an order took it stays the order's: it
// keeps its row in the grid, its cost in the sums and its stored row.
TEST_P(OrderServicesGrid, AServiceMadeInactiveStaysInTheSumsOfTheOrdersThatTookIt)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    ASSERT_EQ(r.Services[1].serviceName, QStringLiteral("Услуга 2"));
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    ASSERT_EQ(r.Services[1].worker, Money::fromDouble(160));
    stored(r);
    const int service2 = r.Services[1].serviceId;
    const Money storedClient = money(QStringLiteral("select sum(СуммаКлт) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}});
    const Money storedWorker = money(QStringLiteral("select sum(СуммаИсп) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}});
    ASSERT_GT(storedClient, Money::fromDouble(200));

    // The sums as a change prices them while the service is active.
    Money summ, workerMoney;
    {
        auto m = opened(r.ID);
        m->PeriodChanged();
        summ = m->record.Summ;
        workerMoney = m->record.WorkerMoney;
    }
    exec(QStringLiteral("update Услуги set Активно=:A where ID=:S"), {{QStringLiteral("A"), no()}, {QStringLiteral("S"), service2}});

    auto m = opened(r.ID);
    const int row = rowOf(*m, QStringLiteral("Услуга 2"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(m->record.Services[row].count, 2);
    EXPECT_EQ(m->record.Services[row].client, Money::fromDouble(200));
    EXPECT_EQ(m->pricing.ServiceClientTotal(), storedClient);
    m->PeriodChanged();
    EXPECT_EQ(m->record.Summ, summ);
    EXPECT_EQ(m->record.WorkerMoney, workerMoney);
    m->record.Comment = QStringLiteral("правка");
    ASSERT_TRUE(m->Store(true, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select sum(СуммаКлт) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}}), storedClient);
    EXPECT_EQ(money(QStringLiteral("select sum(СуммаИсп) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}}), storedWorker);
    EXPECT_EQ(money(QStringLiteral("select СуммаКлиенту from Оплата where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}}), summ);
    // Still there after the save, which keeps the window open.
    EXPECT_EQ(rowOf(*m, QStringLiteral("Услуга 2")), row);
    EXPECT_EQ(m->pricing.ServiceClientTotal(), storedClient);

    // Set to nothing, it goes like any other service.
    m->ServiceCountTyped(row, 0);
    ASSERT_TRUE(m->Store(true, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                     {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service2}}),
              0);
    EXPECT_EQ(rowOf(*m, QStringLiteral("Услуга 2")), -1);
}

// A duplicate of an order holding a service made inactive since: the new
// order's sums count exactly the services it stores, as the source's do.
TEST_P(OrderServicesGrid, ADuplicateStoresSumsThatCountTheServicesItHolds)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    ASSERT_EQ(r.Services[1].serviceName, QStringLiteral("Услуга 2"));
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    stored(r);
    exec(QStringLiteral("update Услуги set Активно=:A where ID=:S"),
         {{QStringLiteral("A"), no()}, {QStringLiteral("S"), r.Services[1].serviceId}});

    // What each order bills beside its services, read from what is stored.
    const auto beside = [this](int order, const QString& sum, const QString& services) {
        return money(QStringLiteral("select %1 from Оплата where Заказ_ID=:O").arg(sum), {{QStringLiteral("O"), order}}) -
               money(QStringLiteral("select coalesce(sum(%1), 0) from УчетУслуг where Заказ_ID=:O").arg(services),
                     {{QStringLiteral("O"), order}});
    };
    auto d = std::make_unique<OrderWindowModel>(ctx, OrderWindowMode::Duplicate, dialogs);
    ASSERT_TRUE(d->FillStored(r.ID, {}));
    d->Settle();
    ASSERT_TRUE(d->Store(false, *files).stored) << dialogs.lastText().toStdString();
    ASSERT_GT(d->record.ID, r.ID);
    EXPECT_EQ(beside(d->record.ID, QStringLiteral("Сумма"), QStringLiteral("СуммаКлт")),
              beside(r.ID, QStringLiteral("Сумма"), QStringLiteral("СуммаКлт")));
    EXPECT_EQ(beside(d->record.ID, QStringLiteral("СуммаИсполнителю"), QStringLiteral("СуммаИсп")),
              beside(r.ID, QStringLiteral("СуммаИсполнителю"), QStringLiteral("СуммаИсп")));
}

// An order whose money is locked (a user without ACCESS_ORDER_SUM_EDIT) may
// still be given another client; the services, locked with the money, keep
// the prices the kept sums count, so the stored services still add up to the
// order's sum.
TEST_P(OrderServicesGrid, AnotherClientOfAnOrderWhoseMoneyIsLockedKeepsItsServices)
{
    OrderRecord r = samples->order(3, QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    r.OrderNumberShown = false;
    r.Staff.clear();
    ASSERT_EQ(r.Services[1].serviceName, QStringLiteral("Услуга 2"));
    ASSERT_EQ(r.Services[1].count, 2);
    ASSERT_EQ(r.Services[1].client, Money::fromDouble(200));
    stored(r);
    const int service2 = r.Services[1].serviceId;
    const OrderRecord other = samples->order(4, r.Start);
    ASSERT_NE(other.ClientName, r.ClientName);
    const int otherClient = idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), other.ClientName);
    exec(QStringLiteral("insert into УслугиПрайс (Услуга_ID, Клт_ID, ЦенаЧас, Ставка) values (:S, :K, 150, 0)"),
         {{QStringLiteral("S"), service2}, {QStringLiteral("K"), otherClient}});
    const auto services = [&] {
        return money(QStringLiteral("select coalesce(sum(СуммаКлт), 0) from УчетУслуг where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}});
    };
    const auto sum = [&] {
        return money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:O"), {{QStringLiteral("O"), r.ID}});
    };
    const Money servicesBefore = services();
    const Money sumBefore = sum();
    ctx.rights().ACCESS_ORDER_SUM_EDIT = false;

    auto m = opened(r.ID);
    ASSERT_FALSE(m->rules.editable(QStringLiteral("ServiceGrid")));
    ASSERT_TRUE(m->rules.editable(QStringLiteral("ClientName")));
    m->record.ClientName = other.ClientName;
    m->record.ClientFaceCombo = other.ClientFaceCombo;
    m->ClientChanged();
    ASSERT_TRUE(m->Store(false, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select Клиент_ID from Заказы where ID=:O"), {{QStringLiteral("O"), r.ID}}), otherClient);
    EXPECT_EQ(sum(), sumBefore);
    EXPECT_EQ(services(), servicesBefore);
    EXPECT_EQ(money(QStringLiteral("select СуммаКлт from УчетУслуг where Заказ_ID=:O and Услуга_ID=:S"),
                    {{QStringLiteral("O"), r.ID}, {QStringLiteral("S"), service2}}),
              Money::fromDouble(200));
}
