#include "DocumentsFixture.h"

#include "documents/InvoiceRegister.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

class InvoiceRegisterTest : public test::DocumentsTest {
protected:
    // Two orders of a vehicle type with a driver and a vehicle: one of two
    // hours with forwarding, mileage and an expense, one intercity order
    // the next day; the client has its own hour price of the type.
    void scene()
    {
        fillFirm();
        client = addClient();
        type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                             {QStringLiteral("ВремяПодачи"), 60},
                                             {QStringLiteral("Минимал"), 100},
                                             {QStringLiteral("Аренда"), money(90000)},
                                             {QStringLiteral("Пробег"), money(2500)}});
        const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")}});
        OrderPlan a;
        a.client = client;
        a.vehicleType = type;
        a.minutes = 125;
        a.freight = true;
        a.km = 42.7;
        a.kopecks = 1200000;
        first = addOrder(a);
        OrderPlan b = a;
        b.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 0));
        b.freight = false;
        b.intercity = true;
        b.km = 0;
        b.kopecks = 600000;
        second = addOrder(b);
        for (int id : {first, second})
            update(QStringLiteral("Заказы"), id,
                   {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Автомобиль_ID"), car},
                    {QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("ДопПодача"), 30},
                    {QStringLiteral("OrderNum"), id == first ? QStringLiteral("A-1") : QString()}});
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), first}, {QStringLiteral("Расход_ID"), 0},
                                             {QStringLiteral("Расходные"), money(50000)}});
        insert(QStringLiteral("Прайс"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("ТипТС_ID"), type},
                                         {QStringLiteral("Аренда"), money(80000)}, {QStringLiteral("Пробег"), money(3000)}});
        ctx.settings().SaveConstantValue(QStringLiteral("НДС"), QStringLiteral("20"));
        ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QStringLiteral("1"));
    }

    int client = 0, type = 0, first = 0, second = 0;
};
KV_INSTANTIATE_DB_TEST(InvoiceRegisterTest);

TEST(InvoiceRegisterTexts, TimeAndHours)
{
    const struct {
        int minutes;
        const char* text;
        double hours;
    } cases[] = {{125, "2:05", 2.0}, {600, "10:00", 10.0}, {100, "1:40", 1.6}, {45, "0:45", 0.7}, {0, "0:00", 0.0}, {61, "1:01", 1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterTimeText(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
        EXPECT_DOUBLE_EQ(RegisterHourFigure(c.minutes), c.hours) << c.minutes;
    }
}

// The register of a document issued at a rate of its own counts each
// order's VAT at that rate, not at the settings' one.
TEST_P(InvoiceRegisterTest, TheVatAtTheDocumentsOwnRate)
{
    scene();
    office::Workbook wb = BuildInvoiceRegister(ctx, {first, second}, false, nullptr, 10);
    office::Sheet& s = wb.sheet(1);
    // Within the sums: 12000 × 10 / 110 and 6000 × 10 / 110.
    EXPECT_EQ(std::get<double>(s.value({10, 18})), 1090.91);
    EXPECT_EQ(std::get<double>(s.value({11, 18})), 545.45);
    EXPECT_EQ(std::get<double>(s.value({12, 18})), 1636.36);
    EXPECT_EQ(std::get<double>(s.value({12, 19})), 18000.0);
    // A standard rate of the document stands as the document carries it.
    office::Workbook standard = BuildInvoiceRegister(ctx, {first}, false, nullptr, 20);
    EXPECT_EQ(std::get<double>(standard.sheet(1).value({10, 18})), 2000.0);
}

// An invoice issued late in 2025 at the standard rate of then (20 %) for an
// order of 2026: its register shows the VAT the invoice carries, not the
// standard rate of the order's day (22 %).
TEST_P(InvoiceRegisterTest, TheRegisterOfAnInvoiceShowsTheVatOfTheInvoice)
{
    scene();
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("НачалоЗаказа"), QDateTime(QDate(2026, 1, 20), QTime(9, 0))},
                                              {QStringLiteral("ОкончаниеЗаказа"), QDateTime(QDate(2026, 1, 20), QTime(13, 0))}});
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 31},
                                                          {QStringLiteral("ДатаДок"), QDateTime(QDate(2025, 12, 22), QTime(0, 0))},
                                                          {QStringLiteral("Налог"), 20}, {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("Клиент_ID"), client},
                                                          {QStringLiteral("СуммаДок"), money(1200000)}});
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Счет_ID"), invoice}});
    // The VAT within the invoice's sum at the invoice's rate, in kopecks.
    const int kopecks = count(QStringLiteral("select round(СуммаДок * 100 * Налог / (100 + Налог)) from Платежи where ID=")
                              + QString::number(invoice));
    ASSERT_EQ(kopecks, 200000);
    office::Workbook wb = BuildInvoiceRegister(ctx, {first}, false, nullptr, 20);
    const office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(std::get<double>(s.value({10, 18})), kopecks / 100.0);
    EXPECT_EQ(std::get<double>(s.value({11, 18})), kopecks / 100.0);
    EXPECT_EQ(std::get<double>(s.value({11, 19})), 12000.0);
    // A register of orders chosen by themselves takes the rate of the
    // order's day.
    ctx.settings().SaveConstantValue(QStringLiteral("НДС"), QStringLiteral("22"));
    office::Workbook own = BuildInvoiceRegister(ctx, {first}, false);
    EXPECT_EQ(std::get<double>(own.sheet(1).value({10, 18})), 2163.93);
}

