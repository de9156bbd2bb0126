// The goods consignment note: its cells read back from the workbook, the
// parties by the order's information positions, the carrier by the answer,
// the sum in figures and words, and the note shown from the user's folder.
#include "DocumentsFixture.h"

#include "documents/GoodsWayBill.h"
#include "platform/office/Spreadsheet.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kv;
namespace gn = kv::goodsnote;

// Checks the goods consignment note at three levels: the text of one party, the cells of the built
// workbook, and the file shown to the user. SetUp() stores a client, performer, driver, vehicle
// and order, and keeps the IDs that the cases need in members. A case may then change the order or
// add information positions through info(), which must happen before BuildGoodsWayBill reads the
// data. The flag passed to the build picks the carrier: true for the own firm, false for the
// performer.
class GoodsWayBillTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the inserts below already need what it prepares.
        DocumentsTest::SetUp();
        fillFirm();
        client = addClient();
        performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                           {QStringLiteral("ИспИННКПП"), QStringLiteral("500100732259")},
                                                           {QStringLiteral("Активно"), yes()}});
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                                               {QStringLiteral("DriverDoc"), QStringLiteral("77 11 123456")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        OrderPlan s;
        s.client = client;
        // Kopecks: 1234550 is 12345 roubles 50 kopecks, a sum with both parts filled so that the
        // figures and the words each have to show them.
        s.kopecks = 1234550;
        order = addOrder(s);
        update(QStringLiteral("Заказы"), order,
               {{QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Мест"), QStringLiteral("3")},
                {QStringLiteral("Вес"), QStringLiteral("1,2 т")}, {QStringLiteral("Комплектация"), QStringLiteral("паспорта")}});
    }
    // Gives the order one information position: a row for the position under its code, then a row
    // tying the order to it with the value. It needs the order from SetUp(). An empty value still
    // leaves the position present, which is not the same as having none. Each call inserts a new
    // position, so use a code once per case.
    void info(const QString& code, const QString& value)
    {
        const int position =
            insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), value}});
    }

    // googletest makes a new fixture object for each test, so these start at zero and SetUp()
    // fills them again.
    int client = 0, performer = 0, order = 0;
    const QString clientFull = QStringLiteral("Акционерное общество АО «Клиент»");
    const QString clientAddress = QStringLiteral("г. Тверь, пр. Ленина, 5");
};
KV_INSTANTIATE_DB_TEST(GoodsWayBillTest);

TEST(GoodsNoteParty, NamePositionRequisitesAndTheClientsAddress)
{
    // Each flag tells whether the position exists, apart from its text. With neither position the
    // party is the client with its address.
    EXPECT_EQ(GoodsNoteParty({}, false, {}, false, "Клиент", "Адрес"), "Клиент, Адрес");
    // An empty name falls back to the client, but requisites that exist, even empty, take the
    // place of the address. Nothing is then printed after the name, not even a comma.
    EXPECT_EQ(GoodsNoteParty({}, true, {}, true, "Клиент", "Адрес"), "Клиент") << "an empty requisites position";
    EXPECT_EQ(GoodsNoteParty("Склад", true, "ИНН 1", true, "Клиент", "Адрес"), "Склад, ИНН 1");
    // A name alone does not displace the address; only the requisites position does.
    EXPECT_EQ(GoodsNoteParty("Склад", true, {}, false, "Клиент", "Адрес"), "Склад, Адрес");
}

