// What the client payment-document journal does to its documents, on both
// databases: its totals against an independent sum over Платежи, the
// workbook read back cell by cell, deletion, the card, the marks of many
// documents, our bank of performer documents, and the change of requisites
// and orders with the sums following.
#include "documents/DocumentsFixture.h"

#include "finance/PDCard.h"
#include "finance/PDJournal.h"
#include "finance/PDMarks.h"
#include "finance/PDRequisites.h"
#include "platform/office/Converter.h"
#include "support/Contender.h"
#include "support/OfficeTools.h"

#include <gtest/gtest.h>

using namespace kv;
using db::Query;

class PDJournalTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        second = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")},
                                                 {QStringLiteral("FirmFullName"), QStringLiteral("ООО «Второй» полностью")},
                                                 {QStringLiteral("Active"), yes()}});
        a = addClient(QStringLiteral("АО «Альфа»"));
        b = addClient(QStringLiteral("АО «Бета»"));
        Rights& r = ctx.rights();
        r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_CLT_DEL = r.ACCESS_PD_CLT_DOC = true;
        r.ACCESS_PD_WRK_EDIT = r.ACCESS_PD_WRK_DOC = true;
    }
    int doc(int kind, int client, int firm, const QDate& date, int number, std::int64_t sum, std::int64_t paid, int tax = 20)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind},
                                                  {QStringLiteral("Клиент_ID"), client},
                                                  {QStringLiteral("Фир_ID"), firm},
                                                  {QStringLiteral("ДатаДок"), QDateTime(date, QTime(0, 0))},
                                                  {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("Постфикс"), QString()},
                                                  {QStringLiteral("СуммаДок"), money(sum)},
                                                  {QStringLiteral("СуммаОплач"), money(paid)},
                                                  {QStringLiteral("Налог"), tax},
                                                  {QStringLiteral("NDSRule"), 0},
                                                  {QStringLiteral("ByOrderID"), 0}});
    }
    int orderOf(int client, int document, std::int64_t kopecks, const char* link = "Счет_ID", int day = 1)
    {
        OrderPlan s;
        s.client = client;
        s.kopecks = kopecks;
        s.begin = QDateTime(QDate(2023, 3, day), QTime(9, 0));
        const int o = addOrder(s);
        update(QStringLiteral("Заказы"), o, {{QString::fromUtf8(link), document}});
        return o;
    }
    Money sumOf(int id) { return Money::fromVariant(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаДок"), id)); }
    int second = 0, a = 0, b = 0;
};

// The totals of the journal's invoices equal an independent sum over
// Платежи for the same filter.
TEST_P(PDJournalTest, TheTotalsEqualTheSumOfTheFilteredInvoices)
{
    int n = 1;
    for (int day = 1; day <= 28; day += 3)
        for (int kind = 1; kind <= 4; ++kind)
            doc(kind, day % 2 ? a : b, (day / 3) % 2 ? 1 : second, QDate(2023, 3, day), n++, 1000000 + day * 1250 + kind,
                kind == 1 ? (day % 4 == 0 ? 0 : day % 4 == 1 ? 500000 : 1000000 + day * 1250 + kind) : 0);
    struct Case {
        const char* what;
        PDLogFilter filter;
        QString where;  // the same filter as SQL over Платежи
    };
    auto period = [](int from, int to) {
        PDLogFilter f;
        f.from = QDate(2023, 3, from);
        f.to = QDate(2023, 3, to);
        return f;
    };
    QList<Case> cases;
    cases.append({"period", period(1, 31), QStringLiteral("ДатаДок>=:С and ДатаДок<=:По")});
    PDLogFilter f = period(5, 20);
    f.clientId = a;
    cases.append({"client", f, QStringLiteral("ДатаДок>=:С and ДатаДок<=:По and Клиент_ID=%1").arg(a)});
    f = period(1, 31);
    f.firmId = second;
    cases.append({"firm", f, QStringLiteral("ДатаДок>=:С and ДатаДок<=:По and Фир_ID=%1").arg(second)});
    f = period(1, 31);
    f.payment = PDPayment::PartlyPaid;
    cases.append({"partly paid", f, QStringLiteral("ДатаДок>=:С and ДатаДок<=:По and СуммаОплач<>0 and СуммаДок>СуммаОплач")});
    f.payment = PDPayment::Unpaid;
    cases.append({"unpaid", f, QStringLiteral("ДатаДок>=:С and ДатаДок<=:По and СуммаОплач=0")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<PDLogRow> rows = PDLog(ctx).Load(c.filter);
        ASSERT_FALSE(rows.isEmpty());
        const PDTotals t = TotalOfInvoices(rows, {});
        Query q(db(), QStringLiteral("select count(*) as N, sum(СуммаДок) as Всего, sum(СуммаОплач) as Оплачено from Платежи "
                                     "where ПлатДок=1 and ") + c.where);
        q.bind(QStringLiteral("С"), QDateTime(c.filter.from, QTime(0, 0)))
            .bind(QStringLiteral("По"), QDateTime(c.filter.to, QTime(23, 59, 59)))
            .open();
        EXPECT_EQ(t.count, q.integer(QStringLiteral("N")));
        EXPECT_EQ(t.total, q.money(QStringLiteral("Всего")));
        EXPECT_EQ(t.paid, q.money(QStringLiteral("Оплачено")));
        EXPECT_EQ(t.must(), q.money(QStringLiteral("Всего")) - q.money(QStringLiteral("Оплачено")));
    }
    // Several rows chosen: only those; one row chosen: all; acts never.
    const QList<PDLogRow> rows = PDLog(ctx).Load(period(1, 31));
    QSet<int> chosen;
    Money expected;
    for (const PDLogRow& r : rows)
        if (r.kind != 2 && chosen.size() < 3) {
            chosen.insert(r.id);
            if (r.kind == 1)
                expected += r.sum;
        }
    EXPECT_EQ(TotalOfInvoices(rows, chosen).total, expected);
    EXPECT_EQ(TotalOfInvoices(rows, {rows.first().id}).count, TotalOfInvoices(rows, {}).count);
    QSet<int> acts;
    for (const PDLogRow& r : rows)
        if (r.kind == 3)
            acts.insert(r.id);
    EXPECT_EQ(TotalOfInvoices(rows, acts).count, 0);
}

TEST_P(PDJournalTest, TheWorkbookHoldsTheRowsTheirVatAndTheInvoicesTotals)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 1200000, 300000);
    orderOf(a, inv, 1200000);
    const int act = doc(3, a, 1, QDate(2023, 3, 14), 6, 600000, 0);
    orderOf(a, act, 600000, "Акт_ID");
    const int free = doc(4, b, 1, QDate(2023, 3, 15), 7, 100000, 0, -1);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("ДатаОплСч"), at(2023, 3, 16)}, {QStringLiteral("Sent"), yes()},
                                           {QStringLiteral("SentDate"), at(2023, 3, 15)}});
    update(QStringLiteral("Платежи"), act, {{QStringLiteral("Orig"), yes()}, {QStringLiteral("OrigDate"), at(2023, 3, 17)}});
    PDLogFilter f;
    f.from = QDate(2023, 3, 14);
    f.to = QDate(2023, 3, 15);
    PDLogExport e;
    e.rows = PDLog(ctx).Load(f);
    ASSERT_EQ(e.rows.size(), 3);
    e.firm = QStringLiteral("ООО «Вектор»");
    e.from = f.from;
    e.to = f.to;
    office::Workbook book = BuildPDLogWorkbook(ctx, e);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.name(), QStringLiteral("Журнал ПД"));
    const QString firm = QStringLiteral("Общество с ограниченной ответственностью «Вектор»");
    EXPECT_EQ(s.text({1, 1}), firm + QStringLiteral("\nЖурнал платежных документов\nс 14.03.2023 по 15.03.2023"));
    EXPECT_EQ(s.mergedArea({1, 1}), office::Area::parse(QStringLiteral("A1:K1")));
    EXPECT_EQ(s.text({2, 7}), QStringLiteral("Сумма НДС"));
    EXPECT_EQ(s.text({2, 10}), QStringLiteral("Оригинал\nотправлен"));
    const QStringList invoiceRow = {"14.03.2023", "5", "Счет", "АО «Альфа»"};
    for (int c = 0; c < invoiceRow.size(); ++c)
        EXPECT_EQ(s.text({3, c + 1}), invoiceRow[c]) << c;
    EXPECT_EQ(s.value({3, 5}), office::Value(12000.0));
    EXPECT_EQ(s.value({3, 6}), office::Value(3000.0));
    EXPECT_EQ(s.value({3, 7}), office::Value(2000.0));  // 20 % inside 12 000
    EXPECT_EQ(s.text({3, 8}), QStringLiteral("20%"));
    EXPECT_EQ(s.text({3, 9}), QStringLiteral("16.03.2023"));
    EXPECT_EQ(s.text({3, 10}), QStringLiteral("15.03.2023"));
    EXPECT_EQ(s.text({3, 11}), QStringLiteral("—"));
    EXPECT_EQ(s.text({4, 6}), QStringLiteral("—"));
    EXPECT_EQ(s.value({4, 7}), office::Value(1000.0));
    EXPECT_EQ(s.text({4, 11}), QStringLiteral("17.03.2023"));
    EXPECT_EQ(s.text({5, 7}), QStringLiteral("—"));
    EXPECT_EQ(s.text({5, 8}), QStringLiteral("—"));
    // One empty row, then the invoices' sum and paid part and all the VAT.
    EXPECT_TRUE(s.text({6, 1}).isEmpty());
    EXPECT_EQ(s.text({7, 1}), QStringLiteral("Итого:"));
    EXPECT_EQ(s.value({7, 5}), office::Value(12000.0));
    EXPECT_EQ(s.value({7, 6}), office::Value(3000.0));
    EXPECT_EQ(s.value({7, 7}), office::Value(3000.0));
    EXPECT_TRUE(s.pageSetup().landscape);
    Q_UNUSED(free);
    if (!test::officeToolsPresent())
        GTEST_SKIP() << "LibreOffice or poppler-utils missing";
    book.save(data.file(QStringLiteral("journal.xlsx")));
    office::Converter().convert(data.file(QStringLiteral("journal.xlsx")), data.file(QStringLiteral("journal.pdf")));
    const QString text = test::pdfText(data.file(QStringLiteral("journal.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Журнал платежных документов"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("АО «Альфа»")));
}

