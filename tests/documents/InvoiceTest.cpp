/*
 * Runs CLT_DOC of TPDForm against a test database and checks what it returns, stores, links to the
 * orders, logs, writes into the workbook and hands to the opener or the printer. A test fills the
 * firm, a client and orders, lets prepare() set up a form, changes the fields it is about and then
 * issues, so those fields have to be set before the call. Expected money is given in whole
 * kopecks, which keeps the rounding cases exact. The later tests build a stored document again, or
 * ask GetNDSSumm for its VAT, and compare the answer with what was issued.
 */
#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/InvoiceSheet.h"
#include "documents/OrderPayDocs.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "shell/ReferenceCaches.h"
#include "support/Contender.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

namespace {

// Lets the expected amounts be written as integers: kopecks(734567) is 7 345,67, and no
// floating-point rounding gets into a comparison.
Money kopecks(std::int64_t k)
{
    return Money::fromKopecks(k);
}

// Turns an address such as "AG23" into the row and column the sheet is asked by. The result of
// parse is dereferenced without a check, so the name has to be a valid address.
Cell a1(const char* name)
{
    return *Cell::parse(QString::fromUtf8(name));
}

// Stands in for the printer: it keeps a record of each job and prints nothing. A test keeps its
// own shared pointer to it, so that it can read the jobs after the context has been given the same
// object.
class PrintJobs : public office::Printer {
public:
    void print(const QString& pdf, int copies, const QString& title) override
    {
        // A job becomes one string, "suffix|copies|title", for example one that starts with
        // "pdf|2|". Only the suffix of the path is kept, so a check does not depend on the folder
        // the file was made in.
        jobs << QStringLiteral("%1|%2|%3").arg(QFileInfo(pdf).suffix()).arg(copies).arg(title);
    }
    QStringList jobs;
};

}  // namespace

// Adds to the documents fixture a scene with two orders that belong in a March invoice and three
// that do not. Each of the three fails for one reason: april by its date, invoiced by its existing
// link, otherClient by its client. An invoice that takes a wrong order therefore points at the
// condition that let it in.
class InvoiceTest : public test::DocumentsTest {
protected:
    // A client with a contract, two orders of March (the first with an
    // included expense of 1 000,00), and orders that must stay out.
    void scene()
    {
        fillFirm();
        // The field holds several prefixes, one to a line. The first line is the one invoices get,
        // hence "А-1" in the expected number and file name.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А-\r\nСФ-\r\n\r\n")}});
        client = addClient();
        // The contract has both a number, 7, and a literal, "7/23". The sheet is expected to print
        // the literal, so the two differ on purpose in G17.
        insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                            {QStringLiteral("Фирма_ID"), 1},
                                            {QStringLiteral("Тип"), 1},
                                            {QStringLiteral("Договор"), 7},
                                            {QStringLiteral("Literal"), QStringLiteral("7/23")},
                                            {QStringLiteral("ДатаДоговора"), at(2023, 1, 10)}});
        const int loading = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Погрузка")},
                                                               {QStringLiteral("ПолнРасход"), QStringLiteral("Погрузочные работы")},
                                                               {QStringLiteral("Taxless"), no()},
                                                               {QStringLiteral("UseNDS"), no()}});
        // The same plan is reused for all five orders, so a field keeps its value until it is set
        // again: april, invoiced and otherClient also carry 2 345,67. The first order keeps the
        // plan's default start, which the sheet shows as 14.03.2023.
        OrderPlan s;
        s.client = client;
        s.kopecks = 500000;
        first = addOrder(s);
        // The expense is part of the order's 5 000,00 and does not come on top of it. With ВклСчет
        // set it gets a line of its own, and the order's line shows the remaining 4 000,00.
        insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), first},
                                             {QStringLiteral("Расход_ID"), loading},
                                             {QStringLiteral("Расходные"), money(100000)},
                                             {QStringLiteral("ВклСчет"), yes()}});
        s.begin = QDateTime(QDate(2023, 3, 16), QTime(8, 0));
        s.kopecks = 234567;
        second = addOrder(s);
        s.begin = QDateTime(QDate(2023, 4, 2), QTime(8, 0));
        april = addOrder(s);
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(8, 0));
        invoiced = addOrder(s);
        // A link other than 0 is enough to keep the order out. The number 999 belongs to no
        // document of the scene, so a later check that it is still 999 proves the order was not
        // touched.
        update(QStringLiteral("Заказы"), invoiced, {{QStringLiteral("Счет_ID"), 999}});
        s.client = addClient(QStringLiteral("ООО «Другой»"));
        otherClient = addOrder(s);
    }
    // The Счет_ID of an order.
    int invoiceOf(int order) { return cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), order).toInt(); }

    // These are row IDs filled by scene(). A test that does not call it has to set client itself
    // or use an ID of its own; the others stay 0 there.
    int client = 0, first = 0, second = 0, april = 0, invoiced = 0, otherClient = 0;
};
// Supplies the databases as parameters, so each TEST_P below runs once for each of them. A test
// that has to differ between them asks server().
KV_INSTANTIATE_DB_TEST(InvoiceTest);

