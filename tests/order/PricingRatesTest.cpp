// The order pricing over a database: rates from the price books, labels,
// services and staff, insurance, due dates and the payment page.
#include "OrderTestSupport.h"
#include "PricingTestSupport.h"
#include "order/CurrencyInsurance.h"
#include "order/OrderChangeLog.h"
#include "order/OrderOwnRate.h"
#include "order/OrderPricing.h"
#include "order/OrderWindowModel.h"
#include "order/PaymentPanel.h"
#include "platform/db/Query.h"
#include "shell/ReferenceCaches.h"
#include "support/AllRights.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

#include <random>

using namespace kv;
using kv::db::Query;
using kv::test::pricingRub;

namespace {

using PricingCols = QList<QPair<QString, QVariant>>;

// Table and column names are pasted into the SQL text, so they must come from the test itself; the
// values go in as bound parameters. Two columns give "insert into T (A,B) values (:p0,:p1)". The
// new row's id is returned so that later rows can point at it, which is why parents are inserted
// before the rows that refer to them.
int pricingInsert(db::Database& db, const QString& table, const PricingCols& cols)
{
    QStringList names, marks;
    for (int i = 0; i < cols.size(); ++i) {
        names << cols[i].first;
        marks << QStringLiteral(":p%1").arg(i);
    }
    Query q(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), marks.join(u',')));
    // Binds by the same index that made the marks above, so the order of cols decides which value
    // lands in which column.
    for (int i = 0; i < cols.size(); ++i)
        q.bind(QStringLiteral("p%1").arg(i), cols[i].second);
    q.exec();
    return int(q.lastInsertId());
}

}  // namespace

// ---- Rates from the price books -----------------------------------------------------------

class PricingRatesTest : public test::ContextDbTest {
public:
    // Lays down one small price book in which nearly every row has a rival that must lose: an
    // inactive twin, a tariff of another vehicle type, a client's or performer's own price. The
    // figures differ from row to row, so a wrong pick shows up as a wrong number. Tests add their
    // own rows on top, and changing a figure here changes the expected values below.
    void SetUp() override
    {
        // The base goes first: the inserts below already need the open database and its dialect.
        ContextDbTest::SetUp();
        auto& d = db();
        const QVariant no = d.dialect().GetBool(false);
        // Each rate has its own value, so a mix-up of client and performer columns can't pass
        // unnoticed: 500 against 400 for rent, 20 against 15 for kilometres.
        gazelle = pricingInsert(d, "ТС", {{"Наименование", "Газель"}, {"Минимал", 120}, {"ВремяПодачи", 30},
                                         {"Аренда", 500.0}, {"Пробег", 20.0}, {"СтавкаИсполнителя", 400.0},
                                         {"ПробегИсполнителя", 15.0}, {"Тонна", 100.0}, {"Куб", 50.0},
                                         {"ТоннаИсполнителя", 80.0}, {"КубИсполнителя", 40.0}});
        // Same name but inactive. If the lookup by name took this row, the minimum would be 1
        // instead of 120 and the rent 1 instead of 500.
        pricingInsert(d, "ТС", {{"Наименование", "Газель"}, {"Минимал", 1}, {"Аренда", 1.0}, {"Активно", no}});
        // Leaves the performer's kilometre and tonne rates unset. Under this tariff they are
        // expected as 0, not as the type's 15 and 80: a tariff replaces the type's rates as a
        // whole.
        city = pricingInsert(d, "Тарифы", {{"ТипТС_ID", gazelle}, {"Тариф", "Город"}, {"Аренда", 600.0},
                                          {"Пробег", 22.0}, {"СтавкаИсполнителя", 450.0}});
        // Belongs to a type id other than the Газель row's, so asking for "Область" with a Газель
        // must find nothing.
        pricingInsert(d, "Тарифы", {{"ТипТС_ID", gazelle + 100}, {"Тариф", "Область"}, {"Аренда", 700.0}});
        // An order's own tariff has no vehicle type (-1) and is inactive, so it can be found only
        // by a lookup that makes an exception for it.
        pricingInsert(d, "Тарифы", {{"ТипТС_ID", -1}, {"Тариф", "Тариф по заказу № 7"}, {"Аренда", 999.0},
                                   {"СтавкаИсполнителя", 888.0}, {"Активно", no}});
        // The quotes inside the name matter: a lookup that pasted the name into its SQL text would
        // break on them.
        alpha = pricingInsert(d, "Клиенты", {{"Организация", "ООО 'Альфа'"}});
        // Mixes zeros and values on purpose: the arrival time of 0 must leave the type's 30
        // standing, while the rent of 0 must replace the type's 500.
        pricingInsert(d, "Прайс", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"ВремяПодачи", 0}, {"Минимал", 180},
                                  {"Аренда", 0.0}, {"Пробег", 25.0}, {"Тонна", 110.0}, {"Куб", 55.0}});
        carrier = pricingInsert(d, "Исполнители", {{"Исполнитель", "Перевозчик"}});
        // On the performer's side zeros count for the times too: with this row the minimum and
        // arrival times drop from 120 and 30 to 0.
        pricingInsert(d, "ИспПрайс", {{"Исполнитель_ID", carrier}, {"ТипТС_ID", gazelle}, {"ВремяПодачи", 0},
                                     {"Минимал", 0}, {"Аренда", 350.0}, {"Пробег", 0.0}, {"Тонна", 0.0},
                                     {"Куб", 0.0}});
        pricingInsert(d, "Водители", {{"Водитель", "Иванов"}, {"ЧасТариф", 300.0}});
        pricingInsert(d, "Водители", {{"Водитель", "Петров"}});
        // The standard time of 1500 is in minutes; it comes back as the minimum time and is shown
        // as one day and one hour.
        route = pricingInsert(d, "ФиксТарифы", {{"ФиксТариф", "Москва—Тула"}, {"КлнФиксЦена", 10000.0},
                                               {"ИспФиксЦена", 8000.0}, {"НормВремя", 1500},
                                               {"Активно", d.dialect().GetBool(true)}});
        pricingInsert(d, "ФиксТарифы", {{"ФиксТариф", "Москва—Тверь"}, {"КлнФиксЦена", 5.0}, {"Активно", no}});
        // The own prices, 9500 here and 7000 below, are lower than the route's 10000 and 8000, so
        // the fixed rate cases can tell which was used.
        pricingInsert(d, "ФиксКлт", {{"C_ID", alpha}, {"T_ID", route}, {"Rate", 9500.0}});
        pricingInsert(d, "ФиксИсп", {{"W_ID", carrier}, {"T_ID", route}, {"Rate", 7000.0}});
    }

    // Ids of the rows SetUp inserted, for tests that add rows pointing at them. They are 0 until
    // SetUp has run.
    int gazelle = 0, city = 0, alpha = 0, carrier = 0, route = 0;
};
KV_INSTANTIATE_DB_TEST(PricingRatesTest);

