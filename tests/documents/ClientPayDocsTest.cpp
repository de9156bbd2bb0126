/*
 * Checks how a client's orders are chosen, counted and turned into numbered payment documents such
 * as invoices and acts. SetUp stores a fixed set of orders that differ in date, way of payment,
 * firm, client and existing links; most tests take the march() selection, change a condition or
 * two and hand it to ClientPayDocs, directly or inside an issueOf() request. Results are read back
 * both from the returned structures and from the database tables. Refusals and questions land in
 * the recording messages, which keep what was shown and supply the answers.
 */
#include "DocumentsFixture.h"

#include "documents/ClientPayDocs.h"
#include "documents/OrderPayDocs.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;

// The order ids are named after the trait that sets each order apart. They are filled by SetUp,
// which googletest runs anew for each test, so a test may change the rows freely.
class ClientPayDocsTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called by hand, and first, before
        // the context and the tables are used.
        DocumentsTest::SetUp();
        ctx.setMessages(messages);
        fillFirm();
        second = insert(QStringLiteral("Фирмы"), {{QStringLiteral("Firm"), QStringLiteral("ООО «Второй»")},
                                                  {QStringLiteral("Active"), yes()}});
        update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Active"), yes()}});
        // The name carries a quote, a percent sign and an underscore, which have a meaning in SQL
        // strings and LIKE patterns, so a statement that pasted it in unescaped would show up
        // here.
        client = addClient(QStringLiteral("АО «Клиент's %_»"));
        other = addClient(QStringLiteral("ООО «Другой»"));

        // Orders of March 2023 (today is 20.03.2023).
        OrderPlan s;
        // One plan is reused for all the orders, and a field keeps its value until it is set
        // again. The orders from invoiced on therefore cost 70000 kopecks with cash 1, like paid;
        // moving a block changes the totals expected below.
        s.client = client;
        s.begin = QDateTime(QDate(2023, 3, 14), QTime(9, 0));
        s.kopecks = 500000;
        // Code 0 is payment in cash; 1 and 2 are the cash-less ways, and onlyCashless keeps both.
        s.cash = 1;
        withVat = addOrder(s);
        // Late in the evening on purpose: a period that ends on the 16th must still take this
        // order, which a comparison with midnight of that day would lose.
        s.begin = QDateTime(QDate(2023, 3, 16), QTime(23, 30));
        s.kopecks = 234567;
        s.cash = 2;
        withoutVat = addOrder(s);
        s.begin = QDateTime(QDate(2023, 3, 17), QTime(8, 0));
        s.kopecks = 100000;
        s.cash = 0;
        cash = addOrder(s);
        s.begin = QDateTime(QDate(2023, 3, 18), QTime(8, 0));
        s.kopecks = 70000;
        s.cash = 1;
        paid = addOrder(s);
        // Payment is marked in the order's row of Оплата, not in the order itself, so the row has
        // to be looked up by the order first.
        update(QStringLiteral("Оплата"), paidPayment(), {{QStringLiteral("ОплатаКлиента"), yes()}});
        s.begin = QDateTime(QDate(2023, 3, 15), QTime(8, 0));
        invoiced = addOrder(s);
        // No document with this number is stored; a link other than zero is enough for the order
        // to count as invoiced.
        update(QStringLiteral("Заказы"), invoiced, {{QStringLiteral("Счет_ID"), 999}});
        // Lies outside the March selection, and after the "today" of these tests, which the
        // package tests need.
        s.begin = QDateTime(QDate(2023, 4, 2), QTime(0, 0));
        april = addOrder(s);
        // The next two orders share day and time with withVat, and differ from it in firm or in
        // client, so the dates alone cannot keep them out.
        s.begin = QDateTime(QDate(2023, 3, 14), QTime(9, 0));
        s.firm = second;
        otherFirm = addOrder(s);
        // Back to the first firm, so that otherClient differs from the March orders by its client
        // and not by both.
        s.firm = 1;
        s.client = other;
        otherClient = addOrder(s);
        // Comes after both firms are stored and active, so that the cached list holds them as the
        // tests need them.
        LoadFirmList(db(), ctx.session(), false, ctx.caches());
    }
    // Needs paid to be set already, and relies on addOrder having made the payment row of the
    // order.
    int paidPayment()
    {
        db::Query q(db(), QStringLiteral("select ID from Оплата where Заказ_ID=:ID"));
        q.bind(QStringLiteral("ID"), paid).open();
        return q.integer(QStringLiteral("ID"));
    }
    // The widest choice the tests start from: firm 1, the main client, the whole of March and no
    // further condition. It covers withVat, withoutVat, cash and paid; invoiced joins when acts
    // alone are asked for.
    PayDocsSelection march() const
    {
        PayDocsSelection s;
        s.firmId = 1;
        s.clientId = client;
        s.begin = QDate(2023, 3, 1);
        s.end = QDate(2023, 3, 31);
        return s;
    }
    // The kinds are the document codes, counted from 1, as in DocType: 1 is the invoice, 3 the
    // act. They are stored at index code minus one, and kinds not named keep their defaults. All
    // the kinds named get the same number.
    PayDocsIssue issueOf(const PayDocsSelection& s, std::initializer_list<int> kinds, int number = 5)
    {
        PayDocsIssue i;
        i.selection = s;
        for (int k : kinds)
            i.kinds[std::size_t(k - 1)] = {true, QString::number(number), QString(), QDate(2023, 3, 20), true, 1};
        i.nds = 20;
        i.ndsRule = NdsInside;
        i.contractType = 1;
        i.output = PayDocsIssue::Output::Show;
        i.invisible = true;
        return i;
    }

    // Shared with the context, so a test can queue answers before a call and read what was shown
    // after it.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    int second = 0, client = 0, other = 0;
    int withVat = 0, withoutVat = 0, cash = 0, paid = 0, invoiced = 0, april = 0, otherFirm = 0, otherClient = 0;
};

