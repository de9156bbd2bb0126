// The one booking of payments on both databases: an invoice's paid sum
// spread over its orders (paid flags, the one part payment of the order
// where the money runs out, the notices), invoices paid from the journal,
// part payments of orders and invoices (client and dispatcher) with the
// flags and the invoice's sum following, money received from a statement,
// the rights, and a failure that changes nothing.
#include "documents/DocumentsFixture.h"

#include "finance/PDCard.h"
#include "finance/PaymentBooking.h"
#include "platform/db/DbError.h"
#include "support/Contender.h"

#include <gtest/gtest.h>

using namespace kv;
using db::Query;

namespace {

struct Flag {
    bool paid = false;
    QDate date;
};

}  // namespace

class PaymentBookingTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        client = addClient(QStringLiteral("АО «Север»"));
        other = addClient(QStringLiteral("ООО «Юг»"));
        Rights& r = ctx.rights();
        r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_WRK_EDIT = r.ACCESS_1C = true;
        r.FIELD_PEACE = FieldRight{true, true};
    }
    // An invoice of the client over orders of the sums given (kopecks),
    // started a day apart in the order given.
    int invoiceOf(int who, const QList<std::int64_t>& sums, QList<int>* orders, int kind = 1)
    {
        std::int64_t total = 0;
        for (auto s : sums)
            total += s;
        const int doc = insert(QStringLiteral("Платежи"), {{QStringLiteral("ПлатДок"), kind},
                                                          {QStringLiteral("Клиент_ID"), who},
                                                          {QStringLiteral("Фир_ID"), 1},
                                                          {QStringLiteral("НомерДок"), 40 + int(orders->size())},
                                                          {QStringLiteral("Постфикс"), QStringLiteral("/А")},
                                                          {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                          {QStringLiteral("СуммаДок"), money(total)},
                                                          {QStringLiteral("СуммаОплач"), money(0)},
                                                          {QStringLiteral("Налог"), 20}});
        int day = 1;
        for (auto s : sums) {
            OrderPlan plan;
            plan.client = who;
            plan.kopecks = s;
            plan.begin = QDateTime(QDate(2023, 3, day++), QTime(9, 0));
            const int o = addOrder(plan);
            update(QStringLiteral("Заказы"), o, {{kind == 1 ? QStringLiteral("Счет_ID") : QStringLiteral("Акт_ID"), doc}});
            *orders << o;
        }
        return doc;
    }
    // A performer's invoice over orders of the sums given (kopecks).
    int workerInvoiceOf(const QList<std::int64_t>& sums, QList<int>* orders)
    {
        const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                                {QStringLiteral("Активно"), yes()}});
        std::int64_t total = 0;
        for (auto s : sums)
            total += s;
        const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                             {QStringLiteral("Исполнитель_ID"), worker},
                                                             {QStringLiteral("НомерДок"), 7},
                                                             {QStringLiteral("Постфикс"), QString()},
                                                             {QStringLiteral("СуммаДок"), money(total)},
                                                             {QStringLiteral("СуммаОплач"), money(0)}});
        int day = 1;
        for (auto s : sums) {
            OrderPlan plan;
            plan.client = client;
            plan.begin = QDateTime(QDate(2023, 3, day++), QTime(9, 0));
            const int o = addOrder(plan);
            update(QStringLiteral("Заказы"), o, {{QStringLiteral("ИспСчет_ID"), doc}, {QStringLiteral("Исполнитель_ID"), worker}});
            Query(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S where Заказ_ID=:ID"))
                .bind(QStringLiteral("S"), money(s))
                .bind(QStringLiteral("ID"), o)
                .exec();
            *orders << o;
        }
        return doc;
    }
    Flag flag(int order, const char* column = "ОплатаКлиента", const char* date = "ОплКлтДата")
    {
        Query q(db(), QStringLiteral("select %1, %2 from Оплата where Заказ_ID=:ID").arg(QString::fromUtf8(column), QString::fromUtf8(date)));
        q.bind(QStringLiteral("ID"), order).open();
        return {q.boolean(QString::fromUtf8(column)), q.dateTime(QString::fromUtf8(date)).date()};
    }
    QList<bool> flags(const QList<int>& orders)
    {
        QList<bool> out;
        for (int o : orders)
            out << flag(o).paid;
        return out;
    }
    Money sumOf(const QString& sql, int id)
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? Money() : q.money(q.fieldNames().value(0));
    }
    Money paidOf(int invoice, const char* table = "Платежи")
    {
        return sumOf(QStringLiteral("select СуммаОплач from %1 where ID=:ID").arg(QString::fromUtf8(table)), invoice);
    }
    // The order's part payments: (sum, invoice) in ID order.
    QList<std::pair<std::int64_t, int>> parts(int order)
    {
        Query q(db(), QStringLiteral("select ЧастОплСум, Счет_ID from ЧастОпл where Заказ_ID=:ID order by ID"));
        q.bind(QStringLiteral("ID"), order).open();
        QList<std::pair<std::int64_t, int>> out;
        for (; !q.eof(); q.next())
            out.append({q.money(QStringLiteral("ЧастОплСум")).kopecks(), q.integer(QStringLiteral("Счет_ID"))});
        return out;
    }
    int addPart(int order, std::int64_t kopecks, const QString& comment = QStringLiteral("наличными"))
    {
        return insert(QStringLiteral("ЧастОпл"), {{QStringLiteral("Заказ_ID"), order},
                                                 {QStringLiteral("ЧастОплСум"), money(kopecks)},
                                                 {QStringLiteral("ЧастОплДата"), at(2023, 3, 2)},
                                                 {QStringLiteral("Comment"), comment}});
    }

    int client = 0, other = 0;
    const QDate day = QDate(2023, 3, 18);
};

