/*
 * Builds three workbooks from chosen orders (the summary with notes, the subcontractors, the
 * staff) and reads them back cell by cell. Each test first calls scene(), which fills the database
 * and sets the order IDs that are then handed to the Build functions. Expected cells are written
 * out by hand, while most column totals are compared with a plain SQL sum taken through oracle().
 * The variants without Build in their name are called for the entry they leave in the action log.
 * Later tests alter a record or the session after scene() and before building, since a workbook
 * shows the state at the time it is built.
 */
#include "ReportCells.h"
#include "documents/DocumentsFixture.h"

#include "platform/office/Spreadsheet.h"
#include "reports/OrderSummaryReports.h"
#include "shell/ReferenceCaches.h"
#include "shell/Session.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::num;

// Orders of one client (phone 8 800 555-35-35) with performer "ИП Сидоров"
// (phone 111), vehicle ГАЗель А123ВС77, driver "Кузнецов Олег" (phone 222):
//   a  "A-1", 125 min with forwarding, 90 min extra, only a weight; with VAT;
//      sum 1 234,56 paid the 16th; performer 1 000,01 in cash not paid;
//      dispatcher "Орлов Д." (contacts 333) 100,00 paid the 17th; profit
//      134,55; way list "ПЛ-7" of the 15th; invoice 15/М of the 16th;
//      contact "Смирнов" (+7 900), vehicle type "Тент", source "Сайт"
//      engaged: "ИП Лесков" 300,00 without VAT, term the 20th, paid, no
//      documents; "ИП Сидоров" 50,50, nothing set
//   b  no number, 59 min, nothing extra, no cargo; sum 500,00 not paid;
//      performer 400,99 by card paid the 18th; no dispatcher, no way list, no
//      invoice; profit 99,01; its dispatcher, way list and invoice
//      references point nowhere in the variant "gone"
//   d  not chosen
class OrderSummaryReportsTest : public test::DocumentsTest {
protected:
    // The reference records come first because the orders need their IDs. The orders follow, then
    // their payment rows are filled in, and last the engaged performers of a.
    void scene()
    {
        fillFirm();
        // Run after fillFirm so that the cache holds firm 1. The tests take the invoice prefix
        // they expect from this cache.
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
        client = addClient(QStringLiteral("ООО «Альфа»"));
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")}, {QStringLiteral("ИспТел"), QStringLiteral("111")}});
        other = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Лесков")}});
        const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Кузнецов Олег")}, {QStringLiteral("Телефон"), QStringLiteral("222")}});
        const int car = insert(QStringLiteral("Авто"), {{QStringLiteral("Марка"), QStringLiteral("ГАЗель")}, {QStringLiteral("Номер"), QStringLiteral("А123ВС77")}});
        const int contact = insert(QStringLiteral("Заказчики"), {{QStringLiteral("ФИО"), QStringLiteral("Смирнов")}, {QStringLiteral("Телефон"), QStringLiteral("+7 900")},
                                                                 {QStringLiteral("Клиент_ID"), client}});
        const int type = insert(QStringLiteral("ТС"), {{QStringLiteral("Наименование"), QStringLiteral("Тент")}});
        const int source = insert(QStringLiteral("Источники"), {{QStringLiteral("Наименование"), QStringLiteral("Сайт")}});
        const int dispatcher = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Орлов Д.")}, {QStringLiteral("Контакты"), QStringLiteral("333")}});
        const int wayList = insert(QStringLiteral("Путевые"), {{QStringLiteral("НомерДок"), QStringLiteral("ПЛ-7")}, {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                               {QStringLiteral("Фир_ID"), 1}});
        // Number 15 and postfix "/М" are kept apart and joined in the report, after the firm's
        // prefix, to "15/М". A later test finds this record again by ПлатДок=1.
        const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("НомерДок"), 15}, {QStringLiteral("Постфикс"), QStringLiteral("/М")},
                                                               {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("ДатаДок"), at(2023, 3, 16)}});
        // One plan serves the three orders, and each addOrder takes it as it stands at that
        // moment: a gets 1 234,56, while b and d get 500,00.
        OrderPlan p;
        p.client = client;
        p.kopecks = 123456;
        a = addOrder(p);
        p.kopecks = 50000;
        b = addOrder(p);
        d = addOrder(p);
        // Gives the orders the same performer, vehicle and driver and clears dispatcher, way list
        // and extra time. The update of a has to come after this loop, otherwise its own
        // dispatcher, way list and 90 minutes would be set back to 0.
        for (int id : {a, b, d})
            update(QStringLiteral("Заказы"), id, {{QStringLiteral("Исполнитель_ID"), worker}, {QStringLiteral("Автомобиль_ID"), car},
                                                 {QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("Диспетчер_ID"), 0},
                                                 {QStringLiteral("ПутЛист"), 0}, {QStringLiteral("ДопПодача"), 0}});
        update(QStringLiteral("Заказы"), a, {{QStringLiteral("OrderNum"), QStringLiteral("A-1")}, {QStringLiteral("ОбщееВремя"), 125},
                                            {QStringLiteral("Экспедирование"), yes()}, {QStringLiteral("ДопПодача"), 90},
                                            {QStringLiteral("Вес"), QStringLiteral("2 т")}, {QStringLiteral("Заказчик_ID"), contact},
                                            {QStringLiteral("ТипТС_ID"), type}, {QStringLiteral("Источник_ID"), source},
                                            {QStringLiteral("Диспетчер_ID"), dispatcher}, {QStringLiteral("ПутЛист"), wayList},
                                            {QStringLiteral("Счет_ID"), invoice}});
        update(QStringLiteral("Заказы"), b, {{QStringLiteral("ОбщееВремя"), 59}});
        // The profit is the client's sum less performer and dispatcher: 1 234,56 − 1 000,01 −
        // 100,00 = 134,55. The engaged performers added below are not taken off it. Нал and WrkNal
        // are positions in the list of pay types, here 1 for "с НДС" and 0 for "наличными".
        pay(a, {{QStringLiteral("Сумма"), money(123456)}, {QStringLiteral("Нал"), 1}, {QStringLiteral("ОплатаКлиента"), yes()},
                {QStringLiteral("ОплКлтДата"), at(2023, 3, 16, 10)}, {QStringLiteral("СуммаИсполнителю"), money(100001)},
                {QStringLiteral("WrkNal"), 0}, {QStringLiteral("ОплатаИсполнителю"), no()}, {QStringLiteral("СуммаДиспетчеру"), money(10000)},
                {QStringLiteral("ОплатаДиспетчеру"), yes()}, {QStringLiteral("ОплДспДата"), at(2023, 3, 17)},
                {QStringLiteral("СуммаПрибыли"), money(13455)}, {QStringLiteral("ИспСрок"), yes()}, {QStringLiteral("ИспСрокДата"), at(2023, 3, 25)},
                {QStringLiteral("ИспДокПол"), no()}});
        // Here 500,00 − 400,99 − 0 = 99,01. Pay types 2 and 3 show as "без НДС" and "карта", so
        // between them the two orders cover positions 0 to 3. The flags are the opposite of those
        // of a: the client has not paid, the performer has been paid and his documents are in.
        pay(b, {{QStringLiteral("Сумма"), money(50000)}, {QStringLiteral("Нал"), 2}, {QStringLiteral("ОплатаКлиента"), no()},
                {QStringLiteral("СуммаИсполнителю"), money(40099)}, {QStringLiteral("WrkNal"), 3}, {QStringLiteral("ОплатаИсполнителю"), yes()},
                {QStringLiteral("ОплИспДата"), at(2023, 3, 18)}, {QStringLiteral("СуммаДиспетчеру"), money(0)},
                {QStringLiteral("ОплатаДиспетчеру"), no()}, {QStringLiteral("СуммаПрибыли"), money(9901)}, {QStringLiteral("ИспСрок"), no()},
                {QStringLiteral("ИспДокПол"), yes()}, {QStringLiteral("ИспДокДата"), at(2023, 3, 19)}});
        engage(a, other, car, driver, 30000, 2, true, true, false);
        engage(a, worker, car, driver, 5050, 1, false, false, false);
    }
    // The term and payment dates are stored whatever the flags say. A performer with the flags off
    // therefore still has dates in the record, and the report must show a dash for him: it is the
    // flag that decides, not the presence of a date.
    void engage(int order, int performer, int car, int driver, std::int64_t sum, int payType, bool term, bool paid, bool docs)
    {
        insert(QStringLiteral("Привлечены"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Исполнитель_ID"), performer},
                                              {QStringLiteral("Авто_ID"), car}, {QStringLiteral("Водитель_ID"), driver},
                                              {QStringLiteral("Маршрут"), QStringLiteral("Склад—Магазин")}, {QStringLiteral("ИспСум"), money(sum)},
                                              {QStringLiteral("SubPayType"), payType}, {QStringLiteral("ИспСрок"), term ? yes() : no()},
                                              {QStringLiteral("ИспСрокДата"), at(2023, 3, 20)}, {QStringLiteral("ИспОпл"), paid ? yes() : no()},
                                              {QStringLiteral("ИспОплДата"), at(2023, 3, 21)}, {QStringLiteral("ИспДокПол"), docs ? yes() : no()}});
    }
    // Changes the payment row the order already has, so addOrder must have run for it. Fields not
    // named in values keep what addOrder gave them.
    void pay(int order, const QVariantMap& values)
    {
        db::Query q(db(), QStringLiteral("select ID from Оплата where Заказ_ID=:Z"));
        q.bind(QStringLiteral("Z"), order).open();
        update(QStringLiteral("Оплата"), q.integer(QStringLiteral("ID")), values);
    }
    // Sums a money column straight from the tables, independently of the report code, and returns
    // roubles. The SQL needs a %1 where the comma-separated IDs go and has to name its result S.
    double oracle(const QString& sql, const QList<int>& ids)
    {
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        db::Query q(db(), sql.arg(list.join(u',')));
        q.open();
        return q.money(QStringLiteral("S")).toDouble();
    }
    // All are 0 until scene() has run, so a test must not use them before that.
    int client = 0, worker = 0, other = 0, a = 0, b = 0, d = 0;
};
KV_INSTANTIATE_DB_TEST(OrderSummaryReportsTest);

