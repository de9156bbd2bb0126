/*
 * Runs the document engine against a database filled row by row, and compares the texts, dates,
 * prices and VAT it produces with exact expected values. The fixture's helpers build one fully
 * described order twice: as table rows, and as the ServiceStringData passed to GetServiceString. A
 * line text is made by storing a template in a firm or preset row, calling the engine and reading
 * the result from its public members. Within a test the engine object and the rows are kept and
 * altered from step to step, so many expectations depend on the updates before them and the blocks
 * can't be freely reordered.
 */
#include "DocumentsFixture.h"

#include "shell/ExtractData.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

// fullOrder and data describe the same trip, and their shared values must stay in step. The
// trailer, the driver's document, the cargo's weight text and the number of places exist just in
// the rows, so those placeholders can be filled only through OrderID; the addresses, dates and
// totals given to GetServiceString come from the struct.
class LineTextsTest : public test::DocumentsTest {
protected:
    // An order with a vehicle, a driver and a trailer.
    int fullOrder(int client)
    {
        // The vehicle type goes in first because its id is needed in the OrderPlan below.
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                                       {QStringLiteral("Активно"), yes()}});
        const int vehicle = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗ")},
                                                            {QStringLiteral("Номер"), QStringLiteral("А123ВС77")},
                                                            {QStringLiteral("Активно"), yes()}});
        // The three-part name serves two placeholders: $ФИОВОДИТЕЛЯ$ prints it whole, $ВОДИТЕЛЬ$
        // shortens it to "Смирнов О.П.".
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Смирнов Олег Петрович")},
                                                               {QStringLiteral("DriverDoc"), QStringLiteral("77 11 123456")},
                                                               {QStringLiteral("Активно"), yes()}});
        const int trailer = insert(QStringLiteral("Прицепы"), {{QStringLiteral("ПрицепМарка"), QStringLiteral("МАЗ")},
                                                               {QStringLiteral("ПрицепНомер"), QStringLiteral("АВ1234 77")},
                                                               {QStringLiteral("Активно"), yes()}});
        OrderPlan s;
        s.client = client;
        s.vehicleType = type;
        const int id = addOrder(s);
        // The links to vehicle, driver and trailer are set once the order has an id. The two order
        // numbers differ, so a text shows which one was picked: "З-15" is the order's own, "K-7"
        // the client's. The weight here is free text with its unit, printed by $ГРУЗ_ВЕС$, while
        // $ВЕС$ prints the numeric Tonnage from data().
        update(QStringLiteral("Заказы"), id,
               {{QStringLiteral("Автомобиль_ID"), vehicle},
                {QStringLiteral("Водитель_ID"), driver},
                {QStringLiteral("Прицеп_ID"), trailer},
                {QStringLiteral("OrderNum"), QStringLiteral("З-15")},
                {QStringLiteral("CltNum"), QStringLiteral("K-7")},
                {QStringLiteral("Вес"), QStringLiteral("1,5 т")},
                {QStringLiteral("Мест"), QStringLiteral("12")}});
        return id;
    }
    // The order id must be that of a stored order whenever the template names something kept in
    // the rows, such as $ПРИЦЕП$ or $ЗАКАЗ$.
    ServiceStringData data(int order)
    {
        ServiceStringData d;
        d.OrderID = order;
        d.OrderBeginDate = QDateTime(QDate(2023, 3, 14), QTime(9, 0));
        d.OrderEndDate = QDateTime(QDate(2023, 3, 15), QTime(18, 0));
        // Stops are separated by "; " and the city is what stands before a stop's first comma, so
        // $ОТКУДА$ gives "Москва; Химки". The separator at the end must not reach the text:
        // $ЗАГРУЗКА$ is expected to finish at "Ленина 2".
        d.Load = QStringLiteral("Москва, Тверская 1; Химки, Ленина 2; ");
        d.Unload = QStringLiteral("Тверь, Советская 3");
        d.AutoType = QStringLiteral("Газель");
        d.AutoName = QStringLiteral("ГАЗ");
        d.AutoNumber = QStringLiteral("А123ВС77");
        d.Driver = QStringLiteral("Смирнов Олег Петрович");
        d.Gruz = QStringLiteral("Мебель");
        // Minutes: 150 / 60 gives the "2,5" expected for $ЧАС$.
        d.TotalTime = 150;
        d.Mileage = 120.5;
        d.Tonnage = 1.5;
        d.Volume = 9;
        return d;
    }
    // Stores the template in the firm's row, has the engine build the line and returns what it
    // left in ServiceString. The engine's Firm_ID must be 1, as that is the row written here.
    QString line(TPDForm& pd, int kind, const QString& template_, const ServiceStringData& d)
    {
        // Kinds above 9 take the performer's column, the others the client's. Both column names
        // end in 1, which suits the kinds 1 and 11 used by the tests; another kind would need its
        // own column.
        update(QStringLiteral("Фирмы"), 1, {{kind > 9 ? QStringLiteral("WRK_PD_1") : QStringLiteral("CLT_PD_1"), template_}});
        // No LoadData comes between the update and this call, so the engine has to read the
        // template afresh each time. A template cached from an earlier case would fail the next
        // one.
        pd.GetServiceString(kind, d);
        return pd.ServiceString;
    }
};
// TEST_P bodies run only for the parameters an instantiation supplies, so the suite needs this
// line to be executed.
KV_INSTANTIATE_DB_TEST(LineTextsTest);

