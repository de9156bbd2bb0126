/*
 * Tests how PieceSet spreads one payment over several orders of a client, a dispatcher or a
 * performer. The payment and the balance already stored form one amount, which pays the ticked
 * orders by ascending ID until it runs out; what is left becomes the new balance. The fixture
 * seeds one client with three orders, and tests mostly read part payments, paid flags, invoice
 * sums and balances back with their own SQL, so a wrong write shows even when the returned result
 * looks right. Two tests keep a transaction open while a second context spreads, to show that the
 * spread waits for the first writer. Many expectations rely on the order IDs rising from big to
 * small to late.
 */
#include "OrderTestSupport.h"
#include "finance/PaymentBooking.h"
#include "order/BulkOrders.h"
#include "order/PieceSet.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "support/Contender.h"
#include "support/ContextDbTest.h"
#include "support/RecordingMessages.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;


// Seeds the rows that the tests share and gives them short helpers for writing and reading the
// tables directly. GoogleTest builds a new fixture object for each test, so the IDs and recorded
// messages below start fresh each time.
class PieceSetTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the lines after it already use ctx and insert through
        // db().
        ContextDbTest::SetUp();
        ctx.setMessages(messages);
        // The clock stands still at 20 March 2023, so the payment dates used below, mostly 19
        // March, keep the same distance from "today" whenever the tests run.
        ctx.setClock(std::make_shared<FixedClock>(QDateTime(QDate(2023, 3, 20), QTime(10, 0))));
        // The client and dispatcher rights are on by default; the tests of refusals switch one
        // off, and the performer test adds its own.
        ctx.rights().ACCESS_OPERATION_CLT = true;
        ctx.rights().ACCESS_OPERATION_DSP = true;
        // Amounts are in kopecks, so the client starts with 300.00 on the balance. That 300 enters
        // the sums of nearly every client test.
        client = insert(QStringLiteral("Клиенты"), {{QStringLiteral("Организация"), QStringLiteral("АО «Клиент»")},
                                                     {QStringLiteral("Активно"), yes()},
                                                     {QStringLiteral("КлтОстаток"), money(30000)}});
        driver = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Петров")}});
        // The dispatcher starts with nothing on the balance, so in the dispatcher tests the
        // payment is the only money to spread.
        dispatcher = insert(QStringLiteral("Диспетчеры"), {{QStringLiteral("ФИО"), QStringLiteral("Иванова")},
                                                           {QStringLiteral("ДспОстаток"), money(0)}});
        // Order big (debt 1000), order small (debt 500), order late (debt
        // 200): each on its own invoice.
        big = order(100000, 0);
        // The sum is 700 with 200 already paid, which leaves the debt of 500. This is the one
        // seeded order with an earlier part payment, so it shows whether old and new parts are
        // added together.
        small = order(70000, 20000);
        late = order(20000, 0);
        // The invoice takes the order's ID as its number, so it can only be inserted after the
        // order. The order is therefore created with Счет_ID 0 and linked in a second step.
        for (int o : {big, small, late}) {
            const int invoice = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), 1},
                                                                  {QStringLiteral("НомерДок"), o},
                                                                  {QStringLiteral("Клиент_ID"), client},
                                                                  {QStringLiteral("Фир_ID"), 1},
                                                                  {QStringLiteral("СуммаОплач"), money(0)}});
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("Счет_ID"), invoice}});
            // Appended in the order of the loop, so invoices[0] belongs to big, invoices[1] to
            // small and invoices[2] to late.
            invoices << invoice;
        }
    }
    // Inserts one row and returns its new ID. Table and column names go into the SQL text, values
    // are bound: a map with keys A and B gives "(A,B) values (:P0,:P1)". Columns, marks and
    // bindings are built in the same pass over the map, which keeps each value with its column.
    int insert(const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        // The three parts are passed to a single arg call, which fills the places in one pass, so
        // text inside one part is not taken for a place of another.
        q.sql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(u','), marks.join(u',')));
        q.exec();
        return int(q.lastInsertId());
    }
    // Changes the given columns of one row, numbering the bindings as insert does. The map must
    // not be empty, or nothing would stand between "set" and "where".
    void update(const QString& table, int id, const QVariantMap& values)
    {
        QStringList sets;
        Query q(db());
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            sets << QStringLiteral("%1=:P%2").arg(it.key()).arg(i);
            q.bind(QStringLiteral("P%1").arg(i), it.value());
        }
        q.sql(QStringLiteral("update %1 set %2 where ID=:ID").arg(table, sets.join(u',')));
        // The row's ID has a name of its own, apart from the P0, P1 and so on of the values, so
        // the two cannot collide.
        q.bind(QStringLiteral("ID"), id).exec();
    }
    // The value for a boolean column comes from the dialect of the connected database, so the
    // tests don't fix one representation of true and false.
    QVariant yes() { return db().dialect().GetBool(true); }
    QVariant no() { return db().dialect().GetBool(false); }
    static QVariant money(qint64 kopecks) { return QVariant::fromValue(Money::fromKopecks(kopecks)); }
    // An order of the client and firm 1 owing `sum`, with `paid` paid in part.
    int order(qint64 sum, qint64 paid)
    {
        // The client, the dispatcher and the driver are all set on the same order, so it can be
        // listed and paid from the client's side as well as the dispatcher's.
        const int id = insert(QStringLiteral("Заказы"), {{QStringLiteral("Клиент_ID"), client},
                                                         {QStringLiteral("Фирма_ID"), 1},
                                                         {QStringLiteral("Диспетчер_ID"), dispatcher},
                                                         {QStringLiteral("Водитель_ID"), driver},
                                                         {QStringLiteral("НачалоЗаказа"), QDateTime(QDate(2023, 3, 1), QTime(9, 0))},
                                                         {QStringLiteral("Счет_ID"), 0}});
        // The dispatcher is owed a tenth of the client's sum: 100 for big, 70 for small and 20 for
        // late. Both paid flags start off.
        insert(QStringLiteral("Оплата"), {{QStringLiteral("Заказ_ID"), id},
                                          {QStringLiteral("СуммаКлиенту"), money(sum)},
                                          {QStringLiteral("СуммаДиспетчеру"), money(sum / 10)},
                                          {QStringLiteral("Нал"), 1},
                                          {QStringLiteral("ОплатаКлиента"), no()},
                                          {QStringLiteral("ОплатаДиспетчеру"), no()}});
        // Without an earlier payment no row is written at all, so for big and late partPaid sums
        // over no rows, which the tests expect to read as zero.
        if (paid != 0)
            insert(QStringLiteral("ЧастОпл"), {{QStringLiteral("Заказ_ID"), id},
                                               {QStringLiteral("ЧастОплСум"), money(paid)},
                                               {QStringLiteral("ЧастОплДата"), QDateTime(QDate(2023, 3, 2), QTime(0, 0))}});
        return id;
    }
    // Runs a query that takes :ID and returns the first column of its first row as money, whatever
    // that column is called.
    Money sumOf(const QString& sql, int id)
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.money(q.fieldNames().value(0));
    }
    // The day the invoice was paid. An invoice that was never paid is expected to give an invalid
    // date, which the spread test checks for late.
    QDate paidOn(int invoice)
    {
        Query q(db(), QStringLiteral("select ДатаОплСч from Платежи where ID=:ID"));
        q.bind(QStringLiteral("ID"), invoice).open();
        return q.dateTime(QStringLiteral("ДатаОплСч")).date();
    }
    // Counts the client's part payments only, including the 200 seeded for small. The dispatcher's
    // and the performer's parts are in other tables and are queried where they are needed.
    Money partPaid(int order) { return sumOf(QStringLiteral("select sum(ЧастОплСум) as s from ЧастОпл where Заказ_ID=:ID"), order); }
    // The client's paid flag is stored apart from the part payments, so an order can be flagged as
    // paid with no part payment behind it. Tests therefore check both.
    bool paidFlag(int order)
    {
        Query q(db(), QStringLiteral("select ОплатаКлиента from Оплата where Заказ_ID=:ID"));
        q.bind(QStringLiteral("ID"), order).open();
        return q.boolean(QStringLiteral("ОплатаКлиента"));
    }
    // Selects the same client and firm that order() writes, so all three orders match. The other
    // fields keep their defaults.
    PieceSetChoice choice() const
    {
        PieceSetChoice c;
        c.counterparty = client;
        c.firmId = 1;
        return c;
    }

    // Kept as a member so that tests can read what was shown; the second contexts in the
    // concurrent tests are given the same recorder.
    std::shared_ptr<test::RecordingMessages> messages = std::make_shared<test::RecordingMessages>();
    int client = 0, driver = 0, dispatcher = 0, big = 0, small = 0, late = 0;
    QList<int> invoices;
};