TEST_P(ClientPayDocsTest, TheChoiceCoversTheOrdersItsConditionsName)
{
    struct Case {
        const char* name;
        std::function<void(PayDocsSelection&)> change;
        QList<int> orders;
        std::int64_t total;
    };
    // The total of every kind is 500000 + 234567 + 100000 + 70000 = 904567 kopecks; the other sums
    // follow by leaving orders out or adding them. For acts alone the invoiced order counts as
    // well, since its link to an invoice does not stand in the way of an act: 904567 + 70000 =
    // 974567.
    const QList<Case> cases = {
        {"every kind", [](PayDocsSelection&) {},
         {withVat, withoutVat, cash, paid},
         904567},
        {"acts only: the invoiced order too", [](PayDocsSelection& s) { s.kinds = {false, false, true, false}; },
         {withVat, withoutVat, cash, paid,
          invoiced},
         974567},
        {"cash-less", [](PayDocsSelection& s) { s.onlyCashless = true; },
         {withVat, withoutVat, paid}, 804567},
        {"unpaid", [](PayDocsSelection& s) { s.onlyUnpaid = true; },
         {withVat, withoutVat, cash}, 834567},
        {"the last day included, to the minute", [](PayDocsSelection& s) { s.begin = s.end = QDate(2023, 3, 16); },
         {withoutVat}, 234567},
        {"ticked by hand", [this](PayDocsSelection& s) {
             // Ticks narrow the choice and do not widen it: april is outside the period and
             // otherClient belongs to another client, so cash alone is left.
             s.needOrderCheck = true;
             s.ticked = {cash, april, otherClient};
         },
         {cash}, 100000},
        {"nothing ticked", [](PayDocsSelection& s) { s.needOrderCheck = true; }, {}, 0},
        {"a selection of any size ticked", [this](PayDocsSelection& s) {
             // Ids from 1000000 up match no order of the test, so the 70000 extra ticks must
             // change nothing in the result.
             s.needOrderCheck = true;
             // More than either database takes as values of one statement.
             for (int id = 1000000; id < 1070000; ++id)
                 s.ticked << id;
             s.ticked << cash;
         },
         {cash}, 100000},
        {"the other firm", [this](PayDocsSelection& s) { s.firmId = second; }, {otherFirm}, 70000},
    };
    // One object serves all the cases in turn, so a condition that lingered from an earlier choice
    // would upset a later one.
    ClientPayDocs docs(ctx);
    for (const Case& c : cases) {
        PayDocsSelection s = march();
        c.change(s);
        // SelectOrders returns the ids in ascending order, while the lists above are written in
        // the order that reads best.
        QList<int> expected = c.orders;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(docs.SelectOrders(s), expected) << c.name;
        const PayDocsCount count = docs.Count(s);
        EXPECT_EQ(count.orders, expected.size()) << c.name;
        EXPECT_EQ(count.total, Money::fromKopecks(c.total)) << c.name;
    }
}

