/*
 * Checks the reports made from a list of chosen order IDs: presence of documents, handover
 * register and attached files. A database test first calls scene(), which stores four orders with
 * their payments and documents and keeps the row IDs in the fixture. It then passes some of those
 * IDs to a Build function and reads sheet 1 of the returned workbook cell by cell: title in row 1,
 * captions in row 2, orders from row 3. The functions without the Build prefix are called for the
 * audit line they leave.
 */
#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "reports/SelectionReports.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kv;
using kv::test::num;

// Orders of one client with a performer, a vehicle and a driver:
//   a  "A-1", 14.03 09:00–13:00, client paid the 16th, client documents back
//      the 17th ("оригинал"), performer not paid, no performer documents;
//      invoice 15/М (1 500,00) and act 3; firm 1
//   b  no number, 14.03 22:00 – 15.03 02:00, client not paid, performer
//      paid the 18th, performer documents back the 19th; VAT invoice 7, no
//      invoice; firm 1
//   c  no driver row: never listed
//   d  not chosen
class SelectionReportsTest : public test::DocumentsTest {
protected:
    // Has to run before prefix() or any ID member is used. Rows are stored in order of reference:
    // firm, client, performer, driver, vehicle and documents first, then the orders that name them
    // by ID, then the payments.
    void scene()
    {
        fillFirm();
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        client = addClient(QStringLiteral("ООО «Альфа»"));
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")}});
        driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег")}});
        car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        invoice = doc(1, 15, QStringLiteral("/М"), 150000);
        act = doc(3, 3, QString(), 0);
        vatInvoice = doc(2, 7, QString(), 0);
        OrderPlan p;
        p.client = client;
        p.kopecks = 123456;
        a = addOrder(p);
        // The plan is reused, so b, c and d share this start and the price of 500,00. A start at
        // 22:00 makes the period cross midnight, which the period column has to show with two
        // dates.
        p.begin = QDateTime(QDate(2023, 3, 14), QTime(22, 0));
        p.kopecks = 50000;
        b = addOrder(p);
        c = addOrder(p);
        d = addOrder(p);
        // Order c gets driver ID 0, which matches no row, while d is complete. So c can be missing
        // from a report only through the join, and d only because it was not chosen.
        for (int id : {a, b, c, d})
            update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Автомобиль_ID"), car},
                                                 {QStringLiteral("Водитель_ID"), id == c ? 0 : driver}});
        update(QStringLiteral("Заказы"), a, {{QStringLiteral("OrderNum"), QStringLiteral("A-1")}, {QStringLiteral("Счет_ID"), invoice},
                                            {QStringLiteral("Акт_ID"), act}});
        update(QStringLiteral("Заказы"), b, {{QStringLiteral("СФ_ID"), vatInvoice}});
        // The payment time of 10:00 is there to show that the report prints the day alone.
        pay(a, {{QStringLiteral("СуммаИсполнителю"), money(100001)}, {QStringLiteral("ОплатаКлиента"), yes()},
                {QStringLiteral("ОплКлтДата"), at(2023, 3, 16, 10)}, {QStringLiteral("КлтДокПол"), yes()},
                {QStringLiteral("КлтДокДата"), at(2023, 3, 17)}, {QStringLiteral("КлтДокИнфо"), QStringLiteral("оригинал")},
                {QStringLiteral("ОплатаИсполнителю"), no()}, {QStringLiteral("ИспДокПол"), no()}});
        pay(b, {{QStringLiteral("СуммаИсполнителю"), money(40099)}, {QStringLiteral("ОплатаИсполнителю"), yes()},
                {QStringLiteral("ОплИспДата"), at(2023, 3, 18)}, {QStringLiteral("ИспДокПол"), yes()},
                {QStringLiteral("ИспДокДата"), at(2023, 3, 19)}, {QStringLiteral("ИспДокИнфо"), QStringLiteral("скан")},
                {QStringLiteral("КлтДокПол"), no()}});
    }
    // Stores a document of firm 1 and returns its row ID. The kind is the same number prefix()
    // takes: here 1 is the invoice, 2 the VAT invoice and 3 the act.
    int doc(int kind, int number, const QString& postfix, std::int64_t kopecks)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind}, {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("Постфикс"), postfix}, {QStringLiteral("Фир_ID"), 1},
                                                  {QStringLiteral("СуммаДок"), money(kopecks)}, {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
    }
    // Changes the payment row the order already has and does not add one. The row is looked up by
    // order because update() needs the row's own ID.
    void pay(int order, const QVariantMap& values)
    {
        db::Query q(db(), QStringLiteral("select ID from Оплата where Заказ_ID=:Z"));
        q.bind(QStringLiteral("Z"), order).open();
        update(QStringLiteral("Оплата"), q.integer(QStringLiteral("ID")), values);
    }
    // The oracle: a sum over the chosen orders that every joined table lists.
    double oracle(const QString& column, const QString& tables, const QString& joins, const QList<int>& ids)
    {
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        // The column, tables and joins are pasted in as SQL text, so they must be constants of the
        // test. The joins are inner ones: an order lacking a row in one of the tables adds
        // nothing, which is how c drops out of the sum.
        db::Query q(db(), QStringLiteral("select sum(%1) as S from %2 where %3 and Заказы.ID in (%4)").arg(column, tables, joins, list.join(u',')));
        q.open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    // Taken from the cache that scene() loads, so that the expected designations do not depend on
    // the prefix text itself.
    QString prefix(int kind) { return ctx.caches().Firms.FirmPrefix.value(1)[std::size_t(kind)]; }
    // Row IDs, all 0 until scene() has filled them.
    int client = 0, worker = 0, driver = 0, car = 0, invoice = 0, act = 0, vatInvoice = 0, a = 0, b = 0, c = 0, d = 0;
};
KV_INSTANTIATE_DB_TEST(SelectionReportsTest);