// Goes through the placeholders one group at a time on a client's document, then changes the
// inputs that alter the hours and the order number.
TEST_P(LineTextsTest, PlaceholdersOfTheLineText)
{
    fillFirm();
    const int client = addClient();
    const int order = fullOrder(client);
    // Ties client and firm 1 together; $ДОГОВОР$ prints this row as "12 от 01.12.2022".
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                        {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Тип"), 1},
                                        {QStringLiteral("Договор"), 12},
                                        {QStringLiteral("ДатаДоговора"), at(2022, 12, 1)}});
    TPDForm pd(ctx);
    pd.Firm_ID = 1;
    pd.Client_ID = client;
    const ServiceStringData d = data(order);
    // Template and expected text are UTF-8 literals, converted on use. An empty template falls
    // back to a standard wording with the start date, and control characters such as 0x7f and 0x10
    // are dropped from the result.
    const struct {
        const char* tmpl;
        const char* text;
    } cases[] = {
        {"", "Транспортные услуги, 14.03.2023"},
        {"$ДАТА$—$ФИНАЛ$", "14.03.2023—15.03.2023"},
        {"$ЗАГРУЗКА$ | $РАЗГРУЗКА$", "Москва, Тверская 1; Химки, Ленина 2 | Тверь, Советская 3"},
        {"$ОТКУДА$ → $КУДА$", "Москва; Химки → Тверь"},
        {"$ТС$ $МАРКА$ $НОМЕР$ $ПРИЦЕП$", "Газель ГАЗ А123ВС77 АВ1234 77"},
        {"$ВОДИТЕЛЬ$ / $ФИОВОДИТЕЛЯ$ / $ВУ$", "Смирнов О.П. / Смирнов Олег Петрович / 77 11 123456"},
        {"$ГРУЗ$, $ГРУЗ_ВЕС$, $ГРУЗ_МЕСТ$ мест", "Мебель, 1,5 т, 12 мест"},
        {"$ЧАС$ ч, $КМ$ км, $ВЕС$ т, $ОБЪЕМ$ м3", "2,5 ч, 120,5 км, 1,5 т, 9 м3"},
        {"№ $ЗАКАЗ$ ($КЛТ_N$, $КЛТ_N_$) от $СОЗДАН$", "№ K-7 (K-7, K-7) от 01.03.2023"},
        {"по договору $ДОГОВОР$", "по договору 12 от 01.12.2022"},
        {"строка$АБЗАЦ$вторая", "строка\nвторая"},
        {"$ФРМ_КЛТ$", "$ФРМ_КЛТ$"},  // a performer's placeholder stays on a client's document
        {"знак\x7f\x10", "знак"},
    };
    // EXPECT_EQ doesn't stop the test, so one wrong template still lets the rest of the table run;
    // the streamed template tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(line(pd, 1, QString::fromUtf8(c.tmpl), d), QString::fromUtf8(c.text)) << c.tmpl;

    // Hours are cut to one decimal; forwarding adds an hour.
    ServiceStringData h = d;
    // Cut, not rounded: 125 minutes are 2.08 hours and print as "2", 59 minutes are 0.98 and print
    // as "0,9" rather than "1". With forwarding, 150 minutes become 210, hence "3,5". A whole
    // number of hours carries no decimal part.
    const struct {
        int minutes;
        bool freight;
        const char* text;
    } hours[] = {{125, false, "2"}, {150, false, "2,5"}, {150, true, "3,5"}, {59, false, "0,9"}};
    for (const auto& c : hours) {
        h.TotalTime = c.minutes;
        h.Freight = c.freight;
        EXPECT_EQ(line(pd, 1, QStringLiteral("$ЧАС$"), h), QString::fromUtf8(c.text)) << c.minutes;
    }
    // Without the client's own number, or told not to use it: the order's.
    pd.Options.SilentClientOrderNumber = true;
    // The client's number "K-7" is still stored, but the option makes $ЗАКАЗ$ pass over it.
    EXPECT_EQ(line(pd, 1, QStringLiteral("$ЗАКАЗ$"), d), "З-15");
    // With the order's number cleared and the client's silenced, $ЗАКАЗ$ falls back to the row id.
    // $КЛТ_N_$ still prints "K-7", so the option doesn't touch the placeholder that asks for the
    // client's number outright.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QString()}});
    EXPECT_EQ(line(pd, 1, QStringLiteral("$ЗАКАЗ$ $КЛТ_N_$"), d), QStringLiteral("%1 K-7").arg(order));
    // A performer's document: the order's number and the client's firm.
    pd.Worker_ID = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Волков")}});
    // Puts back the number cleared above; otherwise the performer's line would show the row id.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("OrderNum"), QStringLiteral("З-15")}});
    // Kind 11 makes line() write the performer's template. $ФРМ_КЛТ$, left as typed for kind 1, is
    // now replaced by a name.
    EXPECT_EQ(line(pd, 11, QStringLiteral("$ЗАКАЗ$ для $ФРМ_КЛТ$"), d), "З-15 для ООО «Вектор»");
}

