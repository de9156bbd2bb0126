// The consignment note: the two sheets filled from the blank, read back
// cell by cell, for each choice of the dialog and the order's positions.
#include "DocumentsFixture.h"

#include "documents/WayBillDocument.h"
#include "platform/office/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using kv::office::Cell;

namespace {
const QString kClient = QStringLiteral("Акционерное общество АО «Клиент», ИНН 7712345678, г. Тверь, пр. Ленина, 5, тел.: 8 800 555-35-35");
const QString kOwn = QStringLiteral("Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, г. Москва, ул. Складская, д. 1, "
                                    "тел.: +7 495 111-22-33");
const QString kPerformer = QStringLiteral("ИП Сидоров Сидор Сидорович, ИНН 500100732259, тел.: 8 916 000-00-01");
}  // namespace

class WayBillDocumentTest : public test::DocumentsTest {
protected:
    void scene(int trailerId = -1, int ownership = 4)
    {
        fillFirm();
        client = addClient();
        OrderSpec s;
        s.client = client;
        s.load = QStringLiteral("Москва, Тверская 1; Москва, Арбат 2");
        s.unload = QStringLiteral("Химки, Ленина 2; Тверь, Советская 3");
        order = addOrder(s);
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фургон")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                                        {QStringLiteral("ГП"), 1.5},
                                                        {QStringLiteral("Ownership"), ownership}});
        int tr = trailerId;
        if (tr < 0) {
            tr = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                    {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
            if (tr < 2) // the form's own "no trailer" rows are 0 and 1
                tr = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                        {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
        }
        const int driver = insert(QStringLiteral("Водители"),
                                  {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                   {QStringLiteral("Телефон"), QStringLiteral("8 903 111-11-11")},
                                   {QStringLiteral("ИНН"), QStringLiteral("771234567890")},
                                   {QStringLiteral("Паспорт"), QStringLiteral("45 01  123456\n01.02.2010\nОВД Тверского района")}});
        const int performer = insert(QStringLiteral("Исполнители"),
                                     {{QStringLiteral("ИспПолнНаим"), QStringLiteral("ИП Сидоров Сидор Сидорович")},
                                      {QStringLiteral("ИспИННКПП"), QStringLiteral("500100732259")},
                                      {QStringLiteral("ИспТел"), QStringLiteral("8 916 000-00-01")},
                                      {QStringLiteral("ИспПодпись"), QStringLiteral("Сидоров С.С.")}});
        update(QStringLiteral("Заказы"), order,
               {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Прицеп_ID"), tr}, {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("ТипТС_ID"), type},
                {QStringLiteral("Вес"), QStringLiteral("12")}, {QStringLiteral("Мест"), QStringLiteral("3")},
                {QStringLiteral("Объем"), QStringLiteral("20")}, {QStringLiteral("Комплектация"), QStringLiteral("коробки")},
                {QStringLiteral("Условия"), QStringLiteral("не кантовать")},
                {QStringLiteral("OrderNum"), QStringLiteral("A-7")}, {QStringLiteral("CltNum"), QStringLiteral("К-99")}});
    }
    void info(const QString& code, const QString& value)
    {
        int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='%1'").arg(code));
        if (position == 0)
            position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), value}});
    }
    WayBillRequest request() const
    {
        WayBillRequest r;
        r.orderId = order;
        return r;
    }

    int client = 0, order = 0;
};
KV_INSTANTIATE_DB_TEST(WayBillDocumentTest);