// One invoice from the orders to the stored row and the filled sheet, cell
// by cell on the blank's map.
TEST_P(InvoiceTest, IssuedStoredAndFilledCellByCell)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    // With Invisible off the finished workbook is saved and passed to the opener. The checks of
    // r.file and of the opened files below depend on this.
    pd.Invisible = false;
    // The arguments are the kind of document (1 is an invoice), its number, postfix and date.
    // Number 0 asks for the next free one, while any other number is taken as given and may be
    // refused.
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    const PaymentDocument& doc = r.document;
    EXPECT_EQ(doc.DocNum, 1);
    ASSERT_GT(doc.ID, 0);

    // The stored document and the links.
    Query p(db(), "select * from Платежи");
    p.open();
    ASSERT_EQ(p.recordCount(), 1);
    EXPECT_EQ(p.integer("ID"), doc.ID);
    EXPECT_EQ(p.integer("ПлатДок"), 1);
    EXPECT_EQ(p.integer("Клиент_ID"), client);
    EXPECT_EQ(p.integer("Плательщик_ID"), 0);
    EXPECT_EQ(p.integer("НомерДок"), 1);
    EXPECT_EQ(p.str("Постфикс"), "");
    EXPECT_EQ(p.dateTime("ДатаДок"), QDateTime(QDate(2023, 3, 20), QTime(0, 0)));
    EXPECT_TRUE(p.boolean("ПдрДок"));
    EXPECT_EQ(p.integer("Налог"), 20);
    EXPECT_EQ(p.integer("Фир_ID"), 1);
    EXPECT_FALSE(p.boolean("TarifMode"));
    EXPECT_EQ(p.integer("ContractType"), 1);
    EXPECT_TRUE(p.isNull("Bank_ID"));
    // The orders' sums, 5 000,00 + 2 345,67 = 7 345,67. The expense of 1 000,00 is already inside
    // the first order and must not be counted again.
    EXPECT_EQ(p.money("СуммаДок"), kopecks(734567));
    EXPECT_EQ(p.money("СуммаОплач"), Money());
    EXPECT_TRUE(p.isNull("ДатаОплСч"));
    EXPECT_EQ(invoiceOf(first), doc.ID);
    EXPECT_EQ(invoiceOf(second), doc.ID);
    // No link reads as 0 here, whether the field holds 0 or null, since invoiceOf() converts the
    // value with toInt().
    EXPECT_EQ(invoiceOf(april), 0);
    EXPECT_EQ(invoiceOf(invoiced), 999);
    EXPECT_EQ(invoiceOf(otherClient), 0);
    EXPECT_EQ(logActions(), QStringList{"Формирование счета № 1"});
    // Every row the issue changed or created has to be announced: both orders because their link
    // changed, and the new document itself.
    EXPECT_TRUE(notices.contains(Change{"Заказы", first, Change::Kind::Changed}));
    EXPECT_TRUE(notices.contains(Change{"Заказы", second, Change::Kind::Changed}));
    EXPECT_TRUE(notices.contains(Change{"Платежи", doc.ID, Change::Kind::Created}));

    // The sheet shown: saved under its name and opened.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(r.file, opener->opened[0]);
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Счет № А-1 от 20 марта 2023 г.xlsx");
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Счет № 1");
    const struct {
        const char* cell;
        QString text;
    } cells[] = {
        {"B2", "ПАО «Банк Столица»"},
        {"Z2", "044525000"},
        {"Z3", "30101810400000000225"},
        {"Z5", "40702810900000001234"},
        {"E5", "7701234567"},
        {"N5", "770101001"},
        {"B6", "Общество с ограниченной ответственностью «Вектор»"},
        {"B10", "Счет на оплату № А-1 от 20 марта 2023 г."},
        {"G14", "Общество с ограниченной ответственностью «Вектор», ИНН 7701234567, КПП 770101001, "
                "г. Москва, ул. Складская, д. 1, тел.: +7 495 111-22-33"},
        {"G16", "Акционерное общество АО «Клиент», ИНН 7712345678, КПП 771201001, г. Тверь, пр. Ленина, 5, "
                "тел.: 8 800 555-35-35"},
        {"G17", "Договор № 7/23 от 10.01.2023"},
        // Three lines: the first order less its expense, the expense, the
        // second order.
        {"B19", "1"},
        {"D19", "Транспортные услуги, 14.03.2023"},
        {"V19", "1"},
        {"Y19", "услуга"},
        {"AB19", "4\u00a0000,00"},
        {"AG19", "4\u00a0000,00"},
        {"B20", "2"},
        {"D20", "Погрузочные работы"},
        {"AB20", "1\u00a0000,00"},
        {"AG20", "1\u00a0000,00"},
        {"B21", "3"},
        {"D21", "Транспортные услуги, 16.03.2023"},
        {"AG21", "2\u00a0345,67"},
        {"AG22", ""},
        // The totals: rows N + 20 to N + 24.
        {"AF23", "Итого:"},
        {"AG23", "7\u00a0345,67"},
        {"AF24", "В том числе НДС (20%):"},
        {"AG24", "1\u00a0224,28"},
        {"AF25", "Всего к оплате:"},
        {"AG25", "7\u00a0345,67"},
        {"B26", "Всего наименований 3, на сумму 7345,67 руб."},
        {"B27", "Семь тысяч триста сорок пять рублей, 67 копеек, в т.ч. НДС: "
                "Одна тысяча двести двадцать четыре рубля, 28 копеек"},
        // The signatures, moved down with the two inserted rows.
        {"B30", "Руководитель"},
        {"U30", "Иванов И.И."},
        {"B32", "Бухгалтер"},
        {"U32", "Петрова П.П."},
    };
    // The address is added to the message because the failing line number is the same for all the
    // cells.
    for (const auto& c : cells)
        EXPECT_EQ(s.text(a1(c.cell)), c.text) << c.cell;
    // The text above could also come from a string. This check requires the total to be a number
    // in the cell, in roubles.
    EXPECT_EQ(s.value(a1("AG23")), office::Value(7345.67));
    // Rows 20 and 21 are inserted for the second and third line. They have to get the height of
    // the blank's line row and its merge from D to U; without the merge a long line text would
    // have only column D.
    for (int row = 19; row <= 21; ++row) {
        EXPECT_DOUBLE_EQ(s.rowHeight(row), 12) << row;
        EXPECT_EQ(s.mergedArea({row, 4}), office::Area::parse(QStringLiteral("D%1:U%1").arg(row))) << row;
    }
    EXPECT_GT(s.rowHeight(17), 20);
    EXPECT_GT(s.rowHeight(31), 0);  // the accountant's rows stay

    // The next invoice of the firm and the year takes the next number.
    OrderPlan more;
    // A plan with nothing but the client has a default start in March and a default sum, so it
    // qualifies. The earlier March orders are linked by now, which leaves this one alone for the
    // second invoice.
    more.client = client;
    const int third = addOrder(more);
    const IssuedDocument next = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 21));
    ASSERT_TRUE(next.issued);
    EXPECT_EQ(next.document.DocNum, 2);
    EXPECT_EQ(invoiceOf(third), next.document.ID);
}

// Checks that a number is counted within a firm, a kind of document and a calendar year, and that
// the postfix is part of what makes it unique. The engine's refusal is tried first, then the two
// functions that look numbers up are called directly.
TEST_P(InvoiceTest, NumbersAreUniquePerFirmKindAndYear)
{
    scene();
    const int second_firm = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ИП Сидоров")},
                                                             {QStringLiteral("Active"), yes()}});
    TPDForm pd(ctx);
    prepare(pd, client);
    // Limits the invoice to one order. Otherwise the first invoice would take both, and nothing
    // would be left for the attempts that follow.
    pd.AddCond.OrderIDs = {first};
    ASSERT_EQ(pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)).document.DocNum, 1);
    // A number the firm has already used that year is refused, and nothing
    // is stored; with another postfix it is another number.
    pd.AddCond.OrderIDs = {second};
    // The exception is caught by hand because its title and text are checked. ADD_FAILURE reports
    // the case where nothing is thrown. The dates 20 March and 31 December lie in one year, so
    // number 1 collides although the months differ.
    try {
        pd.CLT_DOC(1, 1, QString(), QDate(2023, 12, 31));
        ADD_FAILURE() << "a number used twice";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.title(), "Ошибка сохранения");
        EXPECT_EQ(e.html(), "Документ с номером <b>1</b> за 2023 год <b>уже существует</b> в системе.");
    }
    EXPECT_EQ(count("select count(*) as N from Платежи"), 1);
    // The refused document must not have taken its order. The next call depends on that, since it
    // invoices the same order with a postfix.
    EXPECT_EQ(invoiceOf(second), 0);
    const IssuedDocument withPostfix = pd.CLT_DOC(1, 1, QStringLiteral("а"), QDate(2023, 12, 31));
    EXPECT_EQ(withPostfix.document.DocNum, 1);
    EXPECT_EQ(cell("Платежи", "Постфикс", withPostfix.document.ID).toString(), "а");

    db::Database& d = db();
    // Two documents now have number 1, with and without a postfix, and the next number is 2 and
    // not 3: it follows the highest number, not the count of documents. Another year, kind or firm
    // starts at 1 again.
    EXPECT_EQ(NextDocNumber(d, 1, 1, 2023), 2);
    EXPECT_EQ(NextDocNumber(d, 1, 1, 2024), 1);
    EXPECT_EQ(NextDocNumber(d, 2, 1, 2023), 1);
    EXPECT_EQ(NextDocNumber(d, 1, second_firm, 2023), 1);
    // Firms that share their numbering count together.
    update(QStringLiteral("Фирмы"), second_firm, {{QStringLiteral("Numeration"), QStringLiteral("1, x,")}});
    EXPECT_EQ(NumberingFirms(d, second_firm), (QList<int>{second_firm, 1}));
    // The second firm has no documents, but it now counts together with firm 1, whose highest
    // number is 1.
    EXPECT_EQ(NextDocNumber(d, 1, second_firm, 2023), 2);
    // The stored postfix is a small "а" and the question is asked with a capital one, so letter
    // case does not make a new number. SQLite's built-in case folding covers ASCII only, so a
    // comparison of Cyrillic postfixes cannot be left to it.
    EXPECT_TRUE(DocNumberTaken(d, 1, second_firm, 2023, 1, QStringLiteral("А")));
    EXPECT_FALSE(DocNumberTaken(d, 1, second_firm, 2023, 1, QStringLiteral("б")));
}

