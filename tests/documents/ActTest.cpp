/*
 * Drives the issuing of client documents end to end: it seeds a firm, a client and orders, lets
 * TPDForm issue a document, then checks the stored row, the link left in each order, the log and
 * the cells of the saved workbook or the text of the PDF. CLT_DOC takes the kind first: 1 is the
 * invoice, 2 the VAT invoice, 3 the act, 4 the transfer document. The usual path is scene(), a
 * TPDForm on the shared ctx, prepare() for the client, options set on the form, then CLT_DOC.
 * Rebuilds go the same way with NewDoc off and the stored document's ID, or through
 * RebuildClientDocument. Expected money follows from the seeded kopecks, so a change to the seed
 * moves figures in many tests at once.
 */
#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/OrderPayDocs.h"
#include "documents/SheetFit.h"
#include "platform/office/Spreadsheet.h"
#include "shell/NamesAddresses.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

namespace {

// Expected amounts are written in whole kopecks, so they compare exactly with no rounding of a
// decimal fraction: 734567 is 7 345,67.
Money actKopecks(std::int64_t k)
{
    return Money::fromKopecks(k);
}

// The parsed address is dereferenced without a check, so the name has to be a valid cell such as
// AD11.
Cell actCell(const char* name)
{
    return *Cell::parse(QString::fromUtf8(name));
}

}  // namespace

// Shares one small set of data between the tests. A test that needs other orders leaves scene()
// out and calls fillFirm() and addClient() itself; the ID fields then stay 0.
class ActTest : public test::DocumentsTest {
protected:
    // A client with a contract, its bank and its signatory; two orders of
    // March (the first with an included expense of 1 000,00), and one of
    // April that stays out.
    void scene()
    {
        // The firm comes first because the contract below refers to it as firm 1.
        fillFirm();
        client = addClient();
        // These bank details reappear in the buyer's line of the act, and the signatory in its
        // customer signature, so they must stay in step with the expected cells.
        update(QStringLiteral("Клиенты"), client,
               {{QStringLiteral("РС"), QStringLiteral("40702810500000009876")},
                {QStringLiteral("Банк"), QStringLiteral("АО «Тверьбанк»")},
                {QStringLiteral("БИК"), QStringLiteral("042809000")},
                {QStringLiteral("КС"), QStringLiteral("30101810100000000679")},
                {QStringLiteral("Подпись"), QStringLiteral("Сидоров Петр Иванович")}});
        // The documents print the text of Literal, giving "Договор № 7/23 от 10.01.2023", and not
        // the bare number 7.
        insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                            {QStringLiteral("Фирма_ID"), 1},
                                            {QStringLiteral("Тип"), 1},
                                            {QStringLiteral("Договор"), 7},
                                            {QStringLiteral("Literal"), QStringLiteral("7/23")},
                                            {QStringLiteral("ДатаДоговора"), at(2023, 1, 10)}});
        // The two names differ on purpose: the printed line carries ПолнРасход, "Погрузочные
        // работы", so a mix-up with the short name would show.
        const int loading = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Погрузка")},
                                                               {QStringLiteral("ПолнРасход"), QStringLiteral("Погрузочные работы")},
                                                               {QStringLiteral("Taxless"), no()},
                                                               {QStringLiteral("UseNDS"), no()}});
        OrderPlan s;
        s.client = client;
        s.kopecks = 500000;
        first = addOrder(s);
        // An expense with ВклСчет set gets a line of its own and is taken out of the order's line,
        // not added to the sum: 5 000,00 becomes 4 000,00 and 1 000,00.
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), first},
                                             {QStringLiteral("Расход_ID"), loading},
                                             {QStringLiteral("Расходные"), money(100000)},
                                             {QStringLiteral("ВклСчет"), yes()}});
        // The same plan is used again, so the later orders keep the client and whatever else is
        // not reassigned. The third order keeps the 2 345,67 of the second and differs in its date
        // alone.
        s.begin = QDateTime(QDate(2023, 3, 16), QTime(8, 0));
        s.kopecks = 234567;
        second = addOrder(s);
        s.begin = QDateTime(QDate(2023, 4, 2), QTime(8, 0));
        april = addOrder(s);
    }
    // An order with no act reads as 0, whether the column holds zero or null, since toInt() of a
    // null value gives 0.
    int actOf(int order) { return cell(QStringLiteral("Заказы"), QStringLiteral("Акт_ID"), order).toInt(); }

    // Filled by scene(); until it has run they are 0, which is also what a missing link reads as.
    int client = 0, first = 0, second = 0, april = 0;
};
// The TEST_P bodies run only through this instantiation. The tests that convert to PDF ask
// server() and skip themselves there.
KV_INSTANTIATE_DB_TEST(ActTest);