// Here the template comes from a preset attached to the client instead of the firm's row, and part
// of its placeholders are codes defined by rows of the database.
TEST_P(LineTextsTest, PresetsInformationAndDocumentCodes)
{
    fillFirm();
    const int client = addClient();
    const int order = fullOrder(client);
    // Several fields of the preset hold one value per line, split at the line break. In CLT_MSG
    // the first line serves kind 1, the second kind 2 and the third kind 4. FromName holds the
    // measure's name and then its code, and the first line of ServiceAddress is the service title.
    const int preset = insert(QStringLiteral("SMS"),
                              {{QStringLiteral("ServiceLogin"), QStringLiteral("Рейсы")},
                               {QStringLiteral("ServicePass"), QStringLiteral("PD_PRESET")},
                               {QStringLiteral("ServiceAddress"), QStringLiteral("Перевозка грузов\r\nАренда")},
                               {QStringLiteral("FromName"), QStringLiteral("рейс\r\n796")},
                               {QStringLiteral("CLT_MSG"), QStringLiteral("Рейс $ДАТА$ $ПРОП$ $ТТН$\r\nСФ $ДАТА$\r\nАкт $ДАТА$")}});
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("Preset_ID"), preset}});
    // The position defines the code $ПРОП$; the value comes from the Инфо row that joins this
    // position to the order.
    const int pass = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("Пропуск")},
                                                            {QStringLiteral("ИнфоКод"), QStringLiteral("$ПРОП$")}});
    // This code is defined but gets no Инфо row for the order, which is the unfilled case tested
    // further down.
    insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("Пломба")},
                                           {QStringLiteral("ИнфоКод"), QStringLiteral("$ПЛОМБА$")}});
    // One row per position of an order (the database holds no second one).
    insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Позиция_ID"), pass},
                                    {QStringLiteral("ПозИнфо"), QStringLiteral("П-77")}});
    // Document kinds define codes too: $ТТН$ stands for the number of the delivered document of
    // this kind, here "ТН-5".
    const int ttn = insert(QStringLiteral("ВидыДокументов"), {{QStringLiteral("ВидДока"), QStringLiteral("ТТН")},
                                                             {QStringLiteral("ДокКод"), QStringLiteral("$ТТН$")},
                                                             {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Доставлены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("ВидДок_ID"), ttn},
                                          {QStringLiteral("НомерДокумента"), QStringLiteral("ТН-5")}});

    TPDForm pd(ctx);
    pd.Firm_ID = 1;
    pd.Client_ID = client;
    pd.LoadData();
    // LoadData alone leaves the default measure, although the client already has a preset. The
    // preset's "рейс" arrives with the GetServiceString call below, so the measure must be read
    // after that call.
    EXPECT_EQ(pd.CurMeasureName, "услуга");
    pd.GetServiceString(1, data(order));
    // One line mixes three sources: the date from the struct, "П-77" from Инфо and "ТН-5" from
    // Доставлены.
    EXPECT_EQ(pd.ServiceString, "Рейс 14.03.2023 П-77 ТН-5");
    EXPECT_EQ(pd.CurMeasureName, "рейс");
    EXPECT_EQ(pd.CurMeasureCode, "796");
    EXPECT_EQ(pd.CurQuantity, "1");
    pd.GetServiceString(2, data(order));
    EXPECT_EQ(pd.ServiceString, "СФ 14.03.2023");
    // Kind 4 reads the third line, so the kind can't be used directly as a line number.
    pd.GetServiceString(4, data(order));
    EXPECT_EQ(pd.ServiceString, "Акт 14.03.2023");
    // A code of the order left unfilled goes; a code nobody defined stays.
    update(QStringLiteral("SMS"), preset, {{QStringLiteral("CLT_MSG"), QStringLiteral("$ПЛОМБА$$НЕТ$")},
                                           {QStringLiteral("FromName"), QStringLiteral("—")}});
    pd.GetServiceString(1, data(order));
    // "$ПЛОМБА$" is known and empty, so it vanishes without a trace; "$НЕТ$" matches no definition
    // and is kept, which leaves the mistyped code visible in the document.
    EXPECT_EQ(pd.ServiceString, "$НЕТ$");
    // The template is read once: an address naming placeholders or codes
    // stays that address.
    update(QStringLiteral("SMS"), preset, {{QStringLiteral("CLT_MSG"), QStringLiteral("$ЗАГРУЗКА$ / $ПРОП$")}});
    // Replacing the codes one after another over the whole text would also hit those inside the
    // address, giving "Склад 77 11 123456 П-77 ТН-5 / П-77". The expected line fills just the
    // $ПРОП$ that stands in the template itself.
    ServiceStringData bait = data(order);
    bait.Load = QStringLiteral("Склад $ВУ$ $ПРОП$ $ТТН$");
    pd.GetServiceString(1, bait);
    EXPECT_EQ(pd.ServiceString, "Склад $ВУ$ $ПРОП$ $ТТН$ / П-77");
    update(QStringLiteral("SMS"), preset, {{QStringLiteral("CLT_MSG"), QStringLiteral("$ПЛОМБА$$НЕТ$")}});
    pd.GetServiceString(1, data(order));
    // A dash as the measure's name also turns the quantity from "1" into a dash. FromName has no
    // second line now, so the code is empty.
    EXPECT_EQ(pd.CurMeasureName, "—");
    EXPECT_EQ(pd.CurMeasureCode, "");
    EXPECT_EQ(pd.CurQuantity, "—");

    // The summary title: the preset's first line, else the firm's.
    pd.GetPersonal();
    // GetPersonal takes the first of the two lines in ServiceAddress; "Аренда" is not part of the
    // title.
    EXPECT_EQ(pd.CurServiceTitle, "Перевозка грузов");
    // A Preset_ID of 0 means no preset. GetPersonal is called again because CurServiceTitle keeps
    // the earlier value until then.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("Preset_ID"), 0}});
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("ServiceTitle"), QStringLiteral("Экспедиция")}});
    pd.GetPersonal();
    EXPECT_EQ(pd.CurServiceTitle, "Экспедиция");
}