// A number prefix stored with a blank after it: the document reads its
// number as the journal and the reports read it, the prefix as stored.
TEST_P(InvoiceTest, APrefixStoredWithABlankIsPrintedAsStored)
{
    scene();
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Prefix"), QStringLiteral("А- \r\nСФ-\r\n\r\n")}});
    // Loads the firms into the caches again after the row was changed directly. The assertion
    // below then shows that splitting the field into lines keeps the blank; without it a failure
    // at the sheet would not tell where the blank was lost.
    LoadFirmList(db(), ctx.session(), false, ctx.caches());
    ASSERT_EQ(ctx.caches().Firms.Prefix(1, 1), "А- ");
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.document.Prefix, "А- ");
    office::Workbook book = office::Workbook::open(r.file);
    EXPECT_EQ(book.sheet(1).text(a1("B10")), "Счет на оплату № А- 1 от 20 марта 2023 г.");
}

// Two workstations issue at once: the second waits for the first to store
// its document and takes the next number.
TEST_P(InvoiceTest, TwoWorkstationsIssuingAtOnceGetTwoNumbers)
{
    scene();
    // The outer transaction keeps our invoice uncommitted after CLT_DOC returns. That stretches
    // the moment between storing and committing long enough for the other workstation to run into
    // it.
    db::Transaction hold(ctx.db());
    TPDForm ours(ctx);
    prepare(ours, client);
    ours.AddCond.OrderIDs = {first};
    const IssuedDocument mine = ours.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(mine.issued);
    EXPECT_EQ(mine.document.DocNum, 1);

    // Declared before the contender, which writes to it through a reference. Locals are destroyed
    // in reverse order, so it outlives the contender if the test returns early.
    IssuedDocument theirs;
    // The contender works with a context of its own, as a second workstation would. It gets our
    // environment and a user, and its form is set up field by field with the same firm, client and
    // month.
    test::Contender they(tdb(), [&](AppContext& other) {
        other.env() = ctx.env();
        other.session().UserID = 1;
        TPDForm pd(other);
        pd.NDS = 20;
        pd.UseDetails = true;
        pd.Firm_ID = 1;
        pd.Client_ID = client;
        pd.BeginDate = QDate(2023, 3, 1);
        pd.EndDate = QDate(2023, 3, 31);
        pd.NewDoc = true;
        pd.Invisible = true;
        // Both orders are asked for, although the first is already in our uncommitted invoice. Had
        // the contender read the orders before waiting and not looked again, it would put that
        // order on a second invoice.
        pd.AddCond.OrderIDs = {first, second};
        pd.LoadData();
        theirs = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    });
    // Has to be asked before the commit, because afterwards there is nothing left to wait for. The
    // answer is kept and checked once the contender has finished.
    const bool waited = they.waitUntilBlocked(db());
    hold.commit();
    // Waits for the contender's end; an error from its work would surface here and not be lost.
    // Only after this may theirs be read.
    ASSERT_NO_THROW(they.finish());
    EXPECT_TRUE(waited);
    ASSERT_TRUE(theirs.issued);
    // The order already in our invoice is not theirs.
    EXPECT_EQ(theirs.document.DocNum, 2);
    EXPECT_EQ(theirs.document.OrderIDs, QList<int>{second});
    EXPECT_EQ(invoiceOf(first), mine.document.ID);
    EXPECT_EQ(invoiceOf(second), theirs.document.ID);
    // One document for each number, counted in the table itself: the returned numbers alone would
    // not show a duplicate row.
    EXPECT_EQ(count("select count(*) as N from Платежи where НомерДок=1"), 1);
    EXPECT_EQ(count("select count(*) as N from Платежи where НомерДок=2"), 1);
}

// An empty selection is an ordinary outcome: CLT_DOC returns with issued false and throws nothing.
// No row, no file and no log entry may come of it.
TEST_P(InvoiceTest, NothingQualifyingMakesNothing)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    // Set so that the empty list of opened files means something; an invisible run might open
    // nothing in any case.
    pd.Invisible = false;
    pd.BeginDate = QDate(2022, 1, 1);
    pd.EndDate = QDate(2022, 1, 31);
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    EXPECT_FALSE(r.issued);
    EXPECT_EQ(count("select count(*) as N from Платежи"), 0);
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(logActions().isEmpty());
}

