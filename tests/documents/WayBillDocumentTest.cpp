// The consignment note: the two sheets filled from the blank, read back
// cell by cell, for each choice of the dialog and the order's positions.
#include "DocumentsFixture.h"

#include "documents/WayBillDocument.h"
#include "documents/WayBillOlderForms.h"
#include "platform/office/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using kv::office::Cell;

namespace {
// The full party line expected wherever the client stands: name, ИНН, address, phone. Comparisons
// are exact, so a change to the client that addClient() stores, or to the order or punctuation of
// the parts, has to be repeated here.
const QString kClient = QStringLiteral("Акционерное общество АО «Клиент», ИНН 7712345678, г. Тверь, пр. Ленина, 5, тел.: 8 800 555-35-35");
// The same kind of line for the own firm, built from the row fillFirm() writes. The two literals
// are joined by the compiler into one string, with no line break in it.
const QString kOwn = QStringLiteral("Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, г. Москва, ул. Складская, д. 1, "
                                    "тел.: +7 495 111-22-33");
// The performer's line goes straight from the ИНН to the phone because scene() stores no address
// for the performer. An empty part must leave no stray comma behind.
const QString kPerformer = QStringLiteral("ИП Сидоров Сидор Сидорович, ИНН 500100732259, тел.: 8 916 000-00-01");
}  // namespace

// Shared ground for the tests below: scene() writes one complete order to the database, info()
// adds a position to it, and request() asks for its note. Both info() and request() use the
// order's ID, so scene() has to run first. Tests then change single fields with update() and build
// again.
class WayBillDocumentTest : public test::DocumentsTest {
protected:
    // A negative trailerId has a trailer row inserted here. Zero or more is stored in the order as
    // given, with no row made for it, which is how a test asks for the values 0 and 1 that mean no
    // trailer. Ownership goes to the vehicle row unchanged; the default 4 is expected back as "2"
    // on the current form and as "4" on the 2021 one.
    void scene(int trailerId = -1, int ownership = 4)
    {
        fillFirm();
        client = addClient();
        OrderPlan s;
        s.client = client;
        // Two loading and two unloading points, all different, so a test can tell the first point,
        // the last point and the whole route apart.
        s.load = QStringLiteral("Москва, Тверская 1; Москва, Арбат 2");
        s.unload = QStringLiteral("Химки, Ленина 2; Тверь, Советская 3");
        order = addOrder(s);
        // The IDs of this row and the rows below are kept, because the order refers to them by ID
        // in the update at the end.
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фургон")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель Некст")},
                                                        {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                                        {QStringLiteral("ГП"), 1.5},
                                                        {QStringLiteral("Ownership"), ownership}});
        int tr = trailerId;
        if (tr < 0) {
            tr = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                    {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
            // If the first insert returns 1, for example, the order would print no trailer at all,
            // so a second, identical row is added and its ID is used instead.
            if (tr < 2) // the form's own "no trailer" rows are 0 and 1
                tr = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                        {QStringLiteral("ПрицепНомер"), QStringLiteral("ЕЕ 1234 77")}});
        }
        // The passport is one text of three lines: number, date of issue, issuing office. The
        // double space in the number is deliberate: the current form is expected to print "45 01
        // 123456" with a single space.
        const int driver = insert(QStringLiteral("Водители"),
                                  {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег Игоревич")},
                                   {QStringLiteral("Телефон"), QStringLiteral("8 903 111-11-11")},
                                   {QStringLiteral("ИНН"), QStringLiteral("771234567890")},
                                   {QStringLiteral("Паспорт"), QStringLiteral("45 01  123456\n01.02.2010\nОВД Тверского района")}});
        // The signature is stored apart from the name, as "Сидоров С.С.", and is what the payer's
        // signature box shows when the performer pays.
        const int performer = insert(QStringLiteral("Исполнители"),
                                     {{QStringLiteral("ИспПолнНаим"), QStringLiteral("ИП Сидоров Сидор Сидорович")},
                                      {QStringLiteral("ИспИННКПП"), QStringLiteral("500100732259")},
                                      {QStringLiteral("ИспТел"), QStringLiteral("8 916 000-00-01")},
                                      {QStringLiteral("ИспПодпись"), QStringLiteral("Сидоров С.С.")}});
        // Ties the rows above to the order and fills the cargo fields. OrderNum and CltNum differ
        // on purpose, so that a test can see which of the two numbers a form has taken.
        update(QStringLiteral("Заказы"), order,
               {{QStringLiteral("Автомобиль_ID"), car}, {QStringLiteral("Прицеп_ID"), tr}, {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("ТипТС_ID"), type},
                {QStringLiteral("Вес"), QStringLiteral("12")}, {QStringLiteral("Мест"), QStringLiteral("3")},
                {QStringLiteral("Объем"), QStringLiteral("20")}, {QStringLiteral("Комплектация"), QStringLiteral("коробки")},
                {QStringLiteral("Условия"), QStringLiteral("не кантовать")},
                {QStringLiteral("OrderNum"), QStringLiteral("A-7")}, {QStringLiteral("CltNum"), QStringLiteral("К-99")}});
    }
    // Gives the order a position, the value that a form prints in place of its usual text for that
    // code. May be called again with the same code: the position's row is then reused and another
    // value is added for the order.
    void info(const QString& code, const QString& value)
    {
        // With no such code min(ID) has no value, and the test below counts on that arriving as 0.
        // If several rows share the code, the lowest ID is used.
        int position = count(QStringLiteral("select min(ID) from ИнфоПозиции where ИнфоКод='%1'").arg(code));
        if (position == 0)
            position = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), code}, {QStringLiteral("ИнфоКод"), code}});
        insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), position},
                                        {QStringLiteral("ПозИнфо"), value}});
    }
    // Every field but the order's ID keeps its default, and the defaults are the first choice of
    // each list. A test that wants another choice changes its own copy.
    WayBillRequest request() const
    {
        WayBillRequest r;
        r.orderId = order;
        return r;
    }

    // Both stay 0 until scene() has run. Positions and requests made before that would point at no
    // order of the scene.
    int client = 0, order = 0;
};
// A TEST_P body runs just for the suites that are instantiated, so without this line none of the
// tests below would be executed.
KV_INSTANTIATE_DB_TEST(WayBillDocumentTest);

