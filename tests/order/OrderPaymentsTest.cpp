// Payment documents, balances and invoices kept in step by an order's save.
#include "OrderTestSupport.h"

#include "support/Contender.h"

using namespace kv;
using kv::test::OrderDbTest;

// Saves orders against a test database and reads back what the save did to the rows beside the
// order: total, owner and paid part of payment documents, and the advance balances of clients and
// performers. A test stores an order, adds documents, links and partial payments by plain SQL,
// then saves the record again and compares the tables and the recorded dialogs. The order has to
// be stored first, because links and partial payments need its ID. The helpers take kopecks, so
// 100'000 is 1000 in a money column, while sums written directly in SQL are whole units.
class OrderMoney : public OrderDbTest {
public:
    // A stored order of the samples without performer, with the sum.
    OrderRecord storedOrder(int n, qint64 kopecks)
    {
        OrderRecord r = sample(n);
        r.Summ = Money::fromKopecks(kopecks);
        // Must come before the return: callers use the ID of the returned record for links and
        // partial payments.
        stored(r);
        return r;
    }
    int addDocument(const QString& table, const QString& party, int partyId, qint64 total)
    {
        // Table and party column are identifiers and cannot be bound, so they are put into the
        // text; the values are bound. The paid part starts at 0, so a later figure there comes
        // from a save.
        db::Query q(ctx.db(), QStringLiteral("insert into %1 (ПлатДок, %2, СуммаДок, СуммаОплач) values (1, :P, :S, 0)").arg(table, party));
        q.bind(QStringLiteral("P"), partyId).bind(QStringLiteral("S"), Money::fromKopecks(total)).exec();
        return int(q.lastInsertId());
    }
    void link(const QString& column, int document, const QList<int>& orders)
    {
        // Writes the order rows directly. A record the test already holds is not told of the link.
        for (int id : orders)
            exec(QStringLiteral("update Заказы set %1=:D where ID=:ID").arg(column), {{QStringLiteral("D"), document}, {QStringLiteral("ID"), id}});
    }
    // Looks the row up by its name, so no test relies on the sample number being equal to the ID.
    int client(int n) { return idOf(QStringLiteral("Клиенты"), QStringLiteral("Организация"), QStringLiteral("Клиент %1").arg(n)); }
    int worker(int n) { return idOf(QStringLiteral("Исполнители"), QStringLiteral("Исполнитель"), QStringLiteral("Исполнитель %1").arg(n)); }
    void addPartial(int order, qint64 kopecks, bool fromClient = true)
    {
        // The two tables differ in their column names but share the parameters, so one bind list
        // serves both.
        exec(fromClient ? QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:O, :S, :D)")
                        : QStringLiteral("insert into ВодЧастОпл (Заказ_ID, ВодЧастОплСум, ВодЧастОплДата) values (:O, :S, :D)"),
             {{QStringLiteral("O"), order},
              {QStringLiteral("S"), QVariant::fromValue(Money::fromKopecks(kopecks))},
              {QStringLiteral("D"), QDateTime(QDate(2024, 5, 1), QTime(0, 0))}});
    }
};
KV_INSTANTIATE_DB_TEST(OrderMoney);


