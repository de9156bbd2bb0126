#include "DocumentsFixture.h"

#include "documents/DocumentBlanks.h"
#include "documents/FirmDocuments.h"
#include "documents/OrderPayDocs.h"
#include "documents/SheetFit.h"
#include "platform/office/Converter.h"
#include "platform/office/Spreadsheet.h"
#include "shell/ExtractData.h"
#include "support/Contender.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::db::Query;
using kv::office::Cell;

namespace {

Cell firmCell(const char* name)
{
    return *Cell::parse(QString::fromUtf8(name));
}

}  // namespace

// Two own firms: "Вектор" (1) carries out the orders of "Полюс" (2).
class FirmDocTest : public test::DocumentsTest {
protected:
    void scene()
    {
        fillFirm();
        polus = insert(QStringLiteral("Фирмы"),
                       {{QStringLiteral("Firm"), QStringLiteral("ООО «Полюс»")},
                        {QStringLiteral("FirmFullName"), QStringLiteral("Общество с ограниченной ответственностью «Полюс»")},
                        {QStringLiteral("INNKPP"), QStringLiteral("5001234567/500101001")},
                        {QStringLiteral("Address"), QStringLiteral("г. Подольск, ул. Заводская, 3")},
                        {QStringLiteral("Phone"), QStringLiteral("+7 496 222-33-44")},
                        {QStringLiteral("EMAIL"), QStringLiteral("polus@example.ru")},
                        {QStringLiteral("BankAccount"), QStringLiteral("40702810000000005555")},
                        {QStringLiteral("BankName"), QStringLiteral("АО «Подольский банк»")},
                        {QStringLiteral("BIK"), QStringLiteral("044500001")},
                        {QStringLiteral("CorAccount"), QStringLiteral("30101810000000000001")},
                        {QStringLiteral("DirMark"), QStringLiteral("Сергеев С.С.")},
                        {QStringLiteral("ClientBasis"), QStringLiteral("Устава")},
                        {QStringLiteral("WithoutNDS"), yes()},
                        {QStringLiteral("Active"), yes()}});
    }
    // An order of Полюс carried out by Вектор, with the sum to Вектор.
    int subOrder(std::int64_t subKopecks, int clientFirm = 0, int performerFirm = 1)
    {
        OrderPlan s;
        s.client = addClient(QStringLiteral("Конечный клиент"));
        s.firm = clientFirm == 0 ? polus : clientFirm;
        const int id = addOrder(s);
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("ФирмаИсп_ID"), performerFirm}});
        db::Query q(db(), QStringLiteral("update Оплата set SubSum=:S where Заказ_ID=:ID"));
        q.bind(QStringLiteral("S"), money(subKopecks)).bind(QStringLiteral("ID"), id).exec();
        return id;
    }
    // The engine as the direct mode prepares it.
    void direct(TPDForm& pd, int client, std::int64_t kopecks, int rule = NdsInside)
    {
        pd.NDS = 20;
        pd.NDSRule = rule;
        pd.Firm_ID = 1;
        pd.Client_ID = client;
        pd.DirDocSum = Money::fromKopecks(kopecks);
        pd.ContractType = 1;
        pd.NewDoc = true;
        pd.Invisible = true;
        pd.LoadData();
    }
    int polus = 0;
};
KV_INSTANTIATE_DB_TEST(FirmDocTest);