// The base case for the current form: no positions, no delivered document and no choice changed.
// The other tests of this form each depart from it in a few fields, so a failure here is best
// looked at first.
TEST_P(WayBillDocumentTest, TheSheetsCarryTheOrderWithTheFirstChoices)
{
    scene();
    office::Workbook wb = BuildWayBill(ctx, request());
    // Sheets are counted from 1. The references belong to the workbook, so wb must stay alive
    // while they are used.
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    using namespace waybill;
    EXPECT_EQ(s.text(Copy), "1");
    // Both numbers are stored, "A-7" for the order and "К-99" for the client, and the client's
    // goes first. With no delivered document the same number fills the document's box too.
    EXPECT_EQ(s.text(Number), "К-99") << "the client's number";
    EXPECT_EQ(s.text(DocNumber), "К-99");
    // scene() sets no dates and no cargo name, so this date, the creation date, the times and
    // "Мебель" below all come from the order that addOrder() makes.
    EXPECT_EQ(s.text(waybill::Date), "14.03.2023");
    EXPECT_EQ(s.text(Created), "01.03.2023");
    EXPECT_EQ(s.text(Sender), kClient);
    EXPECT_TRUE(s.text(ForwarderMark).isEmpty());
    EXPECT_EQ(s.text(Receiver), kClient) << "no consignee position";
    EXPECT_TRUE(s.text(Customer).isEmpty());
    EXPECT_EQ(s.text(Cargo), "Мебель");
    // Places and packing are joined by " / ". The 2021 form adds the kind of loading as a third
    // part.
    EXPECT_EQ(s.text(Places), "3 / коробки");
    EXPECT_EQ(s.text(WeightVolume), "12 / 20 м3");
    EXPECT_EQ(s.text(Conditions), "не кантовать");
    EXPECT_EQ(s.text(Carrier), kOwn);
    // A line break inside the cell parts the passport from the contacts. Of the passport's three
    // lines the number and the office are printed; the date of issue, 01.02.2010, is left out.
    EXPECT_EQ(s.text(DriverLine), "Кузнецов Олег Игоревич, ИНН 771234567890, тел.: 8 903 111-11-11, \nпаспорт 45 01 123456, "
                                  "выдан ОВД Тверского района");
    // The capacity is stored as the number 1.5 and printed with a decimal comma, whatever the
    // locale of the machine running the test.
    EXPECT_EQ(s.text(Vehicle), "Фургон, ГАЗель Некст, 1,5 т");
    EXPECT_EQ(s.text(VehicleNumber), "а/м А123ВС77, п/п ЕЕ 1234 77");
    EXPECT_EQ(s.text(waybill::Ownership), "2") << "joint ownership is the form's code 2";
    EXPECT_EQ(s.text(TakenFrom), kClient);
    // The route "Москва, Тверская 1; Москва, Арбат 2" is cut at the semicolon, since the commas
    // belong to the addresses.
    EXPECT_EQ(s.text(LoadPlace), "Москва, Тверская 1") << "the first point";
    EXPECT_EQ(s.text(LoadTime), "14.03.2023  09:00");
    EXPECT_EQ(s.text(LoadWeight), "12");
    EXPECT_EQ(s.text(LoadPlaces), "3");
    EXPECT_EQ(s.text(LoadPacking), "коробки");
    EXPECT_EQ(s.text(LoadDriver), "Кузнецов О.И.");
    // The last unloading point is printed twice, as the unloading place on sheet 2 and as the
    // delivery address on sheet 1. They agree here because no position is set; "$СГ$" changes the
    // first one alone.
    EXPECT_EQ(t.text(UnloadPlace), "Тверь, Советская 3") << "the last point";
    EXPECT_EQ(s.text(DeliveryAddress), "Тверь, Советская 3");
    EXPECT_EQ(t.text(UnloadTime), "14.03.2023  13:00");
    EXPECT_EQ(t.text(UnloadPlaces), "3");
    EXPECT_EQ(t.text(UnloadWeight), "12");
    EXPECT_EQ(t.text(UnloadDriver), "Кузнецов О.И.");
    // By default the own firm pays, so its name and its signer's fill the payer's boxes while the
    // client stays on the other side of the settlement.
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
    // One scene serves all the rows, as a choice lives in the request and not in the database.
    scene();
    using namespace waybill;
    // One row sets a choice and names the sheet and cell where its effect must show. The setters
    // are plain function pointers, so the lambdas in the table may capture nothing.
    struct Case {
        const char* what;
        void (*set)(WayBillRequest&);
        int sheet;
        Cell cell;
        QString expected;
    };
    // For the consignor 1 is the own firm and 2 the performer; the other lists need just the value
    // 1 here. payCargo has two rows because one choice has to move both the payer and the payer's
    // signature.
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
        // A fresh request for each row keeps the choice of one row from leaking into the next.
        WayBillRequest r = request();
        c.set(r);
        office::Workbook wb = BuildWayBill(ctx, r);
        EXPECT_EQ(wb.sheet(c.sheet).text(c.cell), c.expected) << c.what;
    }
}