// Both results are looked up from ids alone: the payment purpose from an order, the act from an
// invoice whose orders carry it. The engine gets no Firm_ID or Client_ID here.
TEST_P(LineTextsTest, PaymentPurposeAndInvoiceActs)
{
    fillFirm();
    const int client = addClient();
    const int order = fullOrder(client);
    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Волков")}});
    // Number and postfix are joined without a space, so this invoice is named "44в".
    const int invoice = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                             {QStringLiteral("НомерДок"), 44},
                                                             {QStringLiteral("Постфикс"), QStringLiteral("в")},
                                                             {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
    // The order is what connects performer, firm and invoice; GetPaymentPurpose starts from its id
    // and reaches the other rows through these columns.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Исполнитель_ID"), performer},
                                             {QStringLiteral("ФирмаИсп_ID"), 1},
                                             {QStringLiteral("ИспСчет_ID"), invoice}});
    // Literal takes precedence over the numeric field: the contract is printed as "П-3", not "3".
    insert(QStringLiteral("ИспДоговоры"), {{QStringLiteral("Исп_ID"), performer},
                                           {QStringLiteral("Фирма_ID"), 1},
                                           {QStringLiteral("Договор"), 3},
                                           {QStringLiteral("Literal"), QStringLiteral("П-3")},
                                           {QStringLiteral("ДатаДоговора"), at(2023, 2, 1)}});
    TPDForm pd(ctx);
    // The wording the upgrade gives every firm names the invoice once.
    EXPECT_EQ(pd.GetPaymentPurpose(order), "Оплата по счету № 44в от 16.03.2023 за транспортные услуги");
    // An empty wording switches to a fixed sentence that names the order instead of the invoice.
    // Its date is 14.03.2023, not the creation date 01.03.2023 that $СОЗДАН$ prints.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("SinglePayment"), QString()}});
    EXPECT_EQ(pd.GetPaymentPurpose(order), "Оплата за оказанные ТУ по заказу № З-15 от 14.03.2023");
    update(QStringLiteral("Фирмы"), 1,
           {{QStringLiteral("SinglePayment"), QStringLiteral("По счету $СЧЕТ$ за $ОТКУДА$—$КУДА$ ($ВОДИТЕЛЬ$), договор $ДОГОВОР$")}});
    // No ServiceStringData is passed, so the route comes from the stored order. That is why it
    // reads "Москва—Химки" and not the addresses set in data().
    EXPECT_EQ(pd.GetPaymentPurpose(order),
              "По счету № 44в от 16.03.2023 за Москва—Химки (Смирнов О.П.), договор П-3 от 01.02.2023");

    // The act (or transfer document) of an invoice's orders.
    const int act = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3},
                                                      {QStringLiteral("НомерДок"), 9},
                                                      {QStringLiteral("Постфикс"), QStringLiteral("а")},
                                                      {QStringLiteral("ДатаДок"), at(2023, 3, 31)}});
    // This test inserts no invoice with id 5. The number is just the key by which the order is
    // found, and the act is then reached through the order.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Счет_ID"), 5}});
    // An invoice whose orders have no act yet gives an empty string, not an error.
    EXPECT_EQ(pd.GetClientInvoiceActs(5), "");
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("УПД_ID"), act}});
    // The act is found through УПД_ID here; a later test reaches one through Акт_ID.
    EXPECT_EQ(pd.GetClientInvoiceActs(5), "9а от 31.03.2023");
    // The performer's side looks at its own columns, so the client's act linked above must not
    // show up.
    EXPECT_EQ(pd.GetWorkerInvoiceActs(invoice), "");
}