// The VAT column counts as the documents' totals do: each order's VAT
// summed, or with "Пересчет итогового НДС" the VAT of the orders together.
TEST_P(PDJournalTest, TheExportedVatFollowsTheRecountSetting)
{
    // Three orders of 100,04: 16,67 each inside (50,01), 50,02 of 300,12;
    // a detailed invoice, a line for each.
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 30012, 0);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("ПдрДок"), yes()}});
    for (int i = 0; i < 3; ++i)
        orderOf(a, inv, 10004);
    const int act = doc(3, a, 1, QDate(2023, 3, 14), 6, 60000, 0);
    orderOf(a, act, 60000, "Акт_ID");
    // The test's own figures: 20 % inside, rounded half up, per order and of
    // the whole.
    const auto inside = [](std::int64_t kopecks) { return (kopecks * 20 * 2 + 120) / 240; };
    std::int64_t perOrder = 0, whole = 0;
    Query o(db(), QStringLiteral("select Оплата.СуммаКлиенту from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.Счет_ID=:Д"));
    o.bind(QStringLiteral("Д"), inv);
    for (o.open(); !o.eof(); o.next()) {
        const std::int64_t k = o.money(QStringLiteral("СуммаКлиенту")).kopecks();
        perOrder += inside(k);
        whole += k;
    }
    whole = inside(whole);
    ASSERT_EQ(perOrder, 5001);
    ASSERT_EQ(whole, 5002);

    PDLogFilter f;
    f.from = f.to = QDate(2023, 3, 14);
    PDLogExport e;
    e.rows = PDLog(ctx).Load(f);
    ASSERT_EQ(e.rows.size(), 2);
    for (const bool recount : {false, true}) {
        SCOPED_TRACE(recount);
        ctx.settings().SaveConstantValue(QStringLiteral("НДС_Пересчет"), recount ? QStringLiteral("1") : QStringLiteral("0"));
        office::Workbook book = BuildPDLogWorkbook(ctx, e);
        office::Sheet& s = book.sheet(1);
        const double invoiceVat = double(recount ? whole : perOrder) / 100;
        EXPECT_EQ(s.value({3, 7}), office::Value(invoiceVat));
        EXPECT_EQ(s.value({4, 7}), office::Value(double(inside(60000)) / 100));
        EXPECT_EQ(s.value({6, 7}), office::Value(double((recount ? whole : perOrder) + inside(60000)) / 100));
    }
}