TEST_P(PieceSetTest, TheListShowsEachOrdersDebt)
{
    PieceSet set(ctx, PieceSide::Client);
    const QList<PieceOrder> orders = set.Orders(choice());
    ASSERT_EQ(orders.size(), 3);
    // small was inserted second, so it stands in the middle of a list sorted by ID.
    EXPECT_EQ(orders[1].id, small);
    EXPECT_EQ(orders[1].debt(), Money::fromKopecks(50000));
    // SetUp stored the order's ID as the invoice number, which is why the ID of small is looked
    // for after the invoice mark.
    EXPECT_TRUE(orders[1].html.contains(QStringLiteral(" / Сч %1").arg(small)));
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(30000));
}

// An invoice without a number of its own (kept as the postfix) is named by
// the postfix alone, as the invoice bears it.
TEST_P(PieceSetTest, AnInvoiceWithoutANumberIsNamedByItsPostfix)
{
    // invoices[1] is the invoice of small, so the changed name must appear in orders[1]. The space
    // after the postfix in the expected text makes sure that nothing is attached to it.
    update(QStringLiteral("Платежи"), invoices[1], {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    const QList<PieceOrder> orders = PieceSet(ctx, PieceSide::Client).Orders(choice());
    ASSERT_EQ(orders.size(), 3);
    EXPECT_TRUE(orders[1].html.contains(QStringLiteral(" / Сч АБ-0012 "))) << orders[1].html.toStdString();
}

TEST_P(PieceSetTest, APaymentGoesToTheTickedOrdersByIdAndTheRestStays)
{
    // Balance 300 and 1000 more over the ticked orders, listed small
    // before big: big (lower ID) is paid in full with 1000, small gets the
    // 300 left and stays unpaid, late is not reached.
    PieceSet set(ctx, PieceSide::Client);
    // The ticks are given out of order on purpose. Had they been followed as listed, small would
    // have been paid in full first and big only in part.
    const std::optional<PieceSetResult> r =
        set.Distribute(choice(), {small, late, big}, Money::fromKopecks(100000), QDate(2023, 3, 19), QStringLiteral("ПП 12"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->paidInFull, QList<int>{big});
    EXPECT_EQ(r->paidInPart, QList<int>{small});
    EXPECT_EQ(r->remainder, Money());
    // The report has one line for each order that received money and ends with the balance; late
    // got nothing and isn't mentioned.
    EXPECT_EQ(r->report, QStringLiteral("<b>Заказ № %1</b> — оплачен полностью.<br><b>Заказ № %2</b> — оплачен частично.<br>"
                                        "<br><b>Остаток на счету</b>:  %3")
                             .arg(big)
                             .arg(small)
                             .arg(MoneyToStr(Money())));
    // An order paid in full gets a part payment for its debt as well as the flag, so its parts add
    // up to the whole sum.
    EXPECT_EQ(partPaid(big), Money::fromKopecks(100000));
    EXPECT_TRUE(paidFlag(big));
    EXPECT_EQ(partPaid(small), Money::fromKopecks(50000));  // 200 before, 300 now
    EXPECT_FALSE(paidFlag(small));
    EXPECT_EQ(partPaid(late), Money());
    EXPECT_EQ(set.Balance(client), Money());
    // The invoices of the orders that received money: the paid orders' sums
    // and the parts of the unpaid ones; the invoice of the late order keeps
    // no date and no payment order.
    EXPECT_EQ(r->invoices, (QList<int>{invoices[0], invoices[1]}));
    EXPECT_EQ(sumOf(QStringLiteral("select СуммаОплач from Платежи where ID=:ID"), invoices[0]), Money::fromKopecks(100000));
    // 200 paid earlier and 300 now: the invoice's paid sum covers the order's older parts too, not
    // just this payment.
    EXPECT_EQ(sumOf(QStringLiteral("select СуммаОплач from Платежи where ID=:ID"), invoices[1]), Money::fromKopecks(50000));
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), invoices[1]).toString(), QStringLiteral("ПП 12"));
    EXPECT_EQ(paidOn(invoices[0]), QDate(2023, 3, 19));
    EXPECT_EQ(paidOn(invoices[1]), QDate(2023, 3, 19));
    EXPECT_FALSE(paidOn(invoices[2]).isValid());
}