// An order without its own number prints its ID on both sheets; the date
// is today's; the own firm carries; the sum in figures and words.
TEST_P(GoodsWayBillTest, TheSheetsCarryTheOrder)
{
    office::Workbook wb = BuildGoodsWayBill(ctx, order, true);
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    const QString id = QString::number(order);
    EXPECT_EQ(s.text(gn::Number), id);
    EXPECT_EQ(t.text(gn::Number2), id);
    // The date is split over three cells, with a two-digit year. These literals hold only while
    // the fixture's today is 20 March 2023.
    EXPECT_EQ(s.text(gn::Day), "20");
    EXPECT_EQ(s.text(gn::Month), "03");
    EXPECT_EQ(s.text(gn::Year), "23");
    // No information positions were added, so both parties fall back to the client's name and
    // address.
    EXPECT_EQ(s.text(gn::Consignor), clientFull + ", " + clientAddress);
    EXPECT_EQ(s.text(gn::Consignee), clientFull + ", " + clientAddress);
    // The payer's line also carries the tax numbers, placed between the name and the address.
    EXPECT_EQ(s.text(gn::Payer), clientFull + ", ИНН/КПП: 7712345678/771201001, " + clientAddress);
    EXPECT_EQ(s.text(gn::CargoName), "Мебель");
    EXPECT_EQ(s.text(gn::CargoCode), "Мебель");
    EXPECT_EQ(s.text(gn::Places), "3");
    EXPECT_EQ(s.text(gn::Weight), "1,2 т");
    EXPECT_EQ(s.text(gn::WeightTotal), "1,2 т");
    EXPECT_EQ(s.text(gn::PlacesTotal), "один");
    EXPECT_EQ(s.text(gn::Papers), "паспорта");
    // The driver is stored with the full name; the signature places shorten it to surname and
    // initials, while the driver's own cell on the second sheet keeps it whole.
    EXPECT_EQ(s.text(gn::DriverTook), "Кузнецов О.И.");
    EXPECT_EQ(t.text(gn::Carrier), "Общество с ограниченной ответственностью «Вектор», г. Москва, ул. Складская, д. 1, +7 495 111-22-33");
    EXPECT_EQ(t.text(gn::Make), "ГАЗель Некст");
    EXPECT_EQ(t.text(gn::Plate), "А123ВС77");
    // Compared with the first sheet's cell instead of a literal, so the two sheets cannot drift
    // apart.
    EXPECT_EQ(t.text(gn::Customer), s.text(gn::Payer));
    EXPECT_EQ(t.text(gn::Driver), "Кузнецов Олег Игоревич");
    EXPECT_EQ(t.text(gn::DriverDoc), "77 11 123456");
    EXPECT_EQ(t.text(gn::Load), "Москва, Тверская 1");
    EXPECT_EQ(t.text(gn::Unload), "Химки, Ленина 2");
    EXPECT_EQ(t.text(gn::Cargo2), "Мебель");
    EXPECT_EQ(t.text(gn::Papers2), "паспорта");
    EXPECT_EQ(t.text(gn::Weight2), "1,2 т");
    EXPECT_EQ(t.text(gn::DriverGave), "Кузнецов О.И.");
    EXPECT_EQ(t.text(gn::DriverSign), "Кузнецов О.И.");
    EXPECT_EQ(t.text(gn::Sum), "12345,50 руб.");
    EXPECT_EQ(t.text(gn::Words), "Двенадцать тысяч триста сорок пять рублей, 50 копеек");
}

// The performer carries; the information positions name the parties.
TEST_P(GoodsWayBillTest, ThePerformerAndThePositions)
{
    // Once the order has its own number, it replaces the ID in the number cell.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QStringLiteral("A-7")}});
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО «Склад»"));
    info(QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7800000000"));
    info(QStringLiteral("$ГП$"), QStringLiteral("ООО «Получатель»"));
    // The position is there but empty, so the consignee below is printed as the bare name, without
    // the client's address.
    info(QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QString());
    office::Workbook wb = BuildGoodsWayBill(ctx, order, false);
    EXPECT_EQ(wb.sheet(1).text(gn::Number), "A-7");
    EXPECT_EQ(wb.sheet(1).text(gn::Consignor), "ООО «Склад», ИНН 7800000000");
    EXPECT_EQ(wb.sheet(1).text(gn::Consignee), "ООО «Получатель»");
    // The performer's name is followed by the tax number stored for it in SetUp().
    EXPECT_EQ(wb.sheet(2).text(gn::Carrier), "ИП Петров, ИНН/КПП: 500100732259");
}

// Shown from the user's folder of consignment notes, with the audit line;
// an order that is gone, or a sum that has no words, is refused.
TEST_P(GoodsWayBillTest, ShownKeptAndRefused)
{
    const QString file = GoodsWayBill(ctx, order, true);
    // The list must equal this one path, so opening nothing, another file or the same file twice
    // fails.
    EXPECT_EQ(opener->opened, QStringList{file});
    // absolutePath() returns the folder without a closing slash, so one is added before comparing.
    EXPECT_EQ(QFileInfo(file).absolutePath() + u'/', data.path() + QStringLiteral("Kalvaro/ТН/"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование товарно-транспортной накладной № %1'")
                        .arg(order)),
              1);
    // An ID far beyond the one order stored here stands for an order that does not exist.
    EXPECT_THROW(BuildGoodsWayBill(ctx, order + 1000, true), DocumentError);
    // The sum is made negative only now, because the note shown above needed one that can be put
    // into words.
    db::Query q(db(), "update Оплата set СуммаКлиенту=:S where Заказ_ID=:ID");
    q.bind("S", money(-100)).bind("ID", order).exec();
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE is
    // reached only if nothing was thrown; an exception of another type leaves the test body and
    // fails it as well.
    try {
        BuildGoodsWayBill(ctx, order, true);
        ADD_FAILURE() << "a negative sum was worded";
    } catch (const DocumentError& e) {
        EXPECT_TRUE(e.html().contains(QStringLiteral("прописью")));
    }
}