// The own firm as a client: found by its INN (alone or before its КПП),
// else made from its requisites; an inactive client or another number that
// only contains the INN is not it.
TEST_P(FirmDocTest, OwnFirmAsClientFoundOrMade)
{
    scene();
    const int inactive = insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), QStringLiteral("Старый Полюс")},
                                                            {QStringLiteral("ИННКПП"), QStringLiteral("5001234567/500101001")},
                                                            {QStringLiteral("Активно"), no()}});
    insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), QStringLiteral("Похожий")},
                                       {QStringLiteral("ИННКПП"), QStringLiteral("15001234567/500101001")},
                                       {QStringLiteral("Активно"), yes()}});
    TPDForm pd(ctx);
    pd.GetFirmAsClient(polus);
    const int made = pd.Client_ID;
    EXPECT_NE(made, inactive);
    Query c(db(), "select * from Клиенты where ID=:ID");
    c.bind("ID", made).open();
    ASSERT_FALSE(c.eof());
    EXPECT_EQ(c.str("Организация"), "ООО «Полюс»");
    EXPECT_EQ(c.str("ПолноеНаим"), "Общество с ограниченной ответственностью «Полюс»");
    EXPECT_EQ(c.str("ИННКПП"), "5001234567/500101001");
    EXPECT_EQ(c.str("Адрес"), "г. Подольск, ул. Заводская, 3");
    EXPECT_EQ(c.str("КлтТел"), "+7 496 222-33-44");
    EXPECT_EQ(c.str("EMAIL"), "polus@example.ru");
    EXPECT_EQ(c.str("РС"), "40702810000000005555");
    EXPECT_EQ(c.str("Банк"), "АО «Подольский банк»");
    EXPECT_EQ(c.str("БИК"), "044500001");
    EXPECT_EQ(c.str("КС"), "30101810000000000001");
    EXPECT_EQ(c.str("Подпись"), "Сергеев С.С.");
    EXPECT_EQ(c.str("НаОсновании"), "Устава");
    EXPECT_TRUE(c.boolean("БезНДС"));
    EXPECT_TRUE(c.boolean("Активно"));

    // The second time it is found; nothing more is made.
    const int clients = count("select count(*) as N from Клиенты");
    pd.Client_ID = 0;
    pd.GetFirmAsClient(polus);
    EXPECT_EQ(pd.Client_ID, made);
    EXPECT_EQ(count("select count(*) as N from Клиенты"), clients);

    // A client with the INN alone is found too; a firm without a КПП is
    // stored with its INN alone; a firm without an INN is refused.
    update(QStringLiteral("Фирмы"), polus, {{QStringLiteral("INNKPP"), QStringLiteral("500999888")}});
    const int alone = insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), QStringLiteral("Полюс ИП")},
                                                         {QStringLiteral("ИННКПП"), QStringLiteral("500999888")},
                                                         {QStringLiteral("Активно"), yes()}});
    pd.GetFirmAsClient(polus);
    EXPECT_EQ(pd.Client_ID, alone);
    update(QStringLiteral("Клиенты"), alone, {{QStringLiteral("Активно"), no()}});
    pd.GetFirmAsClient(polus);
    EXPECT_EQ(cell("Клиенты", "ИННКПП", pd.Client_ID).toString(), "500999888");
    // Quotes and wildcards in the number are the number's own.
    update(QStringLiteral("Фирмы"), polus, {{QStringLiteral("INNKPP"), QStringLiteral("5_0'%")}});
    pd.GetFirmAsClient(polus);
    EXPECT_EQ(cell("Клиенты", "ИННКПП", pd.Client_ID).toString(), "5_0'%");
    update(QStringLiteral("Фирмы"), polus, {{QStringLiteral("INNKPP"), QString()}});
    const int before = pd.Client_ID;
    EXPECT_THROW(pd.GetFirmAsClient(polus), DocumentError);
    EXPECT_EQ(pd.Client_ID, before);
}

// Two workstations make the own firm a client at the same moment (the
// first documents between two own firms): the second waits for the first
// to store its client and takes it; the firm has one client.
TEST_P(FirmDocTest, OwnFirmAsClientMadeOnceOnTwoWorkstations)
{
    scene();
    db::Transaction hold(ctx.db());
    TPDForm ours(ctx);
    ours.GetFirmAsClient(polus);
    const int mine = ours.Client_ID;
    ASSERT_NE(mine, 0);
    int theirs = 0;
    test::Contender they(tdb(), [&](AppContext& other) {
        other.env() = ctx.env();
        TPDForm pd(other);
        pd.GetFirmAsClient(polus);
        theirs = pd.Client_ID;
    });
    const bool waited = they.waitUntilBlocked(db());
    hold.commit();
    ASSERT_NO_THROW(they.finish());
    EXPECT_TRUE(waited);
    EXPECT_EQ(theirs, mine);
    EXPECT_EQ(count("select count(*) as N from Клиенты where ИННКПП='5001234567/500101001'"), 1);
}

