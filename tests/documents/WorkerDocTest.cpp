/*
 * Issues a performer's documents against a seeded database and checks what each leaves behind: the
 * row in ИспПлатежи, the link columns of the orders, the log and the cells of the produced
 * workbook. A test seeds the data with scene(), then most of them fill a TPDForm through
 * prepareWorker() and pass it to WRK_DOC or SUB_DOC. The IssuedDocument that comes back leads both
 * to the stored row, by its ID, and to the file. Kinds are plain numbers throughout: 1 invoice, 2
 * VAT invoice, 3 act, 4 transfer document. An order can be taken once per kind, and numbers of a
 * kind cannot repeat, so tests that issue repeatedly free the links and vary the numbers.
 */
#include "WorkerDocsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/OrderPayDocs.h"
#include "documents/PDWorkerDoc.h"
#include "documents/VatInvoiceSheet.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "shell/NamesAddresses.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

namespace {

// Turns an address such as "AG19" into a Cell. The parse result is dereferenced unchecked, so pass
// only valid addresses.
Cell at1(const char* name)
{
    return *Cell::parse(QString::fromUtf8(name));
}

// One expected cell: its address, also printed when the comparison fails, and the exact text it
// must show.
struct CellText {
    const char* cell;
    QString text;
};

}  // namespace

class WorkerDocTest : public test::WorkerDocsTest {
protected:
    // Compares with EXPECT, not ASSERT, so one run reports all the wrong cells, each with its
    // address.
    static void expectCells(office::Sheet& s, std::initializer_list<CellText> cells)
    {
        for (const CellText& c : cells)
            EXPECT_EQ(s.text(at1(c.cell)), c.text) << c.cell;
    }
};
// TEST_P bodies run only through an instantiation; the parameter they run with comes from the
// fixture side.
KV_INSTANTIATE_DB_TEST(WorkerDocTest);

