// The forwarding receipt of an order, read back cell by cell: the firm
// block, the route, the contacts from the information positions or the
// customer, the VAT of the order's day, the trailer and the passport.
#include "DocumentsFixture.h"

#include "documents/FreightReceipt.h"
#include "platform/office/Spreadsheet.h"
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// Writes an order and the rows it points to into a test database, builds the forwarding receipt
// from them and compares its cells with literal texts and numbers. Each database case calls
// scene() first and hands the order ID it returns to BuildFreightReceipt. A workbook shows the
// rows as they stood when it was built, so anything a case adds or changes has to be written
// before the build meant to show it. The passport formatter is checked by itself, without a
// database.
class FreightReceiptTest : public test::DocumentsTest {
protected:
    int scene(const QDateTime& start, int cash)
    {
        fillFirm();
        // The address printed on the receipt's copy line comes from here. An update changes only a
        // row that exists, so it has to follow fillFirm().
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("PostAddress"), QStringLiteral("125000, Москва, а/я 5")}});
        const int client = addClient();
        const int face = insert(QStringLiteral("Заказчики"), {{QStringLiteral("Клиент_ID"), client}, {QStringLiteral("ФИО"), QStringLiteral("Анна")},
                                                            {QStringLiteral("Телефон"), QStringLiteral("+7 900 000-00-01")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        // The passport is kept as one text of three lines: number, day of issue, issuer. The
        // receipt prints the issuer before the day, so the order of these lines matters.
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег")},
                                                              {QStringLiteral("Паспорт"), QStringLiteral("4510 123456\n01.02.2010\nОВД Тверского р-на")}});
        const int trailer = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепНомер"), QStringLiteral("АА 1234 77")}});
        // If the trailer got ID 1, a second row with the same number is added and its ID used
        // instead. The order so points at a trailer other than 1, and the expected cell text is
        // the same either way.
        const int trailer2 = trailer > 1 ? trailer : insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепНомер"), QStringLiteral("АА 1234 77")}});
        OrderPlan p;
        p.client = client;
        p.begin = start;
        p.kopecks = 1180000;
        p.cash = cash;
        const int order = addOrder(p);
        // The links are set by an update because the ID of the order is known only once addOrder
        // has returned.
        update(QStringLiteral("Заказы"), order, {{QStringLiteral("Заказчик_ID"), face}, {QStringLiteral("Автомобиль_ID"), car},
                                                 {QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("Прицеп_ID"), trailer2}});
        ctx.settings().SaveConstantValue(QStringLiteral("НДС"), QStringLiteral("20"));
        return order;
    }
};
// The TEST_P cases below run only once their suite is instantiated with parameters; the plain TEST
// does not need it.
KV_INSTANTIATE_DB_TEST(FreightReceiptTest);

// This suite has a name of its own because googletest does not let one suite mix tests of
// different fixture classes.
TEST(FreightReceiptTexts, Passport)
{
    EXPECT_EQ(ReceiptPassportText("4510 123456\n01.02.2010\nОВД"), "4510 123456, выдан ОВД, 01.02.2010");
    // Missing lines leave their places empty, while the fixed words and commas stay.
    EXPECT_EQ(ReceiptPassportText("4510 123456"), "4510 123456, выдан , ");
}