// The client made for an own firm takes the firm's main account, as any
// requisites read for a firm do, also after a payment document was made on
// the firm's own bank columns.
TEST_P(FirmDocTest, OwnFirmAsClientTakesTheMainAccountAfterADocument)
{
    scene();
    insert(QStringLiteral("Банки"), {{QStringLiteral("Firm_ID"), polus},
                                     {QStringLiteral("Title"), QStringLiteral("Главный")},
                                     {QStringLiteral("BankAccount"), QStringLiteral("40702810000000007777")},
                                     {QStringLiteral("BankName"), QStringLiteral("ПАО «Главный банк»")},
                                     {QStringLiteral("BIK"), QStringLiteral("044500777")},
                                     {QStringLiteral("CorAccount"), QStringLiteral("30101810000000000777")},
                                     {QStringLiteral("MainBank"), yes()},
                                     {QStringLiteral("Active"), yes()}});
    // A document of Вектор on the bank of its card (item 0 of the dialog).
    const int client = addClient();
    TPDForm pd(ctx);
    direct(pd, client, 100000);
    ASSERT_TRUE(pd.DIR_DOC(1, 0, QString(), QDate(2023, 3, 20)).issued);

    TPDForm between(ctx);
    between.GetFirmAsClient(polus);
    EXPECT_EQ(cell("Клиенты", "РС", between.Client_ID).toString(), "40702810000000007777");
    EXPECT_EQ(cell("Клиенты", "Банк", between.Client_ID).toString(), "ПАО «Главный банк»");
    EXPECT_EQ(cell("Клиенты", "БИК", between.Client_ID).toString(), "044500777");
    EXPECT_EQ(cell("Клиенты", "КС", between.Client_ID).toString(), "30101810000000000777");
}