// Values that take the place of the usual ones: positions, the order's own number, a delivered
// document, sums, and the vehicle without trailer or ownership. The second half changes a few
// stored fields and builds again to reach the remaining branches.
TEST_P(WayBillDocumentTest, PositionsNumbersAndDeliveredDocument)
{
    scene(0, 0);
    // Amounts are given in hundredths: 1250050 is 12500.50 and is expected as "12500,5", without
    // the last zero. The update counts on a payment row that already exists for the order.
    update(QStringLiteral("Оплата"), count(QStringLiteral("select ID from Оплата where Заказ_ID=%1").arg(order)),
           {{QStringLiteral("Сумма"), money(1250050)}, {QStringLiteral("CargoCost"), money(15000000)}});
    // The consignee gets requisites without a name, the consignor below gets both. That covers the
    // joining of the two parts: one part stands alone, two are parted by ", ".
    info(QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000001, Тверь"));
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО Отправитель"));
    info(QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000002"));
    info(QStringLiteral("$ГРУЗ_ДОК$"), QStringLiteral("ТОРГ-12 № 5"));
    info(QStringLiteral("$ПГ$"), QStringLiteral("Склад № 3"));
    info(QStringLiteral("$ПГ_ФИО$"), QStringLiteral("Петров П.П."));
    info(QStringLiteral("$СГ$"), QStringLiteral("Склад получателя"));
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("ТН")}, {QStringLiteral("Активно"), yes()}});
    // The apostrophe and the percent sign in the number must reach the cell unchanged. The row has
    // a date but is not marked as delivered, so its number is used and its date is not.
    const int delivered = insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), kind},
                                                                {QStringLiteral("НомерДокумента"), QStringLiteral("ТН-'15%")},
                                                                {QStringLiteral("Доставлен"), no()},
                                                                {QStringLiteral("ДатаДоставки"), at(2023, 3, 18)}});
    // With this option on, "К-99" is passed over though it is still stored, and the order's own
    // number is printed.
    ctx.options().system.SilentClientOrderNumber = true;
    office::Workbook wb = BuildWayBill(ctx, request());
    using namespace waybill;
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    EXPECT_EQ(s.text(Number), "A-7") << "the client's number is silenced";
    EXPECT_EQ(s.text(DocNumber), "ТН-'15%");
    EXPECT_EQ(s.text(waybill::Date), "14.03.2023") << "not delivered: the date stays";
    EXPECT_EQ(s.text(Receiver), "ИНН 7000000001, Тверь") << "requisites alone, no leading comma";
    // The choice in the request is still the client; the position wins over it, here and in the
    // client's box of the settlements.
    EXPECT_EQ(s.text(TakenFrom), "ООО Отправитель, ИНН 7000000002");
    EXPECT_EQ(t.text(PayerClient), "ООО Отправитель, ИНН 7000000002");
    EXPECT_EQ(s.text(Papers), "ТОРГ-12 № 5");
    EXPECT_EQ(s.text(LoadPlace), "Склад № 3");
    EXPECT_EQ(s.text(LoadPerson), "Петров П.П.");
    EXPECT_EQ(t.text(UnloadPlace), "Склад получателя");
    EXPECT_EQ(s.text(DeliveryAddress), "Тверь, Советская 3") << "the route's point all the same";
    // Just the beginning is compared, so the rest of the printed amount is left open. The text is
    // added to the message because a failed startsWith() would not show it.
    EXPECT_TRUE(s.text(CargoCost).startsWith("150000")) << s.text(CargoCost).toStdString();
    EXPECT_EQ(t.text(waybill::Sum), "12500,5");
    EXPECT_EQ(s.text(VehicleNumber), "а/м А123ВС77") << "trailer 0 prints none";
    EXPECT_TRUE(s.text(waybill::Ownership).isEmpty()) << "ownership 0 leaves the cell";

    // Flips the delivered mark, empties the order's number and moves the trailer from 0 to 1. The
    // silencing option is still on, so the number can fall back neither to "К-99" nor to "A-7" and
    // ends at the order's ID.
    update(QStringLiteral("Доставлены"), delivered, {{QStringLiteral("Доставлен"), yes()}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QString()}, {QStringLiteral("Прицеп_ID"), 1}});
    // A workbook holds what the database said when it was built, so the changed rows need a new
    // one.
    office::Workbook again = BuildWayBill(ctx, request());
    EXPECT_EQ(again.sheet(1).text(waybill::Date), "18.03.2023") << "delivered: its date";
    EXPECT_EQ(again.sheet(1).text(Number), QString::number(order)) << "no number: the order's ID";
    EXPECT_EQ(again.sheet(1).text(VehicleNumber), "а/м А123ВС77") << "trailer 1 prints none";
}

// The form's consignee box is followed by the address the cargo is
// delivered to (the last point of the route, whatever "$СГ$" says); the
// settlements on the second sheet name the payer and the client only.
TEST_P(WayBillDocumentTest, TheDeliveryAddressStandsWithTheConsignee)
{
    scene();
    info(QStringLiteral("$СГ$"), QStringLiteral("Склад получателя"));
    office::Workbook wb = BuildWayBill(ctx, request());
    // The cells are written as plain positions instead of the named constants. The test therefore
    // also pins where the boxes stand: moving a constant would not move this check with it.
    EXPECT_EQ(wb.sheet(1).text({22, 2}), "Тверь, Советская 3");
    EXPECT_TRUE(wb.sheet(2).text({22, 2}).isEmpty()) << wb.sheet(2).text({22, 2}).toStdString();
    EXPECT_EQ(wb.sheet(2).text({3, 2}), "Склад получателя") << "the unloading place takes the position";
}