// The invoice: the performer sells, the firm buys; one line per order of
// the period and the firm, the row stored with the total, the orders
// linked, the invoice paid and the due dates set when asked.
TEST_P(WorkerDocTest, InvoiceStoredLinkedAndFilledCellByCell)
{
    // Seeding comes before all else: the worker and order ids used below belong to this data.
    scene();
    TPDForm pd(ctx);
    prepareWorker(pd);
    // The file is opened further down, so the form stays visible. Tests that set Invisible to true
    // look only at the returned document and the database.
    pd.Invisible = false;
    // Each of these switches has its own trace checked below: SetClientPayment fills СуммаОплач,
    // ДатаОплСч and ОплатаИсполнителю, while the limit switches set ИспСрок and put the user's
    // date, 10 April, in ИспСрокДата.
    pd.SetClientPayment = true;
    pd.SetPaymentLimit = true;
    pd.SetPaymentLimitUserDate = true;
    pd.PaymentLimitUserDate = QDate(2023, 4, 10);
    const IssuedDocument r = WRK_DOC(pd, 1, 7, QStringLiteral("/П"), QDate(2023, 3, 20));
    // Stops the test here on failure, since everything after it reads the document and the file of
    // this result.
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    const PaymentDocument& doc = r.document;

    // Reads the whole table without a condition, so the record count also proves that only one row
    // was stored.
    Query p(db(), "select * from ИспПлатежи");
    p.open();
    ASSERT_EQ(p.recordCount(), 1);
    EXPECT_EQ(p.integer("ID"), doc.ID);
    EXPECT_EQ(p.integer("ПлатДок"), 1);
    EXPECT_EQ(p.integer("Исполнитель_ID"), worker);
    EXPECT_EQ(p.integer("НомерДок"), 7);
    EXPECT_EQ(p.str("Постфикс"), "/П");
    EXPECT_EQ(p.integer("Налог"), 20);
    EXPECT_EQ(p.integer("Фир_ID"), 1);
    // Zero marks a document made from orders; one made by SUB_DOC stores the id of its
    // subcontracted row here.
    EXPECT_EQ(p.integer("Sub_ID"), 0);
    // The total equals the performer's sums of the orders.
    EXPECT_EQ(p.money("СуммаДок"), Money::fromKopecks(634567));
    // Payment is recorded in full and dated with the document's own date: 4000,00 + 2345,67 =
    // 6345,67 for the two orders.
    EXPECT_EQ(p.money("СуммаОплач"), Money::fromKopecks(634567));
    EXPECT_EQ(p.dateTime("ДатаОплСч").date(), QDate(2023, 3, 20));
    EXPECT_EQ(link("ИспСчет_ID", first), doc.ID);
    EXPECT_EQ(link("ИспСчет_ID", second), doc.ID);
    // Orders outside the selection keep 0, which is also the value that leaves an order free for a
    // later document of the kind.
    for (const int out : {april, otherFirm, trashed, noSum})
        EXPECT_EQ(link("ИспСчет_ID", out), 0) << out;
    // Счет_ID is a separate link from ИспСчет_ID, and issuing the performer's invoice must not
    // touch it.
    EXPECT_EQ(link("Счет_ID", first), 0);
    Query o(db(), "select * from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_TRUE(o.boolean("ОплатаИсполнителю"));
    EXPECT_TRUE(o.boolean("ИспСрок"));
    EXPECT_EQ(o.dateTime("ИспСрокДата").date(), QDate(2023, 4, 10));
    // Comparing the whole list checks the count too: one issue writes exactly one log entry.
    EXPECT_EQ(logActions(), QStringList{"Формирование счета от исполнителя № 7/П"});

    // Reopened from disk, so the cells checked are those actually written to the file.
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Счет № 7");
    // Lines start at row 19 and push what follows down: with two lines the totals stand in rows 22
    // to 24 and the count in B25, with a single line the count is in B24. Amounts in cells have a
    // no-break space between thousands, while the sentence in B25 has none. The VAT inside the
    // total is 6345,67 × 20 / 120 = 1057,61.
    expectCells(s, {
        {"B2", "АО «Подмосковье»"},
        {"Z2", "044500111"},
        {"Z3", "30101810000000000111"},
        {"Z5", "40702810100000005555"},
        {"E5", "5012345678"},
        {"N5", "501201001"},
        {"B6", "Общество с ограниченной ответственностью «Перевозчик»"},
        {"B10", "Счет на оплату № 7/П от 20 марта 2023 г."},
        {"G14", "Общество с ограниченной ответственностью «Перевозчик», ИНН 5012345678, КПП 501201001, "
                "г. Королев, ул. Гаражная, 3, тел.: +7 495 222-33-44"},
        {"G16", "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
                "г. Москва, ул. Складская, д. 1, тел.: +7 495 111-22-33"},
        {"G17", "Договор № П-12 от 01.02.2023"},
        {"B19", "1"},
        {"V19", "1"},
        {"Y19", "услуга"},
        {"AB19", "4\u00a0000,00"},
        {"AG19", "4\u00a0000,00"},
        {"B20", "2"},
        {"AG20", "2\u00a0345,67"},
        {"AG22", "6\u00a0345,67"},
        {"AF23", "В том числе НДС (20%):"},
        {"AG23", "1\u00a0057,61"},
        {"AG24", "6\u00a0345,67"},
        {"B25", "Всего наименований 2, на сумму 6345,67 руб."},
        {"B26", "Шесть тысяч триста сорок пять рублей, 67 копеек, в т.ч. НДС: "
                "Одна тысяча пятьдесят семь рублей, 61 копейка"},
    });
    // D19 is checked only for the order's date, so the rest of the line's wording may change
    // without breaking this test.
    EXPECT_TRUE(s.text(at1("D19")).contains(QStringLiteral("14.03.2023"))) << s.text(at1("D19")).toStdString();

    // The same number of the kind for the performer, the firm and the year
    // is refused; another postfix passes.
    try {
        // The date is one day later but in the same year, and the year is what counts for a taken
        // number. The refusal arrives as an exception, hence the failure line right after the
        // call.
        WRK_DOC(pd, 1, 7, QStringLiteral("/П"), QDate(2023, 3, 21));
        ADD_FAILURE() << "a taken number passed";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Счет</b> с данным номером <b>уже существует</b>.");
    }
    // The refused attempt must leave no row behind.
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 1);
}