// The spread as a table: invoice total, payments in, order count → paid
// flags, the part rows and what the invoice still lacks.
TEST_P(PaymentBookingTest, AnInvoicesPaidSumSpreadsOverItsOrders)
{
    struct Case {
        const char* what;
        QList<std::int64_t> orders;
        QList<std::int64_t> payments;  // paid sums set one after another
        QList<bool> paid;
        QList<std::int64_t> ownPart;   // the invoice's part row of each order (0 none)
        int notices;
        std::int64_t debt;
    };
    const Case cases[] = {
        {"part, oldest first", {1000000, 1500000, 2000000}, {3000000}, {true, true, false}, {0, 0, 490000}, 1, 1500000},
        {"whole invoice", {1000000, 1500000, 2000000}, {4500000}, {true, true, true}, {0, 0, 0}, 1, 0},
        {"more than the invoice", {1000000}, {1200000}, {true}, {0}, 1, -200000},
        {"part of one order", {1000000}, {400000}, {false}, {390000}, 0, 600000},
        {"a second payment adjusts the row", {1000000, 1500000}, {1200000, 1800000}, {true, false}, {0, 790000}, 0, 700000},
        {"taken back to nothing", {1000000, 1500000}, {1200000, 0}, {false, false}, {0, 0}, 0, 2500000},
        {"a part, then the whole", {1000000, 1500000}, {500000, 2500000}, {true, true}, {0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> orders;
        const int invoice = invoiceOf(client, c.orders, &orders);
        // A part payment typed by hand on the last order is never touched;
        // the invoice's own part of that order holds only the rest beyond it.
        const int typed = addPart(orders.last(), 10000);
        Booking last;
        for (auto p : c.payments)
            last = PaymentBooking(ctx, BookSide::Client).SetInvoicePaid(invoice, Money::fromKopecks(p), day, QStringLiteral("ПП 5"));
        EXPECT_EQ(flags(orders), c.paid);
        for (int i = 0; i < orders.size(); ++i) {
            QList<std::pair<std::int64_t, int>> expected;
            if (i == orders.size() - 1)
                expected.append({10000, 0});
            if (c.ownPart[i] != 0)
                expected.append({c.ownPart[i], invoice});
            EXPECT_EQ(parts(orders[i]), expected) << i;
            // Unpaid orders carry no paid date.
            EXPECT_EQ(flag(orders[i]).date, c.paid[i] ? day : QDate()) << i;
        }
        EXPECT_TRUE(cell(QStringLiteral("ЧастОпл"), QStringLiteral("ID"), typed).isValid());
        EXPECT_EQ(int(last.notices.size()), c.notices);
        Query inv(db(), QStringLiteral("select СуммаДок - СуммаОплач as Долг, ДатаОплСч, PaymentOrder from Платежи where ID=:ID"));
        inv.bind(QStringLiteral("ID"), invoice).open();
        EXPECT_EQ(inv.money(QStringLiteral("Долг")).kopecks(), c.debt);
        const bool anything = c.payments.last() != 0;
        EXPECT_EQ(inv.dateTime(QStringLiteral("ДатаОплСч")).date(), anything ? day : QDate());
        EXPECT_EQ(inv.str(QStringLiteral("PaymentOrder")), QStringLiteral("ПП 5"));
    }
}

TEST_P(PaymentBookingTest, AWholeInvoiceNotifiesItsOrdersTogetherAndRaisesTheirVersions)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000, 200000}, &orders);
    notices.clear();
    const Booking b = PaymentBooking(ctx, BookSide::Client).SetInvoicePaid(invoice, Money::fromKopecks(300000), day, std::nullopt);
    ASSERT_EQ(b.notices.size(), 1);
    EXPECT_EQ(b.notices[0], (PaymentNotice{QStringLiteral("CLT_PAY"), orders[0], QStringLiteral("%1,%2").arg(orders[0]).arg(orders[1])}));
    EXPECT_EQ(b.documents, QList<int>{invoice});
    for (int o : orders) {
        EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Версия"), o).toInt(), 1);
        EXPECT_TRUE(notices.contains(Change{QStringLiteral("Заказы"), o, Change::Kind::Changed}));
    }
    EXPECT_TRUE(notices.contains(Change{QStringLiteral("Платежи"), invoice, Change::Kind::Changed}));
}

TEST_P(PaymentBookingTest, TheJournalPaysInvoicesInFullOneNoticePerClient)
{
    QList<int> a, b, c;
    const int first = invoiceOf(client, {100000, 50000}, &a);
    const int second = invoiceOf(client, {70000}, &b);
    const int foreign = invoiceOf(other, {30000}, &c);
    QList<int> actOrders;
    const int act = invoiceOf(client, {90000}, &actOrders, 3);
    const Booking done = PaymentBooking(ctx, BookSide::Client).PayInvoices({first, second, foreign, act}, day, QStringLiteral("ПП 17"));
    EXPECT_EQ(done.documents, (QList<int>{first, second, foreign}));
    EXPECT_EQ(paidOf(first), Money::fromKopecks(150000));
    EXPECT_EQ(paidOf(foreign), Money::fromKopecks(30000));
    EXPECT_EQ(paidOf(act), Money());
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), second).toString(), QStringLiteral("ПП 17"));
    EXPECT_EQ(flags(a + b + c), (QList<bool>{true, true, true, true}));
    EXPECT_EQ(flags(actOrders), QList<bool>{false});
    ASSERT_EQ(done.notices.size(), 2);
    EXPECT_EQ(done.notices[0].byOrders, QStringLiteral("%1,%2,%3").arg(a[0]).arg(a[1]).arg(b[0]));
    EXPECT_EQ(done.notices[1], (PaymentNotice{QStringLiteral("CLT_PAY"), c[0], QString::number(c[0])}));
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains(QStringLiteral("Проведение оплаты клиента при оплате счета по заказу № %1").arg(a[1])));
    EXPECT_TRUE(log.contains(QStringLiteral("Проведение оплаты по счету № 40/А")));

    // A client out of the user's scope is not paid; an empty payment order
    // keeps the stored one.
    QList<int> d;
    const int hidden = invoiceOf(other, {10000}, &d);
    ctx.session().UserCond = QStringLiteral("and Клиенты.ID=%1").arg(client);
    PaymentBooking(ctx, BookSide::Client).PayInvoices({hidden, second}, day.addDays(1), QString());
    EXPECT_EQ(paidOf(hidden), Money());
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), second).toString(), QStringLiteral("ПП 17"));
}