// The rule of the document the orders were issued in (the VAT on top of
// the sums) in place of the settings' one (the VAT taken out of them).
TEST_P(InvoiceRegisterTest, TheVatByTheDocumentsOwnRule)
{
    scene();
    office::Workbook wb = BuildInvoiceRegister(ctx, {first, second}, false, nullptr, 20, 2);
    const office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(std::get<double>(s.value({10, 18})), 2400.0);
    EXPECT_EQ(std::get<double>(s.value({10, 19})), 14400.0);
    EXPECT_EQ(std::get<double>(s.value({12, 18})), 3600.0);
    EXPECT_EQ(std::get<double>(s.value({12, 19})), 21600.0);
    // Without it, the settings' rule.
    office::Workbook own = BuildInvoiceRegister(ctx, {first, second}, false, nullptr, 20);
    EXPECT_EQ(std::get<double>(own.sheet(1).value({12, 19})), 18000.0);
}

// Two orders with VAT, read back cell by cell through the document layer.
TEST_P(InvoiceRegisterTest, RowsPricesVatAndTotals)
{
    scene();
    QString payer;
    office::Workbook wb = BuildInvoiceRegister(ctx, {first, second}, false, &payer);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(payer, "Акционерное общество АО «Клиент»");
    EXPECT_EQ(s.text({1, 1}), "Счет-реестр");
    EXPECT_EQ(s.text({1, 6}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text({3, 6}), "тел.: +7 495 111-22-33");
    EXPECT_EQ(s.text({5, 6}), "р/с 40702810900000001234");
    EXPECT_EQ(s.text({4, 1}), "c 14.03.2023");
    EXPECT_EQ(s.text({5, 1}), "по 15.03.2023");
    EXPECT_EQ(s.text({7, 1}), "Плательщик:  Акционерное общество АО «Клиент»");

    // The first order: its own number, the client's price, forwarding,
    // mileage cut to whole kilometres, the expense, the VAT inside.
    EXPECT_EQ(s.text({10, 1}), "№ A-1 от 14.03.2023");
    EXPECT_EQ(s.text({10, 2}), "Газель");
    EXPECT_EQ(s.text({10, 3}), "Кузнецов О.И.");
    EXPECT_EQ(s.text({10, 4}), "А123ВС77");
    EXPECT_EQ(std::get<double>(s.value({10, 5})), 1.6);
    EXPECT_EQ(std::get<double>(s.value({10, 6})), 1.0);
    EXPECT_EQ(std::get<double>(s.value({10, 7})), 1.0);
    EXPECT_EQ(std::get<double>(s.value({10, 8})), 0.5);
    EXPECT_EQ(std::get<double>(s.value({10, 9})), 800.0);
    EXPECT_EQ(std::get<double>(s.value({10, 14})), 30.0);
    EXPECT_EQ(s.text({10, 10}), "9:00");
    EXPECT_EQ(s.text({10, 11}), "13:00");
    EXPECT_EQ(s.text({10, 12}), "4:30");
    EXPECT_EQ(s.text({10, 13}), "3:05");
    EXPECT_EQ(std::get<double>(s.value({10, 15})), 42.0);
    EXPECT_EQ(std::get<double>(s.value({10, 16})), 500.0);
    EXPECT_EQ(std::get<double>(s.value({10, 18})), 2000.0);
    EXPECT_EQ(std::get<double>(s.value({10, 19})), 12000.0);
    // The second: intercity, no mileage, no expense; its ID as number.
    EXPECT_EQ(s.text({11, 1}), "№ " + QString::number(second) + " от 15.03.2023");
    for (int col : {9, 14, 15, 16, 7})
        EXPECT_EQ(s.text({11, col}), "x") << col;
    EXPECT_EQ(std::get<double>(s.value({11, 18})), 1000.0);
    // The order row's look is copied onto the second row.
    EXPECT_EQ(s.numberFormat({11, 19}), s.numberFormat({10, 19}));
    EXPECT_EQ(s.font({11, 2}).size, s.font({10, 2}).size);

    // The totals row and the signatures moved down by one.
    EXPECT_EQ(s.text({12, 1}), "Всего заказов:  2");
    EXPECT_EQ(s.text({12, 13}), "5:10");
    EXPECT_EQ(std::get<double>(s.value({12, 15})), 42.0);
    EXPECT_EQ(std::get<double>(s.value({12, 16})), 500.0);
    EXPECT_EQ(std::get<double>(s.value({12, 18})), 3000.0);
    EXPECT_EQ(std::get<double>(s.value({12, 19})), 18000.0);
    EXPECT_TRUE(s.font({12, 1}).bold.value_or(false));
    EXPECT_EQ(s.text({15, 5}), "(Иванов И.И.)");
    EXPECT_EQ(s.text({17, 5}), "(Петрова П.П.)");
}

// Without VAT; one order: the "за" period, the heads, the marks; one
// invoice for all: its number in the merged title.
TEST_P(InvoiceRegisterTest, WithoutVatOneOrderAndTheInvoiceTitle)
{
    scene();
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 15},
                                                          {QStringLiteral("Постфикс"), QStringLiteral("/М")}, {QStringLiteral("Фир_ID"), 1}});
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Счет_ID"), invoice}});
    office::Workbook wb = BuildInvoiceRegister(ctx, {first}, true);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({4, 1}), "за 14.03.2023");
    EXPECT_EQ(s.text({5, 1}), "");
    EXPECT_EQ(s.text({9, 18}), "Без НДС");
    EXPECT_EQ(s.text({9, 19}), "Сумма");
    EXPECT_EQ(s.text({10, 18}), "x");
    EXPECT_EQ(std::get<double>(s.value({10, 19})), 12000.0);
    EXPECT_EQ(s.text({11, 1}), "Всего заказов:  1");
    EXPECT_EQ(s.text({11, 18}), "x");
    EXPECT_TRUE(s.text({1, 1}).startsWith("Счет-реестр по счету № ")) << s.text({1, 1}).toStdString();
    EXPECT_TRUE(s.text({1, 1}).endsWith("15/М"));
    ASSERT_TRUE(s.mergedArea({1, 1}));
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 3);

    // Two orders, only one of them on the invoice: the blank's title.
    office::Workbook two = BuildInvoiceRegister(ctx, {first, second}, true);
    EXPECT_EQ(two.sheet(1).text({1, 1}), "Счет-реестр");

    // Shown, and the audit line written.
    const InvoiceRegisterResult r = CreateInvoiceRegister(ctx, {first, second}, RegisterWithoutNds(ctx, first), false);
    EXPECT_TRUE(QFileInfo::exists(r.file)) << r.file.toStdString();
    EXPECT_EQ(count("select count(*) from Протокол where Действие like 'Формирование счета-реестра%'"), 1);
    EXPECT_FALSE(RegisterWithoutNds(ctx, first));
    // No order: nothing.
    EXPECT_TRUE(CreateInvoiceRegister(ctx, {}, false, false).file.isEmpty());
}