TEST_P(OrderSummaryReportsTest, SummaryWithNotesCellByCell)
{
    scene();
    // The orders are passed as b, a while the sheet must list a in row 3 and b in row 4: the order
    // of the selection does not count. Both start on 14.03.2023 at 09:00, so the ID decides.
    office::Workbook wb = report::BuildTotalSelectionReport(ctx, {b, a});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Общий отчет");
    EXPECT_EQ(s.text({1, 1}), "Общий отчет с примечаниями");
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 26);
    EXPECT_EQ(s.text({2, 1}), "№\nзаказа");
    EXPECT_EQ(s.text({2, 12}), "Сумма");
    EXPECT_EQ(s.text({2, 25}), "№\nсчета ");
    EXPECT_EQ(s.text({2, 26}), "");

    // a (the journal's order: by start, then ID).
    const QString prefix = ctx.caches().Firms.FirmPrefix.value(1)[1];
    // An empty text here means that the text is not compared, as with the money columns, which are
    // checked as numbers further down. An empty note is a real expectation: the cell must have no
    // comment. The 125 minutes of a appear as 3:05, an hour more than the 2:05 they make by
    // themselves, and a is the order with forwarding. Its cargo has only a weight, yet the note
    // lists all four labels.
    const struct {
        int col;
        QString text, note;
    } aCells[] = {
        {1, "A-1", ""},
        {2, "14.03.2023  09:00", ""},
        {3, "14.03.2023  13:00", ""},
        {4, "3:05", ""},
        {5, "1:30", ""},
        {6, "Москва, Тверская 1", ""},
        {8, "Мебель", "Мест: \nОбъем: \nВес: 2 т\nКомплектация: "},
        {9, "с НДС", ""},
        {10, "ООО «Альфа»", "8 800 555-35-35"},
        {11, "Смирнов", "+7 900"},
        {12, "", "16.03.2023"},
        {13, "Тент", ""},
        {14, "наличными", ""},
        {15, "ИП Сидоров", "111"},
        {16, "ГАЗель", ""},
        {17, "А123ВС77", ""},
        {18, "Кузнецов Олег", "222"},
        {19, "", "Не оплачено"},
        {20, "Сайт", ""},
        {21, "Орлов Д.", "333"},
        {22, "", "17.03.2023"},
        {24, "ПЛ-7", "15.03.2023"},
        {25, prefix + "15/М", "16.03.2023"},
    };
    for (const auto& c : aCells) {
        SCOPED_TRACE(c.col);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(s.text({3, c.col}), c.text);
        }
        EXPECT_EQ(s.comment({3, c.col}), c.note);
    }
    // "@" is the spreadsheet's text format. The total time is kept as text, while the extra time
    // beside it must not be.
    EXPECT_EQ(s.numberFormat({3, 4}), "@");
    EXPECT_NE(s.numberFormat({3, 5}), "@");
    EXPECT_DOUBLE_EQ(num(s, {3, 12}), 1234.56);
    const office::Color red{0xFF, 0, 0};
    // Red marks what is still unpaid. The client has paid for a, so his sum is not red, but the
    // performer of a is still owed, so that sum is. For b it is the client's sum that turns red.
    EXPECT_NE(s.font({3, 12}).color, red);
    EXPECT_EQ(s.font({3, 19}).color, red);
    EXPECT_DOUBLE_EQ(num(s, {3, 19}), 1000.01);
    EXPECT_DOUBLE_EQ(num(s, {3, 22}), 100.00);
    EXPECT_DOUBLE_EQ(num(s, {3, 23}), 134.55);
    EXPECT_TRUE(s.font({3, 10}).bold.value_or(false));

    // b: its ID as a number, nothing extra, no notes where nothing is known.
    EXPECT_DOUBLE_EQ(num(s, {4, 1}), double(b));
    // Less than an hour still gets a leading zero hour.
    EXPECT_EQ(s.text({4, 4}), "0:59");
    EXPECT_EQ(s.text({4, 5}), "");
    // With nothing known about the cargo there is no note at all, not one with four empty labels.
    EXPECT_EQ(s.comment({4, 8}), "");
    EXPECT_EQ(s.text({4, 9}), "без НДС");
    EXPECT_EQ(s.text({4, 14}), "карта");
    EXPECT_EQ(s.comment({4, 12}), "Не оплачено");
    EXPECT_EQ(s.font({4, 12}).color, red);
    EXPECT_EQ(s.comment({4, 19}), "18.03.2023");
    EXPECT_EQ(s.text({4, 21}), "");
    EXPECT_TRUE(s.font({4, 21}).bold.value_or(false));
    EXPECT_EQ(s.text({4, 24}), "");
    EXPECT_EQ(s.text({4, 25}), "");

    // The totals two rows below, against plain sums over the chosen orders.
    EXPECT_EQ(s.text({5, 12}), "");
    const QString sum = QStringLiteral("select sum(%1) as S from Оплата where Заказ_ID in (%2)");
    const struct {
        int col;
        const char* column;
    } totals[] = {{12, "Сумма"}, {19, "СуммаИсполнителю"}, {22, "СуммаДиспетчеру"}, {23, "СуммаПрибыли"}};
    // The SQL is filled in two steps. This arg() puts the column name in for %1 and a literal "%1"
    // for %2, and oracle() then replaces that one with the IDs. Both values are passed in one
    // call, so the inserted "%1" is not itself taken for a place to fill.
    for (const auto& t : totals)
        EXPECT_DOUBLE_EQ(num(s, {6, t.col}), oracle(sum.arg(QString::fromUtf8(t.column), QStringLiteral("%1")), {a, b})) << t.col;
    EXPECT_TRUE(s.font({6, 12}).bold.value_or(false));

    report::TotalSelectionReport(ctx, {a});
    EXPECT_EQ(logActions().last(), "Формирование общего отчета с примечаниями");
}