// One act from the orders to the stored row and the filled sheet, cell by
// cell on the blank's map.
TEST_P(ActTest, IssuedStoredAndFilledCellByCell)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    // An act is neither a payment nor a due date.
    pd.SetClientPayment = true;
    // Both flags are switched on so that the checks of the paid sum, the payment date and the
    // order's payment marks below prove that an act ignores them. With the flags off those checks
    // would pass for any kind.
    pd.SetPaymentLimit = true;
    // A number of 0 asks for the next free one, here 1 as nothing has been issued yet. A non-zero
    // number, as in the VAT invoice test, is taken as given.
    const IssuedDocument r = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(r.notice, "");
    const PaymentDocument& doc = r.document;
    EXPECT_EQ(doc.DocNum, 1);

    Query p(db(), "select * from Платежи");
    p.open();
    // An assertion and not an expectation, because the field reads below need the one row to be
    // there.
    ASSERT_EQ(p.recordCount(), 1);
    EXPECT_EQ(p.integer("ID"), doc.ID);
    EXPECT_EQ(p.integer("ПлатДок"), 3);
    EXPECT_EQ(p.integer("НомерДок"), 1);
    // 500000 + 234567 kopecks. The included expense is already inside the first order's sum and
    // must not be counted again.
    EXPECT_EQ(p.money("СуммаДок"), actKopecks(734567));
    EXPECT_EQ(p.money("СуммаОплач"), Money());
    EXPECT_TRUE(p.isNull("ДатаОплСч"));
    EXPECT_EQ(actOf(first), doc.ID);
    EXPECT_EQ(actOf(second), doc.ID);
    // The April order starts on 2 April, after the act's date of 20 March, and must stay unmarked
    // so that a later act can take it.
    EXPECT_EQ(actOf(april), 0);
    // Each kind of document marks its own column in the order, so issuing an act leaves the
    // invoice link empty.
    EXPECT_EQ(cell("Заказы", "Счет_ID", first).toInt(), 0);
    Query o(db(), "select * from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_FALSE(o.boolean("ОплатаКлиента"));
    EXPECT_FALSE(o.boolean("КлтСрок"));
    EXPECT_EQ(logActions(), QStringList{"Формирование акта № 1"});

    // One file handed to the opener, as the form was made visible with Invisible = false.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Акт № 1 от 20 марта 2023 г.xlsx");
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Акт № 1");
    // Cell addresses depend on the number of lines: three lines fill rows 11 to 13, and the totals
    // and signatures follow below them. Amounts in cells group thousands with a no-break space
    // (U+00A0), while the sentence in B19 has no grouping at all. The VAT is inside the total: 7
    // 345,67 × 20 / 120 = 1 224,278, rounded to 1 224,28.
    const struct {
        const char* cell;
        QString text;
    } cells[] = {
        {"B3", "Акт № 1 от 20 марта 2023 г."},
        {"F5", "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
               "г. Москва, ул. Складская, д. 1, тел.: +7 495 111-22-33, р/с 40702810900000001234, "
               "в банке ПАО «Банк Столица», БИК 044525000, к/с 30101810400000000225"},
        {"F7", "Акционерное общество АО «Клиент», ИНН 7712345678, КПП 771201001, г. Тверь, пр. Ленина, 5, "
               "тел.: 8 800 555-35-35, р/с 40702810500000009876, в банке АО «Тверьбанк», БИК 042809000, "
               "к/с 30101810100000000679"},
        {"F8", "Договор № 7/23 от 10.01.2023"},
        {"B11", "1"},
        {"U11", "1"},
        {"X11", "услуга"},
        {"Z11", "4\u00a0000,00"},
        {"AD11", "4\u00a0000,00"},
        {"B12", "2"},
        {"D12", "Погрузочные работы"},
        {"AD12", "1\u00a0000,00"},
        {"B13", "3"},
        {"AD13", "2\u00a0345,67"},
        {"AD14", ""},
        {"AC15", "Итого:"},
        {"AD15", "7\u00a0345,67"},
        {"AC16", "В том числе НДС (20%):"},
        {"AD16", "1\u00a0224,28"},
        {"AC17", "Всего:"},
        {"AD17", "7\u00a0345,67"},
        {"B19", "Всего оказано услуг 3, на сумму 7345,67 руб."},
        {"B20", "Семь тысяч триста сорок пять рублей, 67 копеек, в т.ч. НДС: "
                "Одна тысяча двести двадцать четыре рубля, 28 копеек"},
        {"B24", "ИСПОЛНИТЕЛЬ"},
        {"U24", "ЗАКАЗЧИК"},
        {"B27", "Общество с ограниченной ответственностью «Вектор»"},
        {"U27", "Акционерное общество АО «Клиент»"},
        {"B29", GetShortName(QStringLiteral("Иванов И.И."))},
        {"U29", GetShortName(QStringLiteral("Сидоров Петр Иванович"))},
    };
    // The cell's address is added to the failure message, otherwise a mismatch in the table could
    // not be placed.
    for (const auto& c : cells)
        EXPECT_EQ(s.text(actCell(c.cell)), c.text) << c.cell;
    // The line's wording is compared with the document object, so the sheet and the result cannot
    // drift apart; the next check pins the order's date within that wording.
    EXPECT_EQ(s.text(actCell("D11")), doc.lines[0].text);
    EXPECT_TRUE(doc.lines[0].text.contains(QStringLiteral("14.03.2023"))) << doc.lines[0].text.toStdString();
    // The signature cells above are compared with the result of GetShortName itself, so its output
    // has to be pinned once against a literal.
    EXPECT_EQ(GetShortName(QStringLiteral("Сидоров Петр Иванович")), "Сидоров П.И.");
    // The parties' lines grew with their text; the heading repeats on
    // every page.
    for (const char* c : {"F5", "F7", "B20"})
        EXPECT_GE(BoxHeight(s, actCell(c)), BoxTextHeight(s, actCell(c))) << c;
    // Row 10 is the heading directly above the first line in row 11. The sheet's name is part of
    // the reference and is quoted because it contains spaces.
    EXPECT_EQ(book.definedName(QStringLiteral("Print_Titles"), 1), QStringLiteral("'Акт № 1'!$10:$10"));

    // The next act of the firm and the year takes the next number; the
    // invoice numbering is its own.
    OrderPlan more;
    // The first two orders already carry an act, so the second act can only take this new one.
    more.client = client;
    const int third = addOrder(more);
    const IssuedDocument next = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 21));
    ASSERT_TRUE(next.issued);
    EXPECT_EQ(next.document.DocNum, 2);
    EXPECT_EQ(actOf(third), next.document.ID);
    // All the orders are still free for an invoice, since acts do not touch that link, and the
    // number starts from 1 although two acts exist.
    const IssuedDocument invoice = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 21));
    ASSERT_TRUE(invoice.issued);
    EXPECT_EQ(invoice.document.DocNum, 1);
}