// The four kinds for one amount under each VAT rule: the money of the
// client documents, stored with the rule, tied to the order only through
// the row, and the same in every kind.
TEST_P(FirmDocTest, EveryKindUnderEveryRuleAgreesToTheKopeck)
{
    scene();
    const int order = subOrder(120000);
    TPDForm pd(ctx);
    pd.GetFirmAsClient(polus);
    const int buyer = pd.Client_ID;
    struct Case {
        const char* what;
        int rule;
        bool withoutNds;
        std::int64_t amount, line, vat, total, totalRow;
    };
    const Case cases[] = {
        {"inside", NdsInside, false, 120000, 120000, 20000, 120000, 120000},
        {"apart", NdsApart, false, 120000, 100000, 20000, 120000, 100000},
        {"on top", NdsOnTop, false, 100000, 100000, 20000, 120000, 100000},
        {"without VAT", NdsInside, true, 100000, 100000, 0, 100000, 100000},
        {"odd kopecks", NdsOnTop, false, 33333, 33333, 6667, 40000, 33333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<PaymentDocument> docs;
        for (const int kind : {1, 2, 3, 4}) {
            direct(pd, buyer, c.amount, c.rule);
            pd.WithoutNDS = c.withoutNds;
            pd.ByOrderID = order;
            const IssuedDocument r = pd.DIR_DOC(kind, 0, QString(), QDate(2023, 3, 20));
            ASSERT_TRUE(r.issued) << kind;
            const PaymentDocument& d = r.document;
            ASSERT_EQ(d.lines.size(), 1);
            EXPECT_EQ(d.lines[0].sum, Money::fromKopecks(c.line)) << kind;
            EXPECT_EQ(d.Vat, Money::fromKopecks(c.vat)) << kind;
            EXPECT_EQ(d.Total, Money::fromKopecks(c.total)) << kind;
            EXPECT_EQ(d.TotalRow, Money::fromKopecks(c.totalRow)) << kind;
            EXPECT_EQ(d.lines[0].gross, d.Total) << kind;
            Query p(db(), "select * from Платежи where ID=:ID");
            p.bind("ID", d.ID).open();
            ASSERT_FALSE(p.eof());
            EXPECT_EQ(p.integer("ПлатДок"), kind);
            EXPECT_EQ(p.integer("Клиент_ID"), buyer);
            EXPECT_EQ(p.integer("Фир_ID"), 1);
            EXPECT_EQ(p.integer("ByOrderID"), order);
            EXPECT_EQ(p.integer("ByExpenID"), 0);
            EXPECT_EQ(p.integer("Налог"), c.withoutNds ? -1 : 20);
            EXPECT_EQ(p.integer("NDSRule"), c.rule);
            EXPECT_EQ(p.money("СуммаДок"), d.Total);
            docs << d;
        }
        for (const PaymentDocument& d : docs) {
            EXPECT_EQ(d.Total, docs[0].Total) << d.DocType;
            EXPECT_EQ(d.Vat, docs[0].Vat) << d.DocType;
            EXPECT_EQ(d.WordsLine, docs[0].WordsLine) << d.DocType;
        }
    }
    // No order is linked to a document of the firm.
    for (const char* link : {"Счет_ID", "СФ_ID", "Акт_ID", "УПД_ID"})
        EXPECT_EQ(cell("Заказы", link, order).toInt(), 0) << link;
    EXPECT_EQ(logActions().first(), "Формирование счета от фирмы № 1");
}

// An invoice of the firm, cell by cell; the rebuild of it by a run set
// otherwise gives the same document and writes nothing; a paid invoice.
TEST_P(FirmDocTest, InvoiceFilledStoredAndRebuilt)
{
    scene();
    const int order = subOrder(100000);
    TPDForm pd(ctx);
    pd.GetFirmAsClient(polus);
    const int buyer = pd.Client_ID;
    direct(pd, buyer, 100000, NdsOnTop);
    pd.ByOrderID = order;
    pd.Invisible = false;
    pd.SetClientPayment = true;
    // Issued as paid only by who may mark invoices paid.
    const IssuedDocument unpaid = pd.DIR_DOC(1, 0, QStringLiteral("/н"), QDate(2023, 3, 20));
    EXPECT_EQ(cell("Платежи", "СуммаОплач", unpaid.document.ID).value<double>(), 0);
    EXPECT_TRUE(cell("Платежи", "ДатаОплСч", unpaid.document.ID).isNull());
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    const IssuedDocument r = pd.DIR_DOC(1, 0, QStringLiteral("/ф"), QDate(2023, 3, 20));
    ASSERT_TRUE(r.issued);
    EXPECT_EQ(r.outputError, "");
    EXPECT_EQ(cell("Платежи", "СуммаОплач", r.document.ID).value<double>(), 1200);
    office::Workbook book = office::Workbook::open(r.file);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), "Счет № 2");
    const struct {
        const char* cell;
        QString text;
    } cells[] = {
        {"B10", "Счет на оплату № 2/ф от 20 марта 2023 г."},
        {"G16", "Общество с ограниченной ответственностью «Полюс», ИНН 5001234567, КПП 500101001, "
                "г. Подольск, ул. Заводская, 3, тел.: +7 496 222-33-44"},
        {"D19", "Транспортные услуги"},
        {"AB19", "1\u00a0000,00"},
        {"AG19", "1\u00a0000,00"},
        {"AG21", "1\u00a0000,00"},
        {"AF22", "НДС (20%):"},
        {"AG22", "200,00"},
        {"AG23", "1\u00a0200,00"},
        {"B24", "Всего наименований 1, на сумму 1200,00 руб."},
        {"B25", "Одна тысяча двести рублей, 00 копеек, в т.ч. НДС: Двести рублей, 00 копеек"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s.text(firmCell(c.cell)), c.text) << c.cell;

    const int rows = count("select count(*) as N from Платежи");
    const QStringList log = logActions();
    TPDForm again(ctx);
    direct(again, buyer, 0, NdsInside);
    again.NewDoc = false;
    again.AddCond.DocumentID = r.document.ID;
    const IssuedDocument copy = again.DIR_DOC(1, 2, QStringLiteral("/ф"), QDate(2023, 3, 20));
    ASSERT_TRUE(copy.issued);
    EXPECT_EQ(copy.document.ID, 0);
    EXPECT_EQ(copy.document.Total, r.document.Total);
    EXPECT_EQ(copy.document.Vat, r.document.Vat);
    EXPECT_EQ(copy.document.VatLabel, r.document.VatLabel);
    EXPECT_EQ(count("select count(*) as N from Платежи"), rows);
    EXPECT_EQ(logActions(), log);

    // The order's document list rebuilds it from its row, as issued.
    opener->opened.clear();
    const IssuedDocument listed = RebuildClientDocument(ctx, r.document.ID);
    ASSERT_TRUE(listed.issued);
    EXPECT_EQ(listed.document.Total, r.document.Total);
    EXPECT_EQ(listed.document.Vat, r.document.Vat);
    EXPECT_EQ(listed.document.DocNum, 2);
    EXPECT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(count("select count(*) as N from Платежи"), rows);
}