// An order's invoice kept without a number of its own (the whole
// designation in the postfix) is named by the prefix and the postfix alone.
TEST_P(OrderSummaryReportsTest, SummaryNamesAnInvoiceWithoutANumberByItsPostfix)
{
    scene();
    db::Query u(db(), QStringLiteral("update Платежи set НомерДок=0, Постфикс='АБ-0012' where ПлатДок=1"));
    u.exec();
    office::Workbook wb = report::BuildTotalSelectionReport(ctx, {a});
    // The stored number 0 must not appear: the result is the prefix followed directly by
    // "АБ-0012".
    EXPECT_EQ(wb.sheet(1).text({3, 25}), ctx.caches().Firms.FirmPrefix.value(1)[1] + "АБ-0012");
}

TEST_P(OrderSummaryReportsTest, SummaryWithReferencesGone)
{
    scene();
    // In the scene these references of b are 0 or not set. Here they hold an ID that matches no
    // record, which the report has to treat just like no reference.
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Диспетчер_ID"), 9999}, {QStringLiteral("ПутЛист"), 9999}, {QStringLiteral("Счет_ID"), 9999}});
    office::Workbook wb = report::BuildTotalSelectionReport(ctx, {b});
    office::Sheet& s = wb.sheet(1);
    for (int col : {21, 24, 25}) {
        EXPECT_EQ(s.text({3, col}), "") << col;
        EXPECT_EQ(s.comment({3, col}), "") << col;
    }
    // The order's sum in the total shows that the missing records did not drop the order from the
    // report.
    EXPECT_DOUBLE_EQ(num(s, {5, 12}), 500.00);
}