// The VAT rules and the lines' money, on the document as the sheet shows it.
TEST_P(InvoiceTest, MoneyOfTheLinesAndTotals)
{
    fillFirm();
    // Three kinds of expense for the two flags. The first bears no VAT under any rule tried here,
    // the second bears VAT even in a document without VAT, and the third follows the document.
    const int taxless = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Пропуск")},
                                                           {QStringLiteral("Taxless"), yes()},
                                                           {QStringLiteral("UseNDS"), no()}});
    const int withVat = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Упаковка")},
                                                           {QStringLiteral("Taxless"), no()},
                                                           {QStringLiteral("UseNDS"), yes()}});
    const int plain = insert(QStringLiteral("Расходы"), {{QStringLiteral("ПолнРасход"), QStringLiteral("Погрузка")},
                                                         {QStringLiteral("Taxless"), no()},
                                                         {QStringLiteral("UseNDS"), no()}});
    const int packing = insert(QStringLiteral("Услуги"), {{QStringLiteral("Услуга"), QStringLiteral("Упаковка")},
                                                          {QStringLiteral("ПолнНаимУсл"), QStringLiteral("Упаковка мебели")},
                                                          {QStringLiteral("ЕдИзмУсл"), QStringLiteral("м2")}});
    // An expense to add to an order: kind is the ID of one of the expense rows above, not a number
    // from a fixed list.
    struct Expense {
        int kind;
        std::int64_t kopecks;
    };
    // One row of the table: the settings of the form, the sums of the client's orders, and the
    // expected results. All amounts are kopecks, and what names the case in failure messages and
    // becomes the client's name.
    struct Case {
        const char* what;
        int rule;
        bool withoutNds, recount, details, services;
        QList<std::int64_t> orders;
        QList<Expense> expenses;  // of the first order
        // In these cases totalRow is the sum of the lines as shown and total the amount to pay.
        // With VAT inside they are equal; with VAT apart or on top, total is totalRow plus vat,
        // for example 100000 + 20000 = 120000.
        std::int64_t total, totalRow, vat;
        const char* label;
        QList<std::int64_t> lineSums;
    };
    // Halves go to the even kopeck, which the smallest cases show. Three lines of 3 kopecks hold
    // 0,5 each, rounded to 0, so VAT per line is 0; counted once from 9 it is 1,5, rounded to 2.
    // With a taxless expense the base is reduced first: (180000 - 60000) × 20 / 120 = 20000. With
    // services the two lines give 8333 + 16667 = 25000.
    const QList<Case> cases = {
        {"inside", NdsInside, false, false, true, false, {123457}, {}, 123457, 123457, 20576,
         "В том числе НДС (20%):", {123457}},
        {"apart: net lines", NdsApart, false, false, true, false, {120000}, {}, 120000, 100000, 20000, "НДС (20%):",
         {100000}},
        {"on top, rounded to the kopeck", NdsOnTop, false, false, true, false, {123457}, {}, 148148, 123457, 24691,
         "НДС (20%):", {123457}},
        {"without VAT", NdsInside, true, false, true, false, {150000}, {{plain, 50000}}, 150000, 150000, 0,
         "Без налога (НДС)", {100000, 50000}},
        {"without VAT, an expense with VAT", NdsInside, true, false, true, false, {160000}, {{withVat, 60000}}, 160000,
         160000, 10000, "В том числе НДС (20%):", {100000, 60000}},
        {"taxless expense shown as it is", NdsApart, false, false, true, false, {180000}, {{taxless, 60000}}, 180000,
         160000, 20000, "НДС (20%):", {100000, 60000}},
        {"on top, a taxless expense bears no VAT", NdsOnTop, false, false, true, false, {180000}, {{taxless, 60000}},
         204000, 180000, 24000, "НДС (20%):", {120000, 60000}},
        {"VAT once from the total, a taxless expense bears none", NdsInside, false, true, true, false, {180000},
         {{taxless, 60000}}, 180000, 180000, 20000, "В том числе НДС (20%):", {120000, 60000}},
        {"VAT per line", NdsInside, false, false, true, false, {3, 3, 3}, {}, 9, 9, 0, "В том числе НДС (20%):",
         {3, 3, 3}},
        {"VAT once from the total", NdsInside, false, true, true, false, {3, 3, 3}, {}, 9, 9, 2,
         "В том числе НДС (20%):", {3, 3, 3}},
        {"summary line net of VAT", NdsApart, false, false, false, false, {100000, 200000}, {}, 300000, 250000, 50000,
         "НДС (20%):", {250000}},
        {"services on their own lines", NdsInside, false, false, true, true, {150000}, {}, 150000, 150000, 25000,
         "В том числе НДС (20%):", {50000, 100000}},
    };
    for (const Case& c : cases) {
        // A new client for each case keeps the orders apart. The invoice numbers simply run on
        // within the firm, so they are not checked here.
        const int cl = addClient(QString::fromUtf8(c.what));
        QList<int> ids;
        for (const std::int64_t amount : c.orders) {
            OrderPlan s;
            s.client = cl;
            s.kopecks = amount;
            ids << addOrder(s);
        }
        // The expenses are taken out of the first order's sum and do not raise the total: an order
        // of 150000 with an expense of 50000 gives lines of 100000 and 50000.
        for (const Expense& e : c.expenses)
            insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), ids[0]},
                                                 {QStringLiteral("Расход_ID"), e.kind},
                                                 {QStringLiteral("Расходные"), money(e.kopecks)},
                                                 {QStringLiteral("ВклСчет"), yes()}});
        // The service costs 1 000,00 for 2.5 units, so the price per unit has to be 400,00. The
        // order's own line keeps 1 500,00 - 1 000,00 = 500,00, in which the 300,00 of the service
        // without a quantity stay.
        if (c.services) {
            insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), ids[0]},
                                                 {QStringLiteral("Услуга_ID"), packing},
                                                 {QStringLiteral("КолВо"), 2.5},
                                                 {QStringLiteral("СуммаКлт"), money(100000)}});
            // No quantity: no line, and its money stays with the order.
            insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), ids[0]},
                                                 {QStringLiteral("Услуга_ID"), packing},
                                                 {QStringLiteral("КолВо"), 0},
                                                 {QStringLiteral("СуммаКлт"), money(30000)}});
        }
        TPDForm pd(ctx);
        prepare(pd, cl);
        pd.NDSRule = c.rule;
        pd.WithoutNDS = c.withoutNds;
        pd.RecountNDS = c.recount;
        pd.UseDetails = c.details;
        pd.Options.TarificationService = c.services;
        const PaymentDocument doc = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)).document;
        EXPECT_EQ(doc.Total, kopecks(c.total)) << c.what;
        EXPECT_EQ(doc.TotalRow, kopecks(c.totalRow)) << c.what;
        EXPECT_EQ(doc.Vat, kopecks(c.vat)) << c.what;
        EXPECT_EQ(doc.VatLabel, QString::fromUtf8(c.label)) << c.what;
        // The flag goes with the label and not with the setting. Of the two cases that set
        // withoutNds, the one whose expense bears VAT still has a VAT line and must leave NoVat
        // false.
        EXPECT_EQ(doc.NoVat, QString::fromUtf8(c.label) == u"Без налога (НДС)") << c.what;
        QList<std::int64_t> sums;
        for (const DocumentLine& l : doc.lines)
            sums << l.sum.kopecks();
        EXPECT_EQ(sums, c.lineSums) << c.what;
        EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаДок"), doc.ID).value<double>(), c.total / 100.0)
            << c.what;
        if (c.services) {
            ASSERT_EQ(doc.lines.size(), 2);
            EXPECT_EQ(doc.lines[1].text, "Упаковка мебели");
            EXPECT_EQ(doc.lines[1].quantity, 2.5);
            EXPECT_TRUE(doc.lines[1].quantityTwoDecimals);
            EXPECT_EQ(doc.lines[1].unit, "м2");
            EXPECT_EQ(doc.lines[1].price, kopecks(40000));
        }
        // Both orders of the summary case start on the same default day, so the text names one
        // date with "от". Orders of different days give a period, which the tariff test below
        // checks.
        if (!c.details) {
            EXPECT_EQ(doc.lines[0].text, "Транспортные услуги,  от 14.03.2023") << c.what;
        }
    }
}