// An expense: its own name is the line, whatever the detail; the firm's
// service title stays for the next document.
TEST_P(FirmDocTest, ExpenseDocumentsNameTheExpense)
{
    scene();
    const int client = addClient();
    const int pass = insert(QStringLiteral("Расходы"), {{QStringLiteral("Расход"), QStringLiteral("Пропуск")},
                                                        {QStringLiteral("ПолнРасход"), QStringLiteral("Оформление пропуска в центр")},
                                                        {QStringLiteral("Taxless"), yes()},
                                                        {QStringLiteral("UseNDS"), no()}});
    OrderPlan s;
    s.client = client;
    const int order = addOrder(s);
    const int line = insert(QStringLiteral("Расходные"), {{QStringLiteral("Заказ_ID"), order},
                                                          {QStringLiteral("Расход_ID"), pass},
                                                          {QStringLiteral("Расходные"), money(150000)},
                                                          {QStringLiteral("ВклСчет"), no()}});
    TPDForm pd(ctx);
    const DirectDocuments d = ExpenseDocuments(pd, order, line);
    EXPECT_EQ(d.firmId, 1);
    EXPECT_EQ(d.clientId, client);
    EXPECT_EQ(d.amount, Money::fromKopecks(150000));
    EXPECT_EQ(d.byOrder, order);
    EXPECT_EQ(d.byExpense, pass);
    ASSERT_TRUE(d.withoutNds.has_value());
    EXPECT_TRUE(*d.withoutNds);
    EXPECT_EQ(d.countText, "1 заказ");
    // A line of another order is not this order's.
    EXPECT_THROW(ExpenseDocuments(pd, order + 1000, line), DocumentError);

    pd.NDS = 20;
    pd.WithoutNDS = *d.withoutNds;
    pd.UseDetails = true;
    const QList<IssuedDocument> issued = IssueDirectDocuments(pd, d, {{3, 0, {}, QDate(2023, 3, 20)}, {1, 0, {}, QDate(2023, 3, 20)}});
    ASSERT_EQ(issued.size(), 2);
    EXPECT_EQ(issued[0].document.DocType, 1);  // in the order of the kinds
    EXPECT_EQ(issued[1].document.DocType, 3);
    for (const IssuedDocument& r : issued) {
        EXPECT_EQ(r.document.lines[0].text, "Оформление пропуска в центр");
        EXPECT_EQ(r.document.VatLabel, "Без налога (НДС)");
        EXPECT_EQ(cell("Платежи", "ByExpenID", r.document.ID).toInt(), pass);
        EXPECT_EQ(cell("Платежи", "ByOrderID", r.document.ID).toInt(), order);
    }
    EXPECT_EQ(pd.CurServiceTitle, "Транспортные услуги");
}