// The text helpers on their own, without an order, so no scene() is needed.
TEST_P(WayBillDocumentTest, TextsOfTheRules)
{
    // Midnight counts as "no time given": 00:00 prints the day alone, while 07:05 follows the day
    // after two spaces and with leading zeros.
    EXPECT_EQ(WayBillDateTime(QDateTime(QDate(2022, 3, 1), QTime(0, 0))), "01.03.2022");
    EXPECT_EQ(WayBillDateTime(QDateTime(QDate(2022, 3, 1), QTime(7, 5))), "01.03.2022  07:05");
    // The flag picks the last point when true and the first when false, with the spaces around it
    // removed. A line break parts points as a semicolon does, and a single point is both the first
    // and the last.
    EXPECT_EQ(WayBillPoint(QStringLiteral(" А; Б; В "), false), "А");
    EXPECT_EQ(WayBillPoint(QStringLiteral(" А; Б; В "), true), "В");
    EXPECT_EQ(WayBillPoint(QStringLiteral("А\nБ"), true), "Б");
    EXPECT_EQ(WayBillPoint(QStringLiteral("А"), true), "А");
}

// Covers a passport text that starts with a line break, so that the number is empty while the date
// and the office are there.
TEST_P(WayBillDocumentTest, APassportWithoutItsFirstLineAddsNothing)
{
    scene();
    // count() returns the first value of a query as a number, so it serves here to read the
    // driver's ID back from the order. The ИНН is emptied as well, to show that its label and
    // comma go with it.
    update(QStringLiteral("Водители"), count(QStringLiteral("select Водитель_ID from Заказы where ID=%1").arg(order)),
           {{QStringLiteral("Паспорт"), QStringLiteral("\n01.02.2010\nОВД")}, {QStringLiteral("ИНН"), QString()}});
    office::Workbook wb = BuildWayBill(ctx, request());
    // Without the number the whole passport part is dropped, the office included, and the line
    // ends at the phone with no comma or line break after it.
    EXPECT_EQ(wb.sheet(1).text(waybill::DriverLine), "Кузнецов Олег Игоревич, тел.: 8 903 111-11-11");
}

// The full path of the command: build, save, open, log. BuildWayBill() alone gives a workbook in
// memory; CreateWayBill() returns the name of the saved file.
TEST_P(WayBillDocumentTest, CreatingShowsTheFileAndLogsIt)
{
    scene();
    const QString file = CreateWayBill(ctx, request());
    EXPECT_FALSE(file.isEmpty());
    // Comparing the whole list also shows that the file was opened once and nothing else was. The
    // log entry below is counted for the same reason, and it names the order by its ID, not by
    // "A-7".
    EXPECT_EQ(opener->opened, QStringList{file});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Формирование транспортной накладной № %1'").arg(order)), 1);
    // An order that does not exist must stop with an error instead of giving an empty note.
    EXPECT_THROW(BuildWayBill(ctx, WayBillRequest{.orderId = 99999}), DocumentError);
}

// A blank whose take-over box says "$ФИРМА$" always gets the own firm
// there; the signed blank is taken for the mail route when it exists.
TEST_P(WayBillDocumentTest, TheBlanksOwnMarksAndTheSignedBlank)
{
    scene();
    // The directory is removed with its files when this object goes out of scope, so every build
    // that reads the blanks from it must happen inside the test.
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("Бланки"))));
    // Has to be read before ProgramDir is redirected below. Afterwards the same expression would
    // name the copy in the temporary directory, which has not been written yet.
    const QString blanks = QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки/ТН-2022.xlsx"));
    office::Workbook plain = office::Workbook::open(blanks);
    plain.sheet(1).set(waybill::TakenFrom, waybill::kFirmMark);
    plain.save(program.filePath(QStringLiteral("Бланки/ТН-2022.xlsx")));
    office::Workbook signedOne = office::Workbook::open(blanks);
    // A text in a cell that is otherwise empty marks this copy, so the builds below can show which
    // of the two blanks was taken.
    signedOne.sheet(1).set({1, 2}, QStringLiteral("подписанный"));
    signedOne.save(program.filePath(QStringLiteral("Бланки/ТН-2022_печать.xlsx")));
    // path() returns no slash at the end, so one is added. From here on the builds find their
    // blanks in the temporary directory.
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");

    office::Workbook wb = BuildWayBill(ctx, request());
    // The request's choice would put the client here, as in the base case; the mark in the blank
    // outweighs it. The signed blank is present too, but it is not taken unless the request asks
    // for it.
    EXPECT_EQ(wb.sheet(1).text(waybill::TakenFrom), kOwn) << "whatever the choice says";
    EXPECT_TRUE(wb.sheet(1).text({1, 2}).isEmpty());
    WayBillRequest r = request();
    r.signedBlank = true;
    office::Workbook signedNote = BuildWayBill(ctx, r);
    EXPECT_EQ(signedNote.sheet(1).text({1, 2}), "подписанный");
}