// An invoice of nothing to pay (its orders cost 0) paid from the journal:
// its orders are paid on the day like those of any other, a stored paid
// mark kept, and their clients told.
TEST_P(PaymentBookingTest, TheJournalPaysAnInvoiceOfZeroWithItsOrders)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {0, 0}, &orders);
    Query(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:День where Заказ_ID=:ID"))
        .bind(QStringLiteral("Да"), db().dialect().GetBool(true))
        .bind(QStringLiteral("День"), at(2023, 3, 10))
        .bind(QStringLiteral("ID"), orders[1])
        .exec();
    const Booking done = PaymentBooking(ctx, BookSide::Client).PayInvoices({invoice}, day, std::nullopt);
    EXPECT_EQ(done.documents, QList<int>{invoice});
    EXPECT_EQ(flags(orders), (QList<bool>{true, true}));
    EXPECT_EQ(flag(orders[0]).date, day);
    EXPECT_EQ(flag(orders[1]).date, day);
    EXPECT_EQ(done.paid, orders);
    ASSERT_EQ(done.notices.size(), 1);
    EXPECT_EQ(done.notices[0], (PaymentNotice{QStringLiteral("CLT_PAY"), orders[0], QStringLiteral("%1,%2").arg(orders[0]).arg(orders[1])}));
    // The performer's twin alike.
    QList<int> own;
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Нулев")}});
    const int wrk = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                         {QStringLiteral("Исполнитель_ID"), worker},
                                                         {QStringLiteral("Фир_ID"), 1},
                                                         {QStringLiteral("НомерДок"), 3},
                                                         {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                                                         {QStringLiteral("СуммаДок"), money(0)},
                                                         {QStringLiteral("СуммаОплач"), money(0)},
                                                         {QStringLiteral("Налог"), -1}});
    OrderPlan plan;
    plan.client = client;
    const int o = addOrder(plan);
    update(QStringLiteral("Заказы"), o, {{QStringLiteral("ИспСчет_ID"), wrk}});
    PaymentBooking(ctx, BookSide::Worker).PayInvoices({wrk}, day, std::nullopt);
    EXPECT_TRUE(flag(o, "ОплатаИсполнителю", "ОплИспДата").paid);
    EXPECT_EQ(flag(o, "ОплатаИсполнителю", "ОплИспДата").date, day);
}

TEST_P(PaymentBookingTest, OrderPartPaymentsDecideThePaidMarkAndTheInvoicesSum)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {1000000, 500000}, &orders);
    PaymentBooking booking(ctx, BookSide::Client);
    // The second order paid in full first: it counts in the invoice's sum.
    Query(db(), QStringLiteral("update Оплата set ОплатаКлиента=:Да where Заказ_ID=:ID"))
        .bind(QStringLiteral("Да"), yes())
        .bind(QStringLiteral("ID"), orders[1])
        .exec();
    const InstalmentOwner owner{false, orders[0]};
    booking.AddInstalment(owner, QDate(2023, 3, 10), Money::fromKopecks(400000), QStringLiteral("аванс"), QStringLiteral("15"));
    EXPECT_FALSE(flag(orders[0]).paid);
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(900000));
    booking.AddInstalment(owner, QDate(2023, 3, 12), Money::fromKopecks(600000), {}, QStringLiteral("15"));
    EXPECT_TRUE(flag(orders[0]).paid);
    EXPECT_EQ(flag(orders[0]).date, QDate(2023, 3, 12));
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(1500000));
    // Edited down: unpaid again, the paid date stays.
    const QList<Instalment> list = booking.Instalments(owner);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].comment, QStringLiteral("аванс"));
    booking.EditInstalment(owner, list[1].id, QDate(2023, 3, 12), Money::fromKopecks(500000), {}, QStringLiteral("15"));
    EXPECT_FALSE(flag(orders[0]).paid);
    EXPECT_EQ(flag(orders[0]).date, QDate(2023, 3, 12));
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(1400000));
    // Removing one settles the mark and the invoice's sum again at once.
    booking.EditInstalment(owner, list[1].id, QDate(2023, 3, 12), Money::fromKopecks(600000), {}, QStringLiteral("15"));
    ASSERT_TRUE(flag(orders[0]).paid);
    // Saved again as it is (the card's OK without a change): stored, not
    // taken for a deleted payment.
    EXPECT_NO_THROW(booking.EditInstalment(owner, list[1].id, QDate(2023, 3, 12), Money::fromKopecks(600000), {}, QStringLiteral("15")));
    booking.DeleteInstalment(owner, list[0].id);
    // One deleted meanwhile is refused.
    EXPECT_THROW(booking.EditInstalment(owner, list[0].id, QDate(2023, 3, 10), Money::fromKopecks(1), {}, QStringLiteral("15")),
                 BookingError);
    // A new one of an order deleted meanwhile is refused, and nothing is written.
    OrderPlan plan;
    plan.client = client;
    plan.kopecks = 70000;
    plan.begin = QDateTime(QDate(2023, 3, 20), QTime(9, 0));
    const int gone = addOrder(plan);
    Query(db(), QStringLiteral("delete from Заказы where ID=:ID")).bind(QStringLiteral("ID"), gone).exec();
    try {
        booking.AddInstalment({false, gone}, QDate(2023, 3, 10), Money::fromKopecks(100), {}, QStringLiteral("16"));
        ADD_FAILURE() << "stored for a deleted order";
    } catch (const BookingError& e) {
        EXPECT_EQ(e.html(), QStringLiteral("Заказ <b>удален</b> другим пользователем."));
    }
    Query parts(db(), QStringLiteral("select count(*) as N from ЧастОпл where Заказ_ID=:ID"));
    parts.bind(QStringLiteral("ID"), gone).open();
    EXPECT_EQ(parts.integer(QStringLiteral("N")), 0);
    EXPECT_FALSE(flag(orders[0]).paid);
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(1100000));
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains(QStringLiteral("Добавление частичного платежа клиента по заказу № 15")));
    EXPECT_TRUE(log.contains(QStringLiteral("Редактирование частичного платежа клиента по заказу № 15")));
    EXPECT_TRUE(log.contains(QStringLiteral("Удаление частичного платежа клиента по заказу %1").arg(orders[0])));

    // An order without an invoice changes no document; the day is whole.
    OrderPlan s;
    s.client = client;
    const int lone = addOrder(s);
    const QString before = cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), invoice).toString();
    booking.AddInstalment({false, lone}, QDate(2023, 3, 5), Money::fromKopecks(500000), {}, QString::number(lone));
    EXPECT_TRUE(flag(lone).paid);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("СуммаОплач"), invoice).toString(), before);
    EXPECT_EQ(cell(QStringLiteral("ЧастОпл"), QStringLiteral("ЧастОплДата"), booking.Instalments({false, lone}).first().id).toDateTime().time(),
              QTime(0, 0));
}