// The summary act, the act without VAT and the act of a payer with another
// bank account.
TEST_P(ActTest, SummaryWithoutVatAndThePayersBank)
{
    scene();
    // An account apart from the one in the client's own record. Its four values must replace the
    // client's details in the buyer's line.
    const int bank = insert(QStringLiteral("Банки"), {{QStringLiteral("Firm_ID"), 0},
                                                       {QStringLiteral("BankAccount"), QStringLiteral("40702810000000000001")},
                                                       {QStringLiteral("BankName"), QStringLiteral("Другой банк")},
                                                       {QStringLiteral("BIK"), QStringLiteral("044000001")},
                                                       {QStringLiteral("CorAccount"), QStringLiteral("30101810000000000002")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    // Without details the whole sum goes into one line, and the wording gives the span of the
    // orders, here from 14.03 to 16.03.
    pd.UseDetails = false;
    pd.WithoutNDS = true;
    pd.PayerBank_ID = bank;
    // A string of switches by position. With the phones off, BuyerLine goes from the address
    // straight to the account, unlike cell F7 of the detailed act.
    pd.CurRequisites = QStringLiteral("000001010");  // the executor's bank and the customer's bank, no phones
    const IssuedDocument r = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    const PaymentDocument& doc = r.document;
    ASSERT_EQ(doc.lines.size(), 1);
    // The comparison is exact, down to the two spaces after the comma.
    EXPECT_EQ(doc.lines[0].text, "Транспортные услуги,  с 14.03.2023 по 16.03.2023");
    // The summary wording has no comma after the count, while the detailed act prints "услуг 3, на
    // сумму". The strings are compared whole, so the two forms must be kept apart.
    EXPECT_EQ(doc.CountLine, "Всего оказано услуг 1 на сумму 7345,67 руб.");
    EXPECT_EQ(doc.VatLabel, "Без налога (НДС)");
    EXPECT_EQ(doc.WordsLine, "Семь тысяч триста сорок пять рублей, 67 копеек");
    EXPECT_EQ(doc.BuyerLine, "Акционерное общество АО «Клиент», ИНН 7712345678, КПП 771201001, г. Тверь, пр. Ленина, 5, "
                             "р/с 40702810000000000001, в банке Другой банк, БИК 044000001, к/с 30101810000000000002");
    // A document without VAT is stored with -1 in Налог, which keeps it distinct from a rate of 0.
    EXPECT_EQ(cell("Платежи", "Налог", doc.ID).toInt(), -1);
}

// The same orders give the same money in every kind of document: lines
// with expenses, services (one without a quantity), tariffs and every VAT
// rule.
TEST_P(ActTest, TheSameOrdersGiveTheSameMoneyInEveryKind)
{
    fillFirm();
    // The tariff case prices its lines from these rates: 1 000,00 for an hour and 25,00 for a
    // kilometre. The zero rates leave tonnes and cubic metres without a price.
    const int gazelle = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                                      {QStringLiteral("Аренда"), money(100000)},
                                                      {QStringLiteral("Пробег"), money(2500)},
                                                      {QStringLiteral("Тонна"), money(0)},
                                                      {QStringLiteral("Куб"), money(0)}});
    const int withVat = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Упаковка")},
                                                           {QStringLiteral("Taxless"), no()},
                                                           {QStringLiteral("UseNDS"), yes()}});
    const int taxless = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Пропуск")},
                                                           {QStringLiteral("Taxless"), yes()},
                                                           {QStringLiteral("UseNDS"), no()}});
    const int packing = insert(QStringLiteral("Услуги"), {{QStringLiteral("Услуга"), QStringLiteral("Упаковка")},
                                                          {QStringLiteral("ПолнНаимУсл"), QStringLiteral("Упаковка мебели")},
                                                          {QStringLiteral("ЕдИзмУсл"), QStringLiteral("м2")}});
    struct Case {
        const char* what;
        int rule;
        bool withoutNds, details, tariffs;
    };
    // Each row changes as little as it can from the first one. "without VAT" keeps the inside rule
    // and sets only the flag, and "tariffs" goes with the apart rule.
    const Case cases[] = {
        {"inside", NdsInside, false, true, false},   {"apart", NdsApart, false, true, false},
        {"on top", NdsOnTop, false, true, false},    {"without VAT", NdsInside, true, true, false},
        {"summary", NdsInside, false, false, false}, {"tariffs", NdsApart, false, true, true},
    };
    for (const Case& c : cases) {
        // A client of its own for each case keeps the orders of the earlier cases out of its
        // documents.
        const int cl = addClient(QString::fromUtf8(c.what));
        OrderPlan s;
        s.client = cl;
        s.kopecks = 1234567;
        s.vehicleType = gazelle;
        s.minutes = 150;
        s.freight = true;
        s.km = 40;
        const int a = addOrder(s);
        // The second order reuses the plan with a small odd sum and a distance below one
        // kilometre, which puts rounding to the test.
        s.kopecks = 33333;
        s.km = 0.4;
        addOrder(s);
        // One expense with VAT and one taxless, both included in the bill, so that lines taxed in
        // different ways meet in one document.
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Расход_ID"), withVat},
                                             {QStringLiteral("Расходные"), money(10001)}, {QStringLiteral("ВклСчет"), yes()}});
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Расход_ID"), taxless},
                                             {QStringLiteral("Расходные"), money(7000)}, {QStringLiteral("ВклСчет"), yes()}});
        // 1 000,00 over a quantity of 3 has no exact unit price, so the line's amount cannot be
        // got back from a rounded price.
        insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Услуга_ID"), packing},
                                             {QStringLiteral("КолВо"), 3}, {QStringLiteral("СуммаКлт"), money(100000)}});
        // A quantity of 0 allows no price per unit, yet its 300,00 must still reach the total.
        insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Услуга_ID"), packing},
                                             {QStringLiteral("КолВо"), 0}, {QStringLiteral("СуммаКлт"), money(30000)}});
        QList<PaymentDocument> docs;
        // All four kinds can document the same orders in turn because each one looks at and marks
        // its own link. The order matters for the comparison: docs[0] is the invoice.
        for (const int kind : {1, 2, 3, 4}) {
            TPDForm pd(ctx);
            prepare(pd, cl);
            pd.NDSRule = c.rule;
            pd.WithoutNDS = c.withoutNds;
            pd.UseDetails = c.details;
            pd.TarifMode = c.tariffs;
            pd.Options.TarificationService = true;
            const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 20));
            // The case and the kind go into the message because the same assertion runs for 24
            // documents.
            ASSERT_TRUE(r.issued) << c.what << kind;
            docs << r.document;
        }
        // The invoice is the yardstick for the other three kinds, and is also compared with
        // itself, which costs nothing and keeps the loop plain.
        for (const PaymentDocument& d : docs) {
            EXPECT_EQ(d.Total, docs[0].Total) << c.what << " kind " << d.DocType;
            EXPECT_EQ(d.Vat, docs[0].Vat) << c.what << " kind " << d.DocType;
            EXPECT_EQ(d.TotalRow, docs[0].TotalRow) << c.what << " kind " << d.DocType;
            EXPECT_EQ(d.WordsLine, docs[0].WordsLine) << c.what << " kind " << d.DocType;
            EXPECT_EQ(d.lines.size(), docs[0].lines.size()) << c.what << " kind " << d.DocType;
            // Each line's VAT and amount with it add up to the totals, but
            // where the VAT is counted once from the total.
            Money gross, vat;
            for (const DocumentLine& l : d.lines) {
                gross += l.gross;
                vat += l.vat;
            }
            // Tariff lines are priced by the vehicle type's rates and not by the order's sum, so
            // their amounts need not add up to the total.
            if (!c.tariffs) {
                EXPECT_EQ(gross, d.Total) << c.what << " kind " << d.DocType;
            }
            // Leaves three of the six cases for this check: "inside", "apart" and "without VAT".
            // In the others the VAT of the lines is not expected to match the document's to the
            // kopeck.
            if (c.details && !c.tariffs && c.rule != NdsOnTop) {
                EXPECT_EQ(vat, d.Vat) << c.what << " kind " << d.DocType;
            }
        }
        // Nothing lost: the orders' money, the zero-quantity service's too.
        const Money orders = actKopecks(1234567 + 33333);
        // The expenses and services are part of what the client pays for the order, so 12 679,00
        // is expected and not that sum plus the extras. Only VAT on top raises the total, by the
        // VAT itself.
        const Money expected = c.rule == NdsOnTop && !c.withoutNds ? orders + docs[0].Vat : orders;
        // Checking the invoice is enough here, as the other kinds were compared with it above.
        EXPECT_EQ(docs[0].Total, expected) << c.what;
    }
}

