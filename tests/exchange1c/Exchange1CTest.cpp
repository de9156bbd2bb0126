// The exchange with the accounting program on both databases: the unload
// lists (INN and KPP apart, numbers with postfixes, tax texts, the trash
// left out, marks), the exports read back from their files (marks written
// only once a file is saved, the orders closed when so set, a transfer
// document doubled), the imports of counterparties (key before name, an
// empty key matching nothing, names compared without regard to case, a
// second import creating nothing) and of documents (the matching passes as
// a table, orders made for them, a duplicate refused before anything is
// made, one transaction per file).
#include "documents/DocumentsFixture.h"

#include "exchange1c/Exchange1C.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "support/Contender.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::exchange1c;
using db::Query;

// Gives each test an active firm with ID 1, the right to exchange and a ready Exchange1C, with
// short helpers for the rows that the lists, exports and imports read.
class Exchange1CTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because the updates and inserts below need its open database.
        DocumentsTest::SetUp();
        fillFirm();
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        // Without this right both the import and the export throw ExchangeError; the test of the
        // missing right takes it away again.
        ctx.rights().ACCESS_1C = true;
        ctx.session().UserID = 1;
        // The object is built once, yet tests change rights, options and the user's condition in
        // ctx afterwards and expect the next call to obey them, so these have to be read at the
        // time of the call.
        ex = std::make_unique<Exchange1C>(ctx);
    }
    // The exchange is given the firm by name, not by ID, so this text has to equal the name stored
    // in row 1 of Фирмы.
    QString firm() const { return QStringLiteral("ООО «Вектор»"); }
    // Returns the new client's ID. The key holds INN and KPP in one column, parted by a slash, as
    // in 7712345678/771201001; a key without a slash has no KPP. An inactive client counts as
    // deleted for the exchange.
    int client(const QString& name, const QString& key, bool active = true)
    {
        return insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), name},
                                                  {QStringLiteral("ИННКПП"), key},
                                                  {QStringLiteral("Группа_ID"), 0},
                                                  {QStringLiteral("Активно"), active ? yes() : no()}});
    }
    // Adds an order of the client starting at 9:00 on that day. The sum is in kopecks, so 500000
    // is 5000,00.
    int order(int who, std::int64_t kopecks, const QDate& day)
    {
        OrderPlan p;
        p.client = who;
        p.kopecks = kopecks;
        p.begin = QDateTime(day, QTime(9, 0));
        return addOrder(p);
    }
    // Adds a document of firm 1 dated 15.03.2023 and not paid at all. Kind 1 is an invoice, 3 an
    // act and 4 a transfer document; the sum is in kopecks. A test that needs another date or firm
    // updates the row or inserts its own.
    int document(int kind, int who, int number, const QString& postfix, std::int64_t kopecks, int tax)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind},
                                                  {QStringLiteral("Клиент_ID"), who},
                                                  {QStringLiteral("Плательщик_ID"), 0},
                                                  {QStringLiteral("Фир_ID"), 1},
                                                  {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("Постфикс"), postfix},
                                                  {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                  {QStringLiteral("СуммаДок"), money(kopecks)},
                                                  {QStringLiteral("СуммаОплач"), money(0)},
                                                  {QStringLiteral("Налог"), tax},
                                                  {QStringLiteral("ContractType"), 1}});
    }
    // The name is joined on without a separator, so data.path() has to end with one for the file
    // to land inside the folder.
    QString path(const QString& name) const { return data.path() + name; }
    // Mostly counts rows, but any query giving one integer will do; some tests read an order's
    // Счет_ID through it.
    int rows(const QString& sql) { return count(sql); }

    // The documents imported on another workstation (the right to exchange
    // granted) while this one holds what it has written; the result in into.
    std::unique_ptr<test::Contender> importElsewhere(const ReadDocument& d, DocumentImport& into)
    {
        // The document is copied into the lambda, but the result is held by reference: it has to
        // outlive the contender and may be read only after finish(). The import runs on the
        // contender's own context with a new Exchange1C, as the fixture's ex works on this side's
        // connection. No orders are made, since create is false.
        return std::make_unique<test::Contender>(tdb(), [this, d, &into](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_1C = true;
            into = Exchange1C(c).ImportDocuments(firm(), {d}, false);
        });
    }
    std::unique_ptr<Exchange1C> ex;
};

TEST_P(Exchange1CTest, ClientsListedExportedAndMarkedOnlyOnceSaved)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int south = client(QStringLiteral("ООО Юг & Ко"), QStringLiteral("5001000001"));
    // An inactive client, which must not appear: three are stored and two are listed.
    client(QStringLiteral("Закрытый"), QStringLiteral("1"), false);
    QList<ListRow> list = ex->Clients();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].cells[1], u"АО Север");
    EXPECT_EQ(list[0].cells[4], u"7712345678");
    EXPECT_EQ(list[0].cells[5], u"771201001");
    EXPECT_EQ(list[1].cells[5], u"0") << "a key without a slash has KPP 0";
    // Cell 17 carries the row's ID, by which the tests tell which record a listed row stands for.
    EXPECT_EQ(list[1].cells[17], QString::number(south));
    EXPECT_FALSE(list[0].exported);

    // A file that cannot be saved marks nothing.
    try {
        ex->ExportCounterparties(false, list, path(QStringLiteral("нет/такой/папки.xml")));
        ADD_FAILURE() << "saved";
    } catch (const ExchangeError& e) {
        // The exception is caught by hand, not with EXPECT_THROW, because its title is checked as
        // well.
        EXPECT_EQ(e.title(), u"Ошибка экспорта");
    }
    // A mark is looked up by the name of its list and the record's ID as text, so equal IDs in
    // different lists do not clash.
    EXPECT_FALSE(ex->IsMarked(QStringLiteral("Клиенты"), QString::number(north)));

    // The first argument chooses the side: false for clients, true for performers. The result is
    // the number of records written.
    EXPECT_EQ(ex->ExportCounterparties(false, list, path(QStringLiteral("clients.xml"))), 2);
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("clients.xml")));
    ASSERT_EQ(back.counterparties.size(), 2);
    EXPECT_EQ(back.counterparties[0][C_KPP], u"771201001");
    // The ampersand has a meaning of its own in XML, so reading the name back unchanged shows that
    // it is escaped on writing and restored on reading.
    EXPECT_EQ(back.counterparties[1][C_Name], u"ООО Юг & Ко");
    EXPECT_EQ(back.counterparties[1][C_KPP], QString()) << "KPP 0 is written empty";
    list = ex->Clients();
    EXPECT_TRUE(list[0].exported && list[1].exported);
    // A successful export also remembers its file path in the settings, so it can be offered
    // again.
    EXPECT_EQ(ex->LoadSettings().cltUnload, path(QStringLiteral("clients.xml")));
    // The export leaves one entry in the protocol with the number written, 2 here; the failed
    // attempt above has left none with this text.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Протокол where Действие='1С-обмен: Выгрузка клиентов (2)'")), 1);
}