TEST_P(PaymentBookingTest, InvoicePartPaymentsMoveTheInvoiceAndItsOrdersAtOnce)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {300000, 200000}, &orders);
    PaymentBooking booking(ctx, BookSide::Client);
    const InstalmentOwner owner{true, invoice};
    booking.AddInstalment(owner, QDate(2023, 3, 14), Money::fromKopecks(350000), {}, QStringLiteral("40/А"));
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(350000));
    EXPECT_EQ(flags(orders), (QList<bool>{true, false}));
    EXPECT_EQ(parts(orders[1]), (QList<std::pair<std::int64_t, int>>{{50000, invoice}}));
    const Booking full = booking.AddInstalment(owner, QDate(2023, 3, 16), Money::fromKopecks(150000), {}, QStringLiteral("40/А"));
    EXPECT_EQ(flags(orders), (QList<bool>{true, true}));
    EXPECT_TRUE(parts(orders[1]).isEmpty());
    EXPECT_EQ(full.notices.size(), 1);
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("ДатаОплСч"), invoice).toDateTime().date(), QDate(2023, 3, 16));
    booking.DeleteInstalment(owner, booking.Instalments(owner).last().id);
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(350000));
    EXPECT_EQ(flags(orders), (QList<bool>{true, false}));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Удаление частичного платежа клиента по счету %1").arg(invoice)));
}

TEST_P(PaymentBookingTest, TheDispatchersPartPaymentsDecideHisMark)
{
    OrderPlan s;
    s.client = client;
    const int order = addOrder(s);
    Query(db(), QStringLiteral("update Оплата set СуммаДиспетчеру=:S where Заказ_ID=:ID"))
        .bind(QStringLiteral("S"), money(300000))
        .bind(QStringLiteral("ID"), order)
        .exec();
    PaymentBooking booking(ctx, BookSide::Dispatcher);
    const InstalmentOwner owner{false, order};
    booking.AddInstalment(owner, QDate(2023, 3, 1), Money::fromKopecks(100000), {}, QString::number(order));
    EXPECT_FALSE(flag(order, "ОплатаДиспетчеру", "ОплДспДата").paid);
    booking.AddInstalment(owner, QDate(2023, 3, 3), Money::fromKopecks(200000), QStringLiteral("остаток"), QString::number(order));
    const Flag f = flag(order, "ОплатаДиспетчеру", "ОплДспДата");
    EXPECT_TRUE(f.paid);
    EXPECT_EQ(f.date, QDate(2023, 3, 3));
    EXPECT_TRUE(logActions().contains(QStringLiteral("Добавление частичного платежа диспетчеру по заказу %1").arg(order)));
    booking.DeleteInstalment(owner, booking.Instalments(owner).first().id);
    EXPECT_FALSE(flag(order, "ОплатаДиспетчеру", "ОплДспДата").paid);
    // No invoice of the dispatcher's.
    EXPECT_TRUE(booking.Instalments({true, order}).isEmpty());
    EXPECT_THROW(booking.AddInstalment(owner, QDate(2023, 3, 3), Money(), {}, QString::number(order)), BookingError);
}

// An order paid otherwise than by its part payments (its invoice paid in
// full, the mark ticked by hand): removing a part payment typed by mistake
// leaves it paid, and its invoice's paid sum as it was.
TEST_P(PaymentBookingTest, RemovingAPartPaymentKeepsAnOrderPaidOtherwise)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {1000000, 500000}, &orders);
    PaymentBooking booking(ctx, BookSide::Client);
    const InstalmentOwner owner{false, orders[0]};
    booking.AddInstalment(owner, QDate(2023, 3, 10), Money::fromKopecks(100000), QStringLiteral("наличными"), QStringLiteral("15"));
    ASSERT_FALSE(flag(orders[0]).paid);
    booking.PayInvoices({invoice}, day, std::nullopt);
    ASSERT_TRUE(flag(orders[0]).paid);
    ASSERT_EQ(paidOf(invoice), Money::fromKopecks(1500000));
    booking.DeleteInstalment(owner, booking.Instalments(owner).first().id);
    EXPECT_TRUE(flag(orders[0]).paid);
    EXPECT_EQ(flag(orders[0]).date, day);
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(1500000));
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("ДатаОплСч"), invoice).toDateTime().date(), day);

    // The dispatcher's mark ticked by hand in the order window.
    OrderPlan s;
    s.client = client;
    const int order = addOrder(s);
    Query(db(), QStringLiteral("update Оплата set СуммаДиспетчеру=:S where Заказ_ID=:ID"))
        .bind(QStringLiteral("S"), money(300000))
        .bind(QStringLiteral("ID"), order)
        .exec();
    PaymentBooking disp(ctx, BookSide::Dispatcher);
    disp.AddInstalment({false, order}, QDate(2023, 3, 1), Money::fromKopecks(50000), {}, QString::number(order));
    Query(db(), QStringLiteral("update Оплата set ОплатаДиспетчеру=:Да, ОплДспДата=:Д where Заказ_ID=:ID"))
        .bind(QStringLiteral("Да"), yes())
        .bind(QStringLiteral("Д"), at(2023, 3, 5))
        .bind(QStringLiteral("ID"), order)
        .exec();
    disp.DeleteInstalment({false, order}, disp.Instalments({false, order}).first().id);
    const Flag f = flag(order, "ОплатаДиспетчеру", "ОплДспДата");
    EXPECT_TRUE(f.paid);
    EXPECT_EQ(f.date, QDate(2023, 3, 5));

    // Paid by its part payments, it is unpaid once they no longer reach its sum.
    disp.AddInstalment({false, order}, QDate(2023, 3, 6), Money::fromKopecks(300000), {}, QString::number(order));
    ASSERT_TRUE(flag(order, "ОплатаДиспетчеру", "ОплДспДата").paid);
    disp.DeleteInstalment({false, order}, disp.Instalments({false, order}).first().id);
    EXPECT_FALSE(flag(order, "ОплатаДиспетчеру", "ОплДспДата").paid);
}