// Each side's own copy of the act: the signed blank when there is one, else
// the plain blank and a word about it.
TEST_P(ActTest, SignedBlankMissingFallsBackAndSaysSo)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    // The mark is appended to the blank's name: "Акт" becomes "Акт_печать", and there is no such
    // blank in the test's program folder. The document is still issued, and the notice names both
    // blanks.
    pd.FileMark = QStringLiteral("_печать");
    const IssuedDocument r = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.notice, "Бланк с подписью и печатью <b>Акт_печать</b> не найден: документ сформирован на обычном "
                        "бланке <b>Акт</b>.");
}

// A missing blank stores nothing.
TEST_P(ActTest, NoBlankNoDocument)
{
    scene();
    // Points at a folder that does not exist. It is changed before the form is made and after the
    // data is in place, so the missing blank is all that can fail.
    ctx.env().ProgramDir = data.path() + QStringLiteral("/нет/");
    TPDForm pd(ctx);
    prepare(pd, client);
    // A missing blank is an exception and not a result with issued = false. The two checks after
    // it make sure that neither a row in Платежи nor a link in the order is left behind.
    EXPECT_THROW(pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20)), DocumentError);
    EXPECT_EQ(count("select count(*) as N from Платежи"), 0);
    EXPECT_EQ(actOf(first), 0);
}