// In tariff mode an order is shown by hours and kilometres instead of one line, except an
// intercity order, which keeps one line with its whole sum. The second half covers the period a
// summary line names.
TEST_P(InvoiceTest, TariffLinesAndTheSummaryPeriod)
{
    fillFirm();
    // The tariff of the vehicle type: 1 000,00 an hour and 25,00 a kilometre. The rates by weight
    // and volume are zero, and no lines are expected for them.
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
    // 150 minutes with freight set are billed as 3.5 hours, one more than the 2.5 of the plan: 3
    // 500,00. With 40 km × 25,00 = 1 000,00 this makes 4 500,00, exactly the order's sum, so the
    // lines and the total agree.
    s.minutes = 150;
    s.freight = true;
    s.km = 40;
    s.kopecks = 450000;
    addOrder(s);
    // The same order again, now intercity and earlier in the month. It still has minutes and
    // kilometres, so a single line for it shows that the intercity flag decides, not missing data.
    s.intercity = true;
    s.begin = QDateTime(QDate(2023, 3, 1), QTime(7, 0));
    addOrder(s);
    TPDForm pd(ctx);
    prepare(pd, cl);
    pd.TarifMode = true;
    pd.Options.OrderPriority = 2;  // by start: the intercity order first
    const PaymentDocument doc = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)).document;
    ASSERT_EQ(doc.lines.size(), 3);
    EXPECT_EQ(doc.lines[0].kind, DocumentLine::Kind::Order);
    EXPECT_EQ(doc.lines[0].sum, kopecks(450000));
    EXPECT_EQ(doc.lines[1].kind, DocumentLine::Kind::Hours);
    EXPECT_EQ(doc.lines[1].quantity, 3.5);
    EXPECT_EQ(doc.lines[1].unit, "ч");
    EXPECT_EQ(doc.lines[1].price, kopecks(100000));
    EXPECT_EQ(doc.lines[1].sum, kopecks(350000));
    EXPECT_EQ(doc.lines[2].kind, DocumentLine::Kind::Kilometres);
    EXPECT_EQ(doc.lines[2].quantity, 40);
    EXPECT_EQ(doc.lines[2].unit, "км");
    EXPECT_EQ(doc.lines[2].sum, kopecks(100000));
    EXPECT_EQ(doc.Total, kopecks(900000));

    // A summary over orders of several days names the period, and the
    // engine's period becomes their first and last start day.
    const int other = addClient(QStringLiteral("ООО «Сводный»"));
    // The days are out of order on purpose. A period taken from the first and the last row would
    // run from the 5th to the 20th; the right one needs the smallest and the largest day.
    for (const int d : {5, 1, 20}) {
        OrderPlan o;
        o.client = other;
        o.begin = QDateTime(QDate(2023, 3, d), QTime(12, 0));
        addOrder(o);
    }
    TPDForm sum(ctx);
    prepare(sum, other);
    sum.UseDetails = false;
    const PaymentDocument summary = sum.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)).document;
    ASSERT_EQ(summary.lines.size(), 1);
    EXPECT_EQ(summary.lines[0].text, "Транспортные услуги,  с 01.03.2023 по 20.03.2023");
    // CLT_DOC writes the period back into the form. A caller who issues again with the same form
    // has to set the dates anew, or the next run starts from the changed ones.
    EXPECT_EQ(sum.BeginDate, QDate(2023, 3, 1));
    EXPECT_EQ(sum.EndDate, QDate(2023, 3, 20));
    EXPECT_EQ(summary.Total, kopecks(1500000));
}

// A document without VAT under the rule "apart": the tariff lines show the
// tariff's price and quantity × price whole, as the order's own line would;
// there is no VAT to take out of them.
TEST_P(InvoiceTest, TariffLinesOfADocumentWithoutVatKeepTheirPrice)
{
    fillFirm();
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
    s.minutes = 150;
    s.freight = true;
    s.km = 40;
    // One kopeck more than the tariff gives, 3 500,00 + 1 000,00. TotalRow below has to be 4
    // 500,01, which shows that the total comes from the order and not from adding up the tariff
    // lines.
    s.kopecks = 450001;
    addOrder(s);
    // The same order goes first into an invoice and then into a document of kind 3. Being on an
    // invoice does not keep it out of the other kind, as the link in Счет_ID counts for invoices.
    for (const int kind : {1, 3}) {
        SCOPED_TRACE(kind);
        TPDForm pd(ctx);
        prepare(pd, cl);
        pd.TarifMode = true;
        pd.WithoutNDS = true;
        // The rule that would show lines net of VAT: the hourly price of 1 000,00 would become
        // 833,33. WithoutNDS has to switch that off for price and sum alike.
        pd.NDSRule = NdsApart;
        pd.Invisible = false;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 20));
        ASSERT_TRUE(r.issued);
        const PaymentDocument& doc = r.document;
        ASSERT_EQ(doc.lines.size(), 2);
        EXPECT_EQ(doc.lines[0].price, kopecks(100000));
        EXPECT_EQ(doc.lines[0].sum, kopecks(350000));
        EXPECT_EQ(doc.lines[1].price, kopecks(2500));
        EXPECT_EQ(doc.lines[1].sum, kopecks(100000));
        EXPECT_EQ(doc.Vat, Money());
        EXPECT_EQ(doc.TotalRow, kopecks(450001));
        office::Workbook book = office::Workbook::open(r.file);
        const office::Sheet& sheet = book.sheet(1);
        // The two kinds are filled into different blanks, each with its own map of rows and
        // columns, so the place to look at is chosen by kind. The cells hold roubles: 100000
        // kopecks are read back as 1000.0.
        const int row = kind == 1 ? invoice::LineRow : act::LineRow;
        const int price = kind == 1 ? invoice::ColPrice : act::ColPrice;
        const int sum = kind == 1 ? invoice::ColSum : act::ColSum;
        EXPECT_EQ(sheet.value({row, price}), office::Value(1000.0));
        EXPECT_EQ(sheet.value({row, sum}), office::Value(3500.0));
        EXPECT_EQ(sheet.value({row + 1, price}), office::Value(25.0));
        EXPECT_EQ(sheet.value({row + 1, sum}), office::Value(1000.0));
    }
}

// The same for a service: in a document without VAT its price per unit is
// its sum over its quantity, with nothing taken out.
TEST_P(InvoiceTest, AServiceOfADocumentWithoutVatKeepsItsPrice)
{
    fillFirm();
    const int packing = insert(QStringLiteral("Услуги"), {{QStringLiteral("Услуга"), QStringLiteral("Упаковка")},
                                                          {QStringLiteral("ПолнНаимУсл"), QStringLiteral("Упаковка мебели")},
                                                          {QStringLiteral("ЕдИзмУсл"), QStringLiteral("м2")}});
    const int cl = addClient();
    OrderPlan s;
    s.client = cl;
    // The order is worth 100,01 and the service in it 10,00 for 2.5 units. The price per unit is
    // 1000 / 2.5 = 400 kopecks, shown as 4.0 in the cell. Had VAT been taken out, it would be
    // lower.
    s.kopecks = 10001;
    const int order = addOrder(s);
    insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Услуга_ID"), packing},
                                         {QStringLiteral("КолВо"), 2.5}, {QStringLiteral("СуммаКлт"), money(1000)}});
    for (const int kind : {1, 3}) {
        SCOPED_TRACE(kind);
        TPDForm pd(ctx);
        prepare(pd, cl);
        pd.WithoutNDS = true;
        pd.NDSRule = NdsApart;
        pd.Options.TarificationService = true;
        pd.Invisible = false;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 20));
        ASSERT_TRUE(r.issued);
        const PaymentDocument& doc = r.document;
        ASSERT_EQ(doc.lines.size(), 2);
        EXPECT_EQ(doc.lines[1].price, kopecks(400));
        EXPECT_EQ(doc.lines[1].sum, kopecks(1000));
        office::Workbook book = office::Workbook::open(r.file);
        // The service follows the order's own line, so it stands one row below the first line of
        // the blank.
        const int row = (kind == 1 ? invoice::LineRow : act::LineRow) + 1;
        EXPECT_EQ(book.sheet(1).value({row, kind == 1 ? invoice::ColPrice : act::ColPrice}), office::Value(4.0));
    }
}