// Runs are counted over the sorted IDs, and a run goes on only while the next ID is exactly one
// higher. So 5, 6, 7, 10 gives two runs and 9, 8 gives one. A repeated ID starts a new run: 3, 4,
// 4, 5 splits into 3–4 and 4–5.
TEST(OrderListRuns, CountsRunsOfTheSortedChoice)
{
    const struct {
        QList<int> ids;
        int runs;
    } cases[] = {
        {{}, 0}, {{4}, 1}, {{5, 6, 7, 10}, 2}, {{9, 8}, 1}, {{1, 2, 3, 7}, 2}, {{4, 4}, 2}, {{3, 4, 4, 5}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::OrderListRuns(c.ids), c.runs) << c.ids.size();
}

TEST_P(SelectionReportsTest, DocumentsExistenceCellByCell)
{
    scene();
    // The IDs are passed out of start order, with c between the others, so that rows in start
    // order cannot come from merely keeping the order of the list.
    office::Workbook wb = report::BuildDocumentsExistReport(ctx, {b, c, a});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Наличие документов");
    EXPECT_EQ(s.text({1, 1}), "Отчет по наличию документов");
    const QStringList captions = {"№ заказа", "Период", "Клиент", "Сумма Клт", "Оплата Клт", "Документы", "Комментарий",
                                  "Исполнитель", "Транспорт", "Водитель", "Сумма Исп", "Оплата Исп", "Документы", "Комментарий"};
    for (int col = 1; col <= 14; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // By start: a, then b; c (no driver row) is left out.
    EXPECT_EQ(s.text({3, 1}), "A-1");
    EXPECT_EQ(s.text({3, 2}), "14.03.2023  09:00 — 13:00");
    EXPECT_EQ(s.text({3, 3}), "ООО «Альфа»");
    EXPECT_DOUBLE_EQ(num(s, {3, 4}), 1234.56);
    EXPECT_EQ(s.text({3, 5}), "16.03.2023");
    EXPECT_EQ(s.text({3, 6}), "17.03.2023");
    EXPECT_EQ(s.text({3, 7}), "оригинал");
    EXPECT_EQ(s.text({3, 8}), "ИП Сидоров");
    EXPECT_EQ(s.text({3, 9}), "ГАЗель А123ВС77");
    EXPECT_EQ(s.text({3, 10}), "Кузнецов Олег");
    EXPECT_DOUBLE_EQ(num(s, {3, 11}), 1000.01);
    // Both performer flags of a are off, so the two dates and the comment each become a dash
    // instead of an empty cell.
    for (int col : {12, 13, 14})
        EXPECT_EQ(s.text({3, col}), "—") << col;
    // Without an order number the cell holds the order's ID, as a number and not as text, hence
    // num().
    EXPECT_DOUBLE_EQ(num(s, {4, 1}), double(b));
    EXPECT_EQ(s.text({4, 2}), "14.03.2023  22:00 — 15.03.2023  02:00");
    EXPECT_EQ(s.text({4, 5}), "—");
    EXPECT_EQ(s.text({4, 6}), "—");
    EXPECT_EQ(s.text({4, 7}), "—");
    EXPECT_EQ(s.text({4, 12}), "18.03.2023");
    EXPECT_EQ(s.text({4, 13}), "19.03.2023");
    EXPECT_EQ(s.text({4, 14}), "скан");
    // Two orders fill rows 3 and 4, row 5 stays blank and the totals land in row 6.
    EXPECT_EQ(s.text({5, 1}), "");
    // The totals, one row below, against the statement's own sums.
    const QString tables = QStringLiteral("Заказы, Клиенты, Исполнители, Авто, Водители, Оплата");
    const QString joins = QStringLiteral("Клиенты.ID=Заказы.Клиент_ID and Исполнители.ID=Заказы.Исполнитель_ID "
                                         "and Авто.ID=Заказы.Автомобиль_ID and Водители.ID=Заказы.Водитель_ID and Оплата.Заказ_ID=Заказы.ID");
    // Order c is handed to the oracle too: its joins have to drop it just as the report does.
    EXPECT_DOUBLE_EQ(num(s, {6, 4}), oracle(QStringLiteral("СуммаКлиенту"), tables, joins, {a, b, c}));
    EXPECT_DOUBLE_EQ(num(s, {6, 11}), oracle(QStringLiteral("СуммаИсполнителю"), tables, joins, {a, b, c}));
    // A literal besides the oracle, so that a mistake shared by both queries still shows: 1234.56
    // + 500.00 = 1734.56. With c counted it would be 2234.56.
    EXPECT_DOUBLE_EQ(num(s, {6, 4}), 1734.56);
    EXPECT_EQ(s.text({6, 1}), "");

    // This call also saves the workbook and returns the path of the file.
    const QString file = report::DocumentsExistReport(ctx, {a});
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(logActions().last(), "Формирование отчета по наличию документов");
}

TEST_P(SelectionReportsTest, HandoverRegisterCellByCell)
{
    scene();
    office::Workbook wb = report::BuildDocsPassReport(ctx, {b, c, a});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Реестр сдачи документов");
    EXPECT_EQ(s.text({1, 1}), "Реестр сдачи документов");
    const QStringList captions = {"п\\п", "Водитель", "Направление", "Счет", "Сч-ф", "Акт", "УПД", "Сумма"};
    for (int col = 1; col <= 8; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // The first column is a running number from 1, not the order's number.
    EXPECT_DOUBLE_EQ(num(s, {3, 1}), 1);
    EXPECT_EQ(s.text({3, 2}), "Кузнецов Олег");
    EXPECT_EQ(s.text({3, 3}), "Москва, Тверская 1—Химки, Ленина 2");
    // Prefix, number and postfix are joined without separators: 15 and "/М" give "15/М".
    EXPECT_EQ(s.text({3, 4}), prefix(1) + "15/М");
    // Order a names neither a VAT invoice nor a document for the УПД column; here that leaves the
    // cell empty, with no dash.
    EXPECT_EQ(s.text({3, 5}), "");
    EXPECT_EQ(s.text({3, 6}), prefix(3) + "3");
    EXPECT_EQ(s.text({3, 7}), "");
    db::Query sum(db(), QStringLiteral("select СуммаДок from Платежи where ID=:ID"));
    sum.bind(QStringLiteral("ID"), invoice).open();
    EXPECT_DOUBLE_EQ(num(s, {3, 8}), sum.money(QStringLiteral("СуммаДок")).toDouble());
    EXPECT_DOUBLE_EQ(num(s, {4, 1}), 2);
    EXPECT_EQ(s.text({4, 4}), "");
    EXPECT_EQ(s.text({4, 5}), prefix(2) + "7");
    EXPECT_EQ(s.text({4, 8}), "");  // a VAT invoice without an invoice: no sum
    EXPECT_EQ(s.text({5, 1}), "");
    // The firm of the first order signs, three rows below.
    EXPECT_EQ(s.text({7, 1}), "Общество с ограниченной ответственностью «Вектор»");
    EXPECT_TRUE(s.text({9, 1}).contains("______________ (")) << s.text({9, 1}).toStdString();

    // Nothing listed: no one signs.
    office::Workbook none = report::BuildDocsPassReport(ctx, {c});
    EXPECT_EQ(none.sheet(1).text({3, 1}), "");
    // With no orders the captions in row 2 are the last row, so a signing firm three rows below
    // would appear in row 5.
    EXPECT_EQ(none.sheet(1).text({5, 1}), "");

    report::DocsPassReport(ctx, {a, b});
    EXPECT_EQ(logActions().last(), "Реестр сдачи документов");

    // Two orders of one invoice show it both; a document that is gone shows
    // no number and no sum.
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Счет_ID"), invoice}, {QStringLiteral("УПД_ID"), 987654}});
    // The ID 987654 belongs to no document. The order must still be listed, so the documents
    // cannot be joined the way the driver is.
    office::Workbook shared = report::BuildDocsPassReport(ctx, {a, b});
    office::Sheet& t = shared.sheet(1);
    EXPECT_EQ(t.text({3, 4}), prefix(1) + "15/М");
    EXPECT_EQ(t.text({4, 4}), prefix(1) + "15/М");
    // The query is still on the invoice's row from above. The second order repeats the full sum;
    // it is not divided between the two.
    EXPECT_DOUBLE_EQ(num(t, {4, 8}), sum.money(QStringLiteral("СуммаДок")).toDouble());
    EXPECT_EQ(t.text({4, 7}), "");
}

// "Реестр сдачи документов": documents kept without a number of their own
// (the whole designation in the postfix) are named by the prefix and the
// postfix alone.
TEST_P(SelectionReportsTest, DocsPassNamesDocumentsWithoutANumberByTheirPostfix)
{
    scene();
    // A number of 0 means none and must not be printed, or the cell would read "0АБ-0012" after
    // the prefix.
    update(QStringLiteral("Платежи"), invoice, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    update(QStringLiteral("Платежи"), act, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0007")}});
    office::Workbook wb = report::BuildDocsPassReport(ctx, {a});
    EXPECT_EQ(wb.sheet(1).text({3, 4}), prefix(1) + "АБ-0012");
    EXPECT_EQ(wb.sheet(1).text({3, 6}), prefix(3) + "АБ-0007");
}

// Per order by ID, its files' descriptions on lines of one cell.
TEST_P(SelectionReportsTest, AttachedDocumentsByOrder)
{
    scene();
    const int user = insert(QStringLiteral("Пользователи"), {{QStringLiteral("ФИО"), QStringLiteral("Сидоров С.С.")}});
    // Order c gets a manager as well, leaving the missing driver as the reason it is not listed.
    for (int id : {a, b, c})
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Creator_ID"), user}});
    for (const char* text : {"Счет", "Акт", "Доверенность"})
        insert(QStringLiteral("Файлы"), {{QStringLiteral("Заказ_ID"), a}, {QStringLiteral("Описание"), QString::fromUtf8(text)}});
    // A file of an order that was not chosen; its description must not reach the cells checked
    // below.
    insert(QStringLiteral("Файлы"), {{QStringLiteral("Заказ_ID"), d}, {QStringLiteral("Описание"), QStringLiteral("Чужой")}});
    office::Workbook wb = report::BuildAttachmentReport(ctx, {b, c, a});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Прикрепленные документы");
    // The expected day is a constant, so the report must not take it from the real clock here.
    EXPECT_EQ(s.text({1, 1}), "Прикрепленные документы\nпо состоянию на 20.03.2023");
    const QStringList captions = {"№ заказа", "Клиент", "Исполнитель", "Водитель", "Менеджер", "Документы"};
    for (int col = 1; col <= 6; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    EXPECT_EQ(s.text({3, 1}), "A-1");
    EXPECT_EQ(s.text({3, 2}), "ООО «Альфа»");
    EXPECT_EQ(s.text({3, 3}), "ИП Сидоров");
    EXPECT_EQ(s.text({3, 4}), "Кузнецов Олег");
    EXPECT_EQ(s.text({3, 5}), "Сидоров С.С.");
    EXPECT_EQ(s.text({3, 6}), "Счет\nАкт\nДоверенность");
    EXPECT_DOUBLE_EQ(num(s, {4, 1}), double(b));
    // An order without files keeps its row and only the last cell is empty.
    EXPECT_EQ(s.text({4, 6}), "");
    EXPECT_EQ(s.text({5, 1}), "");  // c has no driver row
    report::AttachmentReport(ctx, {a});
    EXPECT_EQ(logActions().last(), "Прикрепленные документы");
}

// A choice of more than 90 runs keeps the order of choice; up to 90 runs
// the journal's sequence (by start) holds. The progress is told a row at a
// time and can stop the report.
TEST_P(SelectionReportsTest, ScatteredChoiceKeepsItsOrder)
{
    scene();
    QList<int> chosen;
    OrderPlan p;
    p.client = client;
    for (int i = 0; i < 182; ++i) {
        // The starts are an hour apart, from 1 March 00:00 to 8 March 13:00, so the order by start
        // is unambiguous.
        p.begin = QDateTime(QDate(2023, 3, 1), QTime(0, 0)).addSecs(3600 * i);
        const int id = addOrder(p);
        // The driver is needed for the order to be listed at all. The loading place is set to the
        // order's own ID, so that the route cell tells which order a row belongs to.
        update(QStringLiteral("Заказы"), id, {{QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("Загрузка"), QString::number(id)}});
        if (i % 2 == 0)
            chosen.prepend(id);  // latest first
    }
    // Every second order is chosen, so with consecutive IDs each of the 91 is a run of its own,
    // one above the limit. This stops the test if the IDs came out otherwise.
    ASSERT_EQ(report::OrderListRuns(chosen), 91);
    int steps = 0;
    office::Workbook wb = report::BuildDocsPassReport(ctx, chosen, [&](int done, int total) {
        EXPECT_EQ(total, 91);
        EXPECT_EQ(done, ++steps);
        return true;
    });
    EXPECT_EQ(steps, 91);
    // The dash after the ID ends the number, so that 12 is not taken for 120.
    for (int i = 0; i < 91; ++i)
        ASSERT_TRUE(wb.sheet(1).text({3 + i, 3}).startsWith(QString::number(chosen[i]) + "—")) << i;

    // 90 runs: by start, the earliest first.
    chosen.removeLast();
    office::Workbook sorted = report::BuildDocsPassReport(ctx, chosen);
    EXPECT_TRUE(sorted.sheet(1).text({3, 3}).startsWith(QString::number(chosen.last()) + "—"));

    // The callback answers false at the fifth row, and the build ends with an exception instead of
    // returning a partly filled workbook.
    EXPECT_THROW(report::BuildDocsPassReport(ctx, chosen, [](int done, int) { return done < 5; }), report::ReportStopped);
}