// The money of the kinds under each VAT rule, as the rows store it and the
// documents show it.
TEST_P(WorkerDocTest, VatRulesAsATable)
{
    // Sums are in kopecks, for the same two orders each time. Inside and apart keep the total:
    // 634567 × 20 / 120 gives 105761. On top adds the tax: 634567 × 20 / 100 gives 126913, and
    // 634567 + 126913 = 761480. Without VAT the total stays and the tax is 0.
    const struct {
        int kind, rule;
        bool without;
        std::int64_t total, vat;
    } cases[] = {
        {1, NdsInside, false, 634567, 105761},
        {1, NdsApart, false, 634567, 105761},
        {1, NdsOnTop, false, 761480, 126913},
        {1, NdsInside, true, 634567, 0},
        {3, NdsOnTop, false, 761480, 126913},
        {2, NdsInside, false, 634567, 105761},
        {2, NdsOnTop, false, 761480, 126913},
        {4, NdsInside, true, 634567, 0},
    };
    scene();
    for (const auto& c : cases) {
        // Frees the orders from the previous case. Kind 1 comes four times in the table, and
        // orders still linked through ИспСчет_ID would not be available for its next invoice.
        db::Query clear(db(), "update Заказы set ИспСчет_ID=0, ИспСФ_ID=0, ИспАкт_ID=0, ИспУПД_ID=0");
        clear.exec();
        TPDForm pd(ctx);
        prepareWorker(pd);
        pd.Invisible = true;
        pd.NDSRule = c.rule;
        pd.WithoutNDS = c.without;
        // Rows of earlier cases stay in the table, so the number is built from the kind, the rule
        // and the VAT flag to avoid a refusal as taken. The extra 5 separates the two invoices
        // that share kind 1 and the rule NdsInside.
        const IssuedDocument r = WRK_DOC(pd, c.kind, 100 + c.kind * 10 + c.rule + (c.without ? 5 : 0), QString(),
                                         QDate(2023, 3, 20));
        ASSERT_TRUE(r.issued);
        EXPECT_EQ(r.document.Total, Money::fromKopecks(c.total)) << c.kind << ' ' << c.rule;
        EXPECT_EQ(r.document.Vat, Money::fromKopecks(c.vat)) << c.kind << ' ' << c.rule;
        // Selected by ID because the rows of the earlier cases are still there.
        Query p(db(), "select СуммаДок, Налог from ИспПлатежи where ID=:ID");
        p.bind("ID", r.document.ID).open();
        EXPECT_EQ(p.money("СуммаДок"), Money::fromKopecks(c.total));
        // A document without VAT is stored with the rate -1.
        EXPECT_EQ(p.integer("Налог"), c.without ? -1 : 20);
    }
}