// A document issued for one order, for an expense of it or for several
// orders at once is linked to no order: its VAT is that of its own sum.
TEST_P(PDJournalTest, TheExportedVatOfADocumentForOneOrderIsThatOfItsSum)
{
    const int o = orderOf(a, 0, 1200000);
    // 12 000 with 20 % inside: 2 000.
    const int forOrder = doc(1, a, 1, QDate(2023, 3, 14), 5, 1200000, 0);
    update(QStringLiteral("Платежи"), forOrder, {{QStringLiteral("ByOrderID"), o}});
    // 600 of an expense, 20 % inside: 100.
    const int forExpense = doc(3, a, 1, QDate(2023, 3, 14), 6, 60000, 0);
    update(QStringLiteral("Платежи"), forExpense, {{QStringLiteral("ByOrderID"), o}, {QStringLiteral("ByExpenID"), 3}});
    // 1 200 stored with 20 % on top of 1 000: 200.
    const int onTop = doc(4, a, 1, QDate(2023, 3, 14), 7, 120000, 0);
    update(QStringLiteral("Платежи"), onTop, {{QStringLiteral("ByOrderID"), -1}, {QStringLiteral("NDSRule"), 2}});
    PDLogFilter f;
    f.from = f.to = QDate(2023, 3, 14);
    PDLogExport e;
    e.rows = PDLog(ctx).Load(f);
    ASSERT_EQ(e.rows.size(), 3);
    e.from = e.to = f.from;
    office::Workbook book = BuildPDLogWorkbook(ctx, e);
    office::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text({3, 2}), QStringLiteral("5"));
    EXPECT_EQ(s.value({3, 7}), office::Value(2000.0));
    EXPECT_EQ(s.text({4, 2}), QStringLiteral("6"));
    EXPECT_EQ(s.value({4, 7}), office::Value(100.0));
    EXPECT_EQ(s.text({5, 2}), QStringLiteral("7"));
    EXPECT_EQ(s.value({5, 7}), office::Value(200.0));
    EXPECT_EQ(s.value({7, 7}), office::Value(2300.0));
}

// With services counted on orders, a detailed document's service has a line
// and a VAT of its own: the exported VAT is the lines'.
TEST_P(PDJournalTest, TheExportedVatCountsTheServiceLines)
{
    ctx.settings().SaveConstantValue(QStringLiteral("TarificationService"), QStringLiteral("1"));
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 1003, 0);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("ПдрДок"), yes()}});
    const int o = orderOf(a, inv, 1003);
    const int service = insert(QStringLiteral("Услуги"), {{QStringLiteral("ПолнНаимУсл"), QStringLiteral("Упаковка")}});
    insert(QStringLiteral("УчетУслуг"), {{QStringLiteral("Заказ_ID"), o},
                                         {QStringLiteral("Услуга_ID"), service},
                                         {QStringLiteral("КолВо"), 1},
                                         {QStringLiteral("СуммаКлт"), money(501)}});
    PDLogFilter f;
    f.from = f.to = QDate(2023, 3, 14);
    PDLogExport e;
    e.rows = PDLog(ctx).Load(f);
    ASSERT_EQ(e.rows.size(), 1);
    office::Workbook book = BuildPDLogWorkbook(ctx, e);
    // The order's 5,02 holds 0,84, the service's 5,01 holds 0,835, to the
    // even kopeck 0,84: 1,68, where the whole 10,03 would hold 1,67.
    EXPECT_EQ(book.sheet(1).value({3, 7}), office::Value(1.68));
}