TEST_P(ClientPayDocsTest, TheOrderPageListsTheOrdersAndKeepsTheTicks)
{
    // The tag in the driver's name must reach the page as text: the row expected below holds it
    // escaped, while the page's own bold marks stay.
    const int driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Петров <b>")}});
    update(QStringLiteral("Заказы"), withVat, {{QStringLiteral("Водитель_ID"), driver}, {QStringLiteral("OrderNum"), QStringLiteral("A-7")}});
    update(QStringLiteral("Заказы"), cash, {{QStringLiteral("Водитель_ID"), driver}});
    ClientPayDocs docs(ctx);
    PayDocsSelection s = march();
    s.onlyUnpaid = true;
    // The second argument holds the ticks to keep: cash comes back ticked and withVat does not,
    // although the selection itself asks for no ticks.
    const QList<PayDocsOrderRow> rows = docs.OrderRows(s, {cash});
    // Orders without a driver row are listed as well.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].id, withoutVat);
    EXPECT_EQ(rows[0].id, withVat);
    EXPECT_FALSE(rows[0].ticked);
    // The sum is put in through MoneyToStr, so the check follows the program's money format and
    // does not fix a separator of its own.
    EXPECT_EQ(rows[0].html, QStringLiteral("<b>№ A-7</b> — 14.03.2023  (Москва, Тверская 1—Химки, Ленина 2) — Петров &lt;b&gt; — <b>5000.00</b>")
                                .replace(QStringLiteral("5000.00"), MoneyToStr(Money::fromKopecks(500000))));
    EXPECT_EQ(rows[2].id, cash);
    EXPECT_TRUE(rows[2].ticked);
    // This order has no OrderNum, so its id is shown as the number.
    EXPECT_TRUE(rows[2].html.startsWith(QStringLiteral("<b>№ %1</b>").arg(cash)));
}

TEST_P(ClientPayDocsTest, ThePeriodPresetFollowsTheOrdersWithoutAnInvoice)
{
    ClientPayDocs docs(ctx);
    // Runs from the day of the first order, withVat, to that of the last, april, and so reaches
    // past today.
    EXPECT_EQ(docs.PresetPeriod(client, false, false), std::make_pair(QDate(2023, 3, 14), QDate(2023, 4, 2)));
    const int lonely = addClient(QStringLiteral("ИП Без заказов"));
    // Without any order both ends are today.
    EXPECT_EQ(docs.PresetPeriod(lonely, false, false), std::make_pair(QDate(2023, 3, 20), QDate(2023, 3, 20)));
}

TEST_P(ClientPayDocsTest, APackageFromTheJournalCoversItsOrdersAndRefusesMixedOnes)
{
    ClientPayDocs docs(ctx);
    // The period is taken from the orders themselves: the day of the earlier one, 16.03, to the
    // day of the later one, 02.04.
    const std::optional<PayDocsPackage> p = docs.PackageForOrders({withoutVat, april});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->clientId, client);
    EXPECT_EQ(p->firmId, 1);
    EXPECT_EQ(p->orders, (QList<int>{withoutVat, april}));
    EXPECT_EQ(p->begin, QDate(2023, 3, 16));
    EXPECT_EQ(p->end, QDate(2023, 4, 2));
    // Every selected order in the future: the period begins today.
    const std::optional<PayDocsPackage> future = docs.PackageForOrders({april});
    ASSERT_TRUE(future);
    EXPECT_EQ(future->begin, QDate(2023, 3, 20));
    EXPECT_EQ(future->end, QDate(2023, 4, 2));
    EXPECT_TRUE(messages->shown.isEmpty());

    // The first pair differs in the client, the second in the firm; either difference is enough
    // for a refusal with one message and no package.
    for (const QList<qint64>& mixed : {QList<qint64>{withVat, otherClient}, QList<qint64>{withVat, otherFirm}}) {
        // The recorder goes on collecting, so it is emptied before each pair to count that pair's
        // message alone.
        messages->shown.clear();
        EXPECT_FALSE(docs.PackageForOrders(mixed));
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_EQ(messages->shown[0].title, QStringLiteral("Ошибка"));
        EXPECT_TRUE(messages->shown[0].html.contains(QStringLiteral("разных клиентов или фирм")));
    }
}