// The act, the VAT invoice and the transfer document on their blanks.
TEST_P(WorkerDocTest, ActVatInvoiceAndTransferDocumentCells)
{
    scene();
    TPDForm pd(ctx);
    prepareWorker(pd);
    pd.Invisible = false;
    // The three documents below share the orders, the form and the number 5 with no clean-up
    // between them. That works because numbers and links are both kept per kind.
    const IssuedDocument act = WRK_DOC(pd, 3, 5, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(act.issued);
    {
        office::Workbook book = office::Workbook::open(act.file);
        office::Sheet& s = book.sheet(1);
        // Two lines from row 11 on, then the totals in rows 14 to 16. The signatures are expected
        // through GetShortName itself, so this checks their place and whose names they are, not
        // how a name is shortened.
        expectCells(s, {
            {"B3", "Акт № 5 от 20 марта 2023 г."},
            {"F5", "Общество с ограниченной ответственностью «Перевозчик», ИНН 5012345678, КПП 501201001, "
                   "г. Королев, ул. Гаражная, 3, тел.: +7 495 222-33-44, р/с 40702810100000005555, "
                   "в банке АО «Подмосковье», БИК 044500111, к/с 30101810000000000111"},
            {"F7", "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
                   "г. Москва, ул. Складская, д. 1, тел.: +7 495 111-22-33, р/с 40702810900000001234, "
                   "в банке ПАО «Банк Столица», БИК 044525000, к/с 30101810400000000225"},
            {"F8", "Договор № П-12 от 01.02.2023"},
            {"B11", "1"},
            {"AD11", "4\u00a0000,00"},
            {"AD12", "2\u00a0345,67"},
            {"AD14", "6\u00a0345,67"},
            {"AD15", "1\u00a0057,61"},
            {"AD16", "6\u00a0345,67"},
            {"B18", "Всего оказано услуг 2, на сумму 6345,67 руб."},
            {"B26", "Общество с ограниченной ответственностью «Перевозчик»"},
            {"U26", "Общество с ограниченной ответственностью «Вектор»"},
            {"B28", GetShortName(QStringLiteral("Кузнецов Олег Игоревич"))},
            {"U28", GetShortName(QStringLiteral("Иванов И.И."))},
        });
    }
    const IssuedDocument vat = WRK_DOC(pd, 2, 5, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(vat.issued);
    {
        office::Workbook book = office::Workbook::open(vat.file);
        office::Sheet& s = book.sheet(1);
        // The second line is the rounding case: 2345,67 × 20 / 120 is exactly 390,945, and the
        // sheet shows 390,94 as tax, leaving 1954,73 net. The columns then add up: 3333,33 +
        // 1954,73 = 5288,06 net, 666,67 + 390,94 = 1057,61 tax, and together 6345,67.
        expectCells(s, {
            {"E2", "5"},
            {"E5", "Общество с ограниченной ответственностью «Перевозчик»"},
            {"E6", "г. Королев, ул. Гаражная, 3"},
            {"E7", "5012345678/501201001"},
            {"AI5", "Общество с ограниченной ответственностью «Вектор»"},
            {"AI7", "7701234567/770101001"},
            {"AD16", "20%"},
            {"AG16", "666,67"},
            {"AJ16", "4\u00a0000,00"},
            {"AG17", "390,94"},
            {"AJ17", "2\u00a0345,67"},
            {"W18", "5\u00a0288,06"},
            {"AG18", "1\u00a0057,61"},
            {"AJ18", "6\u00a0345,67"},
            {"K20", "Кузнецов Олег Игоревич"},
        });
    }
    const IssuedDocument upd = WRK_DOC(pd, 4, 5, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(upd.issued);
    {
        office::Workbook book = office::Workbook::open(upd.file);
        office::Sheet& s = book.sheet(1);
        EXPECT_EQ(s.name(), "УПД № 5");
        EXPECT_EQ(s.text(at1("E2")), "5");
        EXPECT_EQ(s.text(at1("E5")), "Общество с ограниченной ответственностью «Перевозчик»");
        // The transfer document names itself as the shipping document, with the range of its lines
        // (1-2 for two orders) and its own number and date.
        EXPECT_EQ(s.text(at1("E11")), "№ п/п 1-2: № 5 от 20.03.2023");
        EXPECT_EQ(s.text(at1("AJ18")), "6\u00a0345,67");
    }
    // Each kind links the orders through its own column.
    for (const char* column : {"ИспСчет_ID", "ИспСФ_ID", "ИспАкт_ID", "ИспУПД_ID"})
        EXPECT_EQ(link(column, first) != 0, std::string(column) != "ИспСчет_ID") << column;
}

// A stored document built again: the orders linked to it, whatever their
// period; nothing is stored, linked or logged.
TEST_P(WorkerDocTest, RebuildWritesNothing)
{
    scene();
    TPDForm pd(ctx);
    prepareWorker(pd);
    pd.Invisible = true;
    const IssuedDocument made = WRK_DOC(pd, 3, 9, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(made.issued);
    // Taken after the first issue, so the comparison at the end sees only what the rebuild might
    // add.
    const QStringList log = logActions();
    TPDForm again(ctx);
    again.Worker_ID = worker;
    again.Firm_ID = 1;
    again.NDS = 20;
    // Marks the form as a rebuild. Number 9 of this kind is already stored, yet the call below
    // must succeed instead of being refused as a duplicate.
    again.NewDoc = false;
    again.Invisible = true;
    // A single day in 2020 matches neither order, so finding them proves that the selection goes
    // by AddCond.DocumentID and not by the period.
    again.BeginDate = QDate(2020, 1, 1);
    again.EndDate = QDate(2020, 1, 1);
    again.AddCond.DocumentID = made.document.ID;
    again.LoadData();
    const IssuedDocument r = WRK_DOC(again, 3, 9, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    // The order of the ids matters as well: the lists are compared element by element.
    EXPECT_EQ(r.document.OrderIDs, (QList<int>{first, second}));
    EXPECT_EQ(r.document.Total, Money::fromKopecks(634567));
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 1);
    EXPECT_EQ(logActions(), log);
}

// With the VAT recounted from the total (a setting), the document the
// journal makes again is the one issued and stored.
TEST_P(WorkerDocTest, RebuiltWithTheVatOfTheTotal)
{
    scene();
    // Three more orders of 100,01 each. The form's period is set to May below, so the document
    // consists of these three alone.
    for (int day = 2; day <= 4; ++day)
        workerOrder(QDate(2023, 5, day), 10001);
    // RebuildWorkerDocument receives just the context and an id, no form, so the rule and the
    // recount are saved as settings too. They must match the values given to pd, or the two
    // documents would be computed differently.
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Пересчет"), QStringLiteral("1"));
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QString::number(int(NdsOnTop)));
    TPDForm pd(ctx);
    prepareWorker(pd);
    pd.NDSRule = NdsOnTop;
    pd.RecountNDS = true;
    pd.BeginDate = QDate(2023, 5, 1);
    pd.EndDate = QDate(2023, 5, 31);
    pd.Invisible = true;
    const IssuedDocument made = WRK_DOC(pd, 1, 9, QString(), QDate(2023, 5, 20));
    ASSERT_TRUE(made.issued);
    // 3 × 100,01 and the VAT of 300,03 on top, not the lines' 3 × 20,00.
    EXPECT_EQ(made.document.Vat, Money::fromKopecks(6001));
    // The tax is 300,03 × 0,2 = 60,006, rounded to 60,01, and the total 300,03 + 60,01 = 360,04.
    // Adding up rounded lines would give 60,00 and 360,03, one kopeck less.
    EXPECT_EQ(Money::fromVariant(cell("ИспПлатежи", "СуммаДок", made.document.ID)), Money::fromKopecks(36004));
    const IssuedDocument again = RebuildWorkerDocument(ctx, made.document.ID);
    ASSERT_TRUE(again.issued);
    EXPECT_EQ(again.document.Vat, Money::fromKopecks(6001));
    EXPECT_EQ(again.document.Total, made.document.Total);
}

// A subcontracted vehicle row: one line from the row's route, sum, vehicle
// and driver; the row is linked, the order's own links never change; a row
// already documented, without a vehicle or without a sum gives nothing.
TEST_P(WorkerDocTest, SubcontractedRowOneLineLinksOnlyTheRow)
{
    scene();
    // The vehicle type goes in first because the vehicle row needs its id.
    const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Фургон")}});
    const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")},
                                                    {QStringLiteral("Номер"), QStringLiteral("А123ВС")},
                                                    {QStringLiteral("ТипТС_ID"), type}});
    const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Смирнов")}});
    // Adds a row to the first order with all four document links at 0, so it is free for every
    // kind. The route contains an apostrophe, a percent sign and an underscore, which have a
    // meaning in SQL literals and LIKE patterns and must pass as plain text.
    const auto row = [&](int vehicle, std::int64_t kopecks) {
        return insert(QStringLiteral("Привлечены"), {{QStringLiteral("Заказ_ID"), first},
                                                     {QStringLiteral("Исполнитель_ID"), worker},
                                                     {QStringLiteral("Авто_ID"), vehicle},
                                                     {QStringLiteral("Водитель_ID"), driver},
                                                     {QStringLiteral("Маршрут"), QStringLiteral("Склад — Магазин 'Уют' 50%_")},
                                                     {QStringLiteral("ИспСум"), money(kopecks)},
                                                     {QStringLiteral("ИспСчет_ID"), 0},
                                                     {QStringLiteral("ИспСФ_ID"), 0},
                                                     {QStringLiteral("ИспАкт_ID"), 0},
                                                     {QStringLiteral("ИспУПД_ID"), 0}});
    };
    const int sub = row(car, 150000);
    // Same order, performer, vehicle and driver as the first row: only the id tells them apart, so
    // a link made by anything but the id would show up here.
    const int other = row(car, 90000);
    TPDForm pd(ctx);
    prepareWorker(pd);
    pd.Invisible = false;
    // Chooses the row to document; its id is stored in the Sub_ID column of ИспПлатежи.
    pd.Sub_ID = sub;
    pd.SetClientPayment = true;
    const IssuedDocument r = SUB_DOC(pd, 1, 3, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    ASSERT_EQ(r.document.lines.size(), 1);
    EXPECT_EQ(r.document.Total, Money::fromKopecks(150000));
    EXPECT_EQ(cell("Привлечены", "ИспСчет_ID", sub).toInt(), r.document.ID);
    // For a subcontracted row the payment mark goes to the row's own ИспОпл. ОплатаИсполнителю of
    // the order stays false, though SetClientPayment is set here as it is in the invoice test.
    EXPECT_TRUE(cell("Привлечены", "ИспОпл", sub).toBool());
    EXPECT_EQ(cell("Привлечены", "ИспСчет_ID", other).toInt(), 0);
    EXPECT_EQ(link("ИспСчет_ID", first), 0);
    Query o(db(), "select ОплатаИсполнителю from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_FALSE(o.boolean("ОплатаИсполнителю"));
    Query p(db(), "select Sub_ID, СуммаДок from ИспПлатежи where ID=:ID");
    p.bind("ID", r.document.ID).open();
    EXPECT_EQ(p.integer("Sub_ID"), sub);
    EXPECT_EQ(p.money("СуммаДок"), Money::fromKopecks(150000));
    office::Workbook book = office::Workbook::open(r.file);
    EXPECT_EQ(book.sheet(1).text(at1("AG19")), "1\u00a0500,00");
    // With one line the count stands a row higher than in the invoice of two orders, which has it
    // in B25.
    EXPECT_EQ(book.sheet(1).text(at1("B24")), "Всего наименований 1, на сумму 1500,00 руб.");

    // Again for the same row and kind, a row without a vehicle, a row
    // without a sum: nothing is made.
    const int noCar = row(1, 50000);
    const int zero = row(car, 0);
    for (const int id : {sub, noCar, zero}) {
        pd.Sub_ID = id;
        // Adding the row id gives each attempt an unused number, so the result is issued == false
        // because of the row and not an exception about a taken number.
        EXPECT_FALSE(SUB_DOC(pd, 1, 40 + id, QString(), QDate(2023, 3, 20)).issued) << id;
    }
    EXPECT_EQ(count("select count(*) from ИспПлатежи"), 1);
}

// The performer's numbering: per kind and year over all firms, the postfix
// of its last document; a number is taken only at the same firm.
TEST_P(WorkerDocTest, NumberingPerPerformerKindAndYear)
{
    scene();
    // With no documents at all numbering starts at 1 and the postfix is empty.
    EXPECT_EQ(NextWorkerDocNumber(db(), 1, worker, 2023), 1);
    EXPECT_EQ(LastWorkerPostfix(db(), 1, worker, 2023), "");
    // Writes rows straight into the table, without issuing, so that firm, date and number can be
    // combined freely.
    const auto doc = [&](int kind, int number, const QString& postfix, const QVariant& date, int firm) {
        insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), kind},
                                              {QStringLiteral("Исполнитель_ID"), worker},
                                              {QStringLiteral("НомерДок"), number},
                                              {QStringLiteral("Постфикс"), postfix},
                                              {QStringLiteral("ДатаДок"), date},
                                              {QStringLiteral("Фир_ID"), firm}});
    };
    // The highest number of 2023 is 4, at firm 2, while the latest document is number 2, at firm
    // 1. The next number therefore comes from the first row (4 + 1 = 5) and the postfix from the
    // second ("-Б").
    doc(1, 4, QStringLiteral("-А"), at(2023, 2, 1), 2);
    doc(1, 2, QStringLiteral("-Б"), at(2023, 3, 1), 1);
    // The last minute of the year still belongs to 2022: the next number for 2022 is 31, and 2023
    // is not affected.
    doc(1, 30, QString(), at(2022, 12, 31, 23, 59), 1);
    doc(3, 8, QString(), at(2023, 1, 5), 1);
    EXPECT_EQ(NextWorkerDocNumber(db(), 1, worker, 2023), 5);
    EXPECT_EQ(LastWorkerPostfix(db(), 1, worker, 2023), "-Б");
    EXPECT_EQ(NextWorkerDocNumber(db(), 3, worker, 2023), 9);
    EXPECT_EQ(NextWorkerDocNumber(db(), 1, worker, 2022), 31);
    // Arguments after the performer are the firm, the year, the number and the postfix. The calls
    // below change one of them at a time: another firm or another postfix makes 4-А free, and
    // number 30 is taken in 2022 but not in 2023.
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 1, worker, 2, 2023, 4, QStringLiteral("-А")));
    EXPECT_FALSE(WorkerDocNumberTaken(db(), 1, worker, 1, 2023, 4, QStringLiteral("-А")));
    EXPECT_FALSE(WorkerDocNumberTaken(db(), 1, worker, 2, 2023, 4, QStringLiteral("-В")));
    EXPECT_FALSE(WorkerDocNumberTaken(db(), 1, worker, 1, 2023, 30, QString()));
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 1, worker, 1, 2022, 30, QString()));
}