// All three debts are covered, so the money left over must be both returned as the remainder and
// stored as the balance.
TEST_P(PieceSetTest, MoreThanTheDebtBecomesTheBalance)
{
    PieceSet set(ctx, PieceSide::Client);
    const std::optional<PieceSetResult> r = set.Distribute(choice(), {big, small, late}, Money::fromKopecks(200000),
                                                           QDate(2023, 3, 19), QString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->paidInFull, (QList<int>{big, small, late}));
    // 300 + 2000 - 1000 - 500 - 200
    EXPECT_EQ(r->remainder, Money::fromKopecks(60000));
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(60000));
}

TEST_P(PieceSetTest, AFailureRollsTheWholeDistributionBack)
{
    // The invoices cannot be written: the payments and flags written before
    // go too.
    Query(db(), QStringLiteral("alter table Платежи rename to Платежи_прочь")).exec();
    PieceSet set(ctx, PieceSide::Client);
    EXPECT_ANY_THROW(set.Distribute(choice(), {big, small}, Money::fromKopecks(100000), QDate(2023, 3, 19), QString()));
    // EXPECT_ANY_THROW doesn't end the test when it fails, so the table gets its name back in
    // either case.
    Query(db(), QStringLiteral("alter table Платежи_прочь rename to Платежи")).exec();
    // Without the rollback big would have 1000 in parts and the flag, and small 500 (200 and the
    // 300 left over). The values here are those from SetUp.
    EXPECT_EQ(partPaid(big), Money());
    EXPECT_FALSE(paidFlag(big));
    EXPECT_EQ(partPaid(small), Money::fromKopecks(20000));
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(30000));
}