TEST_P(ClientPayDocsTest, TheFirmValuesNumberByTheYearOfTodayAndTheSharedNumbering)
{
    // Numeration lists the firms that share one run of numbers. Both firms name both ids, so a
    // document of the second firm moves the next number of the first.
    update(QStringLiteral("Фирмы"), 1, {{QStringLiteral("Numeration"), QStringLiteral("1,%1").arg(second)}});
    update(QStringLiteral("Фирмы"), second, {{QStringLiteral("Numeration"), QStringLiteral("1,%1").arg(second)}});
    auto doc = [this](int kind, int number, int firm, QDate date, const QString& postfix) {
        insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind},
                                          {QStringLiteral("НомерДок"), number},
                                          {QStringLiteral("Постфикс"), postfix},
                                          {QStringLiteral("ДатаДок"), QDateTime(date, QTime(0, 0))},
                                          {QStringLiteral("Фир_ID"), firm},
                                          {QStringLiteral("Клиент_ID"), client}});
    };
    // Invoice 7 belongs to the second firm but counts through the shared numbering, so the next
    // invoice of firm 1 is 8.
    doc(1, 7, second, QDate(2023, 2, 1), QStringLiteral("-Б"));
    // Of the year before, so it must be left out; had it counted, the next invoice would be 41.
    doc(1, 40, 1, QDate(2022, 12, 30), QString());
    doc(3, 2, 1, QDate(2023, 1, 5), QStringLiteral("/а"));
    ClientPayDocs docs(ctx);
    PayDocsFirmValues v = docs.FirmValues(1);
    // In the order of the codes: 7 + 1 for invoices, 2 + 1 for acts, and 1 for the two kinds that
    // have no document yet. The postfix comes along from the stored document of the same kind.
    EXPECT_EQ(v.next, (std::array<int, 4>{8, 1, 3, 1}));
    EXPECT_EQ(v.postfix[0], QStringLiteral("-Б"));
    EXPECT_EQ(v.postfix[2], QStringLiteral("/а"));
    EXPECT_EQ(v.postfix[1], QString());
    EXPECT_EQ(v.banks.value(0), QStringLiteral("ПАО «Банк Столица»"));

    // With common numbering the highest number among all the kinds decides: the invoice's 7 gives
    // 8 to all four.
    ctx.settings().SaveConstantValue(QStringLiteral("ОбщийНомер"), QStringLiteral("1"));
    v = docs.FirmValues(1);
    EXPECT_TRUE(v.commonNumber);
    EXPECT_EQ(v.next, (std::array<int, 4>{8, 8, 8, 8}));
}

TEST_P(ClientPayDocsTest, AnIssueMakesTheInvoiceThenTheActOverTheCountedOrders)
{
    PayDocsSelection s = march();
    s.needOrderCheck = true;
    s.ticked = {withVat, withoutVat};
    PayDocsIssue issue = issueOf(s, {1, 3}, 15);
    // Set for the invoice alone; through the common number the act takes it as well, and the
    // result lists both as 15-К.
    issue.kinds[0].postfix = QStringLiteral("-К");
    issue.commonNumber = true;
    ClientPayDocs docs(ctx);
    const PayDocsIssueResult r = docs.Issue(issue);
    ASSERT_TRUE(r.issued) << (messages->shown.isEmpty() ? QString() : messages->shown[0].html).toStdString();
    EXPECT_EQ(r.orders, (QList<int>{withVat, withoutVat}));
    ASSERT_EQ(r.documents.size(), 2);
    EXPECT_EQ(r.documents[0].document.DocType, 1);
    EXPECT_EQ(r.documents[1].document.DocType, 3);
    EXPECT_EQ(r.documentList, QStringLiteral("Счет № 15-К; Акт № 15-К"));
    const int invoice = r.documents[0].document.ID;
    const int act = r.documents[1].document.ID;
    // Ids grow as rows are stored, so this shows that the invoice was written before the act.
    EXPECT_LT(invoice, act);
    for (int order : {withVat, withoutVat}) {
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), order).toInt(), invoice);
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Акт_ID"), order).toInt(), act);
    }
    // Orders of the period that were not ticked must stay without an invoice.
    for (int order : {cash, paid})
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), order).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("НомерДок"), act).toInt(), 15);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("Постфикс"), act).toString(), QStringLiteral("-К"));
    // The choice of common numbering is kept in the settings, where FirmValues finds it the next
    // time.
    EXPECT_EQ(ctx.settings().LoadConstantValue(QStringLiteral("ОбщийНомер")), QStringLiteral("1"));

    // The same number again is refused before anything is stored.
    messages->shown.clear();
    const int before = count(QStringLiteral("select count(*) from Платежи"));
    // The plain March selection still has cash and paid without an invoice, so the refusal comes
    // from the number and not from a lack of orders.
    PayDocsIssue again = issueOf(march(), {1}, 15);
    again.kinds[0].postfix = QStringLiteral("-К");
    EXPECT_FALSE(docs.Issue(again).issued);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Счет</b> с данным номером <b>уже существует</b>."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи")), before);
}