TEST_P(PaymentBookingTest, APerformersInvoiceSpreadsOverHisOrders)
{
    const int worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                            {QStringLiteral("Активно"), yes()}});
    const int doc = insert(QStringLiteral("ИспПлатежи"), {{QStringLiteral("ПлатДок"), 1},
                                                         {QStringLiteral("Исполнитель_ID"), worker},
                                                         {QStringLiteral("НомерДок"), 7},
                                                         {QStringLiteral("Постфикс"), QString()},
                                                         {QStringLiteral("СуммаДок"), money(600000)},
                                                         {QStringLiteral("СуммаОплач"), money(0)}});
    QList<int> orders;
    for (int i = 0; i < 3; ++i) {
        OrderPlan s;
        s.client = client;
        s.begin = QDateTime(QDate(2023, 3, 1 + i), QTime(9, 0));
        const int o = addOrder(s);
        update(QStringLiteral("Заказы"), o, {{QStringLiteral("ИспСчет_ID"), doc}, {QStringLiteral("Исполнитель_ID"), worker}});
        Query(db(), QStringLiteral("update Оплата set СуммаИсполнителю=:S where Заказ_ID=:ID"))
            .bind(QStringLiteral("S"), money((i + 1) * 100000))
            .bind(QStringLiteral("ID"), o)
            .exec();
        orders << o;
    }
    const Booking b = PaymentBooking(ctx, BookSide::Worker).SetInvoicePaid(doc, Money::fromKopecks(250000), day, std::nullopt);
    QList<bool> paid;
    for (int o : orders)
        paid << flag(o, "ОплатаИсполнителю", "ОплИспДата").paid;
    EXPECT_EQ(paid, (QList<bool>{true, false, false}));
    Query p(db(), QStringLiteral("select ВодЧастОплСум, ИспСчет_ID, Comment from ВодЧастОпл where Заказ_ID=:ID"));
    p.bind(QStringLiteral("ID"), orders[1]).open();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.money(QStringLiteral("ВодЧастОплСум")), Money::fromKopecks(150000));
    EXPECT_EQ(p.integer(QStringLiteral("ИспСчет_ID")), doc);
    EXPECT_EQ(p.str(QStringLiteral("Comment")), QStringLiteral("Предоплата по счету № 7"));
    ASSERT_EQ(b.notices.size(), 1);
    EXPECT_EQ(b.notices[0].event, QStringLiteral("WRK_PAY"));
    EXPECT_EQ(paidOf(doc, "ИспПлатежи"), Money::fromKopecks(250000));
}

TEST_P(PaymentBookingTest, MoneyFromAStatementIsAppliedUpToWhatTheInvoiceLacks)
{
    PaymentBooking booking(ctx, BookSide::Client);
    // 1000 with 400 paid before, 700 come: 600 applied, all orders paid.
    QList<int> a;
    const int first = invoiceOf(client, {60000, 40000}, &a);
    update(QStringLiteral("Платежи"), first, {{QStringLiteral("СуммаОплач"), money(40000)}});
    Money applied;
    booking.ReceivePayment(first, Money::fromKopecks(70000), day, QStringLiteral("123"), &applied);
    EXPECT_EQ(applied, Money::fromKopecks(60000));
    EXPECT_EQ(paidOf(first), Money::fromKopecks(100000));
    EXPECT_EQ(flags(a), (QList<bool>{true, true}));
    EXPECT_EQ(sumOf(QStringLiteral("select sum(ЧастОплСум) from КлтЧастПлат where Счет_ID=:ID"), first), Money::fromKopecks(60000));
    // 1000 over 300, 500 and 200; 600 come: the first paid, 300 of the
    // second as its part, the third unpaid.
    QList<int> b;
    const int second = invoiceOf(client, {30000, 50000, 20000}, &b);
    booking.ReceivePayment(second, Money::fromKopecks(60000), day, QStringLiteral("124"), &applied);
    EXPECT_EQ(applied, Money::fromKopecks(60000));
    EXPECT_EQ(flags(b), (QList<bool>{true, false, false}));
    EXPECT_EQ(parts(b[1]), (QList<std::pair<std::int64_t, int>>{{30000, second}}));
    EXPECT_EQ(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), second).toString(), QStringLiteral("124"));
    // A paid invoice takes nothing more.
    booking.ReceivePayment(first, Money::fromKopecks(10000), day, QStringLiteral("125"), &applied);
    EXPECT_EQ(applied, Money());
}

// An order of an invoice paid in part by hand (its part payment counted in
// the invoice's paid sum), then money for the invoice from a statement: the
// orders hold what the invoice has been paid, no more, as its paid sum
// counted again over them (paid orders by their sums, the others by their
// part payments) shows.
TEST_P(PaymentBookingTest, AStatementAfterAPartTypedByHandCreditsTheOrdersOnce)
{
    for (const BookSide side : {BookSide::Client, BookSide::Worker}) {
        const bool worker = side == BookSide::Worker;
        SCOPED_TRACE(worker ? "performer" : "client");
        QList<int> orders;
        const int invoice = worker ? workerInvoiceOf({30000, 50000, 20000}, &orders) : invoiceOf(client, {30000, 50000, 20000}, &orders);
        PaymentBooking booking(ctx, side);
        booking.AddInstalment({false, orders[1]}, QDate(2023, 3, 10), Money::fromKopecks(10000), QStringLiteral("наличными"),
                              QStringLiteral("15"));
        Money applied;
        booking.ReceivePayment(invoice, Money::fromKopecks(40000), day, QStringLiteral("124"), &applied);
        EXPECT_EQ(applied, Money::fromKopecks(40000));
        const QString paidFlag = worker ? QStringLiteral("ОплатаИсполнителю") : QStringLiteral("ОплатаКлиента");
        const QString parts = worker ? QStringLiteral("ВодЧастОпл") : QStringLiteral("ЧастОпл");
        const QString partSum = worker ? QStringLiteral("ВодЧастОплСум") : QStringLiteral("ЧастОплСум");
        const QString link = worker ? QStringLiteral("ИспСчет_ID") : QStringLiteral("Счет_ID");
        const QString sum = worker ? QStringLiteral("СуммаИсполнителю") : QStringLiteral("СуммаКлиенту");
        auto counted = [&](const QString& sql, bool paid) {
            Query q(db(), sql);
            q.bind(QStringLiteral("ID"), invoice).bind(QStringLiteral("Да"), db().dialect().GetBool(paid)).open();
            return q.money(QStringLiteral("S"));
        };
        const Money paidOrders = counted(QStringLiteral("select sum(%1) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID "
                                                        "and Заказы.%2=:ID and %3=:Да")
                                             .arg(sum, link, paidFlag),
                                         true);
        const Money partsOfUnpaid = counted(QStringLiteral("select sum(%1) as S from %2 where Заказ_ID in (select Заказы.ID from Заказы, "
                                                           "Оплата where Оплата.Заказ_ID=Заказы.ID and Заказы.%3=:ID and %4=:Да)")
                                                .arg(partSum, parts, link, paidFlag),
                                            false);
        EXPECT_EQ(paidOrders + partsOfUnpaid, Money::fromKopecks(50000));
        EXPECT_EQ(paidOf(invoice, worker ? "ИспПлатежи" : "Платежи"), Money::fromKopecks(50000));
        EXPECT_EQ(sumOf(QStringLiteral("select sum(%1) from %2 where Заказ_ID=:ID").arg(partSum, parts), orders[1]), Money::fromKopecks(20000));
    }
}