TEST_P(PieceSetTest, AnOrderPaidSinceTheListWasReadTakesNoMoneyAgain)
{
    // The list was read with big unpaid; meanwhile another workstation
    // marked big paid (a paid mark, no part payment). The 1000 paid now go
    // to small (debt 500) and the balance, not to big a second time.
    PieceSet set(ctx, PieceSide::Client);
    // Confirms that big was still listed before the other change, so the spread below really works
    // from an outdated selection.
    ASSERT_EQ(set.Orders(choice()).size(), 3);
    // Only the flag is set. Judged by its part payments alone, big would still owe 1000, so the
    // spread has to read the flag again.
    Query(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Да where Заказ_ID=:ID")).bind(QStringLiteral("Да"), yes()).bind(QStringLiteral("ID"), big).exec();
    const std::optional<PieceSetResult> r =
        set.Distribute(choice(), {big, small}, Money::fromKopecks(100000), QDate(2023, 3, 19), QString());
    ASSERT_TRUE(r);
    EXPECT_EQ(partPaid(big), Money());
    EXPECT_EQ(r->paidInFull, QList<int>{small});
    EXPECT_EQ(partPaid(small), Money::fromKopecks(70000));
    // 300 + 1000 - 500
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(80000));
    // big has the lowest ID, so its line about being skipped comes first in the report.
    EXPECT_TRUE(r->report.startsWith(QStringLiteral("<b>Заказ № %1</b> — уже оплачен, пропущен.<br>").arg(big)));
}