TEST_P(WayBillDocumentTest, TheSheetsCarryTheOrderWithTheFirstChoices)
{
    scene();
    office::Workbook wb = BuildWayBill(ctx, request());
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    using namespace waybill;
    EXPECT_EQ(s.text(Copy), "1");
    EXPECT_EQ(s.text(Number), "К-99") << "the client's number";
    EXPECT_EQ(s.text(DocNumber), "К-99");
    EXPECT_EQ(s.text(waybill::Date), "14.03.2023");
    EXPECT_EQ(s.text(Created), "01.03.2023");
    EXPECT_EQ(s.text(Sender), kClient);
    EXPECT_TRUE(s.text(ForwarderMark).isEmpty());
    EXPECT_EQ(s.text(Receiver), kClient) << "no consignee position";
    EXPECT_TRUE(s.text(Customer).isEmpty());
    EXPECT_EQ(s.text(Cargo), "Мебель");
    EXPECT_EQ(s.text(Places), "3 / коробки");
    EXPECT_EQ(s.text(WeightVolume), "12 / 20 м3");
    EXPECT_EQ(s.text(Conditions), "не кантовать");
    EXPECT_EQ(s.text(Carrier), kOwn);
    EXPECT_EQ(s.text(DriverLine), "Кузнецов Олег Игоревич, ИНН 771234567890, тел.: 8 903 111-11-11, \nпаспорт 45 01 123456, "
                                  "выдан ОВД Тверского района");
    EXPECT_EQ(s.text(Vehicle), "Фургон, ГАЗель Некст, 1,5 т");
    EXPECT_EQ(s.text(VehicleNumber), "а/м А123ВС77, п/п ЕЕ 1234 77");
    EXPECT_EQ(s.text(waybill::Ownership), "2") << "joint ownership is the form's code 2";
    EXPECT_EQ(s.text(TakenFrom), kClient);
    EXPECT_EQ(s.text(LoadPlace), "Москва, Тверская 1") << "the first point";
    EXPECT_EQ(s.text(LoadTime), "14.03.2023  09:00");
    EXPECT_EQ(s.text(LoadWeight), "12");
    EXPECT_EQ(s.text(LoadPlaces), "3");
    EXPECT_EQ(s.text(LoadPacking), "коробки");
    EXPECT_EQ(s.text(LoadDriver), "Кузнецов О.И.");
    EXPECT_EQ(t.text(UnloadPlace), "Тверь, Советская 3") << "the last point";
    EXPECT_EQ(t.text(UnloadLine), "Тверь, Советская 3");
    EXPECT_EQ(t.text(UnloadTime), "14.03.2023  13:00");
    EXPECT_EQ(t.text(UnloadPlaces), "3");
    EXPECT_EQ(t.text(UnloadWeight), "12");
    EXPECT_EQ(t.text(UnloadDriver), "Кузнецов О.И.");
    EXPECT_EQ(t.text(waybill::Payer), kOwn);
    EXPECT_EQ(t.text(PayerSign), "Иванов И.И.");
    EXPECT_EQ(t.text(PayerSign2), "Иванов И.И.");
    EXPECT_EQ(t.text(PayerClient), kClient);
    EXPECT_EQ(t.text(ClientLine), kClient);
    EXPECT_TRUE(t.text(waybill::Sum).isEmpty()) << "no sum: the placeholder goes, nothing is written";
}

// Each list of the dialog and the forwarder mark, a case a row.
TEST_P(WayBillDocumentTest, EachChoicePutsItsPartyInItsBox)
{
    scene();
    using namespace waybill;
    struct Case {
        const char* what;
        void (*set)(WayBillRequest&);
        int sheet;
        Cell cell;
        QString expected;
    };
    const Case cases[] = {
        {"consignor: own firm", [](WayBillRequest& r) { r.cargoSender = 1; }, 1, Sender, kOwn},
        {"consignor: performer", [](WayBillRequest& r) { r.cargoSender = 2; }, 1, Sender, kPerformer},
        {"customer: client", [](WayBillRequest& r) { r.cargoClient = 1; }, 1, Customer, kClient},
        {"taken over from own firm", [](WayBillRequest& r) { r.cargoReceiver = 1; }, 1, TakenFrom, kOwn},
        {"carrier: performer", [](WayBillRequest& r) { r.cargoWorker = 1; }, 1, Carrier, kPerformer},
        {"payer: performer", [](WayBillRequest& r) { r.payCargo = 1; }, 2, waybill::Payer, kPerformer},
        {"payer's signer: performer", [](WayBillRequest& r) { r.payCargo = 1; }, 2, PayerSign, QStringLiteral("Сидоров С.С.")},
        {"forwarder", [](WayBillRequest& r) { r.forwarder = true; }, 1, ForwarderMark, QStringLiteral("√")},
    };
    for (const Case& c : cases) {
        WayBillRequest r = request();
        c.set(r);
        office::Workbook wb = BuildWayBill(ctx, r);
        EXPECT_EQ(wb.sheet(c.sheet).text(c.cell), c.expected) << c.what;
    }
}