// A performer's invoice kept without a number of its own (its whole
// designation in the postfix) is named in the payment purpose by its
// postfix alone.
TEST_P(LineTextsTest, ThePaymentPurposeNamesAnInvoiceWithoutANumberByItsPostfix)
{
    fillFirm();
    const int order = fullOrder(addClient());
    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Волков")}});
    // A number of 0 counts as no number. Printing it would give "№ 0УТ-15".
    const int invoice = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                             {QStringLiteral("НомерДок"), 0},
                                                             {QStringLiteral("Постфикс"), QStringLiteral("УТ-15")},
                                                             {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Исполнитель_ID"), performer},
                                             {QStringLiteral("ФирмаИсп_ID"), 1},
                                             {QStringLiteral("ИспСчет_ID"), invoice}});
    TPDForm pd(ctx);
    // The wording is the firm's default one, so the postfix has to fit where "44в" stood in the
    // test before.
    EXPECT_EQ(pd.GetPaymentPurpose(order), "Оплата по счету № УТ-15 от 16.03.2023 за транспортные услуги");
}

// The act of an invoice's orders kept without a number of its own is named
// by its postfix alone, on the client's side and the performer's.
TEST_P(LineTextsTest, TheActOfAnInvoiceWithoutANumberIsItsPostfix)
{
    fillFirm();
    const int order = fullOrder(addClient());
    const int act = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 3},
                                                      {QStringLiteral("НомерДок"), 0},
                                                      {QStringLiteral("Постфикс"), QStringLiteral("АБ-0007")},
                                                      {QStringLiteral("ДатаДок"), at(2023, 3, 31)}});
    const int workerAct = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 3},
                                                               {QStringLiteral("НомерДок"), 0},
                                                               {QStringLiteral("Постфикс"), QStringLiteral("ИП-3")},
                                                               {QStringLiteral("ДатаДок"), at(2023, 3, 30)}});
    // The client's and the performer's acts hang on the same order but in separate columns and
    // tables. Distinct postfixes and dates would expose a lookup that crossed from one side to the
    // other.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Счет_ID"), 5}, {QStringLiteral("Акт_ID"), act},
                                             {QStringLiteral("ИспСчет_ID"), 6}, {QStringLiteral("ИспАкт_ID"), workerAct}});
    TPDForm pd(ctx);
    EXPECT_EQ(pd.GetClientInvoiceActs(5), "АБ-0007 от 31.03.2023");
    EXPECT_EQ(pd.GetWorkerInvoiceActs(6), "ИП-3 от 30.03.2023");
}