// Runs a table of inputs through LoadConditions and LoadPrice and compares the rates each one ends
// with. The layers apply in turn: vehicle type or tariff, then the client's list for the client
// side and the performer's for the performer side, then the driver. An order's own tariff stops
// all overriding.
TEST_P(PricingRatesTest, RatePrecedence)
{
    // The cases fill this by position, so a field added or moved here shifts the meaning of every
    // row of numbers below.
    struct Expect {
        double rent, km, worker, workerKm, workerTonn;
        int min, coming, workerMin, workerComing;
        double clientFix, workerFix;
    };
    struct Case {
        const char* what;
        PricingInput in;
        Expect e;
    };
    const QString g = "Газель";
    // Example, the client's list over the type's rates: rent 500 becomes 0, kilometres 20 become
    // 25 and the minimum 120 becomes 180, but the arrival time stays 30 because the list has 0
    // there. The performer's 400, 15 and 80 are untouched. The times come from the vehicle type
    // even when no tariff is found, hence 120 and 30 in the rows whose rates are all 0.
    const QList<Case> cases = {
        {"the vehicle type's own rates", {.AutoType = g, .TarifName = kDefaultTariffItem},
         {500, 20, 400, 15, 80, 120, 30, 120, 30, 0, 0}},
        {"a tariff of the type", {.AutoType = g, .TarifName = "Город"}, {600, 22, 450, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"a tariff of another type is not found", {.AutoType = g, .TarifName = "Область"},
         {0, 0, 0, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"the client's price list: times only when set, rates even when 0",
         {.ClientName = "ООО 'Альфа'", .AutoType = g, .TarifName = kDefaultTariffItem},
         {0, 25, 400, 15, 80, 180, 30, 120, 30, 0, 0}},
        {"the performer's price list, zeros included",
         {.WorkerName = "Перевозчик", .AutoType = g, .TarifName = "Город"}, {600, 22, 350, 0, 0, 120, 30, 0, 0, 0, 0}},
        {"the driver's rates over the performer's, zeros included",
         {.WorkerName = "Перевозчик", .AutoType = g, .TarifName = kDefaultTariffItem, .DriverCombo = "Иванов"},
         {500, 20, 300, 0, 0, 120, 30, 0, 0, 0, 0}},
        {"a driver without rates changes nothing",
         {.AutoType = g, .TarifName = kDefaultTariffItem, .DriverCombo = "Петров"},
         {500, 20, 400, 15, 80, 120, 30, 120, 30, 0, 0}},
        {"the order's own tariff: found inactive, never overridden",
         {.ClientName = "ООО 'Альфа'", .WorkerName = "Перевозчик", .AutoType = g, .TarifName = "Тариф по заказу № 7",
          .DriverCombo = "Иванов"},
         {999, 0, 888, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"no tariff: nothing", {.AutoType = g}, {0, 0, 0, 0, 0, 120, 30, 120, 30, 0, 0}},
        {"a fixed rate", {.AutoType = g, .TarifName = "Москва—Тула", .FixTarif = true},
         {0, 0, 0, 0, 0, 1500, 0, 0, 0, 10000, 8000}},
        {"a fixed rate with the client's and the performer's own prices",
         {.ClientName = "ООО 'Альфа'", .WorkerName = "Перевозчик", .TarifName = "Москва—Тула", .FixTarif = true},
         {0, 0, 0, 0, 0, 1500, 0, 0, 0, 9500, 7000}},
        {"no fixed rate", {.TarifName = kNoFixedRateItem, .FixTarif = true}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an inactive fixed rate", {.TarifName = "Москва—Тверь", .FixTarif = true}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    test::RecordingMessages messages;
    for (const Case& c : cases) {
        // A new pricing object for each case, so that no rate loaded for one case can survive into
        // the next.
        OrderPricing p(db(), {.Currency = "р."}, {}, messages);
        p.in = c.in;
        p.LoadConditions();
        p.LoadPrice();
        const OrderRates& r = p.rates;
        const Expect& e = c.e;
        EXPECT_EQ(r.Rent, pricingRub(e.rent)) << c.what;
        EXPECT_EQ(r.Tarif, pricingRub(e.km)) << c.what;
        EXPECT_EQ(r.WorkerPrice, pricingRub(e.worker)) << c.what;
        EXPECT_EQ(r.WorkerMilePrice, pricingRub(e.workerKm)) << c.what;
        EXPECT_EQ(r.WorkerTonn, pricingRub(e.workerTonn)) << c.what;
        EXPECT_EQ(r.MinTimeValue, e.min) << c.what;
        EXPECT_EQ(r.ComingTimeValue, e.coming) << c.what;
        EXPECT_EQ(r.WorkerMinTimeValue, e.workerMin) << c.what;
        EXPECT_EQ(r.WorkerComingTimeValue, e.workerComing) << c.what;
        EXPECT_EQ(r.Client_FixPrice, pricingRub(e.clientFix)) << c.what;
        EXPECT_EQ(r.Worker_FixPrice, pricingRub(e.workerFix)) << c.what;
        // Holds for the one case without a tariff: there the labels must be blank, not a list of
        // zero rates.
        if (c.in.TarifName.isEmpty()) {
            EXPECT_TRUE(p.labels.CLT_HTML.isEmpty() && p.labels.WRK_HTML.isEmpty()) << c.what;
        }
    }
}

// Takes one pricing object through three stages: the type's rates, a fixed rate, a price entered
// by hand. Each stage starts from the state the last one left, so the steps can't be reordered.
TEST_P(PricingRatesTest, LabelsRouteAndTheOrdersOwnRate)
{
    test::RecordingMessages messages;
    OrderPricing p(db(), {.Currency = "р.", .CurFirstTarif = "т", .CurSecondTarif = "м3"}, {}, messages);
    p.in.AutoType = "Газель";
    p.in.TarifName = kDefaultTariffItem;
    p.LoadConditions();
    p.LoadPrice();
    // Time, distance, weight and volume each get a line with the rates 500, 20, 100 and 50; the
    // unit names of the last two and the currency sign come from the settings given above.
    EXPECT_EQ(p.labels.CLT_HTML, "<b>1 час</b> = 500р.<br><b>1 км </b> = 20р.<br><b>1 т </b> = 100р.<br><b>1 м3 </b> = 50р.");
    EXPECT_EQ(p.labels.MinTime, "2:00");
    EXPECT_EQ(p.labels.ComingTime, "0:30");

    // A fixed rate named after its route fills the route; a part ending in
    // "." is left alone.
    p.in.FixTarif = true;
    p.in.TarifName = "Москва—Тула";
    p.in.Load = "ул. Ленина.";
    // The only call made after the rate is changed: it has to fill the route, reload the rates and
    // labels and set both sums, since no LoadPrice follows before the checks.
    p.TarifNameChange();
    // Load held "ул. Ленина." until now: text already in the field does not keep the route's name
    // out.
    EXPECT_EQ(p.in.Load, "Москва");
    EXPECT_EQ(p.in.Unload, "Тула");
    // 1500 minutes are 1440 + 60, one day and one hour; a time of 120 minutes was shown as "2:00"
    // above.
    EXPECT_EQ(p.labels.MinTime, "1 дн. 1,0 ч.");
    EXPECT_EQ(p.labels.CLT_HTML, "<b>1 рейс</b> = 10000р.");
    // No client or performer is named in this input, so the route's general prices apply and not
    // the 9500 and 7000 agreed with Альфа and the carrier.
    EXPECT_EQ(p.Summ(), pricingRub(10000));
    EXPECT_EQ(p.WorkerMoney(), pricingRub(8000));

    // Priced by hand: the sums become the order's own fixed rate, but only
    // for a stored order; one not stored is never stored for it.
    p.in.TarifName = kNoFixedRateItem;
    p.LoadPrice();
    // Comes after LoadPrice, so the sum is one entered by hand and not one taken from a rate. That
    // is what makes the order need a fixed rate of its own.
    p.setSumm(pricingRub(4321));
    EXPECT_TRUE(p.NeedsOrderFixTarif());
    // Opens a new query at each call so that the count is current. Inactive rates are counted as
    // well, so a new rate shows up whether it is stored active or not.
    const auto countRates = [&] {
        Query q(db(), "select count(*) as N from ФиксТарифы");
        q.open();
        return q.integer("N");
    };
    const int before = countRates();
    // An order id of 0 stands for an order not stored yet: the answer is KeptForSave, and neither
    // the rates nor the orders gain a row.
    EXPECT_EQ(CreateOrderFixTarif(ctx, p, 0, ""), OwnRateResult::KeptForSave);
    EXPECT_EQ(countRates(), before);
    Query orders(db(), "select count(*) as N from Заказы");
    orders.open();
    EXPECT_EQ(orders.integer("N"), 0);
    // There is no order row 12, as the count above shows; a nonzero id is enough to count as
    // stored. The new rate is named after the order number, not the id.
    EXPECT_EQ(CreateOrderFixTarif(ctx, p, 12, "А-12"), OwnRateResult::Created);
    EXPECT_EQ(countRates(), before + 1);
    EXPECT_EQ(p.in.TarifName, "Тариф по заказу № А-12");
    // The pricing object itself moves over to the new rate, which is why NeedsOrderFixTarif turns
    // false and a second rate would not be made.
    EXPECT_EQ(p.rates.Client_FixPrice, pricingRub(4321));
    EXPECT_FALSE(p.NeedsOrderFixTarif());
}

// Service prices come from the tariff or the vehicle type and can be replaced by the client's own;
// staff prices go from the person's general price through the fixed rate to the service. All
// sources are filled at once with different figures, so each result names its source.
TEST_P(PricingRatesTest, ServiceAndStaffPrices)
{
    auto& d = db();
    const int packing = pricingInsert(d, "Услуги", {{"Услуга", "Упаковка"}});
    const int loading = pricingInsert(d, "Услуги", {{"Услуга", "Погрузка"}});
    pricingInsert(d, "Тарификация", {{"Услуга_ID", packing}, {"ТипТС_ID", gazelle}, {"ЦенаКлт", 100.0}, {"ЦенаИсп", 60.0}});
    // Packing is priced both by type (100 and 60) and by tariff (120 and 70), loading by type
    // only. This gap is what the expected 0 further down relies on.
    pricingInsert(d, "Тарификация", {{"Услуга_ID", packing}, {"Тариф_ID", city}, {"ЦенаКлт", 120.0}, {"ЦенаИсп", 70.0}});
    pricingInsert(d, "Тарификация", {{"Услуга_ID", loading}, {"ТипТС_ID", gazelle}, {"ЦенаКлт", 300.0}, {"ЦенаИсп", 200.0}});
    // The same table holds clients' prices, as here, and staff members' prices, as for Иванов
    // below; the filled id column tells them apart.
    pricingInsert(d, "УслугиПрайс", {{"Услуга_ID", loading}, {"Клт_ID", alpha}, {"ЦенаЧас", 280.0}, {"Ставка", 900.0}});
    const int ivanov = pricingInsert(d, "Персонал", {{"ФИО", "Иванов"}, {"ЦенаЧас", 250.0}, {"Ставка", 1000.0}});
    pricingInsert(d, "ФиксПерс", {{"P_ID", ivanov}, {"T_ID", route}, {"Rate", 1500.0}});
    pricingInsert(d, "УслугиПрайс", {{"Услуга_ID", packing}, {"Пер_ID", ivanov}, {"ЦенаЧас", 260.0}, {"Ставка", 1200.0}});

    test::RecordingMessages messages;
    OrderPricing p(d, {.TarificationService = true}, {}, messages);
    p.in = {.ClientName = "ООО 'Альфа'", .AutoType = "Газель", .TarifName = "Город", .ServicesShown = true};
    // The third value picks between the two own prices: loading has true and gets the per-piece
    // 900, not the hourly 280.
    p.services = {{packing, "Упаковка", false, 1, {}, {}, {}, {}}, {loading, "Погрузка", true, 1, {}, {}, {}, {}}};
    p.LoadTarification();
    EXPECT_EQ(p.services[0].clientPrice, pricingRub(120));  // the tariff's prices
    EXPECT_EQ(p.services[1].clientPrice, pricingRub(900));  // the client's per-piece price
    // Under "Город" a service the tariff does not list gets no performer price; the type's 200 is
    // not used as a stand-by.
    EXPECT_EQ(p.services[1].workerPrice, pricingRub(0));    // the tariff has none
    p.in.TarifName = kDefaultTariffItem;
    // Prices are loaded again for the changed tariff. With the default item the type's rows count,
    // so loading now has its 200.
    p.LoadTarification();
    EXPECT_EQ(p.services[0].clientPrice, pricingRub(100));  // the vehicle type's
    EXPECT_EQ(p.services[1].workerPrice, pricingRub(200));

    // A staff member's price for the service wins over his price for the
    // fixed rate, which wins over his general price.
    p.in.FixTarif = true;
    p.in.TarifName = "Москва—Тула";
    // The same person three times: per piece, by the hour, and per piece with a service. Expected
    // are 1500 from the fixed rate, 250 from his general hourly price and 1200 from his price for
    // packing. The hourly row shows that the fixed rate's price touches piece work only.
    p.staff = {{ivanov, "Иванов", "", "", "", true, 0, {}, {}},
               {ivanov, "Иванов", "", "", "", false, 0, {}, {}},
               {ivanov, "Иванов", "Упаковка", "", "", true, 0, {}, {}}};
    p.LoadStaffTarifs();
    EXPECT_EQ(p.staff[0].price, pricingRub(1500));
    EXPECT_EQ(p.staff[1].price, pricingRub(250));
    EXPECT_EQ(p.staff[2].price, pricingRub(1200));
}

// Covers two readers of insurance data: the search for the last insured order like this one, and
// the loading of one order's insurance, where an application overrides what the payment row says.
TEST_P(PricingRatesTest, PreviousInsuranceAndApplication)
{
    auto& d = db();
    // Stores an order together with its payment row, since the cargo and the insurance figures
    // live in different tables.
    auto order = [&](const QString& cargo, double cost, double insurance, int insurer) {
        const int id = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"Груз", cargo}});
        pricingInsert(d, "Оплата", {{"Заказ_ID", id}, {"CargoCost", cost}, {"Insurance", insurance}, {"Insurer", insurer}});
        return id;
    };
    order("Мебель", 50000, 250, 1);
    const int latest = order("Мебель", 80000, 400, 2);
    // The newest order for furniture has no insurance, so the search must pass over it and return
    // the 80000 and 400 of the order before.
    order("Мебель", 0, 0, 1);
    order("Техника", 90000, 900, 1);
    const auto prev = FindPreviousInsurance(d, "ООО 'Альфа'", "Газель", "Мебель");
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->CargoCost, pricingRub(80000));
    EXPECT_EQ(prev->Insurance, pricingRub(400));
    // The insurer was stored as 2 in the order found; 1 would have given true.
    EXPECT_FALSE(prev->Insurer1);
    EXPECT_FALSE(FindPreviousInsurance(d, "ООО 'Альфа'", "Газель", "Песок"));

    InsuranceInfo info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.isEmpty());
    EXPECT_TRUE(info.CargoInsuranceBtnShown);
    EXPECT_EQ(info.Insurance, pricingRub(400));
    // An empty claim number makes the application a draft, whatever its status name says: the text
    // shows "Черновик", and the button stays so that it can still be sent in.
    pricingInsert(d, "Полисы", {{"Order_ID", latest}, {"ClaimNumber", ""}, {"StatusName", "Отклонена"},
                               {"CargoCost", 85000.0}, {"CreationDate", QDateTime(QDate(2024, 5, 1), QTime(9, 0))}});
    info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.contains("Черновик"));
    EXPECT_TRUE(info.CargoInsuranceBtnShown);
    // The application's cargo value, 85000, takes the place of the 80000 in the payment row.
    EXPECT_EQ(info.CargoCost, pricingRub(85000));
    // Newer than the draft both by id and by creation date. Having a number, it is shown instead
    // of the draft and hides the button.
    pricingInsert(d, "Полисы", {{"Order_ID", latest}, {"ClaimNumber", "П-1"}, {"StatusName", "Оформлена"},
                               {"CargoCost", 86000.0}, {"CreationDate", QDateTime(QDate(2024, 5, 2), QTime(9, 0))}});
    info = LoadInsuranceInfo(d, latest, false);
    EXPECT_TRUE(info.ClaimInfo.contains("П-1"));
    EXPECT_FALSE(info.CargoInsuranceBtnShown);
    // A duplicate keeps the cargo value and the payer, not the sum or the application.
    info = LoadInsuranceInfo(d, latest, true);
    EXPECT_TRUE(info.ClaimInfo.isEmpty());
    // Back to 80000 from the payment row: the 86000 belongs to the application, which a duplicate
    // does not take over.
    EXPECT_EQ(info.CargoCost, pricingRub(80000));
    EXPECT_EQ(info.Insurance, Money());
    EXPECT_FALSE(info.Insurer1);
}