TEST_P(PDJournalTest, DeletingLetsTheOrdersGoOfTheirDocumentsOnly)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 100000, 0);
    const int act = doc(3, a, 1, QDate(2023, 3, 14), 5, 100000, 0);
    const int o = orderOf(a, inv, 100000);
    update(QStringLiteral("Заказы"), o, {{QStringLiteral("Акт_ID"), act}});
    insert(QStringLiteral("КлтЧастПлат"), {{QStringLiteral("Счет_ID"), inv}, {QStringLiteral("ЧастОплСум"), money(100)}});
    EXPECT_EQ(DeleteClientDocuments(ctx, {act}), 1);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Акт_ID"), o).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), o).toInt(), inv);
    EXPECT_EQ(DeleteClientDocuments(ctx, {inv}), 1);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), o).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from КлтЧастПлат")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи")), 0);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление Акт № 5")));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление Счет № 5")));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Версия"), o).toInt(), 2);
    // Out of the user's clients or without the right: nothing.
    const int hidden = doc(1, b, 1, QDate(2023, 3, 14), 6, 100000, 0);
    ctx.session().UserCond = QStringLiteral("and Клиенты.ID=%1").arg(a);
    EXPECT_EQ(DeleteClientDocuments(ctx, {hidden}), 0);
    ctx.rights().ACCESS_PD_CLT_DEL = false;
    EXPECT_THROW(DeleteClientDocuments(ctx, {hidden}), BookingError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи")), 1);
}

// A document kept without a number of its own (its whole designation in the
// postfix, as the accounting exchange enters it) is named in the audit of
// its deletion by its postfix, not by a "0" before it.
TEST_P(PDJournalTest, DeletingADocumentWithoutANumberNamesItsPostfix)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 0, 100000, 0);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    EXPECT_EQ(DeleteClientDocuments(ctx, {inv}), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление Счет № АБ-0012"))) << logActions().join(u'|').toStdString();
}

// The card of a document kept without a number of its own names it by its
// postfix alone, in its caption and in the audit of its saving, whether its
// order is closed (the number kept) or not.
TEST_P(PDJournalTest, TheCardNamesADocumentWithoutANumberByItsPostfix)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 0, 300000, 0);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const int o = orderOf(a, inv, 300000, "Счет_ID", 1);
    PDCard card(ctx);
    std::optional<PDCardData> d = card.Load(inv);
    ASSERT_TRUE(d);
    EXPECT_EQ(card.Caption(*d), QStringLiteral("Счет № АБ-0012 — 3000") + ctx.caches().Currency);
    d->paymentOrder = QStringLiteral("ПП 9");
    card.Save(*d);
    EXPECT_EQ(logActions().count(QStringLiteral("Редактирование ПД № АБ-0012")), 1) << logActions().join(u'|').toStdString();
    update(QStringLiteral("Заказы"), o, {{QStringLiteral("CloseOrder"), yes()}});
    d = card.Load(inv);
    ASSERT_TRUE(d);
    d->paymentOrder = QStringLiteral("ПП 10");
    card.Save(*d);
    EXPECT_EQ(logActions().count(QStringLiteral("Редактирование ПД № АБ-0012")), 2) << logActions().join(u'|').toStdString();
}

TEST_P(PDJournalTest, TheCardStoresItsFieldsAndBooksTheInvoice)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    const int first = orderOf(a, inv, 100000, "Счет_ID", 1);
    const int last = orderOf(a, inv, 200000, "Счет_ID", 2);
    PDCard card(ctx);
    std::optional<PDCardData> d = card.Load(inv);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->payDate, QDate(2023, 3, 20));  // today without a payment
    EXPECT_EQ(card.Caption(*d), QStringLiteral("Счет № 5 — 3000") + ctx.caches().Currency);
    d->number = QStringLiteral("12");
    d->postfix = QStringLiteral("/Б");
    d->paid = Money::fromKopecks(150000);
    d->payDate = QDate(2023, 3, 18);
    d->paymentOrder = QStringLiteral("ПП 9");
    d->sent = true;
    d->sentDate = QDate(2023, 3, 15);
    card.Save(*d);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("НомерДок"), inv).toInt(), 12);
    EXPECT_EQ(Money::fromVariant(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), inv)), Money::fromKopecks(150000));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Оплата where ОплКлтДата is not null and Заказ_ID=%1").arg(first)), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ЧастОпл where Заказ_ID=%1 and ЧастОплСум=500").arg(last)), 1);
    EXPECT_TRUE(logActions().contains(QStringLiteral("Редактирование ПД № 12/Б")));

    // Saved again for its postfix and payment order only: the payment is not
    // booked again (no notices, the orders' versions and part payments stay).
    const int version = cell(QStringLiteral("Заказы"), QStringLiteral("Версия"), last).toInt();
    d = card.Load(inv);
    d->postfix = QStringLiteral("/В");
    d->paymentOrder = QStringLiteral("ПП 10");
    const Booking again = card.Save(*d);
    EXPECT_TRUE(again.notices.isEmpty());
    EXPECT_TRUE(again.orders.isEmpty());
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Версия"), last).toInt(), version);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), inv).toString(), QStringLiteral("ПП 10"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ЧастОпл where Заказ_ID=%1 and ЧастОплСум=500").arg(last)), 1);

    // Refused: no number, a number beyond the column, no date.
    for (const char* bad : {"", "9999999999"}) {
        d = card.Load(inv);
        d->number = QString::fromLatin1(bad);
        EXPECT_THROW(card.Save(*d), BookingError) << bad;
    }
    d = card.Load(inv);
    d->date = QDate();
    EXPECT_THROW(card.Save(*d), BookingError);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("НомерДок"), inv).toInt(), 12);

    // A closed order keeps the number and the date; without the right to
    // mark documents the marks stay.
    update(QStringLiteral("Заказы"), first, {{QStringLiteral("CloseOrder"), yes()}});
    ctx.rights().ACCESS_PD_CLT_DOC = false;
    d = card.Load(inv);
    EXPECT_TRUE(d->closedOrder);
    d->number = QStringLiteral("77");
    d->date = QDate(2023, 1, 1);
    d->sent = false;
    card.Save(*d);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("НомерДок"), inv).toInt(), 12);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("ДатаДок"), inv).toDateTime().date(), QDate(2023, 3, 14));
    EXPECT_TRUE(card.Load(inv)->sent);

    // An act keeps no payment whatever the row held.
    const int act = doc(3, a, 1, QDate(2023, 3, 14), 5, 300000, 300000);
    update(QStringLiteral("Платежи"), act, {{QStringLiteral("PaymentOrder"), QStringLiteral("x")}});
    d = card.Load(act);
    card.Save(*d);
    EXPECT_EQ(Money::fromVariant(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), act)), Money());
    EXPECT_TRUE(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), act).isNull());
}