// An order chosen in the trash (its client reference negated) keeps its
// client and the client's phone, as the journal's trash shows them.
TEST_P(OrderSummaryReportsTest, SummaryOfTrashedOrderKeepsItsClient)
{
    scene();
    // Only the sign changes, so the client can still be found by the absolute value of the
    // reference.
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Клиент_ID"), -client}});
    office::Workbook wb = report::BuildTotalSelectionReport(ctx, {b});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.text({3, 10}), "ООО «Альфа»");
    EXPECT_EQ(s.comment({3, 10}), "8 800 555-35-35");
    EXPECT_DOUBLE_EQ(num(s, {5, 12}), 500.00);
}

TEST_P(OrderSummaryReportsTest, SubcontractorsCellByCell)
{
    scene();
    office::Workbook wb = report::BuildSubworkersReport(ctx, {a, b});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Субподрядчики");
    EXPECT_EQ(s.text({1, 1}), "Отчет по субподрядчикам");
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 13);
    const QStringList captions = {"№ заказа", "Дата заказа", "Исполнитель", "Транспорт", "Водитель", "Маршрут", "Исполнителю",
                                  "Расчет", "Срок", "Оплачено", "Документы", "Сумма заказа", "Прибыль"};
    for (int col = 1; col <= 13; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;

    // The order's main performer comes first with the order's own route, followed by the engaged
    // ones with theirs. So a takes rows 3 to 5 and b, with nobody engaged, row 6. Row 5 is the
    // performer whose flags are all off: three dashes, although term and payment dates are stored
    // for him.
    const struct {
        int row;
        QString worker, route, pay, term, paid, docs;
        double sum;
    } rows[] = {
        {3, "ИП Сидоров", "Москва, Тверская 1—Химки, Ленина 2", "наличными", "25.03.2023", "—", "—", 1000.01},
        {4, "ИП Лесков", "Склад—Магазин", "без НДС", "20.03.2023", "21.03.2023", "—", 300.00},
        {5, "ИП Сидоров", "Склад—Магазин", "с НДС", "—", "—", "—", 50.50},
        {6, "ИП Сидоров", "Москва, Тверская 1—Химки, Ленина 2", "карта", "—", "18.03.2023", "19.03.2023", 400.99},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text({r.row, 3}), r.worker);
        EXPECT_EQ(s.text({r.row, 4}), "ГАЗель А123ВС77");
        EXPECT_EQ(s.text({r.row, 5}), "Кузнецов Олег");
        EXPECT_EQ(s.text({r.row, 6}), r.route);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 7}), r.sum);
        EXPECT_EQ(s.text({r.row, 8}), r.pay);
        EXPECT_EQ(s.text({r.row, 9}), r.term);
        EXPECT_EQ(s.text({r.row, 10}), r.paid);
        EXPECT_EQ(s.text({r.row, 11}), r.docs);
    }
    // a's own cells merged over its three rows, b's on its one row.
    EXPECT_EQ(s.text({3, 1}), "A-1");
    EXPECT_EQ(s.text({3, 2}), "14.03.2023");
    // Row 4 is the middle of a's three rows, so finding an area there that runs from 3 to 5 proves
    // the merge covers them all. These four columns describe the order and not a performer. The
    // assertion comes first because an empty result must not be dereferenced.
    for (int col : {1, 2, 12, 13}) {
        ASSERT_TRUE(s.mergedArea({4, col}).has_value()) << col;
        EXPECT_EQ(s.mergedArea({4, col})->first.row, 3);
        EXPECT_EQ(s.mergedArea({4, col})->last.row, 5);
        EXPECT_FALSE(s.mergedArea({6, col}).has_value()) << col;
    }
    EXPECT_DOUBLE_EQ(num(s, {3, 12}), 1234.56);
    EXPECT_DOUBLE_EQ(num(s, {3, 13}), 134.55);
    EXPECT_DOUBLE_EQ(num(s, {6, 1}), double(b));

    // Totals: main performers and engaged together; each order once.
    EXPECT_EQ(s.text({7, 7}), "");
    // The main performers get 1 000,01 + 400,99 = 1 401,00 and the engaged ones 300,00 + 50,50 =
    // 350,50, together 1 751,50. They come from two tables, hence the two queries.
    const double main = oracle(QStringLiteral("select sum(СуммаИсполнителю) as S from Оплата where Заказ_ID in (%1)"), {a, b});
    const double engaged = oracle(QStringLiteral("select sum(ИспСум) as S from Привлечены where Заказ_ID in (%1)"), {a, b});
    EXPECT_DOUBLE_EQ(num(s, {8, 7}), main + engaged);
    EXPECT_DOUBLE_EQ(num(s, {8, 12}), oracle(QStringLiteral("select sum(СуммаКлиенту) as S from Оплата where Заказ_ID in (%1)"), {a, b}));
    // Counted per order and not per row: 134,55 + 99,01 = 233,56, even though a covers three rows.
    EXPECT_DOUBLE_EQ(num(s, {8, 13}), oracle(QStringLiteral("select sum(СуммаПрибыли) as S from Оплата where Заказ_ID in (%1)"), {a, b}));
    EXPECT_TRUE(s.font({8, 7}).bold.value_or(false));
    EXPECT_DOUBLE_EQ(s.columnWidth(10), 12.0);

    report::SubworkersReport(ctx, {a});
    EXPECT_EQ(logActions().last(), "Отчет по субподрядчикам");
}