// A due date is a base day plus a term in working days. The cases vary where the base day comes
// from (today, the invoice, a received document) and where the term comes from (the counterparty
// or the default).
TEST_P(PricingRatesTest, DueDatesCountWorkingDays)
{
    auto& d = db();
    // No extra days off are given, so only weekends are skipped.
    const StopDays none;
    const QDate friday(2024, 5, 17);
    // Gives the two clients opposite settings: Альфа has a term of 5 and LimitAction 0, Бета has
    // no term and LimitAction 1, so Бета's dates depend on defaultDays and on the order.
    Query(d, QStringLiteral("update Клиенты set DayForPay=5, LimitAction=0 where ID=%1").arg(alpha)).exec();
    pricingInsert(d, "Клиенты", {{"Организация", "Бета"}, {"DayForPay", 0}, {"LimitAction", 1}});
    const int invoice = pricingInsert(d, "Платежи", {{"ДатаДок", QDateTime(QDate(2024, 5, 20), QTime(0, 0))}});
    // The order is Альфа's, though the cases name Бета: the term is looked up by counterparty,
    // while the order only supplies the invoice date.
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"Счет_ID", invoice}});
    const int orderWithout = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});

    struct Case {
        const char* what;
        DueDateInput in;
        QDate due;
    };
    // Friday the 17th plus five working days: the 20th to the 24th, with the weekend left out. In
    // the document case the base is Monday the 13th: the "10000" is of another kind, and the
    // second "11000" has not been received.
    const QList<Case> cases = {
        {"five working days from a Friday", {.counterparty = "ООО 'Альфа'", .today = friday}, QDate(2024, 5, 24)},
        {"no term of its own: the default", {.counterparty = "Бета", .today = friday, .defaultDays = 1},
         QDate(2024, 5, 20)},
        {"from the invoice date", {.counterparty = "Бета", .orderId = order, .today = friday, .defaultDays = 1},
         QDate(2024, 5, 21)},
        {"no invoice yet: from a received document of the starting kind",
         {.counterparty = "Бета", .orderId = orderWithout, .today = friday,
          .documents = {{"10000", true, QDate(2024, 5, 1)}, {"11000", true, QDate(2024, 5, 13)},
                        {"11000", false, QDate(2024, 5, 15)}},
          .defaultDays = 1},
         QDate(2024, 5, 14)},
        {"a term of 0 everywhere: the base day", {.counterparty = "Бета", .today = friday, .defaultDays = 0}, friday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DueDate(d, c.in, none), c.due) << c.what;
    // "+" adds the term to the date in the field; by the program it starts at
    // the invoice under LimitAction 1.
    const DueDateInput beta{.counterparty = "Бета", .orderId = order, .today = friday, .defaultDays = 2};
    // Two working days from Monday the 13th give the 15th. With true the date in the field is
    // ignored and counting starts at the invoice of the 20th, which gives the 22nd.
    EXPECT_EQ(AddDueTerm(d, beta, QDate(2024, 5, 13), false, none), QDate(2024, 5, 15));
    EXPECT_EQ(AddDueTerm(d, beta, QDate(2024, 5, 13), true, none), QDate(2024, 5, 22));
}

