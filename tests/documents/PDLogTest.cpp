/*
 * Runs the document journal against a database: which rows its filters return and in what order,
 * what a row carries, which clients and dates are offered, and which documents belong to an order.
 * Before each database test two firms, three clients and six documents are stored, and the session
 * is narrowed to two of the clients. The tests share those ids, alter rows or cached prefixes
 * where a case needs it, and then query through a PDLog built on the same context, so a change has
 * to precede the query meant to see it. The period presets are checked apart, without a database.
 */
#include "DocumentsFixture.h"

#include "documents/PDLog.h"
#include "shell/ReferenceCaches.h"

#include <gtest/gtest.h>

using namespace kv;

// Documents of two clients in scope and one out of it, of two firms, kinds
// and payment states; today is 20.03.2023.
class PDLogTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        // The firm with ID 1 has to exist before this update, so fillFirm() comes first.
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        second = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")}, {QStringLiteral("Active"), yes()}});
        // The apostrophe, percent sign and underscore mean something in SQL text and in LIKE
        // patterns, so reading this client's documents also shows that such a name does no harm to
        // the queries.
        a = addClient(QStringLiteral("ООО «O'Brien %_»"));
        b = addClient(QStringLiteral("АО «Берег»"));
        c = addClient(QStringLiteral("АО «Чужой»"));
        update(QStringLiteral("Клиенты"), b, {{QStringLiteral("ИННКПП"), QStringLiteral("5000000001/500001001")}});
        // The condition starts with "and" because it continues a where clause. It admits clients a
        // and b and leaves out c, whose document d6 should therefore stay hidden in each query.
        ctx.session().UserCond = QStringLiteral("and (Клиенты.ID in (%1,%2))").arg(a).arg(b);
        // The caches are filled from the stored firms, so this follows the insert of the second
        // one.
        LoadFirmList(db(), ctx.session(), false, ctx.caches());

        // d1 and d2 share client, firm, day and number and differ in kind, which makes them the
        // tie that the sort order has to settle.
        d1 = doc(1, a, 1, at(2023, 3, 14, 10, 0), 5, 100000, 0);
        d2 = doc(3, a, 1, at(2023, 3, 14), 5, 100000, 0);
        d3 = doc(1, b, second, at(2023, 3, 10), 7, 100000, 50000);
        d4 = doc(1, b, 1, at(2023, 3, 20, 23, 30), 8, 100000, 100000);
        d5 = doc(1, a, 1, at(2023, 3, 12), 3, 100000, 0);
        d6 = doc(4, c, 1, at(2023, 3, 15), 9, 100000, 0);
    }
    // Stores one document and returns its id. The sums are in kopecks, so 100000 is 1000.00. Kind
    // 1 gets a tax of 20 and the other kinds -1, which the journal shows as a dash; ByOrderID 0
    // ties the document to no order.
    int doc(int kind, int client, int firm, const QVariant& date, int number, std::int64_t sum, std::int64_t paid)
    {
        return insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind},
                                                  {QStringLiteral("Клиент_ID"), client},
                                                  {QStringLiteral("Фир_ID"), firm},
                                                  {QStringLiteral("ДатаДок"), date},
                                                  {QStringLiteral("НомерДок"), number},
                                                  {QStringLiteral("Постфикс"), QString()},
                                                  {QStringLiteral("СуммаДок"), money(sum)},
                                                  {QStringLiteral("СуммаОплач"), money(paid)},
                                                  {QStringLiteral("Налог"), kind == 1 ? 20 : -1},
                                                  {QStringLiteral("ByOrderID"), 0}});
    }
    // Keeps the order in which Load() returned the rows, so comparing the lists checks sorting as
    // well as selection.
    QList<int> ids(const PDLogFilter& f)
    {
        QList<int> out;
        for (const PDLogRow& r : PDLog(ctx).Load(f))
            out << r.id;
        return out;
    }
    // Both days are in March 2023. The other filter fields keep their defaults, and a test sets
    // just the one it is about.
    PDLogFilter period(int fromDay, int toDay)
    {
        PDLogFilter f;
        f.from = QDate(2023, 3, fromDay);
        f.to = QDate(2023, 3, toDay);
        return f;
    }
    int second = 0, a = 0, b = 0, c = 0;
    int d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, d6 = 0;
};