// The journal's selected orders between two own firms: the first fixes the
// pair, the others of the same pair add their sums; one firm on both sides
// is refused.
TEST_P(FirmDocTest, SelectedOrdersBetweenOwnFirms)
{
    scene();
    const int a = subOrder(100000);
    const int b = subOrder(23456);
    const int other = subOrder(99999, polus, polus);
    TPDForm pd(ctx);
    DirectDocuments d = SubFirmDocumentsForOrders(pd, {a, other, b});
    EXPECT_EQ(d.firmId, 1);
    EXPECT_EQ(d.firm, "ООО «Вектор»");
    EXPECT_EQ(d.orderCount, 2);
    EXPECT_EQ(d.countText, "2 заказа");
    EXPECT_EQ(d.amount, Money::fromKopecks(123456));
    EXPECT_EQ(d.byOrder, -1);
    EXPECT_EQ(cell("Клиенты", "Организация", d.clientId).toString(), "ООО «Полюс»");
    d = SubFirmDocumentsForOrder(pd, a);
    EXPECT_EQ(d.byOrder, a);
    EXPECT_EQ(d.countText, "1 заказ");
    try {
        SubFirmDocumentsForOrders(pd, {other, a});
        ADD_FAILURE() << "one firm on both sides";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.html(), "<b>Для клиента</b> и <b>для исполнителя</b> должны быть выбраны <b>разные фирмы</b>.");
    }
    EXPECT_THROW(SubFirmDocumentsForOrders(pd, {}), DocumentError);

    // Issued with the details of the order: the order's line text.
    pd.NDS = 20;
    pd.UseDetails = true;
    pd.Invisible = true;
    d = SubFirmDocumentsForOrder(pd, a);
    const QList<IssuedDocument> issued = IssueDirectDocuments(pd, d, {{2, 0, {}, QDate(2023, 3, 20)}});
    ASSERT_EQ(issued.size(), 1);
    EXPECT_TRUE(issued[0].document.lines[0].text.contains(QStringLiteral("14.03.2023")))
        << issued[0].document.lines[0].text.toStdString();
    EXPECT_EQ(issued[0].document.Total, Money::fromKopecks(100000));

    EXPECT_EQ(OrderCountText(21), "21 заказ");
    EXPECT_EQ(OrderCountText(12), "12 заказов");
    EXPECT_EQ(OrderCountText(24), "24 заказа");
    EXPECT_EQ(OrderCountText(101), "101 заказ");
    EXPECT_EQ(OrderCountText(111), "111 заказов");
}

// A missing blank stores nothing; a number taken is refused.
TEST_P(FirmDocTest, NoBlankNoDocumentAndNumbersAreChecked)
{
    scene();
    const int client = addClient();
    TPDForm pd(ctx);
    direct(pd, client, 100000);
    pd.DIR_DOC(3, 7, QString(), QDate(2023, 3, 20));
    EXPECT_THROW(pd.DIR_DOC(3, 7, QString(), QDate(2023, 5, 1)), DocumentError);
    EXPECT_EQ(pd.DIR_DOC(3, 0, QString(), QDate(2023, 5, 1)).document.DocNum, 8);
    ctx.env().ProgramDir = data.path() + QStringLiteral("/нет/");
    EXPECT_THROW(pd.DIR_DOC(1, 0, QString(), QDate(2023, 3, 20)), DocumentError);
    EXPECT_EQ(count("select count(*) as N from Платежи"), 2);
}