TEST_P(OrderMoney, DocumentTotalsFollowAChangedSum)
{
    OrderRecord a = storedOrder(1, 100'000);  // client 2
    OrderRecord b = storedOrder(21, 50'000);  // client 2
    const int invoice = addDocument(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), client(2), 150'000);
    const int act = addDocument(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), client(2), 150'000);
    link(QStringLiteral("Счет_ID"), invoice, {a.ID, b.ID});
    link(QStringLiteral("Акт_ID"), act, {a.ID, b.ID});

    a.Summ = Money::fromKopecks(120'000);
    stored(a);
    // The invoice covers both orders: 120'000 + 50'000 = 170'000. The act over the same orders has
    // to follow as well.
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=:ID"), {{QStringLiteral("ID"), invoice}}), Money::fromKopecks(170'000));
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=:ID"), {{QStringLiteral("ID"), act}}), Money::fromKopecks(170'000));

    // A difference that vanishes in kopecks leaves them alone.
    exec(QStringLiteral("update Оплата set СуммаКлиенту=1200.004 where Заказ_ID=:ID"), {{QStringLiteral("ID"), a.ID}});
    // A deliberately wrong total as a marker: had the save touched the invoice, the 1 (100
    // kopecks) would be gone.
    exec(QStringLiteral("update Платежи set СуммаДок=1 where ID=:ID"), {{QStringLiteral("ID"), invoice}});
    dialogs.clear();
    ASSERT_TRUE(save(a).saved());
    EXPECT_FALSE(dialogs.titles().contains(QStringLiteral("Изменение суммы")));
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=:ID"), {{QStringLiteral("ID"), invoice}}), Money::fromKopecks(100));
}

TEST_P(OrderMoney, ChangedSumIsToldOnceAndOnlyWhenTheSaveSucceeds)
{
    OrderRecord a = storedOrder(1, 100'000);
    const int invoice = addDocument(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), client(2), 100'000);
    link(QStringLiteral("Счет_ID"), invoice, {a.ID});
    // Takes number 77, so that the save of the first order under the same number runs into the
    // check.
    OrderRecord other = storedOrder(5, 100'000);
    other.OrderNumber = QStringLiteral("77");
    stored(other);

    // The number check refuses: the document keeps its total.
    a.Summ = Money::fromKopecks(120'000);
    a.OrderNumber = QStringLiteral("77");
    dialogs.defaultAnswer = false;
    EXPECT_EQ(save(a).step, 23);
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=:ID"), {{QStringLiteral("ID"), invoice}}), Money::fromKopecks(100'000));
    EXPECT_FALSE(dialogs.titles().contains(QStringLiteral("Изменение суммы")));

    // Drops the dialogs of the refused save, so the count of 1 below belongs to the successful
    // one. The record still carries the changed sum, and now a free number.
    dialogs.clear();
    a.OrderNumber = QStringLiteral("78");
    ASSERT_TRUE(save(a).saved());
    EXPECT_EQ(dialogs.titles().count(QStringLiteral("Изменение суммы")), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("по заказу")));
    EXPECT_EQ(money(QStringLiteral("select СуммаДок from Платежи where ID=:ID"), {{QStringLiteral("ID"), invoice}}), Money::fromKopecks(120'000));
}

TEST_P(OrderMoney, DocumentsMoveWithTheClientOnlyWhenTheyHoldThisOrderAlone)
{
    OrderRecord a = storedOrder(1, 100'000);
    const int invoice = addDocument(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), client(2), 100'000);
    link(QStringLiteral("Счет_ID"), invoice, {a.ID});
    a.ClientName = QStringLiteral("Клиент 3");
    a.ClientFaceCombo = QStringLiteral("Контакт 3");
    stored(a);
    EXPECT_EQ(scalar(QStringLiteral("select Клиент_ID from Платежи where ID=:ID"), {{QStringLiteral("ID"), invoice}}), client(3));

    // Performer documents stay with their performer when the order has
    // none any more.
    const int workerInvoice = addDocument(QStringLiteral("ИспПлатежи"), QStringLiteral("Исполнитель_ID"), worker(2), 800'000);
    link(QStringLiteral("ИспСчет_ID"), workerInvoice, {a.ID});
    a.WorkerName.clear();
    a.AgentCombo.clear();
    a.AutoCombo.clear();
    a.TrailerLabel.clear();
    a.DriverCombo.clear();
    stored(a);
    // The order no longer names a performer, yet the document still belongs to performer 2. The
    // next save with performer 4 then moves it, so the empty step in between has not cut the link.
    EXPECT_EQ(scalar(QStringLiteral("select Исполнитель_ID from ИспПлатежи where ID=:ID"), {{QStringLiteral("ID"), workerInvoice}}), worker(2));
    a.WorkerName = QStringLiteral("Исполнитель 4");
    stored(a);
    EXPECT_EQ(scalar(QStringLiteral("select Исполнитель_ID from ИспПлатежи where ID=:ID"), {{QStringLiteral("ID"), workerInvoice}}), worker(4));
}

TEST_P(OrderMoney, OverpaymentGoesToTheAdvanceBalance)
{
    OrderRecord a = storedOrder(1, 100'000);  // 1000
    addPartial(a.ID, 150'000);
    dialogs.answers = {true};
    ASSERT_TRUE(save(a).saved());
    EXPECT_EQ(dialogs.titles(), QStringList({QStringLiteral("Переплата клиента")}));
    // 150'000 paid against 100'000 due leaves 50'000 for the balance.
    EXPECT_EQ(money(QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"), {{QStringLiteral("ID"), client(2)}}), Money::fromKopecks(50'000));
    EXPECT_EQ(money(QStringLiteral("select sum(ЧастОплСум) from ЧастОпл where Заказ_ID=:ID"), {{QStringLiteral("ID"), a.ID}}),
              Money::fromKopecks(100'000));
    // The payment row of 150'000 stays and one negative row of 50'000 offsets it, which brings the
    // sum to 100'000. The next save therefore finds nothing overpaid and asks nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ЧастОпл where Заказ_ID=:ID and ЧастОплСум<0"), {{QStringLiteral("ID"), a.ID}}), 1);
    dialogs.clear();
    ASSERT_TRUE(save(a).saved());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // "Нет" changes nothing.
    addPartial(a.ID, 10'000);
    dialogs.clear();
    dialogs.answers = {false};
    ASSERT_TRUE(save(a).saved());
    // The payments are now 10'000 over the sum, but the refusal keeps the balance at the earlier
    // 50'000.
    EXPECT_EQ(money(QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"), {{QStringLiteral("ID"), client(2)}}), Money::fromKopecks(50'000));

    // The performer's twin, against the performer's pay.
    OrderRecord b = storedOrder(3, 100'000);  // performer 4, pay 8000
    // 900'000 against a pay of 800'000 gives the 100'000 expected on the performer's balance.
    addPartial(b.ID, 900'000, false);
    dialogs.clear();
    dialogs.answers = {true};
    ASSERT_TRUE(save(b).saved());
    EXPECT_EQ(dialogs.titles(), QStringList({QStringLiteral("Переплата исполнителю")}));
    EXPECT_EQ(money(QStringLiteral("select ИспОстаток from Исполнители where ID=:ID"), {{QStringLiteral("ID"), worker(4)}}),
              Money::fromKopecks(100'000));
}

TEST_P(OrderMoney, OverpaymentIsMeasuredAgainstTheSumToPay)
{
    // The order's sum is 1000 but the client pays 1500: 1200 paid is no
    // overpayment.
    OrderRecord a = sample(1);
    a.Summ = Money::fromKopecks(100'000);
    a.ClientSummShown = true;
    a.ClientSumm = Money::fromKopecks(150'000);
    stored(a);
    addPartial(a.ID, 120'000);
    ASSERT_TRUE(save(a).saved());
    // Measured against the order's sum of 100'000, the payment would be 20'000 over and a question
    // would appear.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_P(OrderMoney, BalanceChangesAddToWhatAnotherWorkstationWrote)
{
    OrderRecord a = storedOrder(1, 100'000);
    addPartial(a.ID, 150'000);
    exec(QStringLiteral("update Клиенты set КлтОстаток=100 where ID=:ID"), {{QStringLiteral("ID"), client(2)}});
    // Another workstation adds 50 to the balance after the question was
    // answered and before this save writes.
    struct AddLater : test::RecordingDialogs {
        std::function<void()> then;
        bool AskQuestion(const QString& t, const QString& h) override
        {
            // Called for the recording; its answer is dropped. The other workstation's write runs
            // before this returns, so it falls between the question and the save's own write.
            RecordingDialogs::AskQuestion(t, h);
            then();
            return true;
        }
    } answer;
    answer.then = [&] {
        // A second connection, so the change does not go through the one the save uses.
        auto other = tdb().openSecond();
        db::Query q(*other, QStringLiteral("update Клиенты set КлтОстаток=КлтОстаток+50 where ID=:ID"));
        q.bind(QStringLiteral("ID"), client(2)).exec();
    };
    // Calls SaveOrder directly to hand in the dialogs defined above.
    ASSERT_TRUE(SaveOrder(ctx, a, options, {answer, *files}).saved());
    // 100 + 50 + 500 = 650. A save that wrote back the balance it had read before the question
    // would give 600 and lose the other 50.
    EXPECT_EQ(money(QStringLiteral("select КлтОстаток from Клиенты where ID=:ID"), {{QStringLiteral("ID"), client(2)}}), Money::fromKopecks(65'000));
}

TEST_P(OrderMoney, InvoicePaidPartCountsPaidOrdersAndPartialPayments)
{
    OrderRecord paid = storedOrder(1, 80'000);
    OrderRecord open = storedOrder(21, 50'000);
    const int invoice = addDocument(QStringLiteral("Платежи"), QStringLiteral("Клиент_ID"), client(2), 130'000);
    link(QStringLiteral("Счет_ID"), invoice, {paid.ID, open.ID});
    addPartial(open.ID, 10'000);

    paid.ClientPayment = {true, QDate(2024, 5, 12)};
    stored(paid);
    db::Query q(ctx.db(), QStringLiteral("select СуммаОплач, ДатаОплСч from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), invoice).open();
    // The ticked order counts in full and the open one by its partial payment: 80'000 + 10'000.
    // The day is that of the tick, not the 1 May of the partial payment.
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(90'000));
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2024, 5, 12));

    // Cleared again: the day stays while something is paid.
    paid.ClientPayment = {};
    stored(paid);
    // Opened anew after each save, as the rows fetched before it would show the old values.
    q.open();
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(10'000));
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2024, 5, 12));
    exec(QStringLiteral("delete from ЧастОпл"));
    // The deleted payment belonged to the other order, but saving this one works out the paid part
    // over the invoice's orders together. With nothing paid, the day becomes null.
    stored(paid);
    q.open();
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money());
    EXPECT_TRUE(q.isNull(QStringLiteral("ДатаОплСч")));

    // Ticked without a day: today.
    open.ClientPayment = {true, QDate()};
    stored(open);
    q.open();
    EXPECT_EQ(q.money(QStringLiteral("СуммаОплач")), Money::fromKopecks(50'000));
    // The expected day is a constant, so the test depends on the fixture's today being 15 May
    // 2024.
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), QDate(2024, 5, 15));
}