// A postfix is the same in capitals or small letters, on either database:
// "4-а" is taken by "4-А" of the performer, firm, kind and year.
TEST_P(WorkerDocTest, APostfixInOtherLettersCaseIsTheSameNumber)
{
    scene();
    insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 2},
                                          {QStringLiteral("Исполнитель_ID"), worker},
                                          {QStringLiteral("НомерДок"), 4},
                                          {QStringLiteral("Постфикс"), QStringLiteral("-а")},
                                          {QStringLiteral("ДатаДок"), at(2023, 2, 1)},
                                          {QStringLiteral("Фир_ID"), 1}});
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 4, QStringLiteral("-А")));
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 4, QStringLiteral("-а")));
    // No postfix is a number of its own: 4 stays free while 4-а is taken.
    EXPECT_FALSE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 4, QString()));
    TPDForm pd(ctx);
    prepareWorker(pd);
    try {
        // Issuing applies the same comparison as WorkerDocNumberTaken and names the kind in its
        // message, here "Счет-фактура".
        WRK_DOC(pd, 2, 4, QStringLiteral("-А"), QDate(2023, 3, 20));
        ADD_FAILURE() << "a number issued twice";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Счет-фактура</b> с данным номером <b>уже существует</b>.");
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ИспПлатежи")), 1);
    // Without a postfix, a stored empty one and a stored none are alike.
    insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 2},
                                          {QStringLiteral("Исполнитель_ID"), worker},
                                          {QStringLiteral("НомерДок"), 5},
                                          {QStringLiteral("ДатаДок"), at(2023, 2, 1)},
                                          {QStringLiteral("Фир_ID"), 1}});
    // QString() is null and QStringLiteral("") is empty but not null, and the row above was stored
    // without a postfix. In SQL a comparison with NULL is not true, so plain equality would miss
    // such a row.
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 5, QString()));
    EXPECT_TRUE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 5, QStringLiteral("")));
    EXPECT_FALSE(WorkerDocNumberTaken(db(), 2, worker, 1, 2023, 5, QStringLiteral("б")));
}