TEST_P(PieceSetTest, RefusalsWriteNothing)
{
    PieceSet set(ctx, PieceSide::Client);
    // The optional comes back empty on a refusal. Here there is money but no order is ticked.
    EXPECT_FALSE(set.Distribute(choice(), {}, Money::fromKopecks(100), QDate(2023, 3, 19), QString()));
    // The balance has to be cleared first: with the seeded 300 there would still be something to
    // spread, even with a payment of zero.
    update(QStringLiteral("Клиенты"), client, {{QStringLiteral("КлтОстаток"), money(0)}});
    EXPECT_FALSE(set.Distribute(choice(), {big}, Money(), QDate(2023, 3, 19), QString()));
    ctx.rights().ACCESS_OPERATION_CLT = false;
    EXPECT_FALSE(set.Distribute(choice(), {big}, Money::fromKopecks(100), QDate(2023, 3, 19), QString()));
    // Each of the three refusals shows one message; for the missing right only the count is
    // checked, not the text.
    ASSERT_EQ(messages->shown.size(), 3);
    EXPECT_EQ(messages->shown[0].html, QStringLiteral("<b>Нет заказов</b> для распределения оплаты."));
    EXPECT_EQ(messages->shown[1].html, QStringLiteral("<b>Отсутствует сумма</b> для распределения."));
    EXPECT_EQ(partPaid(big), Money());
}

TEST_P(PieceSetTest, TheBalanceEditNeedsTheRightAndIsLogged)
{
    PieceSet set(ctx, PieceSide::Client);
    ctx.rights().ACCESS_OPERATION_CLT = false;
    EXPECT_FALSE(set.SaveBalance(client, Money::fromKopecks(12345)));
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(30000));
    ctx.rights().ACCESS_OPERATION_CLT = true;
    EXPECT_TRUE(set.SaveBalance(client, Money::fromKopecks(12345)));
    EXPECT_EQ(set.Balance(client), Money::fromKopecks(12345));
    // The list holds exactly one entry, so the refused attempt before it left nothing in the log.
    EXPECT_EQ(logActions(), QStringList{QStringLiteral("Изменен остаток на счету клиента")});
}

TEST_P(PieceSetTest, ADispatchersPaymentUsesItsOwnTables)
{
    PieceSet set(ctx, PieceSide::Disp);
    // choice() names the client, so the dispatcher's selection is built by hand.
    PieceSetChoice c;
    c.counterparty = dispatcher;
    c.firmId = 1;
    const std::optional<PieceSetResult> r = set.Distribute(c, {big, small}, Money::fromKopecks(15000), QDate(2023, 3, 19), QString());
    ASSERT_TRUE(r);
    // 100 then 70: the first is paid, 50 is left for the second.
    EXPECT_EQ(r->paidInFull, QList<int>{big});
    EXPECT_EQ(r->paidInPart, QList<int>{small});
    EXPECT_EQ(sumOf(QStringLiteral("select sum(ДспЧастОплСум) as s from ДспЧастОпл where Заказ_ID=:ID"), small), Money::fromKopecks(5000));
    // No invoice is touched from this side, although both orders are on client invoices.
    EXPECT_TRUE(r->invoices.isEmpty());
}