// A pay type the users added shows by its own name, one stored beyond the
// list as the list's last: the client's and the performer's of an order,
// the engaged performers'.
TEST_P(OrderSummaryReportsTest, FurtherPayTypesByTheList)
{
    scene();
    // The scene's pay types take positions 0 to 3, so the added name gets 4. The 5 stored below
    // lies past the end of the list and must show the last name, which is the same one.
    ctx.caches().PAY_TYPE << QStringLiteral("взаимозачет");
    pay(a, {{QStringLiteral("Нал"), 4}, {QStringLiteral("WrkNal"), 5}});
    db::Query q(db(), QStringLiteral("update Привлечены set SubPayType=4 where Заказ_ID=:Z"));
    q.bind(QStringLiteral("Z"), a).exec();
    office::Workbook total = report::BuildTotalSelectionReport(ctx, {a});
    EXPECT_EQ(total.sheet(1).text({3, 9}), "взаимозачет");
    EXPECT_EQ(total.sheet(1).text({3, 14}), "взаимозачет");
    office::Workbook sub = report::BuildSubworkersReport(ctx, {a});
    // Row 3 is the main performer with the stored 5, rows 4 and 5 are the engaged ones with 4.
    for (int row = 3; row <= 5; ++row)
        EXPECT_EQ(sub.sheet(1).text({row, 8}), "взаимозачет") << row;
}