// The performer's VAT invoice and transfer document take the form of their
// date as the client's do: before 1 July 2021 the older one (no line
// numbers), before 1 July 2017 without the contract identifier.
TEST_P(WorkerDocTest, FormsByTheDocumentDate)
{
    scene();
    // No converter: the transfer document counts one sheet without
    // rendering itself.
    ctx.setConverter(std::make_shared<office::Converter>(data.file(QStringLiteral("нет/soffice"))));
    // One kind and date with the form expected for it: the heading of the text column, whether
    // lines are numbered, and whether the contract identifier row is hidden.
    struct Case {
        int kind;
        QDate date;
        const char* heading;  // the number of the text column
        bool numbered, identifierHidden;
    };
    // The dates sit on both sides of 1 July 2021, and 30 June 2017 is the last day before the
    // identifier. On 30 June 2021 the older heading goes together with a visible identifier, so
    // the two changes are checked separately.
    const Case cases[] = {
        {2, QDate(2021, 7, 1), "1а", true, false}, {2, QDate(2021, 6, 30), "1", false, false},
        {2, QDate(2017, 6, 30), "1", false, true}, {4, QDate(2021, 7, 1), "1а", true, false},
        {4, QDate(2021, 6, 30), "1", false, false}, {4, QDate(2017, 6, 30), "1", false, true},
    };
    // Keeps growing over all the cases: 1 July and 30 June 2021 fall in one year, where a repeated
    // number of the kind would be refused.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // The orders free for the kind again.
        Query(db(), "update Заказы set ИспСФ_ID=0, ИспУПД_ID=0").exec();
        TPDForm pd(ctx);
        prepareWorker(pd);
        pd.Invisible = false;
        // Only the document's date changes. The form keeps its period, so the same two orders are
        // found even for a document dated 2017.
        const IssuedDocument r = WRK_DOC(pd, c.kind, ++number, QString(), c.date);
        ASSERT_TRUE(r.issued);
        office::Workbook book = office::Workbook::open(r.file);
        office::Sheet& s = book.sheet(1);
        using namespace vatinvoice;
        EXPECT_EQ(s.text({15, ColText}), c.heading);
        // In the older form the number column of the first line must be empty, not merely numbered
        // differently.
        EXPECT_EQ(s.text({LineRow, ColNumber}), c.numbered ? "1" : "");
        EXPECT_EQ(s.rowHidden(ContractIdRow2017), c.identifierHidden);
        EXPECT_EQ(s.text(at1("E5")), "Общество с ограниченной ответственностью «Перевозчик»");
        // Two lines move the totals one row down.
        EXPECT_EQ(s.text({TotalRow + 1, ColGross}), "6\u00a0345,67");
        EXPECT_EQ(s.text({TotalRow + 1, ColVat}), "1\u00a0057,61");
    }
}