TEST_P(PDLogTest, TheFiltersLetThroughTheirDocumentsInDateNumberAndKindOrder)
{
    struct Case {
        const char* what;
        PDLogFilter filter;
        QList<int> expected;
    };
    QList<Case> cases;
    // Whole days at both ends: a document at 23:30 of the last day counts;
    // the client out of the user's scope never shows.
    cases.append({"period", period(13, 20), {d1, d2, d4}});
    // Client b has d3 of the 10th and d4 of the 20th, so the earlier date comes first although d4
    // has the later number too.
    PDLogFilter f = period(1, 31);
    f.clientId = b;
    cases.append({"client", f, {d3, d4}});
    f = period(1, 31);
    f.firmId = second;
    cases.append({"firm", f, {d3}});
    f = period(1, 31);
    f.kind = 3;
    cases.append({"kind", f, {d2}});
    f = period(1, 31);
    // d5 of the 12th precedes d1 of the 14th. d2 has nothing paid either but is not expected: it
    // is of kind 3, while the documents found by payment state here are all of kind 1.
    f.payment = PDPayment::Unpaid;
    cases.append({"unpaid", f, {d5, d1}});
    // d3 has 50000 of 100000 paid, and d4 below has the whole sum, which separates partly paid
    // from paid.
    f.payment = PDPayment::PartlyPaid;
    cases.append({"partly paid", f, {d3}});
    f.payment = PDPayment::Paid;
    cases.append({"paid", f, {d4}});
    // No document is dated the 1st or 2nd, so whatever is found proves that a number search
    // disregards the period. d1 is given the time 10:00 and still precedes d2: within one day and
    // number the kind decides, 1 before 3.
    f = period(1, 2);
    f.findNumber = QStringLiteral("5");
    cases.append({"number, any date", f, {d1, d2}});
    // The quote must stay part of the searched text. If it ended the SQL string, the condition
    // would hold for all rows instead of none.
    f.findNumber = QStringLiteral("' or 1=1 --");
    cases.append({"number as text only", f, {}});
    f = period(1, 2);
    f.orderMode = true;
    // The ids are given out of date order and include d6. The result is sorted by date all the
    // same, d3 before d4, and the user's scope still removes d6.
    f.ids = {d4, d3, d6};
    cases.append({"order mode, scope kept", f, {d3, d4}});
    // d3 and d4 are both of kind 1, so a kind filter that still applies in order mode leaves
    // nothing.
    f.kind = 3;
    cases.append({"order mode with a kind", f, {}});
    for (const Case& k : cases)
        EXPECT_EQ(ids(k.filter), k.expected) << k.what;
}

// "Найти по номеру" in the journal of an order's documents: those of its
// documents with the number.
TEST_P(PDLogTest, ASearchInOrderModeNarrowsTheOrdersDocuments)
{
    PDLogFilter f = period(1, 2);
    f.orderMode = true;
    f.ids = {d1, d2, d3, d4};
    f.findNumber = QStringLiteral("5");
    EXPECT_EQ(ids(f), (QList<int>{d1, d2}));
    // Neither d3 (number 7) nor d4 (number 8) matches, and d1 and d2, which do have number 5, must
    // not come in from outside the order's ids.
    f.ids = {d3, d4};
    EXPECT_EQ(ids(f), QList<int>{});
    // An empty search text sets no condition, so both ids return although the period holds
    // neither.
    f.findNumber.clear();
    EXPECT_EQ(ids(f), (QList<int>{d3, d4}));
}

// "Найти по номеру" with a text that is no number (a document kept without a
// number of its own, its designation in the postfix) finds that postfix
// only, not every other document without a number.
TEST_P(PDLogTest, ASearchForALetterDesignationFindsThatPostfixOnly)
{
    update(QStringLiteral("Платежи"), d1, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    update(QStringLiteral("Платежи"), d3, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("ВГ-0007")}});
    // d5 gets number 0 and keeps an empty postfix. Were the text "АБ-0012" turned into the number
    // 0, both d3 and d5 would match it.
    update(QStringLiteral("Платежи"), d5, {{QStringLiteral("НомерДок"), 0}});
    PDLogFilter f = period(1, 2);
    f.findNumber = QStringLiteral("АБ-0012");
    EXPECT_EQ(ids(f), QList<int>{d1});
    // A number finds its number and a postfix of the same text.
    update(QStringLiteral("Платежи"), d4, {{QStringLiteral("Постфикс"), QStringLiteral("5")}});
    // d1 lost its number 5 above, so d2 is found by its number, and d4, whose number is 8, by its
    // postfix.
    f.findNumber = QStringLiteral("5");
    EXPECT_EQ(ids(f), (QList<int>{d2, d4}));
}