// Each side's part payments are in a table of their own and are summed per order; the marks come
// from the order's payment row.
TEST_P(PricingRatesTest, PartialPaymentsAndMarks)
{
    auto& d = db();
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 100.1}});
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 200.2}});
    pricingInsert(d, "ДспЧастОпл", {{"Заказ_ID", order}, {"ДспЧастОплСум", 50.0}});
    // Neither 100.1 nor 200.2 is exact as a binary fraction, yet the total has to equal 300.3 as
    // Money. A side without payments gives a zero sum, not an error.
    EXPECT_EQ(PartialPayments(d, order, PaySide::Client), pricingRub(300.3));
    EXPECT_EQ(PartialPayments(d, order, PaySide::Worker), Money());
    EXPECT_EQ(PartialPayments(d, order, PaySide::Dispatcher), pricingRub(50));

    // No payment row gives an empty result, which differs from a row whose marks are unset: that
    // one reads as false with no date, as for the performer below.
    EXPECT_FALSE(ReadPaymentMarks(d, order));
    pricingInsert(d, "Оплата", {{"Заказ_ID", order}, {"ОплатаКлиента", d.dialect().GetBool(true)},
                               {"ОплКлтДата", QDateTime(QDate(2024, 5, 3), QTime(0, 0))},
                               {"КлтСрок", d.dialect().GetBool(true)},
                               {"КлтСрокДата", QDateTime(QDate(2024, 5, 10), QTime(0, 0))},
                               {"КлтДокИнфо", "оригиналы"}});
    const auto m = ReadPaymentMarks(d, order);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->ClientPayment);
    EXPECT_FALSE(m->WorkerPayment);
    EXPECT_EQ(m->ClientPayDate, QDate(2024, 5, 3));
    EXPECT_FALSE(m->WorkerPayDate);
    EXPECT_EQ(m->ClientPaymentLimitDate, QDate(2024, 5, 10));
    EXPECT_EQ(m->ClientDocsPassInfo, "оригиналы");
}