// The list was read with big listed; meanwhile another workstation moved
// big to the trash (its client negated, its dispatcher kept). The money
// goes to the live order and the balance, never to the order in the trash.
TEST_P(PieceSetTest, AnOrderMovedToTheTrashSinceTheListWasReadTakesNoMoney)
{
    PieceSet set(ctx, PieceSide::Disp);
    PieceSetChoice c;
    c.counterparty = dispatcher;
    c.firmId = 1;
    ASSERT_EQ(set.Orders(c).size(), 3);
    // The dispatcher's ID stays on the order, so a check by dispatcher alone would still accept
    // big and give it the first 100 of the 150.
    update(QStringLiteral("Заказы"), big, {{QStringLiteral("Клиент_ID"), -client}});
    const std::optional<PieceSetResult> r = set.Distribute(c, {big, small}, Money::fromKopecks(15000), QDate(2023, 3, 19), QString());
    ASSERT_TRUE(r);
    Query parts(db(), QStringLiteral("select count(*) as n from ДспЧастОпл where Заказ_ID=:ID"));
    parts.bind(QStringLiteral("ID"), big).open();
    EXPECT_EQ(parts.integer(QStringLiteral("n")), 0);
    Query flag(db(), QStringLiteral("select ОплатаДиспетчеру from Оплата where Заказ_ID=:ID"));
    flag.bind(QStringLiteral("ID"), big).open();
    EXPECT_FALSE(flag.boolean(QStringLiteral("ОплатаДиспетчеру")));
    EXPECT_EQ(r->paidInFull, QList<int>{small});
    // 150 - 70 for small
    EXPECT_EQ(set.Balance(dispatcher), Money::fromKopecks(8000));
}

// Another workstation pays big by a part payment while this one spreads a
// payment over big and small: the spread waits for it and then passes big
// over, so that big is not paid twice.
TEST_P(PieceSetTest, AnOrderPaidAtTheSameTimeElsewhereIsNotPaidTwice)
{
    ctx.rights().FIELD_PEACE = FieldRight{true, true};
    // A separate connection watches for the block, since the other two are busy with the open
    // transaction and the waiting spread.
    auto observer = tdb().openSecond();
    std::optional<PieceSetResult> r;
    {
        // Keeps the part payment uncommitted until hold.commit(), so the spread started below
        // meets a change that is still in progress.
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, big}, QDate(2023, 3, 19), Money::fromKopecks(100000), {},
                                                            QStringLiteral("1"));
        // The spread runs with a context of its own, so the user, the right and the recorder set
        // up for ctx must be set again on c.
        test::Contender spread(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_OPERATION_CLT = true;
            c.setMessages(messages);
            r = PieceSet(c, PieceSide::Client).Distribute(choice(), {big, small}, Money::fromKopecks(100000), QDate(2023, 3, 19), QString());
        });
        // Proves that the two really overlap; without it the spread might simply have run after
        // the commit. As an EXPECT it lets the test go on to the commit, which releases the
        // waiting side.
        EXPECT_TRUE(spread.waitUntilBlocked(*observer));
        hold.commit();
        // r is filled inside the lambda, so it may only be read after finish().
        ASSERT_NO_THROW(spread.finish());
    }
    ASSERT_TRUE(r);
    // Exactly 1000, from the other payment alone; a second payment of big would make it 2000.
    EXPECT_EQ(partPaid(big), Money::fromKopecks(100000));
    EXPECT_EQ(r->paidInFull, QList<int>{small});
    EXPECT_EQ(partPaid(small), Money::fromKopecks(70000));
    // 300 + 1000 - 500
    EXPECT_EQ(PieceSet(ctx, PieceSide::Client).Balance(client), Money::fromKopecks(80000));
}