TEST_P(PDLogTest, ARowCarriesItsNumberKindSumsAndMarks)
{
    // The prefixes are put straight into the cache, where the journal takes them from. Here the
    // second entry serves kind 1 and the fourth kind 3.
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QStringLiteral("А-"), QString()};
    update(QStringLiteral("Платежи"), d3, {{QStringLiteral("ДатаОплСч"), at(2023, 3, 11)}, {QStringLiteral("Sent"), yes()}});
    update(QStringLiteral("Платежи"), d2, {{QStringLiteral("Постфикс"), QStringLiteral("/К")}, {QStringLiteral("Scan"), yes()}});
    const std::optional<PDLogRow> inv = PDLog(ctx).Row(d3);
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->client, QStringLiteral("АО «Берег»"));
    EXPECT_EQ(inv->clientId, b);
    // d3 belongs to the second firm, which has no prefix set here, so its number stands alone.
    EXPECT_EQ(inv->numberText, QStringLiteral("7"));
    EXPECT_EQ(inv->paid, Money::fromKopecks(50000));
    EXPECT_EQ(inv->payDate, QDate(2023, 3, 11));
    EXPECT_TRUE(inv->sent);
    EXPECT_EQ(PDLog::TaxText(inv->tax), QStringLiteral("20%"));
    const std::optional<PDLogRow> act = PDLog(ctx).Row(d2);
    ASSERT_TRUE(act);
    // The printed number is prefix, number and postfix in a row: "А-", 5 and "/К".
    EXPECT_EQ(act->numberText, QStringLiteral("А-5/К"));
    EXPECT_TRUE(act->scan);
    EXPECT_EQ(PDLog::KindName(act->kind), QStringLiteral("Акт"));
    EXPECT_EQ(PDLog::TaxText(act->tax), QStringLiteral("—"));
    EXPECT_FALSE(PDLog(ctx).Row(d6));  // out of scope
}

// A document entered from the accounting exchange with a number that is no
// whole number keeps it as its postfix: the journal shows it as printed,
// after the firm's prefix, with no "0" before it.
TEST_P(PDLogTest, ADocumentWithoutANumberShowsItsPostfixAsPrinted)
{
    ctx.caches().Firms.FirmPrefix[1] = {QStringLiteral("Вектор"), QStringLiteral("В-"), QString(), QStringLiteral("А-"), QString()};
    update(QStringLiteral("Платежи"), d1, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const std::optional<PDLogRow> inv = PDLog(ctx).Row(d1);
    ASSERT_TRUE(inv);
    // Number 0 is left out when there is a postfix, so the text is not "В-0АБ-0012".
    EXPECT_EQ(inv->numberText, QStringLiteral("В-АБ-0012"));
}

// A document of a client who takes documents through electronic document
// flow (the client has its participant identifier) is marked so.
TEST_P(PDLogTest, ARowOfAClientWithElectronicFlowIsMarked)
{
    update(QStringLiteral("Клиенты"), b, {{QStringLiteral("DocExchange"), QStringLiteral("2BM-5000000001-500001001")}});
    const std::optional<PDLogRow> edo = PDLog(ctx).Row(d3);
    ASSERT_TRUE(edo);
    EXPECT_TRUE(edo->edo);
    const std::optional<PDLogRow> plain = PDLog(ctx).Row(d1);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->edo);
    PDLogFilter f = period(1, 31);
    f.clientId = b;
    // The list has to set the mark just as the reading of a single row does.
    for (const PDLogRow& r : PDLog(ctx).Load(f))
        EXPECT_TRUE(r.edo) << r.id;
}