// Follows the act through the conversion to PDF and reads the text back, which catches what the
// cell checks cannot: text lost in print or a document that spills onto a second page.
TEST_P(ActTest, PdfOfTheAct)
{
    // The conversion needs external programs, so a machine without them skips the test and does
    // not fail it.
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    // The PDF does not depend on which database the data came from, so one conversion, on the file
    // database, is enough.
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    // Preparing to send turns the workbook into a PDF; the file keeps the act's usual name and
    // only its extension changes.
    pd.ToSend = true;
    const IssuedDocument r = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    // Stops here on a failed conversion, as everything below reads the file.
    ASSERT_EQ(r.outputError, "");
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Акт № 1 от 20 марта 2023 г.pdf");
    EXPECT_EQ(test::pdfPages(r.file), 1);
    // simplified() turns line breaks and no-break spaces into single plain spaces. That is why the
    // amounts below are written with an ordinary space, "7 345,67", and why a wrapped phrase is
    // still found.
    const QString text = test::pdfText(r.file).simplified();
    for (const char* part : {"Акт № 1 от 20 марта 2023 г.", "Погрузочные работы", "7 345,67", "1 224,28",
                             "Всего оказано услуг 3, на сумму 7345,67 руб.",
                             "Семь тысяч триста сорок пять рублей, 67 копеек", "Договор № 7/23 от 10.01.2023",
                             "к/с 30101810100000000679", "Сидоров П.И.", "ИСПОЛНИТЕЛЬ", "ЗАКАЗЧИК"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

// The VAT invoice: the parties, the act that shipped the services, the
// lines with their VAT, the totals; issued after the act of the same
// orders.
TEST_P(ActTest, VatInvoiceIssuedAndFilledCellByCell)
{
    scene();
    // One prefix per line, in the order of the document kinds: the invoice, the VAT invoice, the
    // act. The trailing line break belongs to the stored form.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-\r\nАК-\r\n")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    // The act has to exist before the VAT invoice, which names it as the shipping document. It is
    // given the number 7 and another date so that cell E11 cannot be mistaken for the invoice's
    // own number or date.
    ASSERT_TRUE(pd.CLT_DOC(3, 7, QString(), QDate(2023, 3, 18)).issued);
    pd.Invisible = false;
    // The postfix follows the number everywhere except in the sheet's name. The automatic number
    // is 1 although act 7 exists, as each kind counts on its own.
    const IssuedDocument r = pd.CLT_DOC(2, 0, QStringLiteral("/1"), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    const PaymentDocument& doc = r.document;
    EXPECT_EQ(cell("Платежи", "ПлатДок", doc.ID).toInt(), 2);
    EXPECT_EQ(cell("Платежи", "СуммаДок", doc.ID).value<double>(), 7345.67);
    EXPECT_EQ(cell("Заказы", "СФ_ID", first).toInt(), doc.ID);
    // The April order is not part of the document and must keep an empty link.
    EXPECT_EQ(cell("Заказы", "СФ_ID", april).toInt(), 0);
    EXPECT_EQ(logActions().last(), "Формирование счета-фактуры № 1/1");
    // The slash of "1/1" becomes a hyphen because a file name cannot hold it; cell E2 keeps the
    // slash.
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Сч-ф № СФ-1-1 от 20 марта 2023 г.xlsx");

    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Счет-фактура № 1");
    // Lines start at row 16, so three of them put the totals in row 19 and the signatures in rows
    // 21 and 24. The net column is the amount less its VAT: 4 000,00 - 666,67 = 3 333,33 in the
    // first line and 7 345,67 - 1 224,28 = 6 121,39 in the total. Columns that do not apply to a
    // service hold a dash and not an empty cell. K24 stays empty because the firm is not a sole
    // trader.
    const struct {
        const char* cell;
        QString text;
    } cells[] = {
        {"E2", "СФ-1/1"},
        {"S2", "20 марта 2023 г."},
        {"E5", "Общество с ограниченной ответственностью «Вектор»"},
        {"E6", "г. Москва, ул. Складская, д. 1"},
        {"E7", "7701234567/770101001"},
        {"E8", "—"},  // two orders: no consignor
        {"E9", "—"},
        {"E10", "—"},
        {"E11", "№ п/п 1-3: № АК-7 от 18.03.2023"},
        {"AI5", "Акционерное общество АО «Клиент»"},
        {"AI6", "г. Тверь, пр. Ленина, 5"},
        {"AI7", "7712345678/771201001"},
        {"AI8", "Российский рубль, 643"},
        // The first order less its expense: 4 000,00 with 666,67 of VAT.
        {"B16", "1"},
        {"H16", "—"},
        {"M16", "—"},
        {"N16", "—"},
        {"Q16", "—"},
        {"T16", "—"},
        {"W16", "3\u00a0333,33"},
        {"AB16", "Без акциза"},
        {"AD16", "20%"},
        {"AG16", "666,67"},
        {"AJ16", "4\u00a0000,00"},
        {"AN16", "—"},
        {"AP16", "—"},
        {"AQ16", "—"},
        {"C17", "Погрузочные работы"},
        {"W17", "833,33"},
        {"AG17", "166,67"},
        {"AJ17", "1\u00a0000,00"},
        {"AJ18", "2\u00a0345,67"},
        {"B19", "Всего к оплате (9)"},
        {"W19", "6\u00a0121,39"},
        {"AG19", "1\u00a0224,28"},
        {"AJ19", "7\u00a0345,67"},
        {"K21", "Иванов И.И."},
        {"AF21", "Петрова П.П."},
        {"K24", ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s.text(actCell(c.cell)), c.text) << c.cell;
    EXPECT_EQ(s.text(actCell("C16")), doc.lines[0].text);
    // "@" is the text format: the pair of codes with a slash must be kept as typed and not be read
    // as a number or an expression.
    EXPECT_EQ(s.numberFormat(actCell("E7")), "@");
    // The table's heading takes three rows here, 13 to 15, right above the first line.
    EXPECT_EQ(book.definedName(QStringLiteral("Print_Titles"), 1), QStringLiteral("'Счет-фактура № 1'!$13:$15"));
}

// One order: its consignor and consignee when the requisites ask for
// them; the rebuilt document names the payment made before it; a sole
// trader signs in his own row.
// An hour line of 70 minutes with forwarding (2,17 hours shown) at 1 000
// an hour: the VAT invoice and the transfer document show the hour's price
// without VAT, 833,33, not the line's net amount over the rounded hours.
TEST_P(ActTest, VatInvoiceTariffLinesShowTheTariffsPriceWithoutVat)
{
    fillFirm();
    // With the VAT inside, 1 000,00 an hour is 1 000 / 1,2 = 833,33 without it, and 25,00 a
    // kilometre is 20,83.
    const int gazelle = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")},
                                                      {QStringLiteral("Аренда"), money(100000)},
                                                      {QStringLiteral("Пробег"), money(2500)},
                                                      {QStringLiteral("Тонна"), money(0)},
                                                      {QStringLiteral("Куб"), money(0)},
                                                      {QStringLiteral("Активно"), yes()}});
    const int cl = addClient();
    OrderPlan s;
    s.client = cl;
    s.vehicleType = gazelle;
    s.minutes = 70;
    s.freight = true;
    s.km = 40;
    // The order's sum is not what the tariffs give, so a price worked back from it would not match
    // the expected figures.
    s.kopecks = 450001;
    addOrder(s);
    // The VAT invoice and the transfer document share the grid of lines, so the same row and
    // column constants read both.
    for (const int kind : {2, 4}) {
        for (const bool without : {false, true}) {
            // Names the failing pass by two digits, the kind and the VAT switch: 41 is the
            // transfer document without VAT.
            SCOPED_TRACE(kind * 10 + without);
            TPDForm pd(ctx);
            prepare(pd, cl);
            pd.TarifMode = true;
            pd.WithoutNDS = without;
            pd.NewDoc = false;
            // count() returns the integer selected as N, so it serves for the highest ID too,
            // which is the single order added above. The order is named outright because all four
            // passes document the same one.
            pd.AddCond.OrderIDs = {count("select max(ID) as N from Заказы")};
            pd.Invisible = false;
            const IssuedDocument r = pd.CLT_DOC(kind, 1, QString(), QDate(2023, 3, 20));
            ASSERT_TRUE(r.issued);
            ASSERT_EQ(r.document.lines.size(), 2);
            office::Workbook book = office::Workbook::open(r.file);
            const office::Sheet& sheet = book.sheet(1);
            using namespace vatinvoice;
            // Values are compared as numbers and not as displayed text, so the rounding of the
            // stored figure is under test too.
            EXPECT_EQ(sheet.value({LineRow, ColQuantity}), office::Value(2.17));
            // Dividing the net amount by the hours shown would give 1 805,56 / 2,17 = 832,06,
            // which is the price that must not appear.
            EXPECT_EQ(sheet.value({LineRow, ColPrice}), office::Value(without ? 1000.0 : 833.33));
            // The net amount comes from the unrounded hours: 2,1666… × 1 000 = 2 166,67, and 1
            // 805,56 once the VAT is out. From the rounded 2,17 it would be 2 170,00.
            EXPECT_EQ(sheet.value({LineRow, ColNet}), office::Value(without ? 2166.67 : 1805.56));
            EXPECT_EQ(sheet.value({LineRow + 1, ColPrice}), office::Value(without ? 25.0 : 20.83));
        }
    }
}

// Issues the VAT invoice for a single order and then rebuilds it with a second form. The cells are
// read from the rebuilt copy, so they show that the parties, the payment and the signatures are
// found again from the stored document.
TEST_P(ActTest, VatInvoiceOfOneOrder)
{
    scene();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Firm"), QStringLiteral("ИП Соколов")},
                                        {QStringLiteral("ClientBasis"), QStringLiteral("ОГРНИП 304500116000157")}});
    update(QStringLiteral("Заказы"), second, {{QStringLiteral("Счет_ID"), 0}});
    // The codes in ИнфоКод, and not the names, tie an order's note to its cell: "$ГО$" leads to E8
    // and "$ГП$" to E9.
    const int sender = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("Отправитель")},
                                                             {QStringLiteral("ИнфоКод"), QStringLiteral("$ГО$")}});
    const int receiver = insert(QStringLiteral("ИнфоПозиции"), {{QStringLiteral("Наименование"), QStringLiteral("Получатель")},
                                                               {QStringLiteral("ИнфоКод"), QStringLiteral("$ГП$")}});
    insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), first}, {QStringLiteral("Позиция_ID"), sender},
                                    {QStringLiteral("ПозИнфо"), QStringLiteral("ООО «Склад», Москва")}});
    insert(QStringLiteral("Инфо"), {{QStringLiteral("Заказ_ID"), first}, {QStringLiteral("Позиция_ID"), receiver},
                                    {QStringLiteral("ПозИнфо"), QStringLiteral("АО «Клиент», Тверь")}});
    // A paid invoice from before the VAT invoice. Its PaymentOrder and payment date make up cell
    // E10, "512 от 15.03.2023"; its own number, 3, is not what is printed there.
    const int paid = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1},
                                                        {QStringLiteral("Клиент_ID"), client},
                                                        {QStringLiteral("НомерДок"), 3},
                                                        {QStringLiteral("PaymentOrder"), QStringLiteral("512")},
                                                        {QStringLiteral("ДатаОплСч"), at(2023, 3, 15)}});
    // The payment is found through the order's invoice link; without it E10 would have nothing to
    // name.
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("Счет_ID"), paid}});
    TPDForm pd(ctx);
    prepare(pd, client);
    // Limits the document to one order. With both orders in it the consignor and consignee would
    // be dashes, as in the previous VAT invoice.
    pd.AddCond.OrderIDs = {first};
    const IssuedDocument r = pd.CLT_DOC(2, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);

    TPDForm again(ctx);
    prepare(again, client);
    again.Invisible = false;
    again.NewDoc = false;
    // The rebuild finds its orders by the stored document, so no list of orders is given here.
    again.AddCond.DocumentID = r.document.ID;
    const IssuedDocument copy = again.CLT_DOC(2, r.document.DocNum, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(copy.issued);
    EXPECT_EQ(copy.document.Total, r.document.Total);
    office::Workbook book = office::Workbook::open(copy.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text(actCell("E8")), "ООО «Склад», Москва");
    EXPECT_EQ(s.text(actCell("E9")), "АО «Клиент», Тверь");
    EXPECT_EQ(s.text(actCell("E10")), "512 от 15.03.2023");
    EXPECT_EQ(s.text(actCell("E11")), "—");  // no act yet
    // Two lines: the order and its expense; the signatures below them.
    EXPECT_EQ(s.text(actCell("K20")), "");
    // With two lines the signatures stand one row higher than with three: rows 20 and 23 instead
    // of 21 and 24. The head's name moves from the organisation's row to the sole trader's, with
    // the registration text from ClientBasis beside it, while the accountant's place in row 20 is
    // filled as before.
    EXPECT_EQ(s.text(actCell("K23")), "Иванов И.И.");
    EXPECT_EQ(s.text(actCell("U23")), "ОГРНИП 304500116000157");
    EXPECT_EQ(s.text(actCell("AF20")), "Петрова П.П.");
}