// The user's order scope leaves out the chosen orders it does not let
// through.
TEST_P(OrderSummaryReportsTest, ScopeLeavesOrdersOut)
{
    scene();
    // The scope is a piece of SQL starting with "and", to be added to a condition. It names the
    // table Заказы directly, so it works only in a query where that table goes by its own name.
    ctx.session().UserGroup = QStringLiteral("and Заказы.ID<>%1").arg(b);
    office::Workbook sub = report::BuildSubworkersReport(ctx, {a, b});
    // The three rows of a end at row 5, so row 6 would be the place of b.
    EXPECT_EQ(sub.sheet(1).text({6, 3}), "");
    office::Workbook total = report::BuildTotalSelectionReport(ctx, {a, b});
    EXPECT_EQ(total.sheet(1).text({4, 1}), "");
    // With b left out the total moves up to row 5 and holds the sum of a alone. The scope has to
    // apply to the totals as well as to the rows.
    EXPECT_DOUBLE_EQ(num(total.sheet(1), {5, 12}), 1234.56);
}

// Staff lines: a (tariff 7, not intercity) has "Борисов" 4,5 h and
// "Андреев" a count of 2 as movers (the client's price list: 500 an hour,
// 3 000 a count) and "Волков" 3 h packing (tariff 7's price 700); b
// (intercity, so its vehicle type's price 400) "Андреев" 2 h packing and
// ends the next day; d is not chosen.
TEST_P(OrderSummaryReportsTest, StaffLinesPricedCellByCell)
{
    scene();
    const int movers = insert(QStringLiteral("Услуги"), {{QStringLiteral("Услуга"), QStringLiteral("Грузчик")}});
    const int packing = insert(QStringLiteral("Услуги"), {{QStringLiteral("Услуга"), QStringLiteral("Упаковщик")}});
    const auto person = [&](const char* name) { return insert(QStringLiteral("Персонал"), {{QStringLiteral("ФИО"), QString::fromUtf8(name)}}); };
    const int andreev = person("Андреев"), borisov = person("Борисов"), volkov = person("Волков");
    // Price of the movers for this client: 500 for an hour and 3 000 for a count. The lines below
    // use one of the two each, 4.5 hours for Борисов and a count of 2 for Андреев.
    insert(QStringLiteral("УслугиПрайс"), {{QStringLiteral("Клт_ID"), client}, {QStringLiteral("Услуга_ID"), movers},
                                           {QStringLiteral("ЦенаЧас"), money(50000)}, {QStringLiteral("Ставка"), money(300000)}});
    db::Query type(db(), QStringLiteral("select ТипТС_ID from Заказы where ID=:ID"));
    type.bind(QStringLiteral("ID"), a).open();
    // The type's ID is known only inside scene(), so it is read back from a. The price below and
    // order b need the same type.
    const int vehicleType = type.integer(QStringLiteral("ТипТС_ID"));
    // Two prices for the same service: 700 found by tariff 7 and 400 found by the vehicle type.
    // Each row has 0 in the key it does not use.
    insert(QStringLiteral("Тарификация"), {{QStringLiteral("Услуга_ID"), packing}, {QStringLiteral("Тариф_ID"), 7}, {QStringLiteral("ТипТС_ID"), 0},
                                           {QStringLiteral("ЦенаКлт"), money(70000)}});
    insert(QStringLiteral("Тарификация"), {{QStringLiteral("Услуга_ID"), packing}, {QStringLiteral("Тариф_ID"), 0}, {QStringLiteral("ТипТС_ID"), vehicleType},
                                           {QStringLiteral("ЦенаКлт"), money(40000)}});
    update(QStringLiteral("Заказы"), a, {{QStringLiteral("Тариф_ID"), 7}, {QStringLiteral("Межгород"), no()}, {QStringLiteral("Заметки"), QStringLiteral("Этаж 5")}});
    // Order b has tariff 7 as well, so a report that overlooked the intercity flag would charge 2
    // × 700 = 1 400 instead of 2 × 400 = 800.
    update(QStringLiteral("Заказы"), b, {{QStringLiteral("Тариф_ID"), 7}, {QStringLiteral("Межгород"), yes()}, {QStringLiteral("ТипТС_ID"), vehicleType},
                                        {QStringLiteral("ОкончаниеЗаказа"), at(2023, 3, 15, 2)}});
    // Adds one staff line. The cost is what the person receives and is stored in kopecks. What the
    // client pays is not stored here but worked out by the report from the price lists.
    const auto line = [&](int order, int who, int service, double hours, int count, std::int64_t cost) {
        insert(QStringLiteral("Грузчики"), {{QStringLiteral("Заказ_ID"), order}, {QStringLiteral("Персонал_ID"), who}, {QStringLiteral("Услуга_ID"), service},
                                            {QStringLiteral("ОбщееВремя"), hours}, {QStringLiteral("КолВо"), count}, {QStringLiteral("Стоимость"), money(cost)}});
    };
    line(a, borisov, movers, 4.5, 0, 180000);
    line(a, andreev, movers, 0, 2, 400000);
    line(a, volkov, packing, 3, 0, 150000);
    line(b, andreev, packing, 2, 0, 50000);
    // This line belongs to an order that is not chosen, and its large cost would stand out in the
    // total if it slipped in.
    line(d, volkov, packing, 9, 0, 999900);

    office::Workbook wb = report::BuildStaffReport(ctx, {b, a});
    office::Sheet& s = wb.sheet(1);
    EXPECT_EQ(s.name(), "Отчет по персоналу");
    EXPECT_EQ(s.text({1, 1}), "Отчет по персоналу");
    EXPECT_EQ(s.mergedArea({1, 1})->last.col, 10);
    const QStringList captions = {"№\nзаказа", "Клиент", "Период заказа", "Общее\nвремя", "Услуга", "Персонал ФИО",
                                  "Кол-во\nчеловек", "Сумма\nИсполнителю", "Сумма\nКлиенту", "Заметки"};
    for (int col = 1; col <= 10; ++col)
        EXPECT_EQ(s.text({2, col}), captions[col - 1]) << col;
    // The client's sums are 2 × 3 000 = 6 000, 4.5 × 500 = 2 250, 3 × 700 = 2 100 and 2 × 400 =
    // 800. Андреев stands before Борисов although his line was inserted after him. The period
    // repeats the date at its end only when the order finishes on another day, as b does.
    const struct {
        int row;
        QString order, period, hours, service, person;
        double worker, client;
    } rows[] = {
        {3, "A-1", "14.03.2023  09:00 — 13:00", "—", "Грузчик", "Андреев", 4000, 6000},
        {4, "A-1", "14.03.2023  09:00 — 13:00", "4.5", "Грузчик", "Борисов", 1800, 2250},
        {5, "A-1", "14.03.2023  09:00 — 13:00", "3", "Упаковщик", "Волков", 1500, 2100},
        {6, QString::number(b), "14.03.2023  09:00 — 15.03.2023  02:00", "2", "Упаковщик", "Андреев", 500, 800},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text({r.row, 1}), r.order);
        EXPECT_EQ(s.text({r.row, 2}), "ООО «Альфа»");
        EXPECT_EQ(s.text({r.row, 3}), r.period);
        // A line priced by count has no hours and shows a dash as text. The others hold a number,
        // which is compared as one.
        if (r.hours == "—")
            EXPECT_EQ(s.text({r.row, 4}), r.hours);
        else
            EXPECT_DOUBLE_EQ(num(s, {r.row, 4}), r.hours.toDouble());
        EXPECT_EQ(s.text({r.row, 5}), r.service);
        EXPECT_EQ(s.text({r.row, 6}), r.person);
        // One person per line, even for Андреев with his count of 2: the count multiplies the
        // price, not the people.
        EXPECT_DOUBLE_EQ(num(s, {r.row, 7}), 1.0);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 8}), r.worker);
        EXPECT_DOUBLE_EQ(num(s, {r.row, 9}), r.client);
    }
    EXPECT_EQ(s.text({3, 10}), "Этаж 5");
    EXPECT_EQ(s.text({7, 8}), "");
    // The costs of the four lines add up to 4 000 + 1 800 + 1 500 + 500 = 7 800, without the 9 999
    // of order d.
    EXPECT_DOUBLE_EQ(num(s, {8, 8}), oracle(QStringLiteral("select sum(Стоимость) as S from Грузчики where Заказ_ID in (%1)"), {a, b}));
    EXPECT_DOUBLE_EQ(num(s, {8, 9}), 6000 + 2250 + 2100 + 800);
    EXPECT_TRUE(s.font({8, 9}).bold.value_or(false));
    EXPECT_DOUBLE_EQ(s.columnWidth(8), 14.0);

    report::StaffReport(ctx, {a});
    EXPECT_EQ(logActions().last(), "Отчет по персоналу");

    // No chosen order has staff: told, nothing made, nothing logged.
    const int logged = int(logActions().size());
    try {
        // An ID that none of the scene's orders has, so no staff line can be found. The failure
        // after the call is reached only if nothing was thrown.
        report::StaffReport(ctx, {b + 1000});
        ADD_FAILURE() << "no staff must be told";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.title(), "Нет данных");
        EXPECT_EQ(e.html(), "В выбранных заказах <b>отсутствует персонал</b>.");
    }
    // The count taken before the call must not have changed: the refusal comes before anything is
    // written to the log.
    EXPECT_EQ(logActions().size(), logged);
}