// The engine's frame: the firm's document state, the order sequence, the
// payment term, the prices and the VAT of a stored document.
TEST_P(LineTextsTest, FirmStateSequenceTermsPricesAndVat)
{
    fillFirm();
    TPDForm pd(ctx);
    pd.Firm_ID = 1;
    // Each row gives two stored values and what LoadData must make of them. An empty requisites
    // mask, or one of eight ones, loads as nine ones; other masks are kept as stored, even the
    // short "1010", so there is no general padding. The quantity is "1" unless the measure is a
    // dash.
    const struct {
        const char* requisites;
        const char* measure;
        const char* loaded;
        const char* quantity;
    } firms[] = {
        {"11111111", "", "111111111", "1"},
        {"", "—", "111111111", "—"},
        {"101010101", "рейс", "101010101", "1"},
        {"1010", "", "1010", "1"},
    };
    for (const auto& f : firms) {
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Requisites"), QString::fromUtf8(f.requisites)},
                                            {QStringLiteral("MeasureName"), QString::fromUtf8(f.measure)},
                                            {QStringLiteral("MeasureCode"), QString()}});
        // The Cur members are filled by LoadData, so it has to run again after each change of the
        // firm's row.
        pd.LoadData();
        EXPECT_EQ(pd.CurRequisites, QString::fromUtf8(f.loaded)) << f.requisites;
        EXPECT_EQ(pd.CurQuantity, QString::fromUtf8(f.quantity)) << f.measure;
        // An empty code in the firm's row loads as a dash, while a preset without a code leaves it
        // empty.
        EXPECT_EQ(pd.CurMeasureCode, "—");
        EXPECT_EQ(pd.CurServiceTitle, "Транспортные услуги");
    }
    // The last firm of the table has an empty measure name, for which "услуга" is substituted.
    EXPECT_EQ(pd.CurMeasureName, "услуга");
    EXPECT_EQ(ctx.extractData().Firm, "ООО «Вектор»");
    EXPECT_EQ(ctx.extractData().INN, "7701234567");

    // The index is the OrderPriority value. 0 gives no clause at all, and 5 gives the same order
    // as 2. Sorting by start time adds the id, which settles ties between orders that start
    // together.
    const char* const sequences[] = {"", "order by Заказы.ID", "order by НачалоЗаказа, Заказы.ID",
                                     "order by ОкончаниеЗаказа", "order by Создано", "order by НачалоЗаказа, Заказы.ID"};
    for (int p = 0; p <= 5; ++p) {
        pd.Options.OrderPriority = p;
        EXPECT_EQ(pd.CurPriority(), QString::fromUtf8(sequences[p])) << p;
    }
    // Parameters and constants are saved by different calls, and Load has to gather both into one
    // DocumentOptions. PayDocByOrder is not saved here and is expected to be false.
    ctx.settings().SaveParamValue(QStringLiteral("OrderPriority"), 4);
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    const DocumentOptions options = DocumentOptions::Load(ctx);
    EXPECT_EQ(options.OrderPriority, 4);
    EXPECT_TRUE(options.TarificationService);
    EXPECT_FALSE(options.PayDocByOrder);

    // A client without a term of its own takes the default; a Friday's
    // term skips the weekend.
    const int client = addClient();
    // The term counts working days: from Friday 17 March three of them are Monday 20, Tuesday 21
    // and Wednesday 22. Three calendar days would end on the 20th.
    pd.Options.DayForPay = 3;
    EXPECT_EQ(pd.GetClientLimitDate(QDate(2023, 3, 17), client), QDate(2023, 3, 22));
    // The client's own term of 1 now replaces the default of 3, so the date is the next working
    // day, Monday. The result is also kept in CurLimitDate.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("DayForPay"), 1}});
    EXPECT_EQ(pd.GetClientLimitDate(QDate(2023, 3, 17), client), QDate(2023, 3, 20));
    EXPECT_EQ(pd.CurLimitDate, QDate(2023, 3, 20));

    // Prices: the client's price list beats the order's tariff, which beats
    // the vehicle type's own prices.
    const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фура")},
                                                   {QStringLiteral("Аренда"), money(100000)},
                                                   {QStringLiteral("Пробег"), money(3000)},
                                                   {QStringLiteral("Тонна"), money(0)},
                                                   {QStringLiteral("Куб"), money(0)}});
    OrderPlan s;
    s.client = client;
    s.vehicleType = type;
    const int order = addOrder(s);
    // GetTarifs returns its result in the engine's price members, so they must be read before the
    // next call. With no tariff or price list yet, the vehicle type's prices apply; 100000 kopecks
    // are 1000 roubles.
    pd.GetTarifs(order);
    EXPECT_EQ(pd.HRPrice, Money::fromKopecks(100000));
    EXPECT_EQ(pd.KMPrice, Money::fromKopecks(3000));
    const int tariff = insert(QStringLiteral("Тарифы"), {{QStringLiteral("ТипТС_ID"), type},
                                                         {QStringLiteral("Аренда"), money(120000)},
                                                         {QStringLiteral("Пробег"), money(3500)},
                                                         {QStringLiteral("Тонна"), money(500)},
                                                         {QStringLiteral("Куб"), money(0)}});
    // Having a tariff for the vehicle type isn't enough: it is linked to the order by Тариф_ID
    // before the prices are read again.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Тариф_ID"), tariff}});
    pd.GetTarifs(order);
    EXPECT_EQ(pd.HRPrice, Money::fromKopecks(120000));
    EXPECT_EQ(pd.TTPrice, Money::fromKopecks(500));
    // The price list needs no link in the order: it is matched by client and vehicle type.
    insert(QStringLiteral("Прайс"), {{QStringLiteral("Клиент_ID"), client},
                                     {QStringLiteral("ТипТС_ID"), type},
                                     {QStringLiteral("Аренда"), money(90000)},
                                     {QStringLiteral("Пробег"), money(0)},
                                     {QStringLiteral("Тонна"), money(700)},
                                     {QStringLiteral("Куб"), money(100)}});
    pd.GetTarifs(order);
    EXPECT_EQ(pd.HRPrice, Money::fromKopecks(90000));
    // The price list wins as a whole. Its zero for mileage stands and is not filled in from the
    // tariff's 3500.
    EXPECT_EQ(pd.KMPrice, Money());
    EXPECT_EQ(pd.TTPrice, Money::fromKopecks(700));
    EXPECT_EQ(pd.VLPrice, Money::fromKopecks(100));

    // The VAT of a stored detailed invoice, less that of a taxless expense.
    const int doc = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1},
                                                      {QStringLiteral("Налог"), 20},
                                                      {QStringLiteral("ПдрДок"), yes()}});
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Счет_ID"), doc}});
    const int taxless = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Пропуск")},
                                                           {QStringLiteral("Taxless"), yes()}});
    // The expense of 600 roubles is marked as included in the invoice and its kind as taxless, so
    // its share of VAT has to come off the total.
    insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order},
                                         {QStringLiteral("Расход_ID"), taxless},
                                         {QStringLiteral("Расходные"), money(60000)},
                                         {QStringLiteral("ВклСчет"), yes()}});
    // VAT held inside a sum is sum × 20 / 120: 833.33 for the order less 100 for the expense
    // leaves 733.33.
    pd.NDSRule = NdsInside;
    EXPECT_EQ(pd.GetNDSSumm(doc), Money::fromKopecks(83333 - 10000));  // 5000 holds 833,33; 600 holds 100
    // VAT added on top is sum × 20 / 100: 1000 less 120 leaves 880.
    pd.NDSRule = NdsOnTop;
    EXPECT_EQ(pd.GetNDSSumm(doc), Money::fromKopecks(100000 - 12000));
    // The rule stored with the document wins over the engine's.
    update(QStringLiteral("Платежи"), doc, {{QStringLiteral("NDSRule"), int(NdsInside)}});
    // The engine is still set to NdsOnTop, which would give 880; the 733.33 shows that the
    // document's rule was used.
    EXPECT_EQ(pd.GetNDSSumm(doc), Money::fromKopecks(83333 - 10000));
    // A rate of -1 means no VAT: the result is zero, not a negative sum.
    update(QStringLiteral("Платежи"), doc, {{QStringLiteral("Налог"), -1}});
    EXPECT_EQ(pd.GetNDSSumm(doc), Money());
}