TEST_P(Exchange1CTest, DocumentsListedAndExportedWithTheirOrdersClosed)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    // The three documents cover the ways a number is put together: 15 with postfix "а" gives 15а,
    // 0 with "Б-2" gives Б-2 alone, and 16 has no postfix.
    const int invoice = document(1, north, 15, QStringLiteral("а"), 800000, 20);
    const int act = document(3, north, 0, QStringLiteral("Б-2"), 300000, 0);
    const int upd = document(4, north, 16, QString(), 500000, 20);
    const int o1 = order(north, 500000, QDate(2023, 3, 14));
    const int o2 = order(north, 300000, QDate(2023, 3, 15));
    // The two orders add up to the invoice: 5000,00 and 3000,00 make 8000,00.
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Счет_ID"), invoice}});
    // The second order belongs to the invoice and the act at once; through it the act learns which
    // invoice it goes with.
    update(QStringLiteral("Заказы"), o2, {{QStringLiteral("Счет_ID"), invoice}, {QStringLiteral("Акт_ID"), act}});
    // The contract has type 1, the same as ContractType of the documents, and belongs to the same
    // client and firm; this ties it to the invoice, which names its number and date in the file.
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), north}, {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Договор"), 12}, {QStringLiteral("Literal"), QString()},
                                        {QStringLiteral("Тип"), 1}, {QStringLiteral("ДатаДоговора"), at(2023, 1, 10)}});
    // Another firm's document and one outside the period are not listed.
    insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Клиент_ID"), north},
                                       {QStringLiteral("Фир_ID"), 2}, {QStringLiteral("НомерДок"), 1},
                                       {QStringLiteral("ДатаДок"), at(2023, 3, 15)}, {QStringLiteral("Налог"), 20}});
    const int late = document(1, north, 99, QString(), 100, 20);
    // 1 April is the first day after the period asked for, which ends on 31 March.
    update(QStringLiteral("Платежи"), late, {{QStringLiteral("ДатаДок"), at(2023, 4, 1)}});

    const QList<ListRow> list = ex->Documents(ex->FirmId(firm()), QDate(2023, 3, 1), QDate(2023, 3, 31));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].cells[2], u"15а");
    EXPECT_EQ(list[0].cells[3], u"Счет");
    EXPECT_EQ(list[0].cells[5], u"8000,00");
    // A rate of 20 is listed as the bare number, while a rate of 0 is listed with a percent sign.
    EXPECT_EQ(list[0].cells[7], u"20");
    EXPECT_EQ(list[1].cells[2], u"Б-2") << "number 0 shows the postfix alone";
    EXPECT_EQ(list[1].cells[7], u"0%");
    EXPECT_EQ(list[2].cells[3], u"УПД");
    EXPECT_EQ(list[2].cells[8], u"7712345678/771201001");

    // Both options are switched on after the list was read and before the export, as it is the
    // export that obeys them.
    ctx.options().system.UnloadBlockOrder = true;
    ctx.options().system.UPDDoubleDocument = true;
    EXPECT_EQ(ex->ExportDocuments(firm(), QStringLiteral("КВ-"), true, list, path(QStringLiteral("docs.xml"))), 4)
        << "the transfer document with VAT counts twice";
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("docs.xml")));
    // Three listed rows become four documents: the invoice, the act, and the transfer document
    // written once as kind 2 and once as kind 3.
    ASSERT_EQ(back.fullDocuments.size(), 4);
    const ExchangeDocument& inv = back.fullDocuments[0];
    // The number in the file is the prefix, the number and the postfix run together: КВ-, 15 and
    // а.
    EXPECT_EQ(inv.number, u"КВ-15а");
    // The key stored as 7712345678/771201001 is taken apart at the slash for the file, whereas the
    // list shows it whole.
    EXPECT_EQ(inv.payerInn, u"7712345678");
    EXPECT_EQ(inv.payerKpp, u"771201001");
    EXPECT_EQ(inv.contractNumber, u"12");
    EXPECT_EQ(inv.contractDate, u"10.01.2023");
    ASSERT_EQ(inv.lines.size(), 2) << "one line an order";
    EXPECT_EQ(inv.lines[0].sum, u"5000,00");
    EXPECT_EQ(inv.lines[1].sum, u"3000,00");
    EXPECT_EQ(inv.lines[0].service, u"Транспортные услуги");
    EXPECT_EQ(back.fullDocuments[1].byInvoice, u"15а") << "the act names the invoice of its orders";
    ASSERT_EQ(back.fullDocuments[2].kind, 2);
    ASSERT_EQ(back.fullDocuments[3].kind, 3);
    EXPECT_EQ(back.fullDocuments[3].lines.size(), 1) << "a document without orders: one line of its total";
    EXPECT_EQ(back.fullDocuments[3].lines[0].sum, u"5000,00");
    // Both orders hang on the exported invoice, so UnloadBlockOrder closes both.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Заказы where CloseOrder<>0")), 2);
    // The transfer document is one record with one mark, although it went out as two documents.
    EXPECT_TRUE(ex->IsMarked(QStringLiteral("ПД"), QString::number(upd)));
    // The prefix given to the export is kept for the firm and can be read back later.
    EXPECT_EQ(ex->Prefix(firm()), u"КВ-");
}