// The older forms: the order's start picks the blank, 01.03.2022 and
// 01.01.2021 being the first days of the newer forms.
TEST_P(WayBillDocumentTest, TheOrdersStartPicksTheForm)
{
    struct Case {
        QDateTime start;
        WayBillKind kind;
    };
    // Each limit is tried from both sides. The first day belongs to the newer form from 00:00, and
    // the day before stays with the older one up to 23:59: 28.02.2022 23:59 is still the 2021
    // form, a minute later the current one is due.
    const Case cases[] = {
        {QDateTime(QDate(2022, 3, 1), QTime(0, 0)), WayBillKind::Current},
        {QDateTime(QDate(2022, 2, 28), QTime(23, 59)), WayBillKind::Form2021},
        {QDateTime(QDate(2022, 2, 28), QTime(0, 0)), WayBillKind::Form2021},
        {QDateTime(QDate(2021, 1, 1), QTime(0, 0)), WayBillKind::Form2021},
        {QDateTime(QDate(2020, 12, 31), QTime(23, 59)), WayBillKind::Older},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WayBillKindOf(c.start), c.kind) << c.start.toString(Qt::ISODate).toStdString();

    // Through the stored order: the day before and the day of 01.03.2022.
    scene();
    // The same rule through the database: the kind follows the stored start of the order, and
    // BuildWayBill() picks blank and layout by it without the request saying anything.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2022, 2, 28, 18, 0)}});
    EXPECT_EQ(WayBillKindOfOrder(db(), order), WayBillKind::Form2021);
    office::Workbook before = BuildWayBill(ctx, request());
    EXPECT_EQ(before.sheet(1).text(waybill2021::Copy), "1") << "the 2021 form";
    EXPECT_EQ(before.sheet(2).text(waybill2021::Sum), "") << "no sum: the placeholder goes";
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2022, 3, 1)}});
    EXPECT_EQ(WayBillKindOfOrder(db(), order), WayBillKind::Current);
    office::Workbook onTheDay = BuildWayBill(ctx, request());
    EXPECT_EQ(onTheDay.sheet(1).text(waybill::Copy), "1") << "the current form";
    // The copy number stands in different cells on the two forms. An empty 2021 cell therefore
    // proves that the current blank was filled, and not both layouts on one sheet.
    EXPECT_TRUE(onTheDay.sheet(1).text(waybill2021::Copy).isEmpty());
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2020, 12, 31, 23, 0)}});
    office::Workbook older = BuildWayBill(ctx, request());
    EXPECT_EQ(older.sheet(1).text(waybillOld::Copy), "1") << "the older form";
}

// The base case for the 2021 form, with the same scene moved to June 2021. Its layout has its own
// cells, and several rules differ from the current form: the number, the route, the ownership code
// and the signature lines.
TEST_P(WayBillDocumentTest, The2021FormCarriesTheOrder)
{
    scene(-1, 4);
    // The start has a time and the end is at midnight, so both ways of printing a moment are
    // covered. The kind of loading is set because this form prints it with the places.
    update(QStringLiteral("Заказы"), order,
           {{QStringLiteral("НачалоЗаказа"), at(2021, 6, 1, 10, 30)}, {QStringLiteral("ОкончаниеЗаказа"), at(2021, 6, 2)},
            {QStringLiteral("Создано"), at(2021, 5, 20)}, {QStringLiteral("ТипЗагр"), QStringLiteral("задняя")}});
    update(QStringLiteral("Оплата"), count(QStringLiteral("select ID from Оплата where Заказ_ID=%1").arg(order)),
           {{QStringLiteral("Сумма"), money(1250050)}});
    // The client's bank details are needed for the consignor's signature line, which is the one
    // place on this form where they are expected.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("РС"), QStringLiteral("40702810000000000001")},
                                              {QStringLiteral("Банк"), QStringLiteral("АО «Банк»")},
                                              {QStringLiteral("БИК"), QStringLiteral("044525001")},
                                              {QStringLiteral("КС"), QStringLiteral("30101810000000000001")}});
    office::Workbook wb = BuildWayBill(ctx, request());
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    using namespace waybill2021;
    EXPECT_EQ(s.text(Copy), "1");
    // "К-99" is stored as well and the option that silences it is not touched: this form takes the
    // order's own number by itself.
    EXPECT_EQ(s.text(Number), "A-7") << "the order's own number, not the client's";
    EXPECT_EQ(s.text(OrderDate), "01.06.2021") << "the order's start";
    EXPECT_TRUE(s.text(DocNumber).isEmpty());
    EXPECT_TRUE(s.text(waybill2021::Date).isEmpty());
    EXPECT_EQ(s.text(Sender), kClient);
    EXPECT_EQ(s.text(Receiver), kClient);
    EXPECT_TRUE(s.text(Customer).isEmpty());
    EXPECT_EQ(s.text(Cargo), "Мебель");
    EXPECT_EQ(s.text(Places), "3 / коробки / задняя");
    EXPECT_EQ(s.text(WeightVolume), "12 / 20 м3");
    EXPECT_EQ(s.text(VehicleKind), "Фургон");
    EXPECT_EQ(s.text(TakenFrom), kClient);
    // The current form would print the first loading point and the last unloading point here; this
    // one prints the route text as it is stored.
    EXPECT_EQ(s.text(LoadPlace), "Москва, Тверская 1; Москва, Арбат 2") << "the whole route";
    EXPECT_EQ(s.text(UnloadPlace), "Химки, Ленина 2; Тверь, Советская 3") << "two points printed whole";
    EXPECT_EQ(s.text(LoadTime), "01.06.2021  10:30");
    EXPECT_EQ(s.text(UnloadTime), "02.06.2021") << "midnight: the day alone";
    // Arrival and departure show the day without the time, though the order starts at 10:30.
    EXPECT_EQ(s.text(LoadArrived), "01.06.2021");
    EXPECT_EQ(s.text(LoadLeft), "01.06.2021");
    EXPECT_EQ(s.text(LoadWeight), "12");
    EXPECT_EQ(s.text(LoadPlaces), "3 коробки");
    EXPECT_EQ(s.text(UnloadWeight), "12");
    EXPECT_EQ(s.text(UnloadPlaces), "3 коробки");
    EXPECT_EQ(s.text(LoadDriver), "водитель Кузнецов О.И.");
    EXPECT_EQ(s.text(UnloadDriver), "водитель Кузнецов О.И.");
    EXPECT_TRUE(s.text(LoadPerson).isEmpty());
    EXPECT_EQ(s.text(Conditions), "не кантовать");
    EXPECT_EQ(s.text(AcceptedOn), "20.05.2021");
    // The performer accepts the order even while the carrier's box names the own firm, so the two
    // boxes do not depend on the same choice.
    EXPECT_EQ(s.text(AcceptedBy), "ИП Сидоров Сидор Сидорович");
    EXPECT_EQ(t.text(Carrier), kOwn);
    // No passport on this form: the line ends with the phone. The vehicle line below likewise has
    // the trailer's make in place of the capacity.
    EXPECT_EQ(t.text(DriverLine), "Кузнецов Олег Игоревич, ИНН 771234567890, тел.: 8 903 111-11-11");
    EXPECT_EQ(t.text(Vehicle), "Фургон, ГАЗель Некст, п/п МАЗ");
    EXPECT_EQ(t.text(VehicleNumber), "А123ВС77, ЕЕ 1234 77");
    EXPECT_EQ(t.text(waybill2021::Ownership), "4") << "the stored code, not the current form's";
    EXPECT_EQ(t.text(Sum), "12500,5");
    // Signature lines replace the phone with the bank details. The carrier's line below has
    // neither, although the firm's bank is on record and does appear when the firm signs as
    // consignor.
    EXPECT_EQ(t.text(SenderSign), "Акционерное общество АО «Клиент», ИНН 7712345678, г. Тверь, пр. Ленина, 5, "
                                  "р/с 40702810000000000001, в банке АО «Банк», БИК 044525001, к/с 30101810000000000001");
    EXPECT_EQ(t.text(CarrierSign), "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, г. Москва, ул. Складская, д. 1");
    EXPECT_EQ(t.text(SignDate), "01.06.2021");
}