// A client invoice kept without a number of its own (its designation in the
// postfix, as the accounting exchange enters it) is named by the postfix
// alone in the part payments' comments and the audit, as its papers name it.
TEST_P(PaymentBookingTest, AClientInvoiceWithoutANumberIsNamedByItsPostfix)
{
    QList<int> a;
    const int doc = invoiceOf(client, {60000, 40000}, &a);
    update(QStringLiteral("Платежи"), doc, {{QStringLiteral("НомерДок"), 0}, {QStringLiteral("Постфикс"), QStringLiteral("АБ-0012")}});
    Money applied;
    PaymentBooking(ctx, BookSide::Client).ReceivePayment(doc, Money::fromKopecks(30000), day, QStringLiteral("90"), &applied);
    EXPECT_EQ(applied, Money::fromKopecks(30000));
    Query p(db(), QStringLiteral("select Comment from КлтЧастПлат where Счет_ID=:ID"));
    p.bind(QStringLiteral("ID"), doc).open();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.str(QStringLiteral("Comment")), QStringLiteral("Предоплата по счету № АБ-0012"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие='Добавление частичного платежа клиента по счету № АБ-0012'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Протокол where Действие like '%0АБ-0012%'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ЧастОпл where Comment like '%0АБ-0012%'")), 0);
}

TEST_P(PaymentBookingTest, WithoutTheRightNothingIsBooked)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000}, &orders);
    ctx.rights().ACCESS_PD_CLT_EDIT = false;
    EXPECT_THROW(PaymentBooking(ctx, BookSide::Client).PayInvoices({invoice}, day, {}), BookingError);
    EXPECT_THROW(PaymentBooking(ctx, BookSide::Client).SetInvoicePaid(invoice, Money::fromKopecks(100000), day, {}), BookingError);
    ctx.rights().FIELD_PEACE = FieldRight{true, false};
    EXPECT_THROW(PaymentBooking(ctx, BookSide::Client).AddInstalment({false, orders[0]}, day, Money::fromKopecks(10), {}, {}),
                 BookingError);
    EXPECT_EQ(paidOf(invoice), Money());
    EXPECT_FALSE(flag(orders[0]).paid);
    EXPECT_TRUE(parts(orders[0]).isEmpty());
}

TEST_P(PaymentBookingTest, AFailureOnTheWayChangesNothing)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000, 200000}, &orders);
    notices.clear();
    const int logBefore = int(logActions().size());
    // The part row of the second order cannot be written.
    ctx.db().setStatementHook([](const QString& sql) {
        if (sql.contains(QStringLiteral("insert into ЧастОпл")))
            throw db::DbError(QStringLiteral("отказ"));
    });
    EXPECT_THROW(PaymentBooking(ctx, BookSide::Client).SetInvoicePaid(invoice, Money::fromKopecks(150000), day, QStringLiteral("1")),
                 db::DbError);
    ctx.db().setStatementHook({});
    EXPECT_EQ(paidOf(invoice), Money());
    EXPECT_TRUE(cell(QStringLiteral("Платежи"), QStringLiteral("PaymentOrder"), invoice).toString().isEmpty());
    EXPECT_EQ(flags(orders), (QList<bool>{false, false}));
    EXPECT_EQ(cell(QStringLiteral("Заказы"), QStringLiteral("Версия"), orders[0]).toInt(), 0);
    EXPECT_EQ(int(logActions().size()), logBefore);
    EXPECT_TRUE(notices.isEmpty());
}

// The list of part payments was read; meanwhile another workstation
// deleted the invoice (or the order for good). A payment typed then is
// refused: written, it would belong to nothing and count nowhere.
TEST_P(PaymentBookingTest, APaymentForADeletedInvoiceOrOrderIsRefused)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000}, &orders);
    Query(db(), QStringLiteral("delete from Платежи where ID=:ID")).bind(QStringLiteral("ID"), invoice).exec();
    Query(db(), QStringLiteral("update Заказы set Счет_ID=0 where ID=:ID")).bind(QStringLiteral("ID"), orders[0]).exec();
    PaymentBooking booking(ctx, BookSide::Client);
    EXPECT_THROW(booking.AddInstalment({true, invoice}, day, Money::fromKopecks(50000), {}, QStringLiteral("40/А")), BookingError);
    Query rows(db(), QStringLiteral("select count(*) as N from КлтЧастПлат where Счет_ID=:ID"));
    rows.bind(QStringLiteral("ID"), invoice).open();
    EXPECT_EQ(rows.integer(QStringLiteral("N")), 0);
    Query(db(), QStringLiteral("delete from Оплата where Заказ_ID=:ID")).bind(QStringLiteral("ID"), orders[0]).exec();
    Query(db(), QStringLiteral("delete from Заказы where ID=:ID")).bind(QStringLiteral("ID"), orders[0]).exec();
    EXPECT_THROW(booking.AddInstalment({false, orders[0]}, day, Money::fromKopecks(50000), {}, QStringLiteral("15")), BookingError);
    EXPECT_TRUE(parts(orders[0]).isEmpty());
}