TEST_P(Exchange1CTest, PurchasesOfOrdersLeaveTheTrashOut)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678"));
    // The performer works with VAT, as ИспБезНДС is not set, so the rate in the list follows from
    // the date of the order.
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("500100000001/500101001")},
                                                              {QStringLiteral("ИспБезНДС"), no()},
                                                              {QStringLiteral("Активно"), yes()}});
    const int o1 = order(north, 500000, QDate(2023, 3, 14));
    const int trash = order(north, 500000, QDate(2023, 3, 14));
    // The last day of 2018 lies just before the VAT rate rose from 18 to 20 per cent, so this
    // order shows the old rate.
    const int old = order(north, 500000, QDate(2018, 12, 31));
    for (int o : {o1, trash, old})
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ФирмаИсп_ID"), 1}});
    // An order in the trash keeps its client with the sign turned round; nothing else about it
    // changes, so only the negative ID can keep it off the list.
    update(QStringLiteral("Заказы"), trash, {{QStringLiteral("Клиент_ID"), -north}});
    // Gives every order the same performer's sum, so a trashed or old order that slipped in could
    // not be missed for lack of a price.
    Query(db(), QStringLiteral("update Оплата set СуммаИсполнителю=4000")).exec();
    QList<ListRow> list = ex->Purchases(1, QDate(2023, 3, 1), QDate(2023, 3, 31), AllOrders, false);
    // Of three orders one is left: the trashed one is skipped and the one of 2018 lies outside
    // March 2023.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].cells[11], QString::number(o1));
    EXPECT_EQ(list[0].cells[6], u"20");
    EXPECT_EQ(list[0].cells[4], u"4000,00");
    // value() gives an empty default where the list or the cells are too short, so a missing row
    // fails the comparison and does not end the program.
    EXPECT_EQ(ex->Purchases(1, QDate(2018, 12, 1), QDate(2018, 12, 31), AllOrders, false).value(0).cells.value(6), u"18");

    // The kind of purchases passed here, AllOrders, has to be the one the list was read with,
    // because a row's ID means an order in one case and a performer's act in the other.
    EXPECT_EQ(ex->ExportPurchases(firm(), QString(), false, AllOrders, list, path(QStringLiteral("buy.xml"))), 1);
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("buy.xml")));
    ASSERT_EQ(back.purchases.size(), 1);
    EXPECT_EQ(back.purchases[0].supplierKpp, u"500101001");
    EXPECT_EQ(back.purchases[0].lines.value(0).service, u"Аренда транспорта");
    EXPECT_EQ(back.purchases[0].lines.value(0).sum, u"4000,00");
    // The list is read anew, since the rows read before the export still carry the old state of
    // their mark.
    EXPECT_TRUE(ex->Purchases(1, QDate(2023, 3, 1), QDate(2023, 3, 31), AllOrders, false)[0].exported);
}

TEST_P(Exchange1CTest, ExportTakesDocumentsAsTheyAreNowNotAsListed)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int south = client(QStringLiteral("ООО Юг"), QStringLiteral("5001000001"));
    const int gone = document(1, north, 15, QString(), 800000, 20);
    const int recounted = document(1, north, 16, QString(), 500000, 20);
    // This list is a snapshot: its cells keep the old number, sum, client and date whatever
    // happens to the rows afterwards.
    const QList<ListRow> list = ex->Documents(ex->FirmId(firm()), QDate(2023, 3, 1), QDate(2023, 3, 31));
    ASSERT_EQ(list.size(), 2);

    // Meanwhile, on another workstation.
    Query(db(), QStringLiteral("delete from Платежи where ID=%1").arg(gone)).exec();
    // Number, sum, client and date all change, so each check of the file below would fail if that
    // value came from the list.
    update(QStringLiteral("Платежи"), recounted, {{QStringLiteral("СуммаДок"), money(650000)},
                                                  {QStringLiteral("НомерДок"), 17},
                                                  {QStringLiteral("Клиент_ID"), south},
                                                  {QStringLiteral("ДатаДок"), at(2023, 3, 20)}});

    // Two rows are handed over and one is written, because the deleted document can no longer be
    // found by its ID.
    EXPECT_EQ(ex->ExportDocuments(firm(), QString(), false, list, path(QStringLiteral("docs.xml"))), 1);
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("docs.xml")));
    ASSERT_EQ(back.fullDocuments.size(), 1) << "a deleted document is not exported";
    const ExchangeDocument& d = back.fullDocuments[0];
    EXPECT_EQ(d.number, u"17");
    EXPECT_EQ(d.date, u"20.03.2023");
    EXPECT_EQ(d.total, u"6500,00");
    EXPECT_EQ(d.payer, u"ООО Юг");
    // The payer's INN has to follow the new client too, not just the name.
    EXPECT_EQ(d.payerInn, u"5001000001");
    ASSERT_EQ(d.lines.size(), 1);
    // The document has no orders, so its single line takes the total, and it has to be the new
    // total of 6500,00.
    EXPECT_EQ(d.lines[0].sum, u"6500,00");
    // No mark may be left for a document that was listed but never reached the file.
    EXPECT_FALSE(ex->IsMarked(QStringLiteral("ПД"), QString::number(gone)));
    EXPECT_TRUE(ex->IsMarked(QStringLiteral("ПД"), QString::number(recounted)));
}

TEST_P(Exchange1CTest, ExportTakesPurchasesAsTheyAreNowNotAsListed)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678"));
    // Adds an active performer with VAT; the key without a slash is an INN alone.
    const auto worker = [&](const QString& name, const QString& key) {
        return insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), name},
                                                      {QStringLiteral("ИспИННКПП"), key},
                                                      {QStringLiteral("ИспБезНДС"), no()},
                                                      {QStringLiteral("Активно"), yes()}});
    };
    const int petrov = worker(QStringLiteral("ИП Петров"), QStringLiteral("500100000001"));
    const int ivanov = worker(QStringLiteral("ИП Иванов"), QStringLiteral("500100000002"));
    // Adds an act of the performer Петров, dated 15.03.2023, to the table of the performers'
    // documents, which is apart from that of the clients' documents.
    const auto act = [&](int number, std::int64_t kopecks) {
        return insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 3},
                                                     {QStringLiteral("Исполнитель_ID"), petrov},
                                                     {QStringLiteral("Фир_ID"), 1},
                                                     {QStringLiteral("НомерДок"), number},
                                                     {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                     {QStringLiteral("СуммаДок"), money(kopecks)},
                                                     {QStringLiteral("Налог"), 20}});
    };
    const int gone = act(5, 400000);
    const int recounted = act(6, 300000);
    const int o1 = order(north, 500000, QDate(2023, 3, 14));
    const int o2 = order(north, 500000, QDate(2023, 3, 15));
    // Each order points to the act that covers it, as purchases by acts are reached through the
    // orders' ИспАкт_ID.
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("ИспАкт_ID"), gone}});
    update(QStringLiteral("Заказы"), o2, {{QStringLiteral("ИспАкт_ID"), recounted}});
    // With Acts each row stands for a performer's act, not for an order, so its ID belongs to
    // ИспПлатежи.
    const QList<ListRow> acts = ex->Purchases(1, QDate(2023, 3, 1), QDate(2023, 3, 31), Acts, false);
    ASSERT_EQ(acts.size(), 2);

    Query(db(), QStringLiteral("delete from ИспПлатежи where ID=%1").arg(gone)).exec();
    // The act is moved to the other performer as well, so the supplier's name and INN in the file
    // show whether they were read anew.
    update(QStringLiteral("ИспПлатежи"), recounted, {{QStringLiteral("СуммаДок"), money(350000)},
                                                     {QStringLiteral("НомерДок"), 7},
                                                     {QStringLiteral("Исполнитель_ID"), ivanov}});
    EXPECT_EQ(ex->ExportPurchases(firm(), QString(), false, Acts, acts, path(QStringLiteral("buy.xml"))), 1);
    ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("buy.xml")));
    ASSERT_EQ(back.purchases.size(), 1) << "a deleted act is not exported";
    EXPECT_EQ(back.purchases[0].number, u"7");
    EXPECT_EQ(back.purchases[0].total, u"3500,00");
    EXPECT_EQ(back.purchases[0].supplier, u"ИП Иванов");
    EXPECT_EQ(back.purchases[0].supplierInn, u"500100000002");
    // Acts are marked under ПоступлениеПД and orders under ПоступлениеЗаказ, so an act and an
    // order with equal IDs keep separate marks.
    EXPECT_FALSE(ex->IsMarked(QStringLiteral("ПоступлениеПД"), QString::number(gone)));
    EXPECT_TRUE(ex->IsMarked(QStringLiteral("ПоступлениеПД"), QString::number(recounted)));

    // An order put into the trash meanwhile is not exported either.
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Исполнитель_ID"), petrov}, {QStringLiteral("ФирмаИсп_ID"), 1}});
    // Only the first order has been given a performer and a firm, so only it is listed; the second
    // has nothing but its act.
    const QList<ListRow> orders = ex->Purchases(1, QDate(2023, 3, 1), QDate(2023, 3, 31), AllOrders, false);
    ASSERT_EQ(orders.size(), 1);
    // The order goes into the trash between the listing and the export, by the sign of its
    // client's ID alone.
    update(QStringLiteral("Заказы"), o1, {{QStringLiteral("Клиент_ID"), -north}});
    EXPECT_EQ(ex->ExportPurchases(firm(), QString(), false, AllOrders, orders, path(QStringLiteral("buy2.xml"))), 0);
    // Nothing was written for the order, so it stays unmarked and would be offered again once
    // taken out of the trash.
    EXPECT_FALSE(ex->IsMarked(QStringLiteral("ПоступлениеЗаказ"), QString::number(o1)));
}