// The four choices the 2021 form honours, the positions and the delivered
// document; the payer and the forwarder mark are not on it.
TEST_P(WayBillDocumentTest, The2021FormsChoicesAndPositions)
{
    scene();
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2021, 6, 1, 10, 30)}});
    using namespace waybill2021;
    // The own firm's signature line as consignor: the text of kOwn without the phone, followed by
    // the bank details that fillFirm() stores.
    const QString ownSign = QStringLiteral("Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, г. Москва, ул. Складская, "
                                           "д. 1, р/с 40702810900000001234, в банке ПАО «Банк Столица», БИК 044525000, "
                                           "к/с 30101810400000000225");
    struct Case {
        const char* what;
        void (*set)(WayBillRequest&);
        int sheet;
        Cell cell;
        QString expected;
    };
    // The performer has no bank details in the scene, so its signature line must end at the ИНН
    // with no empty labels. The last row changes the payer and checks that the carrier is still
    // the own firm.
    const Case cases[] = {
        {"consignor: own firm", [](WayBillRequest& r) { r.cargoSender = 1; }, 1, Sender, kOwn},
        {"consignor: performer", [](WayBillRequest& r) { r.cargoSender = 2; }, 1, Sender, kPerformer},
        {"consignor's signature: own firm with its bank", [](WayBillRequest& r) { r.cargoSender = 1; }, 2, SenderSign, ownSign},
        {"consignor's signature: performer without a bank",
         [](WayBillRequest& r) { r.cargoSender = 2; }, 2, SenderSign, QStringLiteral("ИП Сидоров Сидор Сидорович, ИНН 500100732259")},
        {"customer: client", [](WayBillRequest& r) { r.cargoClient = 1; }, 1, Customer, kClient},
        {"taken over from own firm", [](WayBillRequest& r) { r.cargoReceiver = 1; }, 1, TakenFrom, kOwn},
        {"carrier: performer", [](WayBillRequest& r) { r.cargoWorker = 1; }, 2, Carrier, kPerformer},
        {"carrier's signature: performer", [](WayBillRequest& r) { r.cargoWorker = 1; }, 2, CarrierSign,
         QStringLiteral("ИП Сидоров Сидор Сидорович, ИНН 500100732259")},
        {"payer ignored", [](WayBillRequest& r) { r.payCargo = 1; }, 2, Carrier, kOwn},
    };
    for (const Case& c : cases) {
        WayBillRequest r = request();
        c.set(r);
        // Set for each row, so that the check below can show the mark does not appear under any of
        // the choices.
        r.forwarder = true;
        office::Workbook wb = BuildWayBill(ctx, r);
        EXPECT_EQ(wb.sheet(c.sheet).text(c.cell), c.expected) << c.what;
        // Looks at the cell where the current form has its mark. This blank may have a text of its
        // own there, so the check is for the tick and not for an empty cell.
        EXPECT_FALSE(wb.sheet(1).text(waybill::ForwarderMark) == QStringLiteral("√")) << c.what;
    }

    // Added after the loop, so the choices above are checked on an order without positions. In
    // this part the request is back at its defaults, and the positions replace the client in the
    // consignee's and the take-over boxes.
    info(QStringLiteral("$ГП$"), QStringLiteral("ООО Получатель"));
    // Quotes, a percent sign and an underscore have a meaning in SQL; the name has to come back
    // with each of them intact.
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО 'Отправитель' %_"));
    info(QStringLiteral("$ГРУЗ_ДОК$"), QStringLiteral("ТОРГ-12 № 5"));
    info(QStringLiteral("$ПГ$"), QStringLiteral("Склад № 3"));
    info(QStringLiteral("$ПГ_ФИО$"), QStringLiteral("Петров П.П."));
    info(QStringLiteral("$СГ$"), QStringLiteral("Склад получателя"));
    // The kind's full name is used here, where the test of the current form has the short "ТН". In
    // both cases the document's number has to be found.
    const int kind = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("Транспортная накладная")},
                                                               {QStringLiteral("Активно"), yes()}});
    // Marked as delivered, so the date is expected along with the number. On this form they have
    // boxes of their own and leave the order's number alone.
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), kind},
                                          {QStringLiteral("НомерДокумента"), QStringLiteral("ТН-15")},
                                          {QStringLiteral("Доставлен"), yes()},
                                          {QStringLiteral("ДатаДоставки"), at(2021, 6, 3)}});
    office::Workbook wb = BuildWayBill(ctx, request());
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text(Receiver), "ООО Получатель");
    EXPECT_EQ(s.text(TakenFrom), "ООО 'Отправитель' %_");
    EXPECT_EQ(s.text(Papers), "ТОРГ-12 № 5");
    EXPECT_EQ(s.text(LoadPlace), "Склад № 3");
    EXPECT_EQ(s.text(LoadPerson), "Петров П.П.");
    EXPECT_EQ(s.text(UnloadPlace), "Склад получателя");
    EXPECT_EQ(s.text(DocNumber), "ТН-15");
    EXPECT_EQ(s.text(waybill2021::Date), "03.06.2021");
    EXPECT_EQ(s.text(Number), "A-7") << "the order's number stays in its box";
}