// Two workstations spread a payment of the same client at the same time,
// each over other orders: the balance of 300 is spent by the first one
// (300 + 700 pay big), so the second one has only its own 200 for small
// (debt 500), which stays unpaid; the balance is 0, not -300 with small
// paid in full by the same 300 a second time.
TEST_P(PieceSetTest, TwoSpreadsAtOnceSpendTheBalanceOnce)
{
    auto observer = tdb().openSecond();
    std::optional<PieceSetResult> first, second;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        // Runs inside hold, so the spent balance isn't committed yet when the second spread
        // starts.
        first = PieceSet(ctx, PieceSide::Client).Distribute(choice(), {big}, Money::fromKopecks(70000), QDate(2023, 3, 19), QString());
        ASSERT_TRUE(first);
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_OPERATION_CLT = true;
            c.setMessages(messages);
            second = PieceSet(c, PieceSide::Client).Distribute(choice(), {small}, Money::fromKopecks(20000), QDate(2023, 3, 19), QString());
        });
        // The two spreads share no order, only the client, so the wait here comes from what
        // belongs to the client and not from an order.
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(first->paidInFull, QList<int>{big});
    EXPECT_TRUE(second->paidInFull.isEmpty());
    EXPECT_EQ(second->paidInPart, QList<int>{small});
    EXPECT_FALSE(paidFlag(small));
    // 200 before, 200 now.
    EXPECT_EQ(partPaid(small), Money::fromKopecks(40000));
    EXPECT_EQ(second->remainder, Money());
    EXPECT_EQ(PieceSet(ctx, PieceSide::Client).Balance(client), Money());
    EXPECT_EQ(sumOf(QStringLiteral("select СуммаОплач from Платежи where ID=:ID"), invoices[1]), Money::fromKopecks(40000));
}

// GoogleTest joins parameters and TEST_P bodies when the run starts, so the tests defined below
// this line belong to the suite as well.
KV_INSTANTIATE_DB_TEST(PieceSetTest);

TEST_P(PieceSetTest, APerformersOrdersAreFilteredByDriverAndPaidOnItsOwnTables)
{
    ctx.rights().ACCESS_OPERATION_WRK = true;
    const int performer = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("Перевозчик")},
                                                                 {QStringLiteral("Активно"), yes()},
                                                                 {QStringLiteral("ИспОстаток"), money(0)}});
    const int other = insert(QStringLiteral("Водители"), {{QStringLiteral("Водитель"), QStringLiteral("Сидоров")}});
    // late gets no performer, so the performer's list must show two orders, not three.
    for (int o : {big, small})
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Исполнитель_ID"), performer}, {QStringLiteral("ФирмаИсп_ID"), 1}});
    // big keeps the driver from SetUp, so filtering by the new driver's name must leave small
    // alone.
    update(QStringLiteral("Заказы"), small, {{QStringLiteral("Водитель_ID"), other}});
    // order() doesn't fill the performer's sum and flag, so they are set here: 400 owed on each
    // order, not yet paid.
    for (int o : {big, small}) {
        Query q(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:С, ОплатаИсполнителю=:Нет where Заказ_ID=:ID"));
        q.bind(QStringLiteral("С"), money(40000)).bind(QStringLiteral("Нет"), no()).bind(QStringLiteral("ID"), o).exec();
    }
    PieceSet set(ctx, PieceSide::Worker);
    PieceSetChoice c;
    c.counterparty = performer;
    c.firmId = 1;
    EXPECT_EQ(set.Orders(c).size(), 2);
    c.driver = QStringLiteral("Сидоров");
    const QList<PieceOrder> bySidorov = set.Orders(c);
    ASSERT_EQ(bySidorov.size(), 1);
    EXPECT_EQ(bySidorov[0].id, small);

    const std::optional<PieceSetResult> r = set.Distribute(c, {small}, Money::fromKopecks(50000), QDate(2023, 3, 19), QString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->paidInFull, QList<int>{small});
    EXPECT_EQ(sumOf(QStringLiteral("select sum(ВодЧастОплСум) as s from ВодЧастОпл where Заказ_ID=:ID"), small), Money::fromKopecks(40000));
    // 500 paid against a debt of 400, with nothing on the balance before, leaves 100.
    EXPECT_EQ(set.Balance(performer), Money::fromKopecks(10000));
    EXPECT_EQ(partPaid(small), Money::fromKopecks(20000));  // the client's side untouched
}