// Goes through three states of one client: a dollar invoice that works, a mix of currencies that
// is refused, and a currency whose language file is missing. Both refusals must leave the number
// of stored documents as it was.
TEST_P(InvoiceTest, ForeignCurrencyWordsAndMixedCurrenciesRefused)
{
    fillFirm();
    const int cl = addClient();
    OrderPlan s;
    s.client = cl;
    // The order also keeps the plan's default rouble sum. The invoice is expected to take the
    // currency amount all the same, 100,50 $.
    s.foreignKopecks = 10050;
    s.currency = 2;  // $, Dollar.lng
    addOrder(s);
    TPDForm pd(ctx);
    prepare(pd, cl);
    pd.WithoutNDS = true;
    const PaymentDocument doc = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)).document;
    EXPECT_EQ(doc.CurrencyID, 2);
    EXPECT_EQ(doc.Total, kopecks(10050));
    EXPECT_EQ(doc.CountLine, "Всего наименований 1, на сумму 100,50 $");
    // The amount in words comes from the currency's language file. Without VAT the line ends after
    // the cents; the rouble invoice above adds "в т.ч. НДС" and the tax in words.
    EXPECT_EQ(doc.WordsLine, "Сто долларов США, 50 центов");

    // A rouble order beside a dollar order: refused, nothing stored.
    const int before = count("select count(*) as N from Платежи");
    s.foreignKopecks = 0;
    s.currency = 1;
    const int roubles = addOrder(s);
    s.foreignKopecks = 2000;
    s.currency = 2;
    addOrder(s);
    try {
        pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 21));
        ADD_FAILURE() << "mixed currencies issued";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.title(), "Ошибка");
        EXPECT_TRUE(e.html().contains("в разных валютах")) << e.html().toStdString();
    }
    EXPECT_EQ(count("select count(*) as N from Платежи"), before);

    // Without its language file a currency is not worded in roubles.
    update(QStringLiteral("Валюты"), 2, {{QStringLiteral("Язык"), QStringLiteral("Нет.lng")}});
    pd.AddCond.OrderIDs = {};
    // Takes the rouble order out by giving it a link other than 0. The dollar order is then alone,
    // and the refusal that follows can only come from the missing language file and not from the
    // mixed currencies.
    update(QStringLiteral("Заказы"), roubles, {{QStringLiteral("Счет_ID"), -1}});
    try {
        pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 21));
        ADD_FAILURE() << "dollars worded without their file";
    } catch (const DocumentError& e) {
        EXPECT_TRUE(e.html().contains("Нет.lng")) << e.html().toStdString();
    }
    EXPECT_EQ(count("select count(*) as N from Платежи"), before);
}

// A failure while storing leaves nothing behind: no document row, no order
// marked, no audit line.
TEST_P(InvoiceTest, AFailureWhileStoringWritesNothing)
{
    scene();
    // Makes each update of a row in Оплата fail, in the syntax of the database in use: signal on
    // the server, raise(abort) in SQLite. The failure thus comes in the middle of storing and not
    // from a check before it.
    if (server())
        db().exec("create trigger НетОплаты before update on Оплата for each row "
                  "signal sqlstate '45000' set message_text='no payments'");
    else
        db().exec("create trigger НетОплаты before update on Оплата begin select raise(abort, 'no payments'); end");
    // Needed together with SetClientPayment. Without the right nothing is marked paid, the row in
    // Оплата might not be updated, and the trigger would not fire.
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.SetClientPayment = true;
    try {
        pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
        ADD_FAILURE() << "stored through a failing update";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.title(), "Ошибка сохранения");
        EXPECT_TRUE(e.html().contains("no payments")) << e.html().toStdString();
    }
    EXPECT_EQ(count("select count(*) as N from Платежи"), 0);
    EXPECT_EQ(invoiceOf(first), 0);
    EXPECT_TRUE(logActions().isEmpty());
    // Nothing may be announced for rows that were rolled back, or listeners would act on changes
    // that are not in the database.
    EXPECT_TRUE(notices.isEmpty());

    // A missing blank stores nothing either.
    db().exec("drop trigger НетОплаты");
    // Points the program folder at the test's data folder, where the blank is not found. The
    // trigger has to be dropped first, or the exception could still come from the failing update.
    ctx.env().ProgramDir = data.path();
    EXPECT_THROW(pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20)), DocumentError);
    EXPECT_EQ(count("select count(*) as N from Платежи"), 0);
}

// First checks the marks an issue makes in Оплата, the payment and its due date, and then builds
// the same invoice again from its row.
TEST_P(InvoiceTest, PaymentMarksAndRebuild)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.SetClientPayment = true;
    pd.SetPaymentLimit = true;  // the client's own term: none, so 3 working days
    pd.Options.DayForPay = 3;
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    // Three working days after Friday 17 March are Monday, Tuesday and Wednesday, so the term ends
    // on 22 March. Counting calendar days would give the 20th.
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 17));  // a Friday
    ASSERT_TRUE(r.issued);
    const int id = r.document.ID;
    EXPECT_EQ(cell("Платежи", "СуммаОплач", id).value<double>(), 7345.67);
    Query o(db(), "select * from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_TRUE(o.boolean("ОплатаКлиента"));
    // The payment is dated 20 March at 10:30, not with the invoice's own date of 17 March.
    EXPECT_EQ(o.dateTime("ОплКлтДата"), QDateTime(QDate(2023, 3, 20), QTime(10, 30)));
    EXPECT_TRUE(o.boolean("КлтСрок"));
    EXPECT_EQ(o.dateTime("КлтСрокДата"), QDateTime(QDate(2023, 3, 22), QTime(0, 0)));

    // Rebuilt from its row: the same number and date, nothing written.
    const QStringList logBefore = logActions();
    TPDForm again(ctx);
    prepare(again, client);
    // With NewDoc off and a DocumentID the orders are found by their link to that document. A new
    // issue would pass over them, because they are already invoiced.
    again.NewDoc = false;
    again.AddCond.DocumentID = id;
    const IssuedDocument copy = again.CLT_DOC(1, 1, QString(), QDate(2023, 3, 17));
    ASSERT_TRUE(copy.issued);
    // The ID is 0 because the copy was not stored; a caller cannot use it to find the row and has
    // to keep the ID it started from.
    EXPECT_EQ(copy.document.ID, 0);
    EXPECT_EQ(copy.document.DocNum, 1);
    EXPECT_EQ(copy.document.OrderIDs, (QList<int>{first, second}));
    EXPECT_EQ(copy.document.Total, r.document.Total);
    EXPECT_EQ(count("select count(*) as N from Платежи"), 1);
    EXPECT_EQ(logActions(), logBefore);
    // A rebuild needs its document.
    again.AddCond = {};
    EXPECT_THROW(again.CLT_DOC(1, 1, QString(), QDate(2023, 3, 17)), DocumentError);
}