// A 2021 blank whose take-over box says "$ФИРМА$" gets the own firm there.
TEST_P(WayBillDocumentTest, The2021BlanksFirmMark)
{
    scene();
    // Must fall within 2021, or up to the end of February 2022, for this blank to be the one that
    // is read.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2021, 6, 1)}});
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath(QStringLiteral("Бланки"))));
    // Read through the old ProgramDir, which is redirected further down. The temporary directory
    // gets this single blank, enough for an order with such a start.
    office::Workbook plain = office::Workbook::open(QDir(ctx.env().ProgramDir).filePath(QStringLiteral("Бланки/ТН.xlsx")));
    plain.sheet(1).set(waybill2021::TakenFrom, waybill::kFirmMark);
    plain.save(program.filePath(QStringLiteral("Бланки/ТН.xlsx")));
    ctx.env().ProgramDir = program.path() + QStringLiteral("/");
    office::Workbook wb = BuildWayBill(ctx, request());
    EXPECT_EQ(wb.sheet(1).text(waybill2021::TakenFrom), kOwn) << "whatever the choice says";
}

// The base case for the form used before 2021. Names, addresses and full requisites have separate
// boxes here, and the carrier depends on the performer's record and not on a choice in the
// request.
TEST_P(WayBillDocumentTest, TheOlderFormCarriesTheOrder)
{
    scene();
    update(QStringLiteral("Заказы"), order,
           {{QStringLiteral("НачалоЗаказа"), at(2020, 5, 4, 8, 0)}, {QStringLiteral("ОкончаниеЗаказа"), at(2020, 5, 4, 17, 15)},
            {QStringLiteral("Создано"), at(2020, 4, 30)}});
    // The bank's name and the correspondent account are left out on purpose: in the client's full
    // line their labels are still printed, with nothing after them.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("РС"), QStringLiteral("40702810000000000001")},
                                              {QStringLiteral("БИК"), QStringLiteral("044525001")}});
    office::Workbook wb = BuildWayBill(ctx, request());
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    using namespace waybillOld;
    // The name has 32 characters, which lies between the two limits: below 50, so sheet 1 prints
    // it whole, but not below 28, so sheet 2 takes the short name.
    const QString fullName = QStringLiteral("Акционерное общество АО «Клиент»");
    EXPECT_EQ(s.text(Copy), "1");
    EXPECT_EQ(s.text(Number), "A-7");
    EXPECT_EQ(s.text(waybillOld::Date), "04.05.2020");
    EXPECT_EQ(s.text(Arrived), "04.05.2020");
    EXPECT_EQ(s.text(Left), "04.05.2020");
    EXPECT_EQ(s.text(Sender), fullName) << "32 characters: the full name";
    EXPECT_EQ(s.text(Receiver), fullName);
    // The address box holds address and phone joined by a comma, without the "тел.:" label used in
    // the other lines.
    EXPECT_EQ(s.text(SenderAddress), "г. Тверь, пр. Ленина, 5, 8 800 555-35-35");
    EXPECT_EQ(s.text(ReceiverAddress), "г. Тверь, пр. Ленина, 5, 8 800 555-35-35");
    EXPECT_EQ(t.text(ClientName), "АО «Клиент»") << "28 characters and more: the short name";
    EXPECT_EQ(t.text(ClientLine), fullName + QStringLiteral(", ИНН 7712345678, КПП 771201001, г. Тверь, пр. Ленина, 5, "
                                                            "тел.: 8 800 555-35-35, р/с 40702810000000000001, в банке , "
                                                            "БИК 044525001, к/с "));
    EXPECT_EQ(s.text(Cargo), "Мебель");
    EXPECT_EQ(s.text(Places), "3 / коробки");
    EXPECT_EQ(s.text(WeightVolume), "12 / 20 м3");
    EXPECT_EQ(s.text(LoadWeight), "12");
    EXPECT_EQ(s.text(UnloadWeight), "12");
    EXPECT_EQ(s.text(LoadPlaces), "3 коробки");
    EXPECT_EQ(s.text(UnloadPlaces), "3 коробки");
    EXPECT_EQ(s.text(VehicleKind), "Фургон");
    EXPECT_EQ(s.text(LoadPlace), "Москва, Тверская 1; Москва, Арбат 2");
    EXPECT_EQ(s.text(UnloadPlace), "Химки, Ленина 2; Тверь, Советская 3") << "two points printed whole";
    EXPECT_EQ(s.text(LoadTime), "04.05.2020  08:00");
    EXPECT_EQ(s.text(UnloadTime), "04.05.2020  17:15");
    EXPECT_EQ(s.text(Conditions), "не кантовать");
    EXPECT_EQ(s.text(AcceptedOn), "30.04.2020");
    EXPECT_EQ(s.text(LoadDriver), "водитель Кузнецов О.И.");
    EXPECT_EQ(s.text(UnloadDriver), "водитель Кузнецов О.И.");
    // Name, line break, address, phone. The performer has no address, so the second line starts
    // with the comma.
    EXPECT_EQ(t.text(Carrier), "ИП Сидоров Сидор Сидорович\n, 8 916 000-00-01") << "not the own fleet: the performer";
    EXPECT_EQ(t.text(DriverLine), "Кузнецов Олег Игоревич, тел. 8 903 111-11-11");
    EXPECT_EQ(t.text(Vehicle), "1 - Фургон, ГАЗель Некст, п/п МАЗ");
    EXPECT_EQ(t.text(VehicleNumber), "А123ВС77, ЕЕ 1234 77");
    EXPECT_EQ(t.text(SignDate), "04.05.2020");
    EXPECT_EQ(t.text(CarrierName), "ИП Сидоров С.С.");
}