// Follows the reference from the weakest source to the strongest: general wording, a single order,
// then a stored contract. The options set on the way stay in force for the later checks.
TEST_P(LineTextsTest, ContractReferences)
{
    fillFirm();
    const int client = addClient();
    TPDForm pd(ctx);
    pd.Firm_ID = 1;
    pd.Client_ID = client;
    pd.ContractType = 1;
    OrderPlan s;
    s.client = client;
    const int one = addOrder(s);
    const int two = addOrder(s);
    update(QStringLiteral("Заказы"), one, {{QStringLiteral("CltNum"), QStringLiteral("K-7")}});
    // With no contract stored and PayDocByOrder off, the order's number is not used even for a
    // single order.
    EXPECT_EQ(pd.ContractReference({one}), "Основной договор");
    pd.Options.PayDocByOrder = true;
    // An order can stand in for the contract only when the document covers just one; two orders go
    // back to the general wording.
    EXPECT_EQ(pd.ContractReference({one, two}), "Основной договор");
    EXPECT_EQ(pd.ContractReference({one}), "Договор-заявка № K-7 от 01.03.2023");
    // The client's number may already hold its own date. That date is then used, and the order's
    // creation date must not be added behind it.
    update(QStringLiteral("Заказы"), one, {{QStringLiteral("CltNum"), QStringLiteral("K-7 от 28.02.2023")}});
    EXPECT_EQ(pd.ContractReference({one}), "Договор-заявка № K-7 от 28.02.2023");
    pd.Options.SilentClientOrderNumber = true;
    // The order has no number of its own, so silencing the client's leaves the row id. The date
    // inside the client's number goes with it, and the creation date returns.
    EXPECT_EQ(pd.ContractReference({one}), QStringLiteral("Договор-заявка № %1 от 01.03.2023").arg(one));

    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                        {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Тип"), 1},
                                        {QStringLiteral("Договор"), 12},
                                        {QStringLiteral("ДатаДоговора"), at(2022, 12, 1)}});
    // PayDocByOrder is still on, yet a stored contract for this client, firm and type comes before
    // the order's reference.
    EXPECT_EQ(pd.ContractReference({one}), "Договор № 12 от 01.12.2022");
    // The full name replaces just the word "Договор"; number and date are still taken from the
    // contract.
    pd.Options.ContractFullName = QStringLiteral("Договор транспортной экспедиции");
    EXPECT_EQ(pd.ContractReference({one}), "Договор транспортной экспедиции № 12 от 01.12.2022");
    // A kind of contract of the list: its own label, a quote in its name
    // being no matter.
    insert(QStringLiteral("SMS"), {{QStringLiteral("ServiceLogin"), QStringLiteral("Разовый 'А'")},
                                   {QStringLiteral("ServiceAddress"), QStringLiteral("CONTR_BLANK")},
                                   {QStringLiteral("SendEvent"), QStringLiteral("Договор-оферта")}});
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                        {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Тип"), 2},
                                        {QStringLiteral("Договор"), 3},
                                        {QStringLiteral("Literal"), QStringLiteral("О-3")},
                                        {QStringLiteral("ДатаДоговора"), at(2023, 1, 9)}});
    // Type 2 selects the second contract. Its label comes from SendEvent, overriding the full name
    // still set in the options, and Literal "О-3" is printed instead of the number 3.
    pd.ContractType = 2;
    EXPECT_EQ(pd.ContractReference({one}), "Договор-оферта № О-3 от 09.01.2023");
    // No contract of type 3 exists for this client, and with the order option off again the
    // reference ends at the general wording. The contracts of types 1 and 2 must not be borrowed.
    pd.ContractType = 3;
    pd.Options.PayDocByOrder = false;
    EXPECT_EQ(pd.ContractReference({one}), "Основной договор");
}