// "Провести оплату по счету" marks nothing paid for a user without the
// right to do so, whatever the switch says.
TEST_P(InvoiceTest, MarkedPaidOnlyWithTheRight)
{
    scene();
    TPDForm pd(ctx);
    prepare(pd, client);
    // The switch is on and the right is not granted. The invoice is still issued, only the payment
    // is left out: the paid sum stays 0 and its date null.
    pd.SetClientPayment = true;
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 17));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(cell("Платежи", "СуммаОплач", r.document.ID).value<double>(), 0);
    EXPECT_TRUE(cell("Платежи", "ДатаОплСч", r.document.ID).isNull());
    Query o(db(), "select ОплатаКлиента from Оплата where Заказ_ID=:ID");
    o.bind("ID", first).open();
    EXPECT_FALSE(o.boolean("ОплатаКлиента"));
}

// The VAT rule is stored with the document: a rebuild by a run that has
// another rule reproduces what was issued, on every kind.
TEST_P(InvoiceTest, RebuildKeepsTheVatRuleItWasIssuedWith)
{
    scene();
    // The same orders go through all four kinds in turn, so an order on a document of one kind
    // stays available to the others.
    for (const int kind : {1, 2, 3, 4}) {
        SCOPED_TRACE(kind);
        TPDForm pd(ctx);
        prepare(pd, client);
        pd.NDSRule = NdsOnTop;
        const IssuedDocument r = pd.CLT_DOC(kind, 0, QString(), QDate(2023, 3, 17));
        ASSERT_TRUE(r.issued);
        EXPECT_EQ(cell("Платежи", "NDSRule", r.document.ID).toInt(), int(NdsOnTop));
        TPDForm again(ctx);
        prepare(again, client);
        // The second run is given another rule on purpose. For the invoice, VAT on top of 7 345,67
        // is 1 469,13 and inside it 1 224,28, so a rebuild that followed the form and not the
        // stored row would show in Total and Vat.
        again.NDSRule = NdsInside;
        again.NewDoc = false;
        again.AddCond.DocumentID = r.document.ID;
        const IssuedDocument copy = again.CLT_DOC(kind, r.document.DocNum, QString(), QDate(2023, 3, 17));
        ASSERT_TRUE(copy.issued);
        EXPECT_EQ(copy.document.Total, r.document.Total);
        EXPECT_EQ(copy.document.Vat, r.document.Vat);
        EXPECT_EQ(copy.document.VatLabel, r.document.VatLabel);
        // Both forms are asked about the same row but carry different rules. Equal answers show
        // that the VAT is worked out from the stored rule.
        EXPECT_EQ(again.GetNDSSumm(r.document.ID), pd.GetNDSSumm(r.document.ID));
    }
}

// With the document's VAT recounted from its total (a setting), what the
// journal rebuilds, recounts after a change of requisites and hands to the
// EDO export is what was issued: the setting holds for them as for the
// issue.
TEST_P(InvoiceTest, RebuiltRecountedAndExportedWithTheVatOfTheTotal)
{
    fillFirm();
    client = addClient();
    OrderPlan s;
    s.client = client;
    s.kopecks = 10001;
    for (int i = 0; i < 3; ++i)
        addOrder(s);
    // The functions called below get only the context and the document's ID, so they can learn
    // these choices only from the settings or the row. The form of the issue gets the same two
    // values directly in its fields.
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Пересчет"), QStringLiteral("1"));
    ctx.settings().SaveConstantValue(QStringLiteral("НДС_Правило"), QString::number(int(NdsOnTop)));
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.NDSRule = NdsOnTop;
    pd.RecountNDS = true;
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    // 3 × 100,01 and the VAT of 300,03 on top, not the lines' 3 × 20,00.
    EXPECT_EQ(r.document.Vat, kopecks(6001));
    // 300,03 × 20% is 60,006, rounded to 60,01, which makes 360,04. Added up by line it would be
    // 60,00 and 360,03, so the one kopeck tells the two ways apart.
    EXPECT_EQ(Money::fromVariant(cell("Платежи", "СуммаДок", r.document.ID)), kopecks(36004));

    const IssuedDocument rebuilt = RebuildClientDocument(ctx, r.document.ID);
    ASSERT_TRUE(rebuilt.issued);
    EXPECT_EQ(rebuilt.document.Total, r.document.Total);
    EXPECT_EQ(rebuilt.document.Vat, kopecks(6001));
    // The recount returns the document's total, or an empty optional. It has to arrive at the
    // amount already stored, as nothing about the document has changed.
    EXPECT_EQ(RecountClientDocument(ctx, r.document.ID), std::optional<Money>(kopecks(36004)));
    const std::optional<PaymentDocument> exported = ClientDocumentMoney(ctx, r.document.ID);
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(exported->Total, r.document.Total);
    EXPECT_EQ(exported->Vat, kopecks(6001));
}

// A summary invoice counts its VAT once, of the orders' whole amount: the
// journal's VAT of it is the one printed, not the sum of the orders' own.
TEST_P(InvoiceTest, TheVatOfASummaryInvoiceIsThatOfItsTotal)
{
    fillFirm();
    client = addClient();
    OrderPlan s;
    s.client = client;
    s.kopecks = 1003;
    for (int i = 0; i < 3; ++i)
        addOrder(s);
    TPDForm pd(ctx);
    prepare(pd, client);
    // Puts the three orders on one line. Their amounts are chosen so that rounding once and
    // rounding three times differ by a kopeck.
    pd.UseDetails = false;
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    // 30,09 holds 30,09 × 20 / 120 = 5,015, to the even kopeck 5,02; each
    // 10,03 holds 1,67, three of them 5,01.
    EXPECT_EQ(r.document.Vat, kopecks(502));
    EXPECT_EQ(pd.GetNDSSumm(r.document.ID), kopecks(502));
}

// A detailed invoice shows an included expense on a line of its own, with
// its own VAT: the journal's VAT of it is the lines', to the kopeck.
TEST_P(InvoiceTest, TheVatOfADetailedInvoiceIsThatOfItsLines)
{
    fillFirm();
    client = addClient();
    const int kind = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Погрузка")},
                                                        {QStringLiteral("ПолнРасход"), QStringLiteral("Погрузочные работы")},
                                                        {QStringLiteral("Taxless"), no()},
                                                        {QStringLiteral("UseNDS"), no()}});
    OrderPlan s;
    s.client = client;
    s.kopecks = 1003;
    const int order = addOrder(s);
    insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order},
                                         {QStringLiteral("Расход_ID"), kind},
                                         {QStringLiteral("Расходные"), money(501)},
                                         {QStringLiteral("ВклСчет"), yes()}});
    TPDForm pd(ctx);
    prepare(pd, client);
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    ASSERT_EQ(r.document.lines.size(), 2);
    // The order's line 5,02 holds 0,8367, 0,84; the expense's 5,01 holds
    // 0,835, to the even kopeck 0,84; the order's whole 10,03 would hold 1,67.
    EXPECT_EQ(r.document.Vat, kopecks(168));
    EXPECT_EQ(pd.GetNDSSumm(r.document.ID), kopecks(168));
}