// A firm's name may end (or begin) with a blank as typed in its card; its
// number prefix is still remembered, and its documents and purchases are
// exported.
TEST_P(Exchange1CTest, AFirmNamedWithATrailingBlankExportsAndKeepsItsPrefix)
{
    // The same name with the blank is passed to each call below, as a caller would pass it
    // straight from the firm's card.
    const QString spaced = firm() + QStringLiteral(" ");
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Firm"), spaced}});
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    document(1, north, 15, QString(), 800000, 20);
    // The firm has to be found with the blank in its name; a failed search would leave the lists
    // below without their firm.
    const int firmId = ex->FirmId(spaced);
    ASSERT_EQ(firmId, 1);
    const QList<ListRow> list = ex->Documents(firmId, QDate(2023, 3, 1), QDate(2023, 3, 31));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(ex->ExportDocuments(spaced, QStringLiteral("КВ-"), false, list, path(QStringLiteral("docs.xml"))), 1);
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("docs.xml")));
    ASSERT_EQ(back.fullDocuments.size(), 1);
    EXPECT_EQ(back.fullDocuments[0].number, u"КВ-15");
    EXPECT_EQ(ex->Prefix(spaced), u"КВ-") << "the prefix is read back for the firm";

    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                              {QStringLiteral("ИспИННКПП"), QStringLiteral("500100000001")},
                                                              {QStringLiteral("ИспБезНДС"), no()},
                                                              {QStringLiteral("Активно"), yes()}});
    const int o = order(north, 500000, QDate(2023, 3, 14));
    update(QStringLiteral("Заказы"), o, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("ФирмаИсп_ID"), 1}});
    const QList<ListRow> orders = ex->Purchases(firmId, QDate(2023, 3, 1), QDate(2023, 3, 31), AllOrders, false);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(ex->ExportPurchases(spaced, QStringLiteral("П-"), false, AllOrders, orders, path(QStringLiteral("buy.xml"))), 1);
    // One prefix is kept for each firm and shared by documents and purchases: П- from this export
    // has replaced КВ- from the one before.
    EXPECT_EQ(ex->Prefix(spaced), u"П-");
    EXPECT_TRUE(ex->IsMarked(QStringLiteral("ПоступлениеЗаказ"), QString::number(o)));
}

TEST_P(Exchange1CTest, ExportTakesCounterpartiesAsTheyAreNowNotAsListed)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int south = client(QStringLiteral("ООО Юг"), QStringLiteral("5001000001"));
    const QList<ListRow> list = ex->Clients();
    ASSERT_EQ(list.size(), 2);
    // Both the name and the second half of the key change, so the file shows whether either was
    // taken from the list.
    update(QStringLiteral("Клиенты"), north, {{QStringLiteral("Организация"), QStringLiteral("АО Север-2")},
                                              {QStringLiteral("ИННКПП"), QStringLiteral("7712345678/771201002")}});
    // Clients are taken out of use by clearing Активно, not by deleting the row, so finding the
    // row by its ID is not enough for the export.
    update(QStringLiteral("Клиенты"), south, {{QStringLiteral("Активно"), no()}});
    EXPECT_EQ(ex->ExportCounterparties(false, list, path(QStringLiteral("clients.xml"))), 1);
    const ExchangeFile back = Exchange1C::ReadFile(path(QStringLiteral("clients.xml")));
    ASSERT_EQ(back.counterparties.size(), 1) << "a client deleted meanwhile is not exported";
    EXPECT_EQ(back.counterparties[0][C_Name], u"АО Север-2");
    EXPECT_EQ(back.counterparties[0][C_KPP], u"771201002");
    EXPECT_TRUE(ex->IsMarked(QStringLiteral("Клиенты"), QString::number(north)));
    EXPECT_FALSE(ex->IsMarked(QStringLiteral("Клиенты"), QString::number(south)));
}