// The VAT invoice and the transfer document take the form of their date:
// before 1 July 2021 the older one (no line numbers, no shipping
// document), and before 1 July 2017 without the contract identifier.
TEST_P(FirmDocTest, FormsByTheDocumentDate)
{
    scene();
    const int client = addClient();
    struct Case {
        int kind;
        QDate date;
        const char* heading;  // the number of the text column
        bool numbered, identifierHidden;
    };
    // No converter: the transfer document counts one sheet without
    // rendering itself.
    ctx.setConverter(std::make_shared<office::Converter>(data.file(QStringLiteral("нет/soffice"))));
    const Case cases[] = {
        {2, QDate(2021, 7, 1), "1а", true, false},  {2, QDate(2021, 6, 30), "1", false, false},
        {2, QDate(2017, 7, 1), "1", false, false},  {2, QDate(2017, 6, 30), "1", false, true},
        {4, QDate(2021, 7, 1), "1а", true, false},  {4, QDate(2021, 6, 30), "1", false, false},
        {4, QDate(2017, 6, 30), "1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        TPDForm pd(ctx);
        direct(pd, client, 120000);
        pd.Invisible = false;
        const IssuedDocument r = pd.DIR_DOC(c.kind, 0, QString(), c.date);
        ASSERT_TRUE(r.issued);
        office::Workbook book = office::Workbook::open(r.file);
        office::Sheet& s = book.sheet(1);
        using namespace vatinvoice;
        EXPECT_EQ(s.text({15, ColText}), c.heading);
        EXPECT_EQ(s.text({LineRow, ColNumber}), c.numbered ? "1" : "");
        EXPECT_EQ(s.rowHidden(ContractIdRow2017), c.identifierHidden);
        // The identifier's label fits its box in either place.
        const Cell label = c.numbered ? Cell{9, 28} : Cell{ContractIdRow2017, 2};
        EXPECT_TRUE(s.text(label).startsWith(QStringLiteral("Идентификатор государственного контракта")));
        if (!c.identifierHidden) {
            EXPECT_GE(BoxHeight(s, label), BoxTextHeight(s, label));
        }
        EXPECT_EQ(s.text({LineRow, ColGross}), "1\u00a0200,00");
        EXPECT_EQ(s.text({TotalRow, ColVat}), "200,00");
        if (c.kind == 4 && c.date >= QDate(2021, 7, 1)) {
            EXPECT_EQ(s.text(Shipping), "№ п/п 1: № 1 от 01.07.2021");
        } else if (c.kind == 4) {
            EXPECT_EQ(s.text(Shipping), "—");  // the older form's contract identifier
        }
    }
}

// The older VAT invoice through the office converter: every requisite and
// amount on its one page.
TEST_P(FirmDocTest, PdfOfTheOlderVatInvoice)
{
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    if (server())
        GTEST_SKIP() << "converted on the file database";
    scene();
    TPDForm pd(ctx);
    pd.GetFirmAsClient(polus);
    direct(pd, pd.Client_ID, 120000, NdsApart);
    pd.Invisible = false;
    pd.ToSend = true;
    const IssuedDocument r = pd.DIR_DOC(2, 0, QString(), QDate(2021, 6, 30));
    ASSERT_EQ(r.outputError, "");
    ASSERT_EQ(QFileInfo(r.file).fileName(), "Счет-фактура № 1 от 30 июня 2021 г.pdf");
    EXPECT_EQ(test::pdfPages(r.file), 1);
    const QString text = test::pdfText(r.file).simplified();
    for (const char* part : {"СЧЕТ-ФАКТУРА №", "30 июня 2021 г.", "19 августа 2017 г. № 981", "Транспортные услуги",
                             "Без акциза", "20%", "1 000,00", "200,00", "1 200,00", "5001234567/500101001",
                             "7701234567/770101001", "Общество с ограниченной ответственностью", "«Полюс»",
                             "Идентификатор государственного", "контракта, договора (соглашения) (при наличии):", "Иванов И.И.", "Петрова П.П."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Документ об отгрузке"))) << text.toStdString();
}