// An order stored without a transfer-document link (the column has no
// default: the order window leaves it null) is counted and documented as
// one without that document.
// The documents of the dialog follow the program's settings: the label of
// the main contract and the default days to pay, as the journal's rebuild
// of them does.
TEST_P(ClientPayDocsTest, AnIssueFollowsTheProgramsDocumentSettings)
{
    // Both a number, 7, and a literal, "7/23", are stored; the reference expected below prints the
    // literal.
    insert(QStringLiteral("Договоры"), {{QStringLiteral("Клиент_ID"), client},
                                        {QStringLiteral("Фирма_ID"), 1},
                                        {QStringLiteral("Тип"), 1},
                                        {QStringLiteral("Договор"), 7},
                                        {QStringLiteral("Literal"), QStringLiteral("7/23")},
                                        {QStringLiteral("ДатаДоговора"), at(2023, 1, 10)}});
    ctx.settings().SaveConstantValue(QStringLiteral("ContractFullName"), QStringLiteral("Договор транспортной экспедиции"));
    // Counted in working days from today.
    ctx.caches().DayForPay = 5;
    PayDocsSelection s = march();
    s.needOrderCheck = true;
    s.ticked = {withVat};
    PayDocsIssue issue = issueOf(s, {1}, 31);
    issue.setPaymentLimit = true;
    ClientPayDocs docs(ctx);
    const PayDocsIssueResult r = docs.Issue(issue);
    ASSERT_TRUE(r.issued) << (messages->shown.isEmpty() ? QString() : messages->shown[0].html).toStdString();
    ASSERT_EQ(r.documents.size(), 1);
    EXPECT_EQ(r.documents[0].document.ContractReference, QStringLiteral("Договор транспортной экспедиции № 7/23 от 10.01.2023"));
    // Monday 20.03.2023 and five working days: Monday 27.03.2023.
    db::Query due(db(), QStringLiteral("select КлтСрокДата from Оплата where Заказ_ID=:ID"));
    due.bind(QStringLiteral("ID"), withVat).open();
    // Tuesday 21 to Friday 24 make four days, the weekend is skipped, and Monday 27 is the fifth.
    EXPECT_EQ(due.dateTime(QStringLiteral("КлтСрокДата")).date(), QDate(2023, 3, 27));

    // Rebuilding starts from nothing but the id, so it has to arrive at the same contract text
    // from the stored data and the settings.
    const IssuedDocument rebuilt = RebuildClientDocument(ctx, r.documents[0].document.ID);
    ASSERT_TRUE(rebuilt.issued);
    EXPECT_EQ(rebuilt.document.ContractReference, r.documents[0].document.ContractReference);
}

TEST_P(ClientPayDocsTest, AnOrderWithoutTheTransferLinkIsCountedAndIssued)
{
    // In SQL a comparison of null with zero is not true, so a plain test for zero would silently
    // drop these orders.
    db::Query(db(), QStringLiteral("update Заказы set УПД_ID=null")).exec();
    PayDocsSelection s = march();
    s.needOrderCheck = true;
    s.ticked = {withVat};
    ClientPayDocs docs(ctx);
    EXPECT_EQ(docs.Count(s).orders, 1);
    // Code 4 is the transfer document: its id lands in УПД_ID, the column just set to null, and
    // the invoice's id in Счет_ID.
    const PayDocsIssueResult r = docs.Issue(issueOf(s, {1, 4}, 21));
    ASSERT_TRUE(r.issued) << (messages->shown.isEmpty() ? QString() : messages->shown[0].html).toStdString();
    ASSERT_EQ(r.documents.size(), 2);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("УПД_ID"), withVat).toInt(), r.documents[1].document.ID);
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), withVat).toInt(), r.documents[0].document.ID);
}