// Two workstations type a part payment of one order at the same time, 400
// and 600 of its 1000: the second waits for the first and sees it, so the
// order is paid (each saw only its own and left it unpaid).
TEST_P(PaymentBookingTest, PartPaymentsTypedAtOnceOnTwoWorkstationsBothCount)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000}, &orders);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, orders[0]}, day, Money::fromKopecks(40000), {}, QStringLiteral("15"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().FIELD_PEACE = FieldRight{true, true};
            PaymentBooking(c, BookSide::Client).AddInstalment({false, orders[0]}, day, Money::fromKopecks(60000), {}, QStringLiteral("15"));
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_TRUE(flag(orders[0]).paid);
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(100000));
}

// Two workstations type part payments of two orders of one invoice at the
// same time: the invoice's paid sum counts both (the one that wrote last
// counted the other order as it was before, unpaid and without its part).
TEST_P(PaymentBookingTest, PartPaymentsOfTwoOrdersOfAnInvoiceAtOnceBothCountInIt)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000, 50000}, &orders);
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, orders[0]}, day, Money::fromKopecks(100000), {}, QStringLiteral("15"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().FIELD_PEACE = FieldRight{true, true};
            PaymentBooking(c, BookSide::Client).AddInstalment({false, orders[1]}, day, Money::fromKopecks(30000), {}, QStringLiteral("16"));
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(flags(orders), (QList<bool>{true, false}));
    // 1000 of the paid order and 300 of the other's part.
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(130000));
}

// One workstation adds a part payment of an invoice while another removes
// an earlier one: the invoice's paid sum is what is left of both.
TEST_P(PaymentBookingTest, APartPaymentRemovedWhileAnotherIsAddedLeavesTheRightSum)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000, 50000}, &orders);
    PaymentBooking booking(ctx, BookSide::Client);
    const InstalmentOwner owner{true, invoice};
    booking.AddInstalment(owner, day, Money::fromKopecks(20000), {}, QStringLiteral("40/А"));
    const int first = booking.Instalments(owner).first().id;
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        booking.AddInstalment(owner, day, Money::fromKopecks(30000), {}, QStringLiteral("40/А"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().FIELD_PEACE = FieldRight{true, true};
            c.rights().ACCESS_PD_CLT_EDIT = true;
            PaymentBooking(c, BookSide::Client).DeleteInstalment(owner, first);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(30000));
    EXPECT_EQ(parts(orders[0]), (QList<std::pair<std::int64_t, int>>{{30000, invoice}}));
}

// A workstation types a part payment paying the first order of an invoice
// (1000 of 1000 + 500) while the bank statement brings the 500 the invoice
// lacks: the statement waits and counts it, so the invoice is paid in full
// and both orders are paid (it read the invoice unpaid, wrote 500 as its
// whole paid sum and unpaid the first order).
TEST_P(PaymentBookingTest, AStatementsPaymentWhileAnOrderIsPaidInPartCountsBoth)
{
    QList<int> orders;
    const int invoice = invoiceOf(client, {100000, 50000}, &orders);
    auto observer = tdb().openSecond();
    Money applied;
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, orders[0]}, day, Money::fromKopecks(100000), {}, QStringLiteral("15"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_1C = true;
            PaymentBooking(c, BookSide::Client).ReceivePayment(invoice, Money::fromKopecks(50000), day, QStringLiteral("77"), &applied);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(applied, Money::fromKopecks(50000));
    EXPECT_EQ(paidOf(invoice), Money::fromKopecks(150000));
    EXPECT_EQ(flags(orders), (QList<bool>{true, true}));
}