// Every way of paying orders books through the one service, so an invoice's
// paid sum is the same whichever way its orders were paid: the spread over
// a client's orders, the paid marks set for several orders at once and part
// payments typed by order. After each, the stored sum is what the invoice's
// orders give (counted here on their own), and counting it again changes
// nothing: a second count that differed would show here.
TEST_P(PieceSetTest, EveryWayOfPayingLeavesTheInvoiceAsOneCountGivesIt)
{
    // One invoice over the three orders.
    const int invoice = invoices.first();
    for (int o : {big, small, late})
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("Счет_ID"), invoice}});
    ctx.rights().FIELD_CLT_PAY.Change = true;
    ctx.rights().FIELD_PEACE = FieldRight{true, true};
    // The expected sum, worked out without the service: a flagged order counts with its full
    // client sum, any other with its part payments. Before the first payment this gives 0 + 200 +
    // 0 = 200.
    auto counted = [&] {
        Money total;
        for (int o : {big, small, late})
            total += paidFlag(o) ? sumOf(QStringLiteral("select СуммаКлиенту from Оплата where Заказ_ID=:ID"), o) : partPaid(o);
        return total;
    };
    auto stored = [&] { return sumOf(QStringLiteral("select СуммаОплач from Платежи where ID=:ID"), invoice); };
    // Compares the stored sum with the count, recounts, and compares again. SCOPED_TRACE adds the
    // way of paying to a failure message, since the same lines run four times.
    auto check = [&](const char* way) {
        SCOPED_TRACE(way);
        EXPECT_EQ(stored(), counted());
        // Read before the recount, which is given neither a date nor a payment order and so must
        // leave the stored date as it is.
        const QDate day = paidOn(invoice);
        PaymentBooking(ctx, BookSide::Client).RecountInvoices({invoice}, std::nullopt, std::nullopt);
        EXPECT_EQ(stored(), counted());
        EXPECT_EQ(paidOn(invoice), day);
    };
    PieceSet set(ctx, PieceSide::Client);
    // The balance of 300 and the 100 paid go to small, which then has 600 of 700 in parts and
    // stays unflagged, so the invoice should hold 600.
    ASSERT_TRUE(set.Distribute(choice(), {small}, Money::fromKopecks(10000), QDate(2023, 3, 18), QStringLiteral("ПП 5")));
    check("spread over the orders");
    BulkMarks marks;
    // big now counts with its full 1000, which brings the invoice to 1600 together with the 600 of
    // small.
    marks.clientPayment = PaymentMark{true, QDate(2023, 3, 19), QStringLiteral("ПП 6"), false};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {big}, marks).ok());
    check("paid marks at once");
    // Taking the mark off must bring the invoice down again, so the paid sum has to be counted
    // anew and not only added to.
    marks.clientPayment = PaymentMark{false, {}, {}, false};
    ASSERT_TRUE(ApplyBulkMarks(ctx, {big}, marks).ok());
    check("paid marks taken off");
    PaymentBooking(ctx, BookSide::Client)
        .AddInstalment({false, late}, QDate(2023, 3, 20), Money::fromKopecks(5000), {}, QStringLiteral("3"));
    check("a part payment by order");
    // Guards against an empty success: if nothing had been booked, stored and counted would both
    // be zero and every comparison above would still hold.
    EXPECT_NE(stored(), Money());
}