TEST_P(WayBillDocumentTest, PositionsNumbersAndDeliveredDocument)
{
    scene(0, 0);
    update(QStringLiteral("Оплата"), count(QStringLiteral("select ID from Оплата where Заказ_ID=%1").arg(order)),
           {{QStringLiteral("Сумма"), money(1250050)}, {QStringLiteral("CargoCost"), money(15000000)}});
    info(QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000001, Тверь"));
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО Отправитель"));
    info(QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000002"));
    info(QStringLiteral("$ГРУЗ_ДОК$"), QStringLiteral("ТОРГ-12 № 5"));
    info(QStringLiteral("$ПГ$"), QStringLiteral("Склад № 3"));
    info(QStringLiteral("$ПГ_ФИО$"), QStringLiteral("Петров П.П."));
    info(QStringLiteral("$СГ$"), QStringLiteral("Склад получателя"));
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("ТН")}, {QStringLiteral("Активно"), yes()}});
    const int delivered = insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), kind},
                                                                {QStringLiteral("НомерДокумента"), QStringLiteral("ТН-'15%")},
                                                                {QStringLiteral("Доставлен"), no()},
                                                                {QStringLiteral("ДатаДоставки"), at(2023, 3, 18)}});
    ctx.options().system.SilentClientOrderNumber = true;
    office::Workbook wb = BuildWayBill(ctx, request());
    using namespace waybill;
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    EXPECT_EQ(s.text(Number), "A-7") << "the client's number is silenced";
    EXPECT_EQ(s.text(DocNumber), "ТН-'15%");
    EXPECT_EQ(s.text(waybill::Date), "14.03.2023") << "not delivered: the date stays";
    EXPECT_EQ(s.text(Receiver), "ИНН 7000000001, Тверь") << "requisites alone, no leading comma";
    EXPECT_EQ(s.text(TakenFrom), "ООО Отправитель, ИНН 7000000002");
    EXPECT_EQ(t.text(PayerClient), "ООО Отправитель, ИНН 7000000002");
    EXPECT_EQ(s.text(Papers), "ТОРГ-12 № 5");
    EXPECT_EQ(s.text(LoadPlace), "Склад № 3");
    EXPECT_EQ(s.text(LoadPerson), "Петров П.П.");
    EXPECT_EQ(t.text(UnloadPlace), "Склад получателя");
    EXPECT_EQ(t.text(UnloadLine), "Тверь, Советская 3") << "the route's point all the same";
    EXPECT_TRUE(s.text(CargoCost).startsWith("150000")) << s.text(CargoCost).toStdString();
    EXPECT_EQ(t.text(waybill::Sum), "12500,5");
    EXPECT_EQ(s.text(VehicleNumber), "а/м А123ВС77") << "trailer 0 prints none";
    EXPECT_TRUE(s.text(waybill::Ownership).isEmpty()) << "ownership 0 leaves the cell";

    update(QStringLiteral("Доставлены"), delivered, {{QStringLiteral("Доставлен"), yes()}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QString()}, {QStringLiteral("Прицеп_ID"), 1}});
    office::Workbook again = BuildWayBill(ctx, request());
    EXPECT_EQ(again.sheet(1).text(waybill::Date), "18.03.2023") << "delivered: its date";
    EXPECT_EQ(again.sheet(1).text(Number), QString::number(order)) << "no number: the order's ID";
    EXPECT_EQ(again.sheet(1).text(VehicleNumber), "а/м А123ВС77") << "trailer 1 prints none";
}

TEST_P(WayBillDocumentTest, TextsOfTheRules)
{
    EXPECT_EQ(WayBillDateTime(QDateTime(QDate(2022, 3, 1), QTime(0, 0))), "01.03.2022");
    EXPECT_EQ(WayBillDateTime(QDateTime(QDate(2022, 3, 1), QTime(7, 5))), "01.03.2022  07:05");
    EXPECT_EQ(WayBillPoint(QStringLiteral(" А; Б; В "), false), "А");
    EXPECT_EQ(WayBillPoint(QStringLiteral(" А; Б; В "), true), "В");
    EXPECT_EQ(WayBillPoint(QStringLiteral("А\nБ"), true), "Б");
    EXPECT_EQ(WayBillPoint(QStringLiteral("А"), true), "А");
}

TEST_P(WayBillDocumentTest, APassportWithoutItsFirstLineAddsNothing)
{
    scene();
    update(QStringLiteral("Водители"), count(QStringLiteral("select Водитель_ID from Заказы where ID=%1").arg(order)),
           {{QStringLiteral("Паспорт"), QStringLiteral("\n01.02.2010\nОВД")}, {QStringLiteral("ИНН"), QString()}});
    office::Workbook wb = BuildWayBill(ctx, request());
    EXPECT_EQ(wb.sheet(1).text(waybill::DriverLine), "Кузнецов Олег Игоревич, тел.: 8 903 111-11-11");
}

TEST_P(WayBillDocumentTest, CreatingShowsTheFileAndLogsIt)
{
    scene();
    const QString file = CreateWayBill(ctx, request());
    EXPECT_FALSE(file.isEmpty());
    EXPECT_EQ(opener->opened, QStringList{file});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование транспортной накладной № %1'").arg(order)), 1);
    EXPECT_THROW(BuildWayBill(ctx, WayBillRequest{.orderId = 99999}), DocumentError);
}

// A blank whose take-over box says "$ФИРМА$" always gets the own firm
// there; the signed blank is taken for the mail route when it exists.
TEST_P(WayBillDocumentTest, TheBlanksOwnMarksAndTheSignedBlank)
{
    scene();
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("Бланки"))));
    const QString blanks = QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки/ТН-2022.xlsx"));
    office::Workbook plain = office::Workbook::open(blanks);
    plain.sheet(1).set(waybill::TakenFrom, waybill::kFirmMark);
    plain.save(program.filePath(QStringLiteral("Бланки/ТН-2022.xlsx")));
    office::Workbook signedOne = office::Workbook::open(blanks);
    signedOne.sheet(1).set({1, 2}, QStringLiteral("подписанный"));
    signedOne.save(program.filePath(QStringLiteral("Бланки/ТН-2022_печать.xlsx")));
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");

    office::Workbook wb = BuildWayBill(ctx, request());
    EXPECT_EQ(wb.sheet(1).text(waybill::TakenFrom), kOwn) << "whatever the choice says";
    EXPECT_TRUE(wb.sheet(1).text({1, 2}).isEmpty());
    WayBillRequest r = request();
    r.signedBlank = true;
    office::Workbook signedNote = BuildWayBill(ctx, r);
    EXPECT_EQ(signedNote.sheet(1).text({1, 2}), "подписанный");
}