TEST_P(ClientPayDocsTest, AnIssueWithoutOrdersSaysWhy)
{
    ClientPayDocs docs(ctx);
    // Only the invoiced order is ticked: the question about its invoice,
    // whose Да opens that order's documents.
    PayDocsSelection s = march();
    s.needOrderCheck = true;
    s.ticked = {invoiced};
    // Queued before the call, because the question is asked while Issue runs; true stands for Да.
    messages->answers = {true};
    int opened = 0;
    EXPECT_FALSE(docs.Issue(issueOf(s, {1}), [&](int order) { opened = order; }).issued);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].title, QStringLiteral("Счет"));
    EXPECT_EQ(opened, invoiced);

    // A cash order under "Только безналичные заказы".
    messages->shown.clear();
    // The ticks and the cash-less condition contradict each other here, and the message has to
    // name the way of payment as the reason.
    s.ticked = {cash};
    s.onlyCashless = true;
    EXPECT_FALSE(docs.Issue(issueOf(s, {1})).issued);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.contains(QStringLiteral("способ оплаты — наличными.")));

    // A client without orders in the period.
    messages->shown.clear();
    PayDocsSelection none = march();
    // A single day before the first order of the client.
    none.begin = none.end = QDate(2023, 1, 1);
    EXPECT_FALSE(docs.Issue(issueOf(none, {1})).issued);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].html.startsWith(QStringLiteral("<b>Нет заказов</b>")));
    // Covers all three attempts above: none of them may leave a document behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи")), 0);
}

TEST_P(ClientPayDocsTest, AClientOutsideTheUsersScopeIsRefused)
{
    // A piece of SQL added to the condition on clients, hence the leading "and". It leaves just
    // the other client within reach of the user.
    ctx.session().UserCond = QStringLiteral("and (ID in (%1))").arg(other);
    ClientPayDocs docs(ctx);
    QList<int> seen;
    for (const PayDocsClient& c : docs.Clients())
        seen << c.id;
    EXPECT_EQ(seen, QList<int>{other});
    EXPECT_FALSE(docs.Issue(issueOf(march(), {1})).issued);
    ASSERT_EQ(messages->shown.size(), 1);
    // A client outside the scope is treated as if none had been chosen, so the message does not
    // reveal that it exists.
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("Не указан <b>клиент</b>."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Платежи")), 0);
}

// An invoice that pays its orders ("Провести оплату по счету") under
// "Только неоплаченные заказы": the act of the same package still takes the
// orders counted, which were unpaid when the package began.
TEST_P(ClientPayDocsTest, AnInvoiceThatPaysTheOrdersLeavesTheActItsOrders)
{
    ctx.rights().ACCESS_PD_CLT_EDIT = true;
    PayDocsSelection s = march();
    // Leaves out the order paid beforehand, so three orders are taken: 500000 + 234567 + 100000 =
    // 834567 kopecks.
    s.onlyUnpaid = true;
    PayDocsIssue issue = issueOf(s, {1, 3}, 40);
    issue.setClientPayment = true;
    ClientPayDocs docs(ctx);
    const PayDocsIssueResult r = docs.Issue(issue);
    ASSERT_TRUE(r.issued) << (messages->shown.isEmpty() ? QString() : messages->shown[0].html).toStdString();
    EXPECT_EQ(messages->shown.size(), 0);
    // The orders are settled once for the whole package. If the act chose again after the invoice,
    // the condition on unpaid orders would find none of them.
    EXPECT_EQ(r.orders, (QList<int>{withVat, withoutVat, cash}));
    ASSERT_EQ(r.documents.size(), 2);
    EXPECT_EQ(r.documents[1].document.DocType, 3);
    EXPECT_EQ(r.documentList, QStringLiteral("Счет № 40; Акт № 40"));
    const int invoice = r.documents[0].document.ID;
    const int act = r.documents[1].document.ID;
    for (int order : {withVat, withoutVat, cash}) {
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Счет_ID"), order).toInt(), invoice) << order;
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Акт_ID"), order).toInt(), act) << order;
    }
    // 5000,00 + 2345,67 + 1000,00, paid by the invoice.
    db::Query sums(db(), QStringLiteral("select ID, СуммаДок, СуммаОплач from Платежи order by ID"));
    sums.open();
    // The rows come by id, the invoice first and then the act; stopping here keeps the sums from
    // being checked against the wrong document.
    ASSERT_EQ(sums.integer(QStringLiteral("ID")), invoice);
    EXPECT_EQ(sums.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(834567));
    sums.next();
    ASSERT_EQ(sums.integer(QStringLiteral("ID")), act);
    EXPECT_EQ(sums.money(QStringLiteral("СуммаДок")), Money::fromKopecks(834567));
}

// Tests written with TEST_P have no runs of their own; this supplies the databases they are run
// against.
KV_INSTANTIATE_DB_TEST(ClientPayDocsTest);