// A workstation is booking a part payment of an invoice's first order (the
// order locked, its part written and its mark set; the invoice's sum not
// counted yet) when the whole invoice is set paid (by the booking itself, by
// the document card, by the journal) or given back: that waits for the order,
// and neither of them fails on the other's locks.
TEST_P(PaymentBookingTest, AWholeInvoicePaidWhileAnOrderIsPaidInPartWaitsForIt)
{
    // The card, the booking service, the journal's "Провести оплату", and
    // the invoice given back (deleted).
    enum class Way { Card, Booking, Journal, Drop };
    for (const Way way : {Way::Card, Way::Booking, Way::Journal, Way::Drop}) {
        SCOPED_TRACE(int(way));
        QList<int> orders;
        const int invoice = invoiceOf(client, {100000, 50000}, &orders);
        auto observer = tdb().openSecond();
        {
            db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
            // This workstation's own connection.
            db::Database& mine = ctx.db();
            Query(mine, QStringLiteral("select ID from Заказы where ID=:ID") + mine.dialect().forUpdate())
                .bind(QStringLiteral("ID"), orders[0])
                .open();
            Query(mine, QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, :Сумма, :День)"))
                .bind(QStringLiteral("ID"), orders[0])
                .bind(QStringLiteral("Сумма"), money(100000))
                .bind(QStringLiteral("День"), at(2023, 3, 2))
                .exec();
            Query(mine, QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:День where Заказ_ID=:ID"))
                .bind(QStringLiteral("Да"), yes())
                .bind(QStringLiteral("День"), at(2023, 3, 2))
                .bind(QStringLiteral("ID"), orders[0])
                .exec();
            test::Contender other(tdb(), [&](AppContext& c) {
                c.session().UserID = 1;
                c.rights().ACCESS_PD_CLT_EDIT = true;
                PaymentBooking booking(c, BookSide::Client);
                switch (way) {
                case Way::Card: {
                    PDCard pd(c);
                    std::optional<PDCardData> d = pd.Load(invoice);
                    ASSERT_TRUE(d);
                    d->paid = Money::fromKopecks(150000);
                    d->payDate = day;
                    pd.Save(*d);
                    break;
                }
                case Way::Booking: booking.SetInvoicePaid(invoice, Money::fromKopecks(150000), day, QStringLiteral("78")); break;
                case Way::Journal: booking.PayInvoices({invoice}, day, QStringLiteral("78")); break;
                case Way::Drop: booking.DropInvoice(invoice); break;
                }
            });
            EXPECT_TRUE(other.waitUntilBlocked(*observer));
            EXPECT_NO_THROW(PaymentBooking(ctx, BookSide::Client).RecountInvoices({invoice}, QDate(2023, 3, 2), std::nullopt));
            EXPECT_NO_THROW(hold.commit());
            ASSERT_NO_THROW(other.finish());
        }
        // Given back (before its deletion), the invoice's orders keep what
        // their own part payments pay: the first one stays paid.
        const bool dropped = way == Way::Drop;
        if (!dropped) {
            EXPECT_EQ(paidOf(invoice), Money::fromKopecks(150000));
        }
        EXPECT_EQ(flags(orders), (QList<bool>{true, !dropped}));
        EXPECT_EQ(parts(orders[0]), (QList<std::pair<std::int64_t, int>>{{100000, 0}}));
    }
}

// A workstation is booking a part payment of an invoice's first order (as
// above) when a part payment of the whole invoice is added or removed in the
// invoice's list: the invoice's payment waits for the order, and neither of
// them fails on the other's locks.
TEST_P(PaymentBookingTest, AnInvoicesPartPaymentWhileAnOrderIsPaidInPartWaitsForIt)
{
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removed" : "added");
        QList<int> orders;
        const int invoice = invoiceOf(client, {100000, 50000}, &orders);
        const InstalmentOwner owner{true, invoice};
        PaymentBooking(ctx, BookSide::Client).AddInstalment(owner, day, Money::fromKopecks(20000), {}, QStringLiteral("40/А"));
        const int first = PaymentBooking(ctx, BookSide::Client).Instalments(owner).first().id;
        auto observer = tdb().openSecond();
        {
            db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
            db::Database& mine = ctx.db();
            Query(mine, QStringLiteral("select ID from Заказы where ID=:ID") + mine.dialect().forUpdate())
                .bind(QStringLiteral("ID"), orders[0])
                .open();
            Query(mine, QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум, ЧастОплДата) values (:ID, :Сумма, :День)"))
                .bind(QStringLiteral("ID"), orders[0])
                .bind(QStringLiteral("Сумма"), money(100000))
                .bind(QStringLiteral("День"), at(2023, 3, 2))
                .exec();
            Query(mine, QStringLiteral("update Оплата set ОплатаКлиента=:Да, ОплКлтДата=:День where Заказ_ID=:ID"))
                .bind(QStringLiteral("Да"), yes())
                .bind(QStringLiteral("День"), at(2023, 3, 2))
                .bind(QStringLiteral("ID"), orders[0])
                .exec();
            test::Contender other(tdb(), [&](AppContext& c) {
                c.session().UserID = 1;
                c.rights().ACCESS_PD_CLT_EDIT = true;
                c.rights().FIELD_PEACE = FieldRight{true, true};
                PaymentBooking booking(c, BookSide::Client);
                if (removal)
                    booking.DeleteInstalment(owner, first);
                else
                    booking.AddInstalment(owner, day, Money::fromKopecks(30000), {}, QStringLiteral("40/А"));
            });
            EXPECT_TRUE(other.waitUntilBlocked(*observer));
            EXPECT_NO_THROW(PaymentBooking(ctx, BookSide::Client).RecountInvoices({invoice}, QDate(2023, 3, 2), std::nullopt));
            EXPECT_NO_THROW(hold.commit());
            ASSERT_NO_THROW(other.finish());
        }
        // The invoice's paid sum is what its own list holds.
        EXPECT_EQ(paidOf(invoice), sumOf(QStringLiteral("select sum(ЧастОплСум) from КлтЧастПлат where Счет_ID=:ID"), invoice));
        EXPECT_EQ(paidOf(invoice), Money::fromKopecks(removal ? 0 : 50000));
        // The part typed on the order stays.
        EXPECT_TRUE(parts(orders[0]).contains(std::pair<std::int64_t, int>{100000, 0}));
    }
}

// Two workstations pay the same invoice from their journals, both showing
// it unpaid: the second one waits for the first and then passes it over
// (named for its journal to ask), so the first payment's day, payment
// order and notice stay the only ones. Another invoice of the same command
// is paid as usual.
TEST_P(PaymentBookingTest, AnInvoicePaidOnAnotherWorkstationMeanwhileIsPassedOver)
{
    QList<int> orders, others;
    const int invoice = invoiceOf(client, {100000, 50000}, &orders);
    const int second = invoiceOf(other, {30000}, &others);
    auto observer = tdb().openSecond();
    QList<int> passedOver;
    Booking late;
    {
        db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
        PaymentBooking(ctx, BookSide::Client).PayInvoices({invoice}, day, QStringLiteral("ПП 5"), {invoice});
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().ACCESS_PD_CLT_EDIT = true;
            late = PaymentBooking(c, BookSide::Client)
                       .PayInvoices({invoice, second}, day.addDays(2), QStringLiteral("ПП 9"), {invoice, second}, &passedOver);
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_EQ(passedOver, QList<int>{invoice});
    EXPECT_EQ(late.documents, QList<int>{second});
    EXPECT_EQ(late.notices, (QList<PaymentNotice>{{QStringLiteral("CLT_PAY"), others[0], QString::number(others[0])}}));
    Query q(db(), QStringLiteral("select ДатаОплСч, PaymentOrder from Платежи where ID=:ID"));
    q.bind(QStringLiteral("ID"), invoice).open();
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), day);
    EXPECT_EQ(q.str(QStringLiteral("PaymentOrder")), QStringLiteral("ПП 5"));
    EXPECT_EQ(flag(orders[0]).date, day);
    EXPECT_EQ(paidOf(second), Money::fromKopecks(30000));
    EXPECT_TRUE(flag(others[0]).paid);

    // Asked and confirmed (not among the unasked): paid again.
    PaymentBooking(ctx, BookSide::Client).PayInvoices({invoice}, day.addDays(2), QStringLiteral("ПП 9"), {}, &passedOver);
    EXPECT_EQ(passedOver, QList<int>{invoice});
    q.open();
    EXPECT_EQ(q.dateTime(QStringLiteral("ДатаОплСч")).date(), day.addDays(2));
}

KV_INSTANTIATE_DB_TEST(PaymentBookingTest);