// The printed counterpart of the cell checks for the VAT invoice, with the same conditions for
// skipping as the PDF of the act.
TEST_P(ActTest, PdfOfTheVatInvoice)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    pd.ToSend = true;
    const IssuedDocument r = pd.CLT_DOC(2, 0, QString(), QDate(2023, 3, 20));
    ASSERT_EQ(r.outputError, "");
    // The three lines with their heading, totals and signatures have to fit one page.
    EXPECT_EQ(test::pdfPages(r.file), 1);
    const QString text = test::pdfText(r.file).simplified();
    // Each phrase is looked for on its own, so the order in which the table's text comes out of
    // the PDF does not matter.
    for (const char* part : {"СЧЕТ-ФАКТУРА №", "20 марта 2023 г.", "Погрузочные работы", "Без акциза", "20%",
                             "6 121,39", "1 224,28", "7 345,67", "7712345678/771201001", "Всего к оплате (9)",
                             "Российский рубль, 643", "Иванов И.И.", "Петрова П.П."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

// A rebuild shows what was issued, whatever the engine was set to since;
// the act's lines come from the act's own template.
TEST_P(ActTest, RebuiltAsIssuedWithItsOwnLineTemplate)
{
    scene();
    // The 3 at the end of the field's name is the document's kind, so this template serves the act
    // alone. $ДАТА$ is replaced by the order's date.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("CLT_PD_3"), QStringLiteral("Перевозка груза $ДАТА$")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    // A rate other than 20 tells a rebuild that keeps the issued rate from one that takes the
    // form's current setting.
    pd.NDS = 10;
    const IssuedDocument r = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.document.lines[0].text, "Перевозка груза 14.03.2023");
    // Line by line, 4 000,00 gives 363,64, 1 000,00 gives 90,91 and 2 345,67 gives 213,24, which
    // makes 667,79.
    EXPECT_EQ(r.document.Vat, actKopecks(66779));  // 10 % inside 7 345,67 by lines

    TPDForm again(ctx);
    prepare(again, client);
    // Each of these three settings would show if the rebuild obeyed it: 20 % gives a VAT of 1
    // 224,28, no VAT changes the label, and a summary has one line in place of three.
    again.NDS = 20;
    again.WithoutNDS = true;
    again.UseDetails = false;
    again.NewDoc = false;
    again.AddCond.DocumentID = r.document.ID;
    const IssuedDocument copy = again.CLT_DOC(3, 1, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(copy.issued);
    EXPECT_EQ(copy.document.Total, r.document.Total);
    EXPECT_EQ(copy.document.Vat, r.document.Vat);
    EXPECT_EQ(copy.document.VatLabel, r.document.VatLabel);
    EXPECT_EQ(copy.document.lines.size(), r.document.lines.size());
}

// A VAT invoice kept without a number of its own (its whole designation in
// the postfix, as the accounting exchange enters it), with an act so kept
// as its shipping document, printed again: both are named by the prefix
// and the postfix, with no "0" before it, in the paper, its sheet and its
// file.
TEST_P(ActTest, AVatInvoiceWithoutANumberRebuiltWithItsPostfix)
{
    scene();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-\r\nАК-\r\n")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    const IssuedDocument act = pd.CLT_DOC(3, 7, QString(), QDate(2023, 3, 18));
    ASSERT_TRUE(act.issued);
    const IssuedDocument vat = pd.CLT_DOC(2, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(vat.issued);
    // Both documents are issued in the normal way first and only then altered in the table, so
    // their lines, orders and links are real. A number of 0 here means that the postfix alone is
    // the designation.
    update(QStringLiteral("Платежи"), act.document.ID, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0007")}});
    update(QStringLiteral("Платежи"), vat.document.ID, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    // Needs only the context and the document's ID; the kind, the date and the designation come
    // from what is stored.
    const IssuedDocument r = RebuildClientDocument(ctx, vat.document.ID);
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Сч-ф № СФ-АБ-0012 от 20 марта 2023 г.xlsx");
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    // The sheet of a numbered document shows the number without prefix or postfix. With no number
    // the postfix takes its place, still without the prefix.
    EXPECT_EQ(s.name(), "Счет-фактура № АБ-0012");
    EXPECT_EQ(s.text(actCell("E2")), "СФ-АБ-0012");
    // The act goes through the same rule with its own prefix: "АК-" and "АБ-0007", with no zero
    // between them.
    EXPECT_EQ(s.text(actCell("E11")), "№ п/п 1-3: № АК-АБ-0007 от 18.03.2023");
}

// A transfer document kept without a number of its own, printed again: its
// own number as the shipping document is the prefix and the postfix.
TEST_P(ActTest, AnUpdWithoutANumberRebuiltWithItsPostfix)
{
    scene();
    // The transfer document's prefix is the fourth line, matching its kind.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-\r\nАК-\r\nУПД-\r\n")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.SetClientPayment = true;
    const IssuedDocument upd = pd.CLT_DOC(4, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(upd.issued);
    // Changed after issuing, so that the rebuild meets a document whose number is 0 and whose
    // designation is wholly in the postfix.
    update(QStringLiteral("Платежи"), upd.document.ID, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0013")}});
    const IssuedDocument r = RebuildClientDocument(ctx, upd.document.ID);
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(QFileInfo(r.file).fileName(), "УПД № УПД-АБ-0013 от 20 марта 2023 г.xlsx");
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "УПД № АБ-0013");
    EXPECT_EQ(s.text(actCell("E2")), "УПД-АБ-0013");
    // The transfer document is its own shipping document, so E11 repeats the designation of E2
    // with the document's own date, 20.03.2023, and no act has to be issued before it.
    EXPECT_EQ(s.text(actCell("E11")), "№ п/п 1-3: № УПД-АБ-0013 от 20.03.2023");
}

// The universal transfer document: the VAT invoice's money and cells, its
// own number as the shipping document, the transfer part and the parties'
// lines, stored and marked on its own link.
TEST_P(ActTest, UpdIssuedAndFilledCellByCell)
{
    scene();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-\r\nАК-\r\nУПД-\r\n")}});
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    // Switched on so that the zero paid sum checked below means something.
    pd.SetClientPayment = true;  // not a payment
    const IssuedDocument r = pd.CLT_DOC(4, 0, QStringLiteral("/1"), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    const PaymentDocument& doc = r.document;
    EXPECT_EQ(cell("Платежи", "ПлатДок", doc.ID).toInt(), 4);
    EXPECT_EQ(cell("Платежи", "СуммаДок", doc.ID).value<double>(), 7345.67);
    EXPECT_EQ(cell("Платежи", "СуммаОплач", doc.ID).value<double>(), 0);
    EXPECT_EQ(cell("Заказы", "УПД_ID", first).toInt(), doc.ID);
    EXPECT_EQ(cell("Заказы", "УПД_ID", second).toInt(), doc.ID);
    EXPECT_EQ(cell("Заказы", "УПД_ID", april).toInt(), 0);
    // The VAT invoice link stays empty although the document carries the same VAT figures, so the
    // orders can still get a separate VAT invoice.
    EXPECT_EQ(cell("Заказы", "СФ_ID", first).toInt(), 0);
    EXPECT_EQ(logActions().last(), "Формирование УПД № 1/1");
    EXPECT_EQ(QFileInfo(r.file).fileName(), "УПД № УПД-1-1 от 20 марта 2023 г.xlsx");

    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "УПД № 1");
    // Down to the totals in row 19 the addresses are those of the VAT invoice. Row 20 gives the
    // number of sheets, and the transfer part starts below it, so its addresses too hold for three
    // lines only. The status in B1 is 1 because the document carries VAT.
    const struct {
        const char* cell;
        QString text;
    } cells[] = {
        {"B1", "Статус:    1"},
        {"E2", "УПД-1/1"},
        {"S2", "20 марта 2023 г."},
        {"E5", "Общество с ограниченной ответственностью «Вектор»"},
        {"E7", "7701234567/770101001"},
        {"E8", "—"},
        {"E11", "№ п/п 1-3: № УПД-1/1 от 20.03.2023"},
        {"AI5", "Акционерное общество АО «Клиент»"},
        {"AI7", "7712345678/771201001"},
        {"AI8", "Российский рубль, 643"},
        {"B16", "1"},
        {"W16", "3\u00a0333,33"},
        {"AG16", "666,67"},
        {"AJ16", "4\u00a0000,00"},
        {"C17", "Погрузочные работы"},
        {"AJ18", "2\u00a0345,67"},
        {"B19", "Всего к оплате (9)"},
        {"W19", "6\u00a0121,39"},
        {"AG19", "1\u00a0224,28"},
        {"AJ19", "7\u00a0345,67"},
        {"B20", "Документ составлен на 1 листе"},
        {"K21", "Иванов И.И."},
        {"AF21", "Петрова П.П."},
        {"K27", doc.ContractReference},
        {"K28", "—"},
        {"Q31", "Иванов И.И."},
        {"K33", "20 марта 2023 г."},
        {"Q36", "Иванов И.И."},
        {"B38", "Общество с ограниченной ответственностью «Вектор» ИНН/КПП 7701234567/770101001"},
        {"AB38", "Акционерное общество АО «Клиент» ИНН/КПП 7712345678/771201001"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s.text(actCell(c.cell)), c.text) << c.cell;
    // K27 is compared with this same value, so an empty reference would pass there unnoticed.
    EXPECT_FALSE(doc.ContractReference.isEmpty());
    // The two places signed by the same person must also carry the same text beside the name.
    EXPECT_EQ(s.text(actCell("B31")), s.text(actCell("B36")));
    EXPECT_EQ(s.text(actCell("C16")), doc.lines[0].text);
    // Long texts in these boxes wrap, so the rows must have grown to at least the height of the
    // text or it would be cut off in print.
    for (const char* c : {"K27", "B38", "AB38"})
        EXPECT_GE(BoxHeight(s, actCell(c)), BoxTextHeight(s, actCell(c))) << c;
}

// Without VAT the document is a transfer document only (status 2); it is
// made in roubles: an order with only a currency amount stays out, one
// with both is documented by its rouble sum.
TEST_P(ActTest, UpdWithoutVatInRoubles)
{
    fillFirm();
    const int cl = addClient();
    OrderPlan o;
    o.client = cl;
    o.kopecks = 120000;
    const int roubles = addOrder(o);
    // From here the plan keeps its currency amount and currency, so the third order has 300,00 in
    // roubles as well as 50,00 in the currency.
    o.kopecks = 0;
    o.foreignKopecks = 5000;
    o.currency = 2;
    const int foreign = addOrder(o);
    o.kopecks = 30000;
    const int both = addOrder(o);
    TPDForm pd(ctx);
    prepare(pd, cl);
    // This alone turns the status in B1 from 1 to 2 and puts "Без НДС" in the rate and VAT cells.
    pd.WithoutNDS = true;
    pd.Invisible = false;
    const IssuedDocument r = pd.CLT_DOC(4, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    // 1 200,00 + 300,00. The currency amounts of the last two orders must not leak into the sum.
    EXPECT_EQ(r.document.Total, actKopecks(150000));
    EXPECT_EQ(r.document.CurrencyID, 1);
    EXPECT_EQ(cell("Заказы", "УПД_ID", roubles).toInt(), r.document.ID);
    // The order left out must not be marked either, or it would look documented although no paper
    // holds it.
    EXPECT_EQ(cell("Заказы", "УПД_ID", foreign).toInt(), 0);
    EXPECT_EQ(cell("Заказы", "УПД_ID", both).toInt(), r.document.ID);
    EXPECT_EQ(cell("Платежи", "Налог", r.document.ID).toInt(), -1);
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text(actCell("B1")), "Статус:    2");
    EXPECT_EQ(s.text(actCell("AD16")), "Без НДС");
    EXPECT_EQ(s.text(actCell("AG18")), "Без НДС");
    // Two lines put the totals in row 18.
    EXPECT_EQ(s.text(actCell("AJ18")), "1\u00a0500,00");
}

// The act and the VAT invoice are made in roubles: the act takes an
// order's currency amount only when it has no rouble sum, the VAT invoice
// never (an order with only a currency amount stays out of it).
TEST_P(ActTest, ActAndVatInvoiceInRoublesWhereTheOrderHasThem)
{
    fillFirm();
    const int cl = addClient();
    OrderPlan o;
    o.client = cl;
    o.kopecks = 120000;
    const int roubles = addOrder(o);
    // This order has both a rouble sum and a currency amount; the 100,00 in the currency must play
    // no part in either document.
    o.kopecks = 900000;
    o.foreignKopecks = 10000;
    o.currency = 2;
    const int both = addOrder(o);
    // The two kinds use separate links, so the act still finds both orders after the VAT invoice
    // has taken them.
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        TPDForm pd(ctx);
        prepare(pd, cl);
        pd.Invisible = false;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 20));
        ASSERT_TRUE(r.issued);
        EXPECT_EQ(r.document.CurrencyID, 1);
        // 1 200,00 + 9 000,00.
        EXPECT_EQ(r.document.Total, actKopecks(1020000));
        EXPECT_EQ(cell("Заказы", kind == 2 ? "СФ_ID" : "Акт_ID", roubles).toInt(), r.document.ID);
        EXPECT_EQ(cell("Заказы", kind == 2 ? "СФ_ID" : "Акт_ID", both).toInt(), r.document.ID);
    }
    // An order with only a currency amount: the act takes it in its
    // currency, the VAT invoice leaves it out.
    o.kopecks = 0;
    // The plan still holds currency 2, so with the rouble sum at zero this order has nothing but
    // its 50,00 in that currency.
    o.foreignKopecks = 5000;
    const int foreign = addOrder(o);
    TPDForm vat(ctx);
    prepare(vat, cl);
    // The other two orders already have their VAT invoice, so nothing is left to document. That
    // gives issued = false and no exception, unlike a missing blank.
    EXPECT_FALSE(vat.CLT_DOC(2, 0, QString(), QDate(2023, 3, 21)).issued);
    EXPECT_EQ(cell("Заказы", "СФ_ID", foreign).toInt(), 0);
    TPDForm act(ctx);
    prepare(act, cl);
    const IssuedDocument r = act.CLT_DOC(3, 0, QString(), QDate(2023, 3, 21));
    ASSERT_TRUE(r.issued);
    // The new order is the only one without an act, so the whole act can be in its currency.
    EXPECT_EQ(r.document.CurrencyID, 2);
    EXPECT_EQ(r.document.Total, actKopecks(5000));
}

// The sheet count comes from the printed document: a long one says how
// many sheets it takes and heads every sheet but the first.
TEST_P(ActTest, PdfOfTheUpdCountsItsSheets)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    fillFirm();
    const int cl = addClient();
    OrderPlan o;
    o.client = cl;
    // Sixty lines are enough for more than one sheet. They also fix the total: 60 orders of the
    // plan's default 5 000,00 make the 300 000,00 looked for below.
    for (int i = 0; i < 60; ++i)
        addOrder(o);
    TPDForm pd(ctx);
    prepare(pd, cl);
    pd.Invisible = false;
    pd.ToSend = true;
    const IssuedDocument r = pd.CLT_DOC(4, 0, QString(), QDate(2023, 3, 20));
    ASSERT_EQ(r.outputError, "");
    // The expected count is taken from the finished PDF and not written as a number, so other
    // fonts or page breaks on another machine do not fail the test.
    const int pages = test::pdfPages(r.file);
    // With a single page there would be no "Лист 2" to look for.
    ASSERT_GE(pages, 2);
    // The no-break spaces of the amounts become plain ones, and the run of spaces in "Статус:
    // 1" shrinks to a single space, which is how the phrases below are written.
    const QString text = test::pdfText(r.file).replace(QChar(0xa0), u' ').simplified();
    for (const QString& part : {QStringLiteral("Документ составлен на %1 листах").arg(pages),
                                QStringLiteral("Универсальный передаточный документ № 1 от 20.03.2023 г."),
                                QStringLiteral("Лист 2"), QStringLiteral("Всего к оплате (9)"),
                                QStringLiteral("300 000,00"), QStringLiteral("Товар (груз) передал"),
                                QStringLiteral("Статус: 1")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // The first sheet has the full title and no running head. The phrase would also be found in
    // "Лист 10", so the number of orders must keep the document under ten sheets.
    EXPECT_FALSE(text.contains(QStringLiteral("Лист 1"))) << text.toStdString();
}