TEST_P(Exchange1CTest, CounterpartiesMatchedByKeyThenNameAndNeverTwice)
{
    // The three clients stand for three ways of matching: by key, by name where no key is stored,
    // and not at all because the client is inactive.
    const int byKey = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int byName = client(QStringLiteral("ООО Юг"), QString());
    const int closed = client(QStringLiteral("ЗАО Закрыто"), QStringLiteral("3003003003"), false);
    // Builds one record of the file. Each gets a bank name of 300 letters, longer than the column
    // keeps, so that every record made or updated has to be cut.
    const auto row = [](const QString& name, const QString& inn, const QString& kpp, const QString& group) {
        Counterparty c;
        c[C_Name] = name;
        c[C_INN] = inn;
        c[C_KPP] = kpp;
        c[C_Group] = group;
        c[C_BankName] = QString(300, u'Б');
        return c;
    };
    // The order of the records matters: the last one can match by name only if the record before
    // it is already stored when its turn comes.
    const QList<Counterparty> file = {
        row(QStringLiteral("Север (новое имя)"), QStringLiteral("7712345678"), QStringLiteral("771201001"), QStringLiteral("А")),
        row(QStringLiteral("ооо юг"), QString(), QString(), QStringLiteral("А")),         // empty key: by name, any case
        row(QStringLiteral("ЗАО Закрыто"), QStringLiteral("3003003003"), QString(), {}),   // inactive: a new one
        row(QStringLiteral("ИП Новый"), QStringLiteral("4004004004"), QString(), {}),
        row(QStringLiteral("ИП НОВЫЙ"), QString(), QString(), {}),                         // the row above, once made
    };
    // Updating is off, so the three records that find a client change nothing. Added are ЗАО
    // Закрыто, whose stored namesake is inactive, and ИП Новый.
    const CounterpartyImport first = ex->ImportCounterparties(false, file, false);
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.updated, 0);
    // The inactive client stays as it was, and a new active one with the same name stands beside
    // it.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты where Организация='ЗАО Закрыто'")), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Группы where Наименование=''")), 1) << "one group for every empty category";
    // An empty category still puts the new client into a group, so Группа_ID is not left at 0.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты where ИННКПП='4004004004' and Группа_ID>0")), 1);
    Query bank(db(), QStringLiteral("select Банк from Клиенты where ИННКПП='4004004004'"));
    bank.open();
    EXPECT_EQ(bank.str(QStringLiteral("Банк")).size(), 225) << "the bank name is cut to what is kept";

    // Again with updating: the matches take the file's values, nothing is made.
    const CounterpartyImport second = ex->ImportCounterparties(false, file, true);
    EXPECT_EQ(second.added, 0);
    // All five records find a client now, among them the two made by the first import, so five are
    // updated although only four different clients are touched.
    EXPECT_EQ(second.updated, 5);
    // The client matched by key takes the new name, which shows that the key is tried before the
    // name.
    Query n(db(), QStringLiteral("select Организация from Клиенты where ID=:ID"));
    n.bind(QStringLiteral("ID"), byKey).open();
    EXPECT_EQ(n.str(QStringLiteral("Организация")), u"Север (новое имя)");
    Query s(db(), QStringLiteral("select Организация from Клиенты where ID=:ID"));
    s.bind(QStringLiteral("ID"), byName).open();
    EXPECT_EQ(s.str(QStringLiteral("Организация")), u"ооо юг");
    // The three clients there at the start and the two made by the first import; the second import
    // has added none.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты")), 5);
    // The inactive client's ID is not needed by any check, and the macro keeps the compiler from
    // warning about it.
    Q_UNUSED(closed);

    // Performers have no group.
    EXPECT_EQ(ex->ImportCounterparties(true, {row(QStringLiteral("ИП Петров"), QStringLiteral("1"), {}, QStringLiteral("Город"))}, false).added, 1);
    // With the first argument true the record goes to Исполнители and its own columns; the group
    // Город given in the record has nowhere to go there.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Исполнители where Исполнитель='ИП Петров' and ИспИННКПП='1'")), 1);
}

TEST_P(Exchange1CTest, CounterpartyImportLeavesClientsOutsideTheUsersScopeAlone)
{
    const int mine = client(QStringLiteral("АО Свой"), QStringLiteral("1111111111"));
    const int other = client(QStringLiteral("АО Чужой"), QStringLiteral("2222222222"));
    update(QStringLiteral("Клиенты"), mine, {{QStringLiteral("Manager_ID"), 1}});
    update(QStringLiteral("Клиенты"), other, {{QStringLiteral("Manager_ID"), 2}});
    // The condition is a piece of SQL to be added to a query's own conditions, which is why it
    // starts with "and". It lets the user see clients of manager 1 or -1, so the client of manager
    // 2 is out of reach.
    ctx.session().UserCond = QStringLiteral("and (Manager_ID=1 or Manager_ID=-1)");
    Counterparty a;
    a[C_Name] = QStringLiteral("АО Свой (новое)");
    a[C_INN] = QStringLiteral("1111111111");
    // The second record matches a client of another manager by its key, with a new name by which
    // any change would be seen.
    Counterparty b;
    b[C_Name] = QStringLiteral("АО Чужой (новое)");
    b[C_INN] = QStringLiteral("2222222222");
    const CounterpartyImport r = ex->ImportCounterparties(false, {a, b}, true);
    // Matching looks at all the clients while updating keeps to the user's scope. With the scope
    // applied to the matching as well, the second record would find nobody and be added again.
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.added, 0) << "a client outside the scope is not made twice";
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты where Организация='АО Свой (новое)'")), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты where Организация='АО Чужой'")), 1)
        << "a client the user does not see keeps its values";
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Клиенты")), 2);
}

namespace {

// Builds an invoice as it would be read from a file: sums and the date are still text, and the
// payer is given by both name and key. The default date puts it in March 2023, the month the
// orders of most tests fall in.
ReadDocument doc(const QString& number, const QString& total, const QStringList& sums, const QString& date = QStringLiteral("15.03.2023"))
{
    ReadDocument d;
    d.kind = 1;
    d.number = number;
    d.date = date;
    d.payer = QStringLiteral("АО Север");
    d.payerKey = QStringLiteral("7712345678/771201001");
    d.total = total;
    d.sums = sums;
    d.tax = QStringLiteral("20");
    return d;
}

}  // namespace