TEST_P(PDLogTest, TheClientsAreTheActiveOnesInScopeByName)
{
    update(QStringLiteral("Клиенты"), a, {{QStringLiteral("Активно"), yes()}});
    update(QStringLiteral("Клиенты"), b, {{QStringLiteral("Активно"), yes()}});
    // Client c is made active too, so its absence from the list is owed to the scope and not to
    // the activity flag.
    update(QStringLiteral("Клиенты"), c, {{QStringLiteral("Активно"), yes()}});
    const QList<PDLogClient> list = PDLog(ctx).Clients();
    ASSERT_EQ(list.size(), 2);
    // b was added after a but comes first, since "АО" sorts before "ООО".
    EXPECT_EQ(list[0].id, b);
    EXPECT_EQ(list[0].inn, QStringLiteral("5000000001/500001001"));
    EXPECT_EQ(list[1].id, a);
}

TEST_P(PDLogTest, AllDatesSpanTheDocumentsOrTodayWithoutAny)
{
    PDLog log(ctx);
    // Zero stands for any client and any firm: the span runs from d3 on the 10th to d4 on the
    // 20th, with the time of day dropped.
    EXPECT_EQ(log.AllDates(0, 0), std::make_pair(QDate(2023, 3, 10), QDate(2023, 3, 20)));
    EXPECT_EQ(log.AllDates(a, 1), std::make_pair(QDate(2023, 3, 12), QDate(2023, 3, 14)));
    // Client a has no document of the second firm, so both ends fall back to today.
    EXPECT_EQ(log.AllDates(a, second), std::make_pair(QDate(2023, 3, 20), QDate(2023, 3, 20)));
}

TEST_P(PDLogTest, AnOrdersDocumentsAreItsLinksThenThoseIssuedForItEachOnce)
{
    OrderPlan s;
    s.client = a;
    s.begin = QDateTime(QDate(2023, 3, 14), QTime(9, 0));
    const int order = addOrder(s);
    // The zero links mean no document and must not appear in the result. d2 is both linked here
    // and issued for the order below, which tests that it is listed once.
    update(QStringLiteral("Заказы"), order, {{QStringLiteral("Счет_ID"), d1}, {QStringLiteral("СФ_ID"), 0},
                                             {QStringLiteral("Акт_ID"), d2}, {QStringLiteral("УПД_ID"), 0}});
    update(QStringLiteral("Платежи"), d2, {{QStringLiteral("ByOrderID"), order}});
    update(QStringLiteral("Платежи"), d5, {{QStringLiteral("ByOrderID"), order}});
    PDLog log(ctx);
    // d5 comes last, although its date is the earliest, because it is not among the links.
    // DirectDocumentIds() leaves the links out, so d1 is missing there.
    EXPECT_EQ(log.OrderDocumentIds(order), (QList<int>{d1, d2, d5}));
    EXPECT_EQ(log.DirectDocumentIds(order), (QList<int>{d2, d5}));
    EXPECT_TRUE(log.OrderDocumentIds(order + 1000).isEmpty());
}

TEST(PDLogPresets, ThePeriodPresetsOfTheJournal)
{
    const QDate today(2023, 5, 17);
    struct Case {
        int code;
        QDate from, to;
    };
    // Code 1 goes back 7 days and code 2 goes back 31, from 17 May to 16 April. Codes 3 to 6 are
    // the quarters of today's year, whether or not they have begun, and 7 is the whole year.
    const Case cases[] = {{1, QDate(2023, 5, 10), today},          {2, QDate(2023, 4, 16), today},
                          {3, QDate(2023, 1, 1), QDate(2023, 3, 31)}, {4, QDate(2023, 4, 1), QDate(2023, 6, 30)},
                          {5, QDate(2023, 7, 1), QDate(2023, 9, 30)}, {6, QDate(2023, 10, 1), QDate(2023, 12, 31)},
                          {7, QDate(2023, 1, 1), QDate(2023, 12, 31)}};
    for (const Case& c : cases) {
        QDate from, to;
        ASSERT_TRUE(PDLog::PresetDays(c.code, today, &from, &to)) << c.code;
        EXPECT_EQ(from, c.from) << c.code;
        EXPECT_EQ(to, c.to) << c.code;
    }
    QDate from, to;
    // The codes just outside 1 to 7 are refused by the return value.
    EXPECT_FALSE(PDLog::PresetDays(8, today, &from, &to));
    EXPECT_FALSE(PDLog::PresetDays(0, today, &from, &to));
}

// The TEST_P bodies above run only through an instantiation, which this supplies.
KV_INSTANTIATE_DB_TEST(PDLogTest);