// Drives the pricing object as the payment page does: the offer of the previous insurance, the
// client's debt, currency conversion and the profit. The insurance accepted at the start is still
// in place at the end and counts in the profit.
TEST_P(PricingRatesTest, PaymentPageOfTheModel)
{
    auto& d = db();
    // The previous insurance is offered, and taken only on "Да".
    const int old = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}, {"ТипТС_ID", gazelle}, {"Груз", "Мебель"}});
    pricingInsert(d, "Оплата", {{"Заказ_ID", old}, {"CargoCost", 80000.0}, {"Insurance", 400.0}, {"Insurer", 2}});
    test::RecordingMessages messages;
    OrderPricing p(d, {.Currency = "р."}, {}, messages);
    p.in = {.ClientName = "ООО 'Альфа'", .AutoType = "Газель", .InsuranceShown = true};
    p.Insure = 0.5;
    // Scripts the reply to the next question. After a refusal the sum must still be zero, or the
    // second offer would not be made.
    messages.answers = {false};
    EXPECT_FALSE(p.OfferPrevInsurance("Мебель"));
    EXPECT_EQ(messages.titles(), QStringList{"Страхование груза"});
    EXPECT_EQ(p.Insurance, Money());
    messages.answers = {true};
    EXPECT_TRUE(p.OfferPrevInsurance("Мебель"));
    EXPECT_EQ(p.CargoCost, pricingRub(80000));
    EXPECT_EQ(p.Insurance, pricingRub(400));
    EXPECT_FALSE(p.Insurer1);
    EXPECT_FALSE(p.OfferPrevInsurance("Мебель"));  // a sum is there now: not asked
    // Two questions for three calls: the third returned before asking.
    EXPECT_EQ(messages.shown.size(), 2);

    // The client's debt is tested and shown on the sum to pay.
    const int order = pricingInsert(d, "Заказы", {{"Клиент_ID", alpha}});
    // Part payments of 1000 against a sum of 1000 leave no debt and so no text. Once the separate
    // sum to pay is shown and set to 1200, the debt is 1200 - 1000 = 200.
    pricingInsert(d, "ЧастОпл", {{"Заказ_ID", order}, {"ЧастОплСум", 1000.0}});
    p.setSumm(pricingRub(1000));
    EXPECT_EQ(p.CheckForMust(order, false, false, false).client, "");
    p.ShowClientSumm(true);
    p.setClientSumm(pricingRub(1200));
    EXPECT_EQ(p.CheckForMust(order, false, false, false).client, "<P align=\"right\">долг <B>200р.   </B></P>");
    // The same 200 is still open, but with the first flag set no debt is reported.
    EXPECT_EQ(p.CheckForMust(order, true, false, false).client, "");

    // Conversion only under the setting; the sum set through its handler.
    pricingInsert(d, "Валюты", {{"Валюта", "иена"}, {"Код", "JPY"}});
    int asked = 0;
    // Stands in for the rate service and counts its calls, so the test can tell a fetched rate
    // from a reused one.
    const RateFetcher fetch = [&](const QString& code, const QDate&) -> std::optional<CurrencyQuote> {
        ++asked;
        return code == "JPY" ? std::optional(CurrencyQuote{100, 60.5}) : std::nullopt;
    };
    p.ShowClientSumm(false);
    p.CurrencyName = "иена";
    p.ClientCurrency = 1000;
    p.ConvertClientCurrency(QDate(2024, 5, 15), fetch);
    // Settings built by hand have conversion off, unlike those loaded by LoadPricingSettings,
    // where it is on until stored otherwise.
    EXPECT_EQ(asked, 0);
    p.settings.AutoConvertCurrency = true;
    p.ConvertClientCurrency(QDate(2024, 5, 15), fetch);
    p.WorkerCurrency = 10;
    p.ConvertWorkerCurrency(QDate(2024, 5, 15), fetch);
    // The performer's conversion has the same currency and date, so it must reuse the first rate
    // and not fetch again.
    EXPECT_EQ(asked, 1);
    // The quote is 60.5 for 100 units, so 1000 units make 1000 * 60.5 / 100 = 605, and the
    // performer's 10 make 6.05.
    EXPECT_EQ(p.Summ(), pricingRub(605));
    EXPECT_EQ(p.WorkerMoney(), pricingRub(6.05));
    EXPECT_EQ(p.Profit(), pricingRub(605 - 6.05 - 400));  // less the insurance the client pays through us
}

