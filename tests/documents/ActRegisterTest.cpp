// The detailed act register of a client's orders, read back cell by cell:
// the title, the preamble, a row per order (also one without its vehicle
// or driver), the totals with the VAT, the words and the signatures.
#include "DocumentsFixture.h"

#include "documents/ActRegister.h"
#include "platform/office/Spreadsheet.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// Builds the act register from two prepared orders and compares the cells with sums worked out by
// hand. The orders and their firm, client, vehicle and driver go into the database first; the
// request then names them by id, and BuildActRegister() returns the workbook along with the
// totals. The second order lacks a vehicle and a driver to show that its row survives. A second
// build with one order and no VAT reuses the changed request, so the order of the two halves
// matters.
class ActRegisterTest : public test::DocumentsTest {};
KV_INSTANTIATE_DB_TEST(ActRegisterTest);

TEST_P(ActRegisterTest, RowsTotalsAndWords)
{
    fillFirm();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("ClientDirector"), QStringLiteral("генерального директора Иванова И.И.")},
                                        {QStringLiteral("ClientBasis"), QStringLiteral("Устава")},
                                        {QStringLiteral("City"), QStringLiteral("Москва")}});
    const int client = addClient();
    // These texts go into the preamble as they stand, so they are already in the grammatical case
    // the sentence needs. The signature line uses the separate name in the last field.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("ВЛице"), QStringLiteral("директора Сидорова П.П.")},
                                               {QStringLiteral("НаОсновании"), QStringLiteral("Устава")},
                                               {QStringLiteral("Подпись"), QStringLiteral("Сидоров Петр Павлович")}});
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
    const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")}});
    OrderPlan a;
    a.client = client;
    a.minutes = 125;
    a.freight = true;
    // Amounts are in kopecks: 1200000 is 12000 roubles.
    a.kopecks = 1200000;
    a.km = 42;
    const int first = addOrder(a);
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Водитель_ID"), driver}});
    // An expense of 500 roubles is part of the client's 12000, not an addition to it, so the row
    // splits into 11500 and 500.
    insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), first}, {QStringLiteral("Расход_ID"), 0}, {QStringLiteral("Расходные"), money(50000)}});
    // A copy keeps the client, the minutes and the distance; only the start, the sum and the
    // freight flag are changed.
    OrderPlan b = a;
    b.begin = QDateTime(QDate(2023, 3, 15), QTime(10, 0));
    b.kopecks = 600000;
    b.freight = false;
    const int second = addOrder(b);  // no vehicle, no driver

    ActRegisterRequest r;
    r.orders = {first, second};
    r.firmId = 1;
    r.clientId = client;
    // The period is taken from the request for the title; its end also gives the date of the act.
    r.begin = a.begin;
    r.end = b.begin;
    r.rate = 20;
    ActRegisterTotals t;
    office::Workbook wb = BuildActRegister(ctx, r, &t);
    office::Sheet& s = wb.sheet(1);
    namespace ar = actregister;
    EXPECT_EQ(s.text(ar::Title), "Акт-реестр с 14.03.2023 по 15.03.2023");
    EXPECT_EQ(s.text(ar::City), "Москва");
    EXPECT_EQ(s.text(ar::Date), "15.03.2023");
    EXPECT_EQ(s.text(ar::Preamble),
              "Общество с ограниченной ответственностью «Вектор», в лице генерального директора Иванова И.И., действующего на основании "
              "Устава, в дальнейшем именуемое «Исполнитель», с одной стороны, и Акционерное общество АО «Клиент», в лице директора "
              "Сидорова П.П., действующего на основании Устава, в дальнейшем именуемое «Заказчик», с другой стороны, заключили "
              "настоящий Акт о нижеследующем:");
    // The order rows begin at sheet row 12. With two orders they fill 12 and 13, and the totals
    // follow in 14 to 16.
    EXPECT_EQ(s.text({12, 2}), "14.03.2023");
    EXPECT_EQ(s.text({12, 5}), "А123ВС77");
    // The full name is shortened to the surname and initials.
    EXPECT_EQ(s.text({12, 6}), "Кузнецов О.И.");
    EXPECT_EQ(s.text({12, 7}), "3:05");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({12, 11})), 11500.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({12, 12})), 500.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({12, 13})), 12000.0);
    // The first column numbers the rows from 1.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({13, 1})), 2.0);
    // No vehicle means an empty cell, while the sum of the same row is still there.
    EXPECT_EQ(s.text({13, 5}), "");
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({13, 13})), 6000.0);
    // The totals against the test's own sum of the orders.
    Query sum(db(), QStringLiteral("select sum(СуммаКлиенту) as S from Оплата where Заказ_ID in (:A, :B)"));
    sum.bind(QStringLiteral("A"), first).bind(QStringLiteral("B"), second).open();
    // Summed by the database from the payments, so the returned total is checked independently of
    // the sheet.
    EXPECT_EQ(t.total, sum.money(QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({14, 13})), 18000.0);
    EXPECT_EQ(s.text({15, 11}), "НДС (20%):");
    // The VAT is contained in the sum: 18000 * 20 / 120 = 3000. The total below therefore stays
    // 18000.
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({15, 13})), 3000.0);
    EXPECT_DOUBLE_EQ(std::get<double>(s.value({16, 13})), 18000.0);
    EXPECT_TRUE(s.text({18, 1}).startsWith("Всего оказано услуг на сумму: Восемнадцать тысяч рублей, 00 копеек")) << s.text({18, 1}).toStdString();
    EXPECT_TRUE(s.text({18, 1}).contains(", в т.ч. НДС: Три тысячи рублей, 00 копеек"));
    EXPECT_EQ(s.text({20, 1}), "Исполнитель __________________ (Иванов И.И.)");
    // Taken from the client's signature field and shortened, not from the preamble text, where the
    // name stands in another case.
    EXPECT_EQ(s.text({20, 7}), "Заказчик __________________ (Сидоров П.П.)");

    // Without VAT, one act named by its number.
    r.withoutNds = true;
    // A given title replaces the period in the heading.
    r.docTitle = QStringLiteral("12 от 15.03.2023");
    // One order less moves everything below the table up by a row: the VAT line from 15 to 14, the
    // sum in words from 18 to 17.
    r.orders = {second};
    office::Workbook one = BuildActRegister(ctx, r);
    office::Sheet& o = one.sheet(1);
    EXPECT_EQ(o.text(ar::Title), "Акт-реестр № 12 от 15.03.2023");
    EXPECT_EQ(o.text({14, 12}), "Без налога (НДС)");
    EXPECT_EQ(o.text({14, 13}), "—");
    // The words must not mention the VAT either, or the act would contradict its own table.
    EXPECT_FALSE(o.text({17, 1}).contains("НДС"));

    EXPECT_FALSE(ActRegister(ctx, r).isEmpty());
    // The audit line names the client and is checked after ActRegister(), the call that produces
    // the finished document.
    EXPECT_EQ(logActions().last(), "Формирование подробного акта для клиента АО «Клиент»");
}