// The card of an unpaid invoice stays open while the bank statement books
// the whole invoice (or a part payment of an order raises its paid sum) on
// another workstation; the card is then saved for its marks or postfix
// only. The payment booked meanwhile stays: the card did not change it.
TEST_P(PDJournalTest, ACardSavedForItsMarksKeepsAPaymentBookedMeanwhile)
{
    ctx.rights().ACCESS_1C = true;
    ctx.rights().FIELD_PEACE = FieldRight{true, true};
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    const int first = orderOf(a, inv, 100000, "Счет_ID", 1);
    const int last = orderOf(a, inv, 200000, "Счет_ID", 2);
    PDCard card(ctx);
    std::optional<PDCardData> d = card.Load(inv);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->paid, Money());

    PaymentBooking(ctx, BookSide::Client).ReceivePayment(inv, Money::fromKopecks(300000), QDate(2023, 3, 16), QStringLiteral("ПП 31"), nullptr);
    d->sent = true;
    d->sentDate = QDate(2023, 3, 17);
    card.Save(*d);

    auto invoiceRow = [&] {
        Query q(db(), QStringLiteral("select СуммаОплач, ДатаОплСч, PaymentOrder, Sent from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), inv).open();
        return q;
    };
    Query row = invoiceRow();
    EXPECT_EQ(row.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(300000));
    EXPECT_EQ(row.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2023, 3, 16));
    EXPECT_EQ(row.str(QStringLiteral("PaymentOrder")), QStringLiteral("ПП 31"));
    EXPECT_TRUE(row.boolean(QStringLiteral("Sent")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Оплата where ОплКлтДата is not null and Заказ_ID in (%1, %2)").arg(first).arg(last)), 2);

    // A part payment of an order counts in a second invoice's paid sum while
    // its card is open; the card saved for its postfix keeps it.
    const int second = doc(1, a, 1, QDate(2023, 3, 14), 6, 100000, 0);
    const int lone = orderOf(a, second, 100000, "Счет_ID", 3);
    d = card.Load(second);
    PaymentBooking(ctx, BookSide::Client)
        .AddInstalment({false, lone}, QDate(2023, 3, 16), Money::fromKopecks(40000), {}, QString::number(lone));
    d->postfix = QStringLiteral("/К");
    card.Save(*d);
    Query q(db(), QStringLiteral("select СуммаОплач, Постфикс from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), second).open();
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(40000));
    EXPECT_EQ(q.str(QStringLiteral("Постфикс")), QStringLiteral("/К"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ЧастОпл where Заказ_ID=%1").arg(lone)), 1);

    // What the user changes on the card is booked as before.
    d = card.Load(second);
    d->paid = Money();
    card.Save(*d);
    EXPECT_EQ(Money::fromVariant(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), second)), Money());
}

TEST_P(PDJournalTest, MarksNotTouchedKeepEachDocumentsOwnDates)
{
    QList<int> docs;
    for (int i = 0; i < 3; ++i) {
        docs << doc(1, a, 1, QDate(2023, 3, 14), 10 + i, 100000, 0);
        update(QStringLiteral("Платежи"), docs.last(), {{QStringLiteral("Sent"), yes()}, {QStringLiteral("SentDate"), at(2023, 3, 1 + i)}});
    }
    PDMarks marks(ctx, BookSide::Client);
    EXPECT_EQ(marks.Read(docs[1]).sentDate, QDate(2023, 3, 2));
    PDMarkSet m;
    m.orig = {PDMark::Change::Set, QDate(2023, 3, 19)};
    EXPECT_EQ(marks.Apply(docs, m), 3);
    for (int i = 0; i < 3; ++i) {
        const PDMarksState s = marks.Read(docs[i]);
        EXPECT_TRUE(s.sent);
        EXPECT_EQ(s.sentDate, QDate(2023, 3, 1 + i));
        EXPECT_TRUE(s.orig);
        EXPECT_EQ(s.origDate, QDate(2023, 3, 19));
    }
    m.orig = {PDMark::Change::Clear, {}};
    m.scan = {PDMark::Change::Set, QDate(2023, 3, 20)};
    marks.Apply(docs, m);
    for (int id : docs) {
        EXPECT_FALSE(marks.Read(id).orig);
        EXPECT_TRUE(cell(QStringLiteral("Платежи"), QStringLiteral("OrigDate"), id).isNull());
        EXPECT_EQ(marks.Read(id).scanDate, QDate(2023, 3, 20));
    }
    EXPECT_EQ(marks.Apply(docs, {}), 0);
    EXPECT_EQ(logActions().count(QStringLiteral("Изменение отметок об оригиналах ПД")), 2);
    ctx.rights().ACCESS_PD_CLT_DOC = false;
    EXPECT_THROW(marks.Apply(docs, m), BookingError);
}

TEST_P(PDJournalTest, OurBankOfPerformerDocumentsBelongsToTheirOneFirm)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                            {QStringLiteral("Активно"), yes()}});
    auto wdoc = [&](int firm, int number) {
        return insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Исполнитель_ID"), worker},
                                                    {QStringLiteral("Фир_ID"), firm}, {QStringLiteral("НомерДок"), number},
                                                    {QStringLiteral("Постфикс"), QString()}, {QStringLiteral("Bank_ID"), 0}});
    };
    const int x = wdoc(1, 1), y = wdoc(1, 2), z = wdoc(second, 3);
    const int account = insert(QStringLiteral("Банки"), {{QStringLiteral("Title"), QStringLiteral("Запасной")},
                                                        {QStringLiteral("Firm_ID"), 1},
                                                        {QStringLiteral("Active"), yes()}});
    PDMarks marks(ctx, BookSide::Worker);
    const DocumentBankChoice c = marks.Banks(x);
    EXPECT_EQ(c.ids, (QList<int>{0, account}));
    EXPECT_EQ(c.current, 0);
    marks.SaveBank({x, y}, account);
    EXPECT_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("Bank_ID"), y).toInt(), account);
    EXPECT_EQ(logActions().count(QStringLiteral("Изменение нашего банка в ПД от Исп № 2")), 1);
    EXPECT_THROW(marks.SaveBank({x, z}, 0), BookingError);
    EXPECT_THROW(marks.SaveBank({z}, account), BookingError);
    marks.SaveBank({x, y}, 0);
    EXPECT_EQ(cell(QStringLiteral("ИспПлатежи"), QStringLiteral("Bank_ID"), x).toInt(), 0);
    // A document deleted on another workstation while the window was open.
    Query(db(), QStringLiteral("delete from ИспПлатежи where ID=:ID")).bind(QStringLiteral("ID"), x).exec();
    try {
        marks.SaveBank({x}, account);
        ADD_FAILURE() << "closed as stored";
    } catch (const BookingError& e) {
        EXPECT_EQ(e.html(), QStringLiteral("Документ <b>удален</b> другим пользователем."));
    }
}