// Settings are put together from stored constants, rights and caches. They are read once with
// nothing stored, to fix the defaults, and again after each source has been changed.
TEST_P(PricingRatesTest, SettingsOfTheRun)
{
    PricingSettings s = LoadPricingSettings(ctx);
    EXPECT_FALSE(s.RoundUpHour);
    EXPECT_TRUE(s.AutoConvertCurrency);  // checked while nothing is stored
    EXPECT_FALSE(s.CanReadValues);
    EXPECT_EQ(s.PayTypes, ctx.caches().PAY_TYPE);
    ctx.settings().SaveConstantValue("RoundUpHour", "1");
    ctx.settings().SaveConstantValue("EnableOrderHideZeros", "1");
    ctx.settings().SaveConstantValue("AutoConvertCurrency", "0");
    ctx.settings().SaveConstantValue("Insure", "0,3");
    ctx.rights().FIELD_VALUE.View = true;
    ctx.caches().Currency = "руб.";
    s = LoadPricingSettings(ctx);
    EXPECT_TRUE(s.RoundUpHour);
    EXPECT_TRUE(s.EnableOrderHideZeros);
    EXPECT_FALSE(s.AutoConvertCurrency);
    // The rate stays text, with its decimal comma, just as it was stored.
    EXPECT_EQ(s.Insure, "0,3");
    EXPECT_TRUE(s.CanReadValues);
    EXPECT_EQ(s.CurCurrency(), "руб.");
}