TEST_P(FreightReceiptTest, CellsOfTheReceipt)
{
    const int order = scene(QDateTime(QDate(2023, 3, 14), QTime(9, 0)), 1);
    // Only the unloading contact gets an information position. The receipt must then name Борис
    // for unloading and fall back to the customer's Анна for loading, so both sources are seen in
    // one document.
    const int position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("ИнфоКод"), QStringLiteral("$РАЗГРУЗКА_ЛИЦО$")}});
    insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                    {QStringLiteral("ПозИнфо"), QStringLiteral("Борис")}});
    QString number;
    office::Workbook wb = BuildFreightReceipt(ctx, order, &number);
    office::Sheet& s = wb.sheet(1);
    namespace r = freightreceipt;
    // scene() gives the order no number of its own, so its ID stands in for one.
    EXPECT_EQ(number, QString::number(order));
    EXPECT_TRUE(s.text(r::Firm).startsWith("Общество с ограниченной ответственностью «Вектор»\nИНН ")) << s.text(r::Firm).toStdString();
    EXPECT_TRUE(s.text(r::Firm).contains("\nр/с 40702810900000001234, в банке ПАО «Банк Столица», БИК 044525000"));
    EXPECT_EQ(s.text(r::Title), "Экспедиторская расписка № " + QString::number(order) + " от 14.03.2023");
    EXPECT_EQ(s.text(r::Client), "Акционерное общество АО «Клиент»");
    EXPECT_EQ(s.text(r::StartDay), "14.03.2023");
    EXPECT_EQ(s.text(r::StartTime), "09:00");
    EXPECT_EQ(s.text(r::EndTime), "13:00");
    EXPECT_EQ(s.text(r::LoadFace), "Анна");
    EXPECT_EQ(s.text(r::LoadPhone), "+7 900 000-00-01");
    EXPECT_EQ(s.text(r::UnloadFace), "Борис");
    EXPECT_EQ(s.text(r::Cargo), "Мебель");
    // std::get<double> throws if the cell holds text, so these lines also check that the sums are
    // stored as numbers.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value(r::Sum)), 11800.0);
    // The VAT is taken out of the sum: 11800 × 20 / 120 = 1966.67, which leaves 9833.33 net.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value(r::Vat)), 1966.67);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value(r::Net)), 9833.33);
    EXPECT_EQ(s.text(r::PayType), "Безнал с НДС");
    EXPECT_EQ(s.text(r::Vehicle), "ГАЗель А123ВС77");
    EXPECT_EQ(s.text(r::Trailer), "АА 1234 77");
    EXPECT_EQ(s.text(r::Passport), "4510 123456, выдан ОВД Тверского р-на, 01.02.2010");
    EXPECT_EQ(s.text(r::Service), "Транспортно-экспедиционные услуги по заявке № " + QString::number(order));
    EXPECT_EQ(s.text(r::Copy), "Экземпляр Общество с ограниченной ответственностью «Вектор»\nПросьба подписать и вернуть по адресу:\n125000, Москва, а/я 5");

    EXPECT_FALSE(FreightReceipt(ctx, order).isEmpty());
    // The log is read after FreightReceipt() has run, and its last entry must be the receipt's
    // title without the date.
    EXPECT_EQ(logActions().last(), "Экспедиторская расписка № " + QString::number(order));
}

// Before 2019 the VAT is 18 %; without VAT the cells say so.
TEST_P(FreightReceiptTest, VatOfTheOrdersDay)
{
    const int order = scene(QDateTime(QDate(2018, 12, 31), QTime(9, 0)), 1);
    office::Workbook wb = BuildFreightReceipt(ctx, order);
    // The setting still says 20, yet the order's day decides: 11800 × 18 / 118 = 1800.
    EXPECT_DOUBLE_EQ(std::get<double>(wb.sheet(1).value(freightreceipt::Vat)), 1800.0);
    // There is no where clause, so every payment row changes; that suits a scene with a single
    // order.
    Query(db(), QStringLiteral("update Оплата set Нал=2")).exec();
    office::Workbook plain = BuildFreightReceipt(ctx, order);
    // The same cell now holds text instead of a number, hence text() here and not
    // std::get<double>.
    EXPECT_EQ(plain.sheet(1).text(freightreceipt::Vat), "Без НДС");
    EXPECT_EQ(plain.sheet(1).text(freightreceipt::PayType), "Безнал без НДС");
    // With no VAT to take out, the net equals the whole sum.
    EXPECT_DOUBLE_EQ(std::get<double>(plain.sheet(1).value(freightreceipt::Net)), 11800.0);
}