// The older form's names by their length, its positions, and the own fleet
// as the carrier.
TEST_P(WayBillDocumentTest, TheOlderFormsNamesPositionsAndOwnFleet)
{
    scene();
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("НачалоЗаказа"), at(2020, 5, 4)}});
    struct Case {
        int length;
        bool shortOnSheet1;
        bool shortOnSheet2;
    };
    // The lengths stand on either side of both limits: 27 and 28 for sheet 2, 49 and 50 for sheet
    // 1. With 28 letters, for instance, sheet 1 still has the full name while sheet 2 already has
    // the short one.
    for (const Case c : {Case{27, false, false}, Case{28, false, true}, Case{49, false, true}, Case{50, true, true}}) {
        // A Cyrillic letter is one unit of a QString, so the limits are checked in letters and not
        // in bytes of an encoded text.
        const QString name = QStringLiteral("Ф").repeated(c.length);
        // Just the full name changes; the short name "АО «Клиент»" stays from addClient(). The
        // last round leaves the client with a name of 50 letters for the rest of the test.
        update(QStringLiteral("Клиенты"), client, {{QStringLiteral("ПолноеНаим"), name}});
        office::Workbook wb = BuildWayBill(ctx, request());
        EXPECT_EQ(wb.sheet(1).text(waybillOld::Sender), c.shortOnSheet1 ? QStringLiteral("АО «Клиент»") : name) << c.length;
        EXPECT_EQ(wb.sheet(1).text(waybillOld::Receiver), c.shortOnSheet1 ? QStringLiteral("АО «Клиент»") : name) << c.length;
        EXPECT_EQ(wb.sheet(2).text(waybillOld::ClientName), c.shortOnSheet2 ? QStringLiteral("АО «Клиент»") : name) << c.length;
    }

    const int performer = count(QStringLiteral("select Исполнитель_ID from Заказы where ID=%1").arg(order));
    // This mark makes the performer part of the own fleet, and the carrier's box then takes the
    // firm's name, address and phone instead of the performer's.
    update(QStringLiteral("Исполнители"), performer, {{QStringLiteral("Наш"), yes()}});
    // A sole proprietor's name in full, to show that the carrier's short name cuts both the legal
    // form and the given names, down to "ИП Петров П.П.".
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("FirmFullName"), QStringLiteral("Индивидуальный предприниматель Петров Пётр Петрович")}});
    // Names and requisites are given as separate positions because this form has a box for each:
    // the name replaces the party, the requisites replace the address. The current form joins the
    // two in one box.
    info(QStringLiteral("$ГО$"), QStringLiteral("ООО Отправитель"));
    info(QStringLiteral("$ГП$"), QStringLiteral("ООО Получатель"));
    info(QStringLiteral("$ГО_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000002"));
    info(QStringLiteral("$ГП_РЕКВИЗИТЫ$"), QStringLiteral("ИНН 7000000001"));
    info(QStringLiteral("$ПГ$"), QStringLiteral("Склад № 3"));
    info(QStringLiteral("$СГ$"), QStringLiteral("Склад получателя"));
    info(QStringLiteral("$ГРУЗ_ДОК$"), QStringLiteral("ТОРГ-12 № 5"));
    office::Workbook wb = BuildWayBill(ctx, request());
    office::Sheet& s = wb.sheet(1);
    office::Sheet& t = wb.sheet(2);
    using namespace waybillOld;
    EXPECT_EQ(s.text(Sender), "ООО Отправитель");
    // One position replaces the name on both sheets, and the length limits no longer matter for
    // it.
    EXPECT_EQ(t.text(ClientName), "ООО Отправитель");
    EXPECT_EQ(s.text(Receiver), "ООО Получатель");
    EXPECT_EQ(s.text(SenderAddress), "ИНН 7000000002");
    EXPECT_EQ(s.text(ReceiverAddress), "ИНН 7000000001");
    EXPECT_EQ(s.text(LoadPlace), "Склад № 3");
    EXPECT_EQ(s.text(UnloadPlace), "Склад получателя");
    EXPECT_EQ(s.text(Papers), "ТОРГ-12 № 5");
    EXPECT_EQ(t.text(Carrier), "Индивидуальный предприниматель Петров Пётр Петрович\nг. Москва, ул. Складская, д. 1, +7 495 111-22-33");
    EXPECT_EQ(t.text(CarrierName), "ИП Петров П.П.");
    // For a company the legal form is shortened in the same way, but the quoted name is kept
    // whole; there are no given names to turn into initials.
    EXPECT_EQ(WayBillCarrierName(QStringLiteral("Общество с ограниченной ответственностью «Вектор»")), "ООО «Вектор»");
}