// With services counted on orders, a detailed invoice shows a service on a
// line of its own, with its own VAT: the journal's VAT of it is the
// lines', to the kopeck.
TEST_P(InvoiceTest, TheVatOfADetailedInvoiceCountsItsServiceLines)
{
    fillFirm();
    client = addClient();
    const int service = insert(QStringLiteral("Услуги"), {{QStringLiteral("ПолнНаимУсл"), QStringLiteral("Упаковка")},
                                                         {QStringLiteral("ЕдИзмУсл"), QStringLiteral("шт")}});
    OrderPlan s;
    s.client = client;
    s.kopecks = 1003;
    const int order = addOrder(s);
    insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), order},
                                         {QStringLiteral("Услуга_ID"), service},
                                         {QStringLiteral("КолВо"), 1},
                                         {QStringLiteral("СуммаКлт"), money(501)}});
    // Stored as a setting and then loaded through DocumentOptions, so the issue and the later
    // question about the VAT take it from the same place.
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    TPDForm pd(ctx);
    pd.Options = DocumentOptions::Load(ctx);
    prepare(pd, client);
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    ASSERT_EQ(r.document.lines.size(), 2);
    // The order's line 5,02 holds 0,84; the service's 5,01 holds 0,835, to
    // the even kopeck 0,84; the order's whole 10,03 would hold 1,67.
    EXPECT_EQ(r.document.Vat, kopecks(168));
    // A fresh form with nothing but the options, not passed through prepare(). GetNDSSumm has to
    // manage with the document's ID and these options, without help from the form that issued it.
    TPDForm journal(ctx);
    journal.Options = DocumentOptions::Load(ctx);
    EXPECT_EQ(journal.GetNDSSumm(r.document.ID), kopecks(168));
}

// An invoice in the client's currency bears the VAT of the currency
// amount; an act takes the currency amount only where the order has no
// rouble sum: the journal's VAT of each is the one printed.
TEST_P(InvoiceTest, TheVatOfADocumentInACurrencyIsThatOfItsAmounts)
{
    fillFirm();
    client = addClient();
    OrderPlan s;
    s.client = client;
    // The order has both a rouble sum and a dollar sum. VAT of the roubles would be 1 500,00, so a
    // wrong choice of amount cannot be mistaken for rounding.
    s.kopecks = 900000;
    s.foreignKopecks = 10000;
    s.currency = 2;
    addOrder(s);
    TPDForm pd(ctx);
    prepare(pd, client);
    const IssuedDocument invoice = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(invoice.issued);
    // 100,00 $ holds 100 × 20 / 120 = 16,666..., 16,67.
    EXPECT_EQ(invoice.document.Vat, kopecks(1667));
    EXPECT_EQ(pd.GetNDSSumm(invoice.document.ID), kopecks(1667));

    s.kopecks = 0;
    s.foreignKopecks = 5000;
    // Limits the act to the new order. The first one has no act yet and has a rouble sum, so it
    // would otherwise qualify and bring a second currency into the document.
    pd.AddCond.OrderIDs = {addOrder(s)};
    const IssuedDocument act = pd.CLT_DOC(3, 0, QString(), QDate(2023, 3, 20));
    ASSERT_TRUE(act.issued);
    // No rouble sum: the act is of 50,00 $, which hold 8,33.
    EXPECT_EQ(act.document.CurrencyID, 2);
    EXPECT_EQ(act.document.Vat, kopecks(833));
    EXPECT_EQ(pd.GetNDSSumm(act.document.ID), kopecks(833));
}

TEST_P(InvoiceTest, SentPrintedAndTheirFailures)
{
    scene();
    // No converter: the file for sending is the workbook, and printing
    // fails after the document was stored, which is said.
    ctx.setConverter(std::make_shared<office::Converter>(data.file(QStringLiteral("нет/soffice"))));
    auto printer = std::make_shared<PrintJobs>();
    ctx.setPrinter(printer);
    TPDForm pd(ctx);
    prepare(pd, client);
    pd.Invisible = false;
    // For sending, a failed conversion is no error: the workbook takes the place of the PDF and is
    // entered in FileList.
    pd.ToSend = true;
    pd.AddCond.OrderIDs = {first};
    const IssuedDocument sent = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    EXPECT_EQ(QFileInfo(sent.file).fileName(), "Счет № А-1 от 20 марта 2023 г.xlsx");
    EXPECT_EQ(pd.FileList, QStringList{sent.file});
    EXPECT_TRUE(QFileInfo::exists(sent.file));

    pd.ToSend = false;
    pd.ToPrint = true;
    pd.PDCopy1 = 2;
    pd.AddCond.OrderIDs = {second};
    // Number 0 with a postfix still takes the next free number, so this is "А-2б" and not "А-1б".
    const IssuedDocument printed = pd.CLT_DOC(1, 0, QStringLiteral("б"), QDate(2023, 3, 20));
    ASSERT_TRUE(printed.issued);
    EXPECT_GT(printed.document.ID, 0);
    // Storing comes before output and is not undone by it. The call returns normally, with the
    // reason in outputError, and the document and its link stay; a caller has to look at
    // outputError and not only at issued.
    EXPECT_TRUE(printed.outputError.startsWith("Счет № А-2б <b>сохранен</b>, но не выведен:<br>"))
        << printed.outputError.toStdString();
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_EQ(invoiceOf(second), printed.document.ID);
}

// The invoice as PDF through LibreOffice: its text names the firm, the
// number, the total and the amount in words. A CTest entry of its own
// (tests/documents/CMakeLists.txt); the conversion is the same whatever
// the database, so it runs on the file database only.
TEST_P(InvoiceTest, PdfOfTheInvoice)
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
    const IssuedDocument r = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 20));
    ASSERT_EQ(r.outputError, "");
    EXPECT_EQ(QFileInfo(r.file).fileName(), "Счет № А-1 от 20 марта 2023 г.pdf");
    EXPECT_EQ(test::pdfPages(r.file), 1);
    // simplified() turns each run of white space into one plain space. That joins text broken over
    // lines and also replaces the no-break space in the total, so "7 345,67" can be searched for
    // as written here.
    const QString text = test::pdfText(r.file).simplified();
    for (const char* part : {"Общество с ограниченной ответственностью «Вектор»", "Счет на оплату № А-1 от 20 марта 2023 г.",
                             "7 345,67", "Семь тысяч триста сорок пять рублей, 67 копеек", "Договор № 7/23 от 10.01.2023"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    // Printed: the PDF of the converter goes to the printer, as many copies
    // as asked.
    auto printer = std::make_shared<PrintJobs>();
    ctx.setPrinter(printer);
    // The March orders are all on invoices by now. Moving the April order to 25 March gives the
    // second issue something to take.
    update(QStringLiteral("Заказы"), april, {{QStringLiteral("НачалоЗаказа"), at(2023, 3, 25)}});
    pd.ToSend = false;
    pd.ToPrint = true;
    pd.PDCopy1 = 2;
    const IssuedDocument printed = pd.CLT_DOC(1, 0, QString(), QDate(2023, 3, 27));
    ASSERT_TRUE(printed.issued);
    EXPECT_EQ(printed.outputError, "");
    ASSERT_EQ(printer->jobs.size(), 1);
    // Two copies are one job with a count of 2 and not two jobs. The title is left out of the
    // check.
    EXPECT_TRUE(printer->jobs[0].startsWith(QStringLiteral("pdf|2|"))) << printer->jobs[0].toStdString();
}