// Adds nothing to its base; it gives these tests a suite of their own with the order records and
// save helpers, without the price book of PricingRatesTest.
class PricingOrderTest : public test::OrderDbTest {};
KV_INSTANTIATE_DB_TEST(PricingOrderTest);

// Part payments refer to an order id, so the button stores a new order first and opens the window
// only if that worked.
TEST_P(PricingOrderTest, PartPaymentsOfANewOrderStoreItFirst)
{
    OrderRecord refused = sample(1);
    refused.ClientName = QStringLiteral("Нет такого клиента");  // the quick save stores nothing
    // The unknown client makes the save fail: no window comes back, the record stays without an id
    // and no row is left behind.
    EXPECT_FALSE(PiecePaymentBtnClick(ctx, refused, options, dialogs, PaySide::Client, 2));
    EXPECT_FALSE(refused.stored());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы"), {}), 0);

    OrderRecord r = sample(1);
    const auto w = PiecePaymentBtnClick(ctx, r, options, dialogs, PaySide::Worker, 2);
    ASSERT_TRUE(w);
    ASSERT_TRUE(r.stored());
    // The window is built after the save, so it carries the id the save has just written into the
    // record.
    EXPECT_EQ(w->orderId, r.ID);
    EXPECT_EQ(w->name, "WorkPiecePaymentForm2");
    EXPECT_EQ(w->caption, "Платежи исполнителю по заказу — " + QString::number(r.ID));
    // A stored order is not stored again.
    const int id = r.ID;
    EXPECT_TRUE(PiecePaymentBtnClick(ctx, r, options, dialogs, PaySide::Dispatcher, 2));
    EXPECT_EQ(r.ID, id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Заказы"), {}), 1);
}

// Stores an order priced at the type's rates, opens it, makes it longer, stores it and turns it
// into a preorder. At each opening the default tariff must be found again and give the same rates.
TEST_P(PricingOrderTest, AnOrderAtTheVehicleTypesOwnRatesIsPricedAtThemWhenOpenedAgain)
{
    test::GrantAllRights(ctx.rights());
    LoadFirmList(ctx.db(), ctx.session(), false, ctx.caches());
    LoadFinances(ctx.db(), QStringLiteral("руб."), ctx.caches());
    // Has its own vehicle type, so the expected sums depend on these four rates alone.
    exec(QStringLiteral("insert into ТС (Наименование, Аренда, Пробег, СтавкаИсполнителя, ПробегИсполнителя, Активно) "
                        "values ('Фургон', 1000, 20, 800, 15, :A)"),
         {{QStringLiteral("A"), yes()}});
    // 09:00 to 11:00 and 100 km at the type's own rates ("(по умолчанию)").
    OrderRecord r = sample(1);
    r.OrderNumberShown = false;
    r.AutoType = QStringLiteral("Фургон");
    r.TarifName = kDefaultTariffItem;
    r.Start = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
    r.End = QDateTime(QDate(2024, 5, 20), QTime(11, 0));
    r.TotalTimeValue = 120;
    r.KM = 100;
    r.Mileage = pricingRub(2000);
    r.WRK_Mileage = pricingRub(1500);
    // The sums must agree with the rates, or opening the order would already count as a change: 2
    // hours * 1000 + 100 km * 20 = 4000, and for the performer 2 * 800 + 100 * 15 = 3100. The
    // difference is the profit of 900.
    r.Summ = pricingRub(4000);
    r.WorkerMoney = pricingRub(3100);
    r.DispMoney = Money();
    r.Profit = pricingRub(900);
    // Services, staff and expenses are emptied, and the dispatcher's money is zero, so that
    // nothing but time and distance enters the sums.
    r.ServicesShown = false;
    r.Services.clear();
    r.Staff.clear();
    for (OrderExpenseRow& e : r.Expenses)
        e.client = e.worker = Money();
    stored(r);

    OrderWindowModel m(ctx, OrderWindowMode::StoredOrder, dialogs);
    ASSERT_TRUE(m.FillStored(r.ID));
    m.Settle();
    EXPECT_EQ(m.record.TarifName, kDefaultTariffItem);
    EXPECT_EQ(m.pricing.rates.Rent, pricingRub(1000));
    EXPECT_EQ(m.record.Summ, pricingRub(4000));
    // Pricing ran while the window was filled; it must arrive at the stored figures, or an order
    // merely opened would look edited.
    EXPECT_FALSE(m.Changed());
    // Two hours longer: four hours and the kilometres at the type's rates.
    m.record.End = QDateTime(QDate(2024, 5, 20), QTime(13, 0));
    // Setting the end is a plain assignment; this call is what works out the new duration and
    // sums.
    m.PeriodChanged();
    EXPECT_EQ(m.record.Summ, pricingRub(4 * 1000 + 2000));
    EXPECT_EQ(m.record.WorkerMoney, pricingRub(4 * 800 + 1500));
    EXPECT_EQ(m.record.Profit, pricingRub(6000 - 4700));
    // The tariff is not logged as changed.
    const QString changes = BuildChangeText(m.record.memory.reference, MakeChangeSnapshot(m.record, m.options), r.ID).text;
    // The text compares the record with the reference kept from the opening. The new end time must
    // be in it, the tariff must not.
    EXPECT_FALSE(changes.contains(QStringLiteral("тарифа"))) << changes.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("окончания"))) << changes.toStdString();
    ASSERT_TRUE(m.Store(false, *files).stored) << dialogs.lastText().toStdString();
    EXPECT_EQ(money(QStringLiteral("select Сумма from Оплата where Заказ_ID=:ID"), {{QStringLiteral("ID"), r.ID}}),
              pricingRub(6000));
    // The default item is no row of the tariff table, so it is stored as no tariff; opening the
    // order has to turn that back into the item.
    EXPECT_EQ(scalar(QStringLiteral("select Тариф_ID from Заказы where ID=:ID"), {{QStringLiteral("ID"), r.ID}}), 0);

    // A preorder made from it, opened again, reads the same rates.
    OrderWindowModel made(ctx, OrderWindowMode::PreorderFromOrder, dialogs);
    ASSERT_TRUE(made.FillStored(r.ID));
    made.Settle();
    ASSERT_TRUE(made.Store(false, *files).stored) << dialogs.lastText().toStdString();
    OrderWindowModel pre(ctx, OrderWindowMode::StoredPreorder, dialogs);
    // Storing gave the preorder an id of its own, held in made.record; r.ID still names the order.
    ASSERT_TRUE(pre.FillPreorder(made.record.ID));
    pre.Settle();
    EXPECT_EQ(pre.record.TarifName, kDefaultTariffItem);
    EXPECT_EQ(pre.pricing.rates.Rent, pricingRub(1000));
    EXPECT_EQ(pre.pricing.rates.WorkerPrice, pricingRub(800));
}