// An order not yet given a performer, driver, vehicle or vehicle type keeps
// its row: its number, times and sum, the missing names left blank.
TEST_P(InvoiceRegisterTest, AnOrderWithoutDriverVehicleOrTypeKeepsItsSum)
{
    scene();
    update(QStringLiteral("Заказы"), second,
           {{QStringLiteral("Исполнитель_ID"), 0}, {QStringLiteral("Автомобиль_ID"), 0}, {QStringLiteral("Водитель_ID"), 0},
            {QStringLiteral("ТипТС_ID"), 0}});
    office::Workbook wb = BuildInvoiceRegister(ctx, {first, second}, false);
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({11, 1}), "№ " + QString::number(second) + " от 15.03.2023");
    EXPECT_EQ(s.text({11, 2}), "");
    EXPECT_EQ(s.text({11, 3}), "");
    EXPECT_EQ(s.text({11, 4}), "");
    EXPECT_EQ(s.text({11, 10}), "10:00");
    EXPECT_EQ(std::get<double>(s.value({11, 18})), 1000.0);
    EXPECT_EQ(std::get<double>(s.value({11, 19})), 6000.0);
    EXPECT_EQ(std::get<double>(s.value({12, 19})), 18000.0);
}

// An invoice without a number of its own (its number, no whole number, kept
// as the postfix) gives the title its postfix alone, as the invoice bears it.
TEST_P(InvoiceRegisterTest, TheTitleOfAnInvoiceWithoutANumberBearsItsPostfix)
{
    scene();
    const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 0},
                                                          {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}, {QStringLiteral("Фир_ID"), 1}});
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Счет_ID"), invoice}});
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QString(), QString()};
    office::Workbook wb = BuildInvoiceRegister(ctx, {first}, true);
    EXPECT_EQ(wb.sheet(1).text({1, 1}), "Счет-реестр по счету № В-АБ-0012");
}

// The rule an act was issued with, as the registers of the journal read it;
// none for one issued before the rule was stored, with no rule we know, or
// gone.
TEST_P(InvoiceRegisterTest, TheRuleStoredWithADocument)
{
    fillFirm();
    client = addClient();
    const int act = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3},
                                                         {QStringLiteral("Клиент_ID"), client},
                                                         {QStringLiteral("Фир_ID"), 1},
                                                         {QStringLiteral("НомерДок"), 15},
                                                         {QStringLiteral("Налог"), 20},
                                                         {QStringLiteral("NDSRule"), 2}});
    EXPECT_EQ(DocumentVatRule(ctx, act), std::optional<int>(2));
    update(QStringLiteral("Платежи"), act, {{QStringLiteral("NDSRule"), QVariant(QMetaType::fromType<int>())}});
    EXPECT_EQ(DocumentVatRule(ctx, act), std::nullopt);
    update(QStringLiteral("Платежи"), act, {{QStringLiteral("NDSRule"), 7}});
    EXPECT_EQ(DocumentVatRule(ctx, act), std::nullopt);
    EXPECT_EQ(DocumentVatRule(ctx, act + 100), std::nullopt);
}