// A document without a number (the letter designation is its postfix) is
// named by the postfix alone in its title, never "№ 0А".
TEST_P(WorkerDocTest, LetterDesignationTitlesWithoutZero)
{
    scene();
    TPDForm pd(ctx);
    prepareWorker(pd);
    pd.Invisible = false;
    // Number 0 means that there is no number, and the postfix carries the whole designation.
    const IssuedDocument invoice = WRK_DOC(pd, 1, 0, QStringLiteral("АБ-7"), QDate(2023, 3, 20));
    ASSERT_TRUE(invoice.issued);
    {
        office::Workbook book = office::Workbook::open(invoice.file);
        EXPECT_EQ(book.sheet(1).text(at1("B10")), "Счет на оплату № АБ-7 от 20 марта 2023 г.");
    }
    const IssuedDocument act = WRK_DOC(pd, 3, 0, QStringLiteral("АБ-7"), QDate(2023, 3, 20));
    ASSERT_TRUE(act.issued);
    {
        office::Workbook book = office::Workbook::open(act.file);
        EXPECT_EQ(book.sheet(1).text(at1("B3")), "Акт № АБ-7 от 20 марта 2023 г.");
    }
    // The transfer document of two sheets heads its later sheets the same.
    PaymentDocument doc = act.document;
    // Only the kind is changed in a copy of the act's data; no transfer document is issued, since
    // the header needs nothing more than this record.
    doc.DocType = 4;
    // The invoice's workbook merely lends a sheet to put the header on. The change stays in
    // memory, as the book is not saved.
    office::Workbook upd = office::Workbook::open(invoice.file);
    SetUpdSheetCount(upd.sheet(1), doc, 2);
    const office::PageSetup page = upd.sheet(1).pageSetup();
    // Must stop the test when the header is absent, because the next line dereferences it.
    ASSERT_TRUE(page.header.has_value());
    // The header writes the date in digits, unlike the titles above, which spell the month.
    EXPECT_EQ(page.header->left, "Универсальный передаточный документ № АБ-7 от 20.03.2023 г.");
}