// Performer documents kept without a number of their own are named in the
// audit of a change of our bank by their postfix alone.
TEST_P(PDJournalTest, OurBankChangeNamesADocumentWithoutANumberByItsPostfix)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Сидоров")},
                                                            {QStringLiteral("Активно"), yes()}});
    const int x = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1}, {QStringLiteral("Исполнитель_ID"), worker},
                                                       {QStringLiteral("Фир_ID"), 1}, {QStringLiteral("НомерДок"), 0},
                                                       {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}, {QStringLiteral("Bank_ID"), 0}});
    const int account = insert(QStringLiteral("Банки"), {{QStringLiteral("Title"), QStringLiteral("Запасной")},
                                                        {QStringLiteral("Firm_ID"), 1},
                                                        {QStringLiteral("Active"), yes()}});
    PDMarks(ctx, BookSide::Worker).SaveBank({x}, account);
    EXPECT_EQ(logActions().count(QStringLiteral("Изменение нашего банка в ПД от Исп № АБ-0012")), 1)
        << logActions().join(u'|').toStdString();
}

// A document kept without a number of its own is named by its postfix
// alone, in the refusal of an account of another firm and in the audit.
TEST_P(PDJournalTest, RequisitesNameADocumentWithoutANumberByItsPostfix)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 0, 300000, 0);
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    orderOf(a, inv, 300000, "Счет_ID", 1);
    PDRequisites req(ctx, BookSide::Client);
    PDRequisitesChange c;
    c.ids = {inv};
    c.payer = a;
    c.tax = 20;
    c.bankId = insert(QStringLiteral("Банки"), {{QStringLiteral("Title"), QStringLiteral("Чужой")},
                                               {QStringLiteral("Firm_ID"), second},
                                               {QStringLiteral("Active"), yes()}});
    try {
        req.Save(c);
        ADD_FAILURE() << "an account of another firm stored";
    } catch (const BookingError& e) {
        EXPECT_EQ(e.html(), QStringLiteral("Наш счет <b>не принадлежит фирме</b> документа № АБ-0012."));
    }
    c.bankId = 0;
    req.Save(c);
    EXPECT_EQ(logActions().count(QStringLiteral("Изменение данных в ПД № АБ-0012")), 1) << logActions().join(u'|').toStdString();
}