TEST_P(Exchange1CTest, DocumentsBoundToOrdersByTheThreePasses)
{
    // One row of the table. The orders are pairs of a sum in kopecks and a day; bound lists their
    // positions in that list, as their IDs are not known until they are stored.
    struct Case {
        const char* what;
        QList<QPair<std::int64_t, QDate>> orders;
        ReadDocument d;
        bool create;
        bool taken;
        QList<int> bound;  // indexes of the orders bound
        int made;          // orders made
    };
    // March is the month of the document, dated 15.03.2023, and February is the month before it.
    const QDate march(2023, 3, 10), february(2023, 2, 10);
    // Order sums are in kopecks and document sums in roubles, so 30000 matches "300". Lines are
    // matched only within the document's month, all or none: in the third case 300 finds an order,
    // but 400 has one only in February, nothing equals 700, and so the document is refused with no
    // order bound. The total is not held to the month: in the last case an order of 700 from
    // February is taken. A document without lines is stored even when it has no order.
    const QList<Case> cases = {
        {"each line by an order of the month", {{30000, march}, {40000, march}}, doc(QStringLiteral("1"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), false, true, {0, 1}, 0},
        {"the total by one order", {{70000, march}}, doc(QStringLiteral("2"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), false, true, {0}, 0},
        {"a line of another month", {{30000, march}, {40000, february}}, doc(QStringLiteral("3"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), false, false, {}, 0},
        {"orders made for the lines", {}, doc(QStringLiteral("4"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), true, true, {}, 2},
        {"no lines and no order", {}, doc(QStringLiteral("5"), QStringLiteral("700"), {}), false, true, {}, 0},
        {"the later of two of the total", {{70000, march}, {70000, QDate(2023, 3, 12)}}, doc(QStringLiteral("6"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), false, true, {0}, 0},
        {"the total in another month", {{70000, february}}, doc(QStringLiteral("7"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")}), false, true, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so orders, payments, documents and clients are emptied
        // each time; an order left by one case could be bound in the next.
        Query(db(), QStringLiteral("delete from Заказы")).exec();
        Query(db(), QStringLiteral("delete from Оплата")).exec();
        Query(db(), QStringLiteral("delete from Платежи")).exec();
        Query(db(), QStringLiteral("delete from Клиенты")).exec();
        // The client was deleted with the rest, so it is made again and gets its ID anew for the
        // orders of this case.
        const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
        // Orders made by an import need a vehicle and a default source to refer to. The tests that
        // let orders be made add both, while those that only bind do without.
        insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}, {QStringLiteral("Активно"), yes()}});
        insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")},
                                             {QStringLiteral("Умолчание"), yes()}, {QStringLiteral("Active"), yes()}});
        // The IDs are kept in the order of c.orders, so a position in bound leads to the right
        // one.
        QList<int> ids;
        for (const auto& [sum, day] : c.orders)
            ids << order(north, sum, day);
        const DocumentImport r = ex->ImportDocuments(firm(), {c.d}, c.create);
        // A document is either added or refused, never both, so one flag settles the two counts.
        EXPECT_EQ(r.added, c.taken ? 1 : 0);
        EXPECT_EQ(r.refused.size(), c.taken ? 0 : 1);
        // Sorted by ID, which is the order of making, so that the result can be compared with the
        // expected list directly.
        Query bound(db(), QStringLiteral("select ID from Заказы where Счет_ID<>0 order by ID"));
        bound.open();
        QList<int> got;
        for (; !bound.eof(); bound.next())
            got << bound.integer(QStringLiteral("ID"));
        QList<int> want;
        // The case is recognised by its text, which has to match the one in the table. Its own
        // bound is not used: of two orders of 700 the one of 12 March, ids[1], is expected and not
        // the one of 10 March.
        if (c.what == std::string_view("the later of two of the total"))
            want = {ids[1]};
        else
            for (int i : c.bound)
                want << ids[i];
        // The IDs of orders made by the import cannot be known beforehand, so in that case only
        // their number is compared.
        if (c.made == 0)
            EXPECT_EQ(got, want);
        else
            EXPECT_EQ(got.size(), c.made);
        // Orders may grow only by the ones meant to be made; a refused document leaves neither an
        // order nor a document behind.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Заказы")), int(c.orders.size()) + c.made);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Платежи")), c.taken ? 1 : 0);
    }
}

TEST_P(Exchange1CTest, SecondImportOfADocumentMakesNothing)
{
    // The letters differ in case from the payer "АО Север" of the document, and the key is cleared
    // below, so only a comparison without regard to case can find this client.
    const int north = client(QStringLiteral("Ао СЕВЕР"), QStringLiteral("7712345678/771201001"));
    insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}, {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")},
                                         {QStringLiteral("Умолчание"), yes()}, {QStringLiteral("Active"), yes()}});
    // The sums are written with a decimal comma here and as whole numbers in the other tests; both
    // have to be read.
    ReadDocument d = doc(QStringLiteral("15"), QStringLiteral("700,00"), {QStringLiteral("300,00"), QStringLiteral("400,00")});
    d.payerKey.clear();  // the client by its name, whatever the case
    d.contractNumber = QStringLiteral("12");
    d.contractDate = QStringLiteral("10.01.2023");
    // The contract agrees with the document in number 12 and date 10.01.2023. Its type is 2, and
    // the stored document has to take over that type.
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), north}, {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Договор"), 12}, {QStringLiteral("Literal"), QString()},
                                        {QStringLiteral("Тип"), 2}, {QStringLiteral("ДатаДоговора"), at(2023, 1, 10)}});
    const DocumentImport first = ex->ImportDocuments(firm(), {d}, true);
    EXPECT_EQ(first.added, 1);
    // No order existed, so one is made for each line, 300 and 400.
    EXPECT_EQ(first.orders.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Платежи where НомерДок=15 and ContractType=2 and Налог=20")), 1);
    // The two orders made share one contact person of the client; a second is not added for the
    // second order.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Заказчики where ФИО='Контактное лицо'")), 1);
    const DocumentImport second = ex->ImportDocuments(firm(), {d}, true);
    // The same document with the same arguments: it is now found by its number and reported as a
    // duplicate before any order is made for it.
    EXPECT_EQ(second.added, 0);
    ASSERT_EQ(second.duplicates.size(), 1);
    EXPECT_EQ(second.duplicates[0], u"<b>Счет № 15</b> уже существует.");
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Заказы")), 2) << "no order is made for a duplicate";

    // A client nobody knows: passed over, nothing written.
    ReadDocument stranger = doc(QStringLiteral("16"), QStringLiteral("1"), {});
    // Both the name and the key are replaced, as either of them would be enough to find a client.
    // Although create is true, that covers orders only and makes no client.
    stranger.payer = QStringLiteral("Незнакомец");
    stranger.payerKey = QStringLiteral("999");
    EXPECT_EQ(ex->ImportDocuments(firm(), {stranger}, true).added, 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Платежи")), 1);
}

// The orders made for an invoice's lines are not paid yet: their client,
// performer and dispatcher paid marks are written as not set, as for an
// order made in the order window, and not left empty.
TEST_P(Exchange1CTest, OrdersMadeForAnInvoiceAreMarkedNotPaid)
{
    client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Газель")}, {QStringLiteral("Активно"), yes()}});
    insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")},
                                         {QStringLiteral("Умолчание"), yes()}, {QStringLiteral("Active"), yes()}});
    // No order is stored beforehand, so both lines get orders of their own and Оплата holds
    // nothing but their rows.
    const DocumentImport r = ex->ImportDocuments(firm(), {doc(QStringLiteral("21"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")})}, true);
    ASSERT_EQ(r.orders.size(), 2);
    // A comparison with an empty value is not true in SQL, so a row with any of the three marks
    // left empty is not counted and N falls below 2.
    Query q(db(), QStringLiteral("select count(*) as N from Оплата where ОплатаКлиента=:Нет and ОплатаИсполнителю=:Нет"
                                 " and ОплатаДиспетчеру=:Нет"));
    q.bind(QStringLiteral("Нет"), no()).open();
    EXPECT_EQ(q.integer(QStringLiteral("N")), 2);
    // Two rows in all, so the count above has left none out.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Оплата")), 2);
}

// An invoice bound to orders paid before the import: its paid sum is what
// they were paid, on the last day they were paid, not on the import's day.
TEST_P(Exchange1CTest, AnImportedInvoiceIsPaidOnTheDaysItsOrdersWerePaid)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    // The first order will be paid in full and the second in part, to cover both places where a
    // client's payment is kept.
    const int paid = order(north, 30000, QDate(2023, 3, 10));
    const int part = order(north, 40000, QDate(2023, 3, 11));
    // A full payment is a mark and a date in the order's row of Оплата; the amount is then the
    // order's own sum, 300.
    Query p(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:Д where Заказ_ID=:О"));
    p.bind(QStringLiteral("Да"), yes()).bind(QStringLiteral("Д"), at(2023, 3, 20)).bind(QStringLiteral("О"), paid).exec();
    // A part payment is a row of its own with its sum and day: 100 of the 400, on 25 March.
    insert(QStringLiteral("ЧастОпл"), {{QStringLiteral("Заказ_ID"), part},
                                       {QStringLiteral("ЧастОплСум"), money(10000)},
                                       {QStringLiteral("ЧастОплДата"), at(2023, 3, 25)}});
    const DocumentImport r =
        ex->ImportDocuments(firm(), {doc(QStringLiteral("21"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")})}, false);
    ASSERT_EQ(r.added, 1);
    Query s(db(), QStringLiteral("select СуммаОплач, ДатаОплСч from Платежи where НомерДок=21"));
    s.open();
    ASSERT_FALSE(s.eof());
    // 300 paid in full and 100 paid in part make 400, out of the document's 700.
    EXPECT_EQ(s.money(QStringLiteral("СуммаОплач")), Money::fromDouble(400));
    // The later of the two days, 20 and 25 March, is the one that counts.
    EXPECT_EQ(s.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2023, 3, 25));
}

// One document file imported on two workstations at the same moment: the
// second waits for the first, finds its document stored and refuses it as
// existing, so the invoice is entered once and its orders stay bound to it.
TEST_P(Exchange1CTest, ADocumentImportedOnTwoWorkstationsAtOnceIsEnteredOnce)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int o1 = order(north, 30000, QDate(2023, 3, 10));
    const int o2 = order(north, 40000, QDate(2023, 3, 11));
    const ReadDocument d = doc(QStringLiteral("15"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")});
    // A third connection is needed to watch: this side is inside its transaction, and the other is
    // the one that waits.
    auto observer = tdb().openSecond();
    DocumentImport second;
    {
        // The import ends inside this outer transaction, so what it wrote and locked stays held
        // until the commit below, just as if it were still running.
        db::Transaction hold(ctx.db());
        ASSERT_EQ(ex->ImportDocuments(firm(), {d}, false).added, 1);
        const auto other = importElsewhere(d, second);
        // Checked before the commit: without it the second import might simply start late, and the
        // test would pass without the two ever meeting.
        EXPECT_TRUE(other->waitUntilBlocked(*observer));
        hold.commit();
        // The second import has to be over before its result is read, and an error thrown in it
        // comes out here.
        ASSERT_NO_THROW(other->finish());
    }
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.duplicates.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Платежи where НомерДок=15")), 1);
    // The smallest ID is that of the invoice stored first. Had the second import stored one too,
    // the orders might be bound to that one, and the check below would show it.
    Query first(db(), QStringLiteral("select min(ID) as ID from Платежи"));
    first.open();
    const int invoice = first.integer(QStringLiteral("ID"));
    Query bound(db(), QStringLiteral("select count(*) as N from Заказы where Счет_ID=:S and ID in (:A, :B)"));
    bound.bind(QStringLiteral("S"), invoice).bind(QStringLiteral("A"), o1).bind(QStringLiteral("B"), o2).open();
    EXPECT_EQ(bound.integer(QStringLiteral("N")), 2) << "the orders stay bound to the invoice entered";
}

// An order bound to an invoice on another workstation while a documents
// file is imported: the import waits for that invoice to be stored and
// leaves the order to it (the document, short of an order for its line, is
// refused) instead of taking the order over.
TEST_P(Exchange1CTest, AnOrderBoundElsewhereDuringTheImportStaysWithItsInvoice)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int o1 = order(north, 30000, QDate(2023, 3, 10));
    const int o2 = order(north, 40000, QDate(2023, 3, 11));
    // Invoice 90 is stored before the transaction starts; only the binding of the order to it is
    // still open when the import begins.
    const int other = document(1, north, 90, QString(), 30000, 20);
    const ReadDocument d = doc(QStringLiteral("15"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")});
    auto observer = tdb().openSecond();
    DocumentImport r;
    {
        db::Transaction hold(ctx.db());
        // The order is now bound for this connection alone. Others cannot see that before the
        // commit, but the changed row is locked, and this is where the import has to wait.
        Query bind(ctx.db(), QStringLiteral("update Заказы set Счет_ID=:S where ID=:ID"));
        bind.bind(QStringLiteral("S"), other).bind(QStringLiteral("ID"), o1).exec();
        const auto importer = importElsewhere(d, r);
        EXPECT_TRUE(importer->waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(importer->finish());
    }
    // Once the commit is seen, only the order of 400 is free. The line of 300 finds none and no
    // order equals the total of 700, so the document is refused.
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.refused.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o1)), other);
    // The second order did match its line, but a refused document must not keep it bound.
    EXPECT_EQ(rows(QStringLiteral("select Счет_ID from Заказы where ID=%1").arg(o2)), 0);
}

// A payment spread of the client on another workstation holds one of his
// free orders and then takes the client's row (as it reads his balance)
// while a documents file of his is imported: the import waits for the
// spread, neither of the two fails, and the import then binds the orders.
TEST_P(Exchange1CTest, AnImportWaitsForASpreadOfItsClientWithoutEitherFailing)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    const int o1 = order(north, 30000, QDate(2023, 3, 10));
    const int o2 = order(north, 40000, QDate(2023, 3, 11));
    const ReadDocument d = doc(QStringLiteral("15"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")});
    auto observer = tdb().openSecond();
    DocumentImport r;
    {
        db::Transaction hold(ctx.db());
        // Setting the column to its own value changes nothing and yet locks the order's row, as a
        // payment spread would.
        Query(ctx.db(), QStringLiteral("update Заказы set Клиент_ID=Клиент_ID where ID=%1").arg(o1)).exec();
        const auto importer = importElsewhere(d, r);
        EXPECT_TRUE(importer->waitUntilBlocked(*observer));
        // The order of the locks is the point here. If the import already held the client's row
        // while waiting for the order, this statement would wait for the import in turn and
        // neither could go on.
        EXPECT_NO_THROW(Query(ctx.db(), QStringLiteral("update Клиенты set Организация=Организация where ID=%1").arg(north)).exec());
        EXPECT_NO_THROW(hold.commit());
        ASSERT_NO_THROW(importer->finish());
    }
    EXPECT_EQ(r.added, 1);
    // Nothing was really changed by the other side, so after the wait both lines find their orders
    // as usual.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Заказы where Счет_ID>0 and ID in (%1, %2)").arg(o1).arg(o2)), 2);
}

// Another workstation issues invoice 15 of the firm (holding the numbering,
// as an issue does) while a file with an invoice 15 of that year is
// imported: the import waits for it and then refuses its own as a number
// taken, so that the firm never has two invoices 15 of one year.
TEST_P(Exchange1CTest, AnImportWaitsForADocumentIssuedMeanwhileAndRefusesItsNumber)
{
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("7712345678/771201001"));
    // The orders fit the two lines, so the document could be bound without trouble; only the
    // number taken meanwhile can stop it.
    order(north, 30000, QDate(2023, 3, 10));
    order(north, 40000, QDate(2023, 3, 11));
    const ReadDocument d = doc(QStringLiteral("15"), QStringLiteral("700"), {QStringLiteral("300"), QStringLiteral("400")});
    auto observer = tdb().openSecond();
    DocumentImport r;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        // The numbering is locked before the invoice is inserted and stays so until the commit, so
        // the import cannot check its number in between and find 15 still free.
        LockNumbering(ctx.db());
        Query issued(ctx.db(), QStringLiteral("insert into Платежи (ПлатДок, Клиент_ID, Плательщик_ID, Фир_ID, НомерДок, Постфикс, "
                                              "ДатаДок, СуммаДок, СуммаОплач, Налог, ContractType) "
                                              "values (1, :C, 0, 1, 15, '', :D, :S, :P, 20, 1)"));
        // The day and the sum differ from those in the file, 20 March against 15 March and 500
        // against 700. The import has to refuse by kind, number and year, not by a likeness of the
        // whole document.
        issued.bind(QStringLiteral("C"), north)
            .bind(QStringLiteral("D"), at(2023, 3, 20))
            .bind(QStringLiteral("S"), money(50000))
            .bind(QStringLiteral("P"), money(0))
            .exec();
        const auto importer = importElsewhere(d, r);
        EXPECT_TRUE(importer->waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(importer->finish());
    }
    EXPECT_EQ(r.added, 0);
    // The document is reported among the duplicates and not among the refused, which are the ones
    // that found no orders.
    EXPECT_EQ(r.duplicates.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Платежи where ПлатДок=1 and НомерДок=15")), 1);
}

TEST_P(Exchange1CTest, WithoutTheRightNothingIsExchanged)
{
    // The right is taken away after ex was made, so it has to be checked at each call and not when
    // the object is built.
    ctx.rights().ACCESS_1C = false;
    EXPECT_THROW(ex->ImportDocuments(firm(), {doc(QStringLiteral("1"), QStringLiteral("1"), {})}, false), ExchangeError);
    EXPECT_THROW(ex->ExportCounterparties(false, {}, path(QStringLiteral("x.xml"))), ExchangeError);
    // The right is checked before anything is written, even with an empty list, so no file is left
    // behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.xml"))));
}

TEST_P(Exchange1CTest, LineTextsOfTheExchangeTakeTheOrdersOwnParties)
{
    // The same template is stored for clients and for performers, so a difference between the two
    // results can come only from the party, not from the text.
    const QString text = QStringLiteral("$ЗАГРУЗКА$|$ОТКУДА$|$ЗАКАЗ$|$КЛТ_N$|$КЛТ_N_$|$ФРМ_КЛТ$|$ЧАС$");
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("CLT_PD_1"), text}, {QStringLiteral("WRK_PD_1"), text},
                                        {QStringLiteral("CLT_PD_2"), QString::fromLatin1("")}});
    const int north = client(QStringLiteral("АО Север"), QStringLiteral("1"));
    const int id = order(north, 100, QDate(2023, 3, 14));
    ServiceStringData o;
    o.OrderID = id;
    // Two addresses with a separator left at the end. The full text loses that last separator, and
    // $ОТКУДА$ keeps the part of each address before its comma: Москва and Химки.
    o.Load = QStringLiteral("Москва, Тверская 1; Химки, Ленина 2; ");
    o.TotalTime = 95;
    o.Freight = true;
    TPDForm pd(ctx);
    const QString n = QString::number(id);
    // Each %1 stands for the order's ID, which serves as the number while OrderNum is not filled.
    // For kind 1 the macro $ФРМ_КЛТ$ is left in the text as it stands.
    EXPECT_EQ(pd.ExchangeServiceString(1, o, 1),
              QStringLiteral("Москва, Тверская 1; Химки, Ленина 2|Москва; Химки|%1|%1|%1|$ФРМ_КЛТ$|2,5").arg(n));
    // For kind 11 the same macro is replaced by the firm's name; all the other parts come out as
    // for kind 1.
    EXPECT_EQ(pd.ExchangeServiceString(11, o, 1),
              QStringLiteral("Москва, Тверская 1; Химки, Ленина 2|Москва; Химки|%1|%1|%1|ООО «Вектор»|2,5").arg(n));
    EXPECT_EQ(pd.ExchangeServiceString(2, o, 1), QString()) << "an empty template stays empty";
    update(QStringLiteral("Заказы"), id, {{QStringLiteral("OrderNum"), QStringLiteral("А-7")}});
    // $ЗАКАЗ$ and $КЛТ_N_$ turn to the order's own number А-7 while $КЛТ_N$ keeps the ID. The data
    // passed in is unchanged, so the number is read from the database at the call.
    EXPECT_TRUE(pd.ExchangeServiceString(1, o, 1).contains(QStringLiteral("|А-7|%1|А-7|").arg(n)));
}

KV_INSTANTIATE_DB_TEST(Exchange1CTest);