TEST_P(PDJournalTest, RequisitesOfADocumentDeletedElsewhereAreRefused)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    orderOf(a, inv, 300000, "Счет_ID", 1);
    PDRequisites req(ctx, BookSide::Client);
    PDRequisitesChange c;
    c.ids = {inv};
    c.payer = b;
    c.tax = 10;
    // Another workstation deletes the document while its card is open.
    Query(db(), QStringLiteral("delete from Платежи where ID=:ID")).bind(QStringLiteral("ID"), inv).exec();
    const int logBefore = int(logActions().size());
    try {
        req.Save(c);
        ADD_FAILURE() << "closed as saved";
    } catch (const BookingError& e) {
        EXPECT_EQ(e.title(), QStringLiteral("Ошибка сохранения"));
        EXPECT_EQ(e.html(), QStringLiteral("Документ <b>удален</b> другим пользователем."));
    }
    EXPECT_EQ(int(logActions().size()), logBefore);
}

TEST_P(PDJournalTest, RequisitesAndOrdersChangeWithTheSumsFollowing)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    const int o1 = orderOf(a, inv, 150000, "Счет_ID", 1);
    const int o2 = orderOf(a, inv, 150000, "Счет_ID", 2);
    const int spare = orderOf(a, 0, 150000, "Счет_ID", 3);
    const int act = doc(3, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    orderOf(a, act, 300000, "Акт_ID");
    PDRequisites req(ctx, BookSide::Client);
    const PDRequisitesData d = req.Load(inv);
    EXPECT_EQ(d.counterparty, a);
    EXPECT_EQ(req.Orders(d).size(), 2);
    const QList<PDOrderRow> free = req.FreeOrders(d);
    ASSERT_EQ(free.size(), 2);  // the spare one and the act's (in no invoice)
    EXPECT_EQ(free.first().id, spare);

    // An order added: the sum follows; taken out again: back.
    PDRequisitesChange c;
    c.ids = {inv};
    c.payer = a;
    c.tax = 20;
    c.addOrders = {spare};
    req.Save(c);
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(450000));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), spare).toInt(), inv);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Плательщик_ID"), inv).toInt(), 0);  // its own client
    c.addOrders.clear();
    c.removeOrders = {spare};
    req.Save(c);
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(300000));
    // The last order is never taken out; nothing is written then.
    c.removeOrders = {o1, o2};
    EXPECT_THROW(req.Save(c), BookingError);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), o1).toInt(), inv);

    // Two documents: the same payer, flags and rate, one audit row each; a
    // rate added on top counts the sum again.
    update(QStringLiteral("Платежи"), inv, {{QStringLiteral("NDSRule"), 2}});
    const int logBefore = int(logActions().size());
    c = {};
    c.ids = {inv, act};
    c.payer = b;
    c.tax = 10;
    c.details = true;
    req.Save(c);
    EXPECT_EQ(int(logActions().size()), logBefore + 2);
    for (int id : {inv, act}) {
        EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Плательщик_ID"), id).toInt(), b);
        EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Налог"), id).toInt(), 10);
    }
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(330000));
    EXPECT_EQ(sumOf(act), Money::fromKopecks(300000));
    // An account of another firm is refused.
    const int foreign = insert(QStringLiteral("Банки"), {{QStringLiteral("Title"), QStringLiteral("Чужой")},
                                                        {QStringLiteral("Firm_ID"), second},
                                                        {QStringLiteral("Active"), yes()}});
    c.bankId = foreign;
    EXPECT_THROW(req.Save(c), BookingError);
    c.bankId = 0;
    c.tax = 120;
    EXPECT_THROW(req.Save(c), BookingError);
}

// An invoice's paid sum follows its orders when they change in the
// requisites window, as every booking counts it: a paid order taken out no
// longer pays the invoice; one put in pays it again.
TEST_P(PDJournalTest, RequisitesOrdersChangedCountThePaidSumAgain)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 100000);
    const int paid = orderOf(a, inv, 100000, "Счет_ID", 1);
    orderOf(a, inv, 200000, "Счет_ID", 2);
    Query(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:День where Заказ_ID=:ID"))
        .bind(QStringLiteral("Да"), yes())
        .bind(QStringLiteral("День"), at(2023, 3, 16))
        .bind(QStringLiteral("ID"), paid)
        .exec();
    auto paidOf = [&] { return Money::fromVariant(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), inv)); };
    // What the invoice's orders hold, counted apart.
    auto held = [&] {
        Query q(db(), QStringLiteral("select sum(Оплата.СуммаКлиенту) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID "
                                     "and Заказы.Счет_ID=:Док and Оплата.ОплатаКлиента=:Да"));
        q.bind(QStringLiteral("Док"), inv).bind(QStringLiteral("Да"), yes()).open();
        return q.money(QStringLiteral("S"));
    };
    PDRequisites req(ctx, BookSide::Client);
    PDRequisitesChange c;
    c.ids = {inv};
    c.payer = a;
    c.tax = 5;
    c.removeOrders = {paid};
    req.Save(c);
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(200000));
    EXPECT_EQ(paidOf(), Money());
    EXPECT_EQ(paidOf(), held());
    c.removeOrders.clear();
    c.addOrders = {paid};
    req.Save(c);
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(300000));
    EXPECT_EQ(paidOf(), Money::fromKopecks(100000));
    EXPECT_EQ(paidOf(), held());
}

// Orders taken out of an invoice in the order the user ticked them, the
// later first, while a payment of the invoice on another workstation holds
// its first order and is about to take the next (a booking takes an
// invoice's orders by ID): the change waits for the payment, which goes on,
// and then stores its own (the change held the later order and waited for
// the first, the payment waited for the later: the server broke one off).
TEST_P(PDJournalTest, RequisitesOrdersTakenOutWaitForAPaymentOfTheInvoice)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    const int first = orderOf(a, inv, 100000, "Счет_ID", 1);
    const int later = orderOf(a, inv, 100000, "Счет_ID", 2);
    orderOf(a, inv, 100000, "Счет_ID", 3);
    auto observer = tdb().openSecond();
    {
        db::Transaction payment(ctx.db());
        Query(ctx.db(), QStringLiteral("select ID from Заказы where ID=:ID") + ctx.db().dialect().forUpdate()).bind(QStringLiteral("ID"), first).open();
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_PD_CLT_EDIT = true;
            PDRequisitesChange ch;
            ch.ids = {inv};
            ch.payer = a;
            ch.tax = 20;
            ch.removeOrders = {later, first};
            PDRequisites(c, BookSide::Client).Save(ch);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        ASSERT_NO_THROW(Query(ctx.db(), QStringLiteral("select ID from Заказы where ID=:ID") + ctx.db().dialect().forUpdate()).bind(QStringLiteral("ID"), later).open());
        payment.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), first).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), later).toInt(), 0);
    EXPECT_EQ(sumOf(inv), Money::fromKopecks(100000));
}

// The window was read; meanwhile another workstation deleted the document.
// "Сохранить" says so instead of closing as if the change were stored.
TEST_P(PDJournalTest, RequisitesOfADocumentDeletedMeanwhileAreRefused)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 150000, 0);
    orderOf(a, inv, 150000, "Счет_ID", 1);
    const int spare = orderOf(a, 0, 150000, "Счет_ID", 3);
    PDRequisites req(ctx, BookSide::Client);
    const PDRequisitesData d = req.Load(inv);
    ASSERT_EQ(d.id, inv);
    Query(db(), QStringLiteral("update Заказы set Счет_ID=0 where Счет_ID=:ID")).bind(QStringLiteral("ID"), inv).exec();
    Query(db(), QStringLiteral("delete from Платежи where ID=:ID")).bind(QStringLiteral("ID"), inv).exec();
    PDRequisitesChange c;
    c.ids = {inv};
    c.payer = a;
    c.tax = 20;
    c.addOrders = {spare};
    EXPECT_THROW(req.Save(c), BookingError);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), spare).toInt(), 0);
}

// Two documents of two clients changed at once, the payer left as the
// window preset it (the first document's own client): each document keeps
// its own client as payer; the second is not made payable by the first
// one's client.
TEST_P(PDJournalTest, RequisitesOfDocumentsOfTwoClientsKeepEachOwnPayer)
{
    const int first = doc(1, a, 1, QDate(2023, 3, 14), 5, 300000, 0);
    orderOf(a, first, 300000, "Счет_ID", 1);
    const int other = doc(1, b, 1, QDate(2023, 3, 14), 6, 200000, 0);
    orderOf(b, other, 200000, "Счет_ID", 2);
    PDRequisites req(ctx, BookSide::Client);
    const PDRequisitesData d = req.Load(first);
    ASSERT_EQ(d.payer, 0);
    // Each client's own account, the other's kept on its document.
    auto account = [&](int client, const char* title) {
        return insert(QStringLiteral("Банки"), {{QStringLiteral("Title"), QString::fromUtf8(title)},
                                                {QStringLiteral("Client_ID"), client},
                                                {QStringLiteral("Active"), yes()}});
    };
    const int accountA = account(a, "Счет Альфы"), accountB = account(b, "Счет Беты");
    update(QStringLiteral("Платежи"), other, {{QStringLiteral("PayerBank_ID"), accountB}});
    PDRequisitesChange c;
    c.ids = {first, other};
    c.payer = d.counterparty;  // the window's preset: the first one's client
    c.payerBankId = accountA;  // chosen from the first one's client's accounts
    c.tax = 20;
    req.Save(c);
    for (int id : {first, other})
        EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Плательщик_ID"), id).toInt(), 0) << id;
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PayerBank_ID"), first).toInt(), accountA);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PayerBank_ID"), other).toInt(), accountB);
    c.payerBankId = 0;
    // Another payer chosen goes into both.
    const int third = addClient(QStringLiteral("АО «Гамма»"));
    c.payer = third;
    req.Save(c);
    for (int id : {first, other})
        EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Плательщик_ID"), id).toInt(), third) << id;
}

// The marks window was read; meanwhile another workstation deleted the
// documents. "Присвоить" says so instead of closing as if the marks were
// stored.
TEST_P(PDJournalTest, MarksOfDocumentsDeletedMeanwhileAreRefused)
{
    const int inv = doc(1, a, 1, QDate(2023, 3, 14), 5, 100000, 0);
    PDMarks marks(ctx, BookSide::Client);
    Query(db(), QStringLiteral("delete from Платежи where ID=:ID")).bind(QStringLiteral("ID"), inv).exec();
    PDMarkSet m;
    m.sent = {PDMark::Change::Set, QDate(2023, 3, 19)};
    const int logBefore = int(logActions().size());
    try {
        marks.Apply({inv}, m);
        ADD_FAILURE() << "closed as stored";
    } catch (const BookingError& e) {
        EXPECT_EQ(e.title(), QStringLiteral("Ошибка сохранения"));
        EXPECT_EQ(e.html(), QStringLiteral("Документ <b>удален</b> другим пользователем."));
    }
    EXPECT_EQ(int(logActions().size()), logBefore);
    // Nothing to change is no error, whatever became of the documents.
    EXPECT_EQ(marks.Apply({inv}, {}), 0);
}

KV_INSTANTIATE_DB_TEST(PDJournalTest);
