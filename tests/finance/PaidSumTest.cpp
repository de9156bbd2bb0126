// An invoice's paid sum against what its orders hold, on both sides and
// both databases, after each way of booking money when part payments were
// typed by hand on its orders: the sum stored on the invoice is the one its
// orders give counted again (paid orders by their sums, the others by their
// part payments), and an order whose own part payments pay it in full is
// never marked unpaid.
#include "documents/DocumentsFixture.h"

#include "finance/PaymentBooking.h"

#include <gtest/gtest.h>

using namespace kv;
using db::Query;

class PaidSumTest : public test::DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        fillFirm();
        client = addClient(QStringLiteral("АО «Север»"));
        worker = insert(QStringLiteral("Исполнители"), {{QStringLiteral("Исполнитель"), QStringLiteral("ИП Петров")},
                                                        {QStringLiteral("Активно"), yes()}});
        Rights& r = ctx.rights();
        r.ACCESS_PD_CLT_EDIT = r.ACCESS_PD_WRK_EDIT = r.ACCESS_1C = true;
        r.FIELD_PEACE = FieldRight{true, true};
    }
    struct Side {
        BookSide side;
        QString documents, link, sum, flag, parts, partSum;
    };
    static Side sideOf(bool performer)
    {
        if (performer)
            return {BookSide::Worker, QStringLiteral("ИспПлатежи"), QStringLiteral("ИспСчет_ID"), QStringLiteral("СуммаИсполнителю"),
                    QStringLiteral("ОплатаИсполнителю"), QStringLiteral("ВодЧастОпл"), QStringLiteral("ВодЧастОплСум")};
        return {BookSide::Client, QStringLiteral("Платежи"), QStringLiteral("Счет_ID"), QStringLiteral("СуммаКлиенту"),
                QStringLiteral("ОплатаКлиента"), QStringLiteral("ЧастОпл"), QStringLiteral("ЧастОплСум")};
    }
    // An invoice of the side over orders of the sums given (kopecks),
    // started a day apart in the order given, nothing paid.
    int invoiceOf(const Side& s, const QList<std::int64_t>& sums, QList<int>* orders)
    {
        std::int64_t total = 0;
        for (auto k : sums)
            total += k;
        QVariantMap doc{{QStringLiteral("ПлатДок"), 1},
                        {QStringLiteral("Фир_ID"), 1},
                        {QStringLiteral("НомерДок"), 40},
                        {QStringLiteral("Постфикс"), QString()},
                        {QStringLiteral("ДатаДок"), at(2023, 3, 15)},
                        {QStringLiteral("СуммаДок"), money(total)},
                        {QStringLiteral("СуммаОплач"), money(0)}};
        doc.insert(s.side == BookSide::Worker ? QStringLiteral("Исполнитель_ID") : QStringLiteral("Клиент_ID"),
                   s.side == BookSide::Worker ? worker : client);
        const int invoice = insert(s.documents, doc);
        int day = 1;
        for (auto k : sums) {
            OrderPlan plan;
            plan.client = client;
            plan.begin = QDateTime(QDate(2023, 3, day++), QTime(9, 0));
            const int o = addOrder(plan);
            update(QStringLiteral("Заказы"), o, {{s.link, invoice}, {QStringLiteral("Исполнитель_ID"), worker}});
            Query(db(), QStringLiteral("update Оплата set %1=:S, %2=:Нет where Заказ_ID=:ID").arg(s.sum, s.flag))
                .bind(QStringLiteral("S"), money(k))
                .bind(QStringLiteral("Нет"), no())
                .bind(QStringLiteral("ID"), o)
                .exec();
            *orders << o;
        }
        return invoice;
    }
    Money one(const QString& sql, int id, const QVariant& flag = {})
    {
        Query q(db(), sql);
        q.bind(QStringLiteral("ID"), id);
        if (flag.isValid())
            q.bind(QStringLiteral("Флаг"), flag);
        q.open();
        return q.eof() ? Money() : q.money(QStringLiteral("S"));
    }
    Money stored(const Side& s, int invoice)
    {
        return one(QStringLiteral("select СуммаОплач as S from %1 where ID=:ID").arg(s.documents), invoice);
    }
    // Counted here on its own: the sums of the paid orders and the part
    // payments of the others.
    Money counted(const Side& s, int invoice)
    {
        const Money paid = one(QStringLiteral("select sum(Оплата.%1) as S from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID "
                                              "and Заказы.%2=:ID and Оплата.%3=:Флаг")
                                   .arg(s.sum, s.link, s.flag),
                               invoice, yes());
        const Money parts = one(QStringLiteral("select sum(%1) as S from %2 where Заказ_ID in (select Заказы.ID from Заказы, Оплата "
                                               "where Оплата.Заказ_ID=Заказы.ID and Заказы.%3=:ID and Оплата.%4=:Флаг)")
                                    .arg(s.partSum, s.parts, s.link, s.flag),
                                invoice, no());
        return paid + parts;
    }
    bool paid(const Side& s, int order)
    {
        Query q(db(), QStringLiteral("select %1 from Оплата where Заказ_ID=:ID").arg(s.flag));
        q.bind(QStringLiteral("ID"), order).open();
        return q.boolean(s.flag);
    }
    QDate paidOn(const Side& s, int order)
    {
        const QString date = s.side == BookSide::Worker ? QStringLiteral("ОплИспДата") : QStringLiteral("ОплКлтДата");
        Query q(db(), QStringLiteral("select %1 from Оплата where Заказ_ID=:ID").arg(date));
        q.bind(QStringLiteral("ID"), order).open();
        return q.dateTime(date).date();
    }
    Money held(const Side& s, int order)
    {
        return one(QStringLiteral("select sum(%1) as S from %2 where Заказ_ID=:ID").arg(s.partSum, s.parts), order);
    }

    int client = 0, worker = 0;
    const QDate day = QDate(2023, 3, 18);
};

// The invoice's paid sum as stored equals the one its orders give counted
// here, and is the sum expected.
#define EXPECT_PAID(expected)                                                                                          \
    do {                                                                                                                 \
        EXPECT_EQ(stored(s, invoice), Money::fromKopecks(expected));                                                     \
        EXPECT_EQ(counted(s, invoice), Money::fromKopecks(expected));                                                    \
    } while (0)

// A statement's payment, the card's paid sum, the invoice's part payments
// added, edited and removed, the whole invoice paid from the journal, the
// orders' own part payments added while the invoice is paid in part: after
// each the invoice's paid sum is what its orders hold, none counted twice.
TEST_P(PaidSumTest, TheInvoicesPaidSumIsWhatItsOrdersHold)
{
    for (const bool performer : {false, true}) {
        const Side s = sideOf(performer);
        SCOPED_TRACE(performer ? "performer" : "client");
        PaymentBooking booking(ctx, s.side);
        Money applied;
        {
            SCOPED_TRACE("a part typed on the order the money runs out on");
            QList<int> orders;
            const int invoice = invoiceOf(s, {30000, 50000, 20000}, &orders);
            booking.AddInstalment({false, orders[1]}, QDate(2023, 3, 10), Money::fromKopecks(10000), {}, QStringLiteral("1"));
            booking.ReceivePayment(invoice, Money::fromKopecks(40000), day, QStringLiteral("1"), &applied);
            EXPECT_PAID(50000);
            EXPECT_EQ(held(s, orders[1]), Money::fromKopecks(20000));
            booking.SetInvoicePaid(invoice, Money::fromKopecks(60000), day, std::nullopt);
            EXPECT_PAID(60000);
            EXPECT_EQ(held(s, orders[1]), Money::fromKopecks(30000));
        }
        {
            SCOPED_TRACE("a part typed on an order paid by it");
            QList<int> orders;
            const int invoice = invoiceOf(s, {30000, 50000, 20000}, &orders);
            booking.AddInstalment({false, orders[0]}, QDate(2023, 3, 10), Money::fromKopecks(30000), {}, QStringLiteral("1"));
            EXPECT_PAID(30000);
            booking.ReceivePayment(invoice, Money::fromKopecks(20000), day, QStringLiteral("1"), &applied);
            EXPECT_PAID(50000);
            EXPECT_EQ(held(s, orders[1]), Money::fromKopecks(20000));
        }
        {
            SCOPED_TRACE("the invoice's own part payments");
            QList<int> orders;
            const int invoice = invoiceOf(s, {30000, 50000, 20000}, &orders);
            const InstalmentOwner own{true, invoice};
            booking.AddInstalment(own, QDate(2023, 3, 10), Money::fromKopecks(40000), {}, QStringLiteral("1"));
            EXPECT_PAID(40000);
            booking.AddInstalment({false, orders[1]}, QDate(2023, 3, 11), Money::fromKopecks(5000), {}, QStringLiteral("1"));
            EXPECT_PAID(45000);
            booking.EditInstalment(own, booking.Instalments(own).first().id, QDate(2023, 3, 10), Money::fromKopecks(41000), {},
                                   QStringLiteral("1"));
            EXPECT_PAID(41000);
            booking.AddInstalment(own, QDate(2023, 3, 12), Money::fromKopecks(50000), {}, QStringLiteral("1"));
            EXPECT_PAID(91000);
            booking.DeleteInstalment(own, booking.Instalments(own).last().id);
            EXPECT_PAID(41000);
            booking.PayInvoices({invoice}, day, std::nullopt);
            EXPECT_PAID(100000);
            // The part typed by hand stays.
            EXPECT_EQ(held(s, orders[1]), Money::fromKopecks(5000));
        }
        {
            SCOPED_TRACE("orders' own part payments while the invoice is paid in part");
            QList<int> orders;
            const int invoice = invoiceOf(s, {30000, 50000, 20000}, &orders);
            booking.ReceivePayment(invoice, Money::fromKopecks(40000), day, QStringLiteral("1"), &applied);
            EXPECT_PAID(40000);
            booking.AddInstalment({false, orders[1]}, QDate(2023, 3, 11), Money::fromKopecks(40000), {}, QStringLiteral("1"));
            EXPECT_TRUE(paid(s, orders[1]));
            EXPECT_PAID(80000);
            booking.AddInstalment({false, orders[2]}, QDate(2023, 3, 11), Money::fromKopecks(5000), {}, QStringLiteral("1"));
            EXPECT_PAID(85000);
            booking.ReceivePayment(invoice, Money::fromKopecks(10000), day, QStringLiteral("2"), &applied);
            EXPECT_EQ(applied, Money::fromKopecks(10000));
            EXPECT_PAID(95000);
            EXPECT_EQ(held(s, orders[2]), Money::fromKopecks(15000));
        }
    }
}

// An order its own part payments (typed by hand) pay in full: the card's
// paid sum taken lower or to nothing, or the invoice's part payments added
// and removed, leave it paid on the day of the last of them, its payments
// as typed.
TEST_P(PaidSumTest, AnOrderPaidInFullByItsOwnPartPaymentsStaysPaid)
{
    for (const bool performer : {false, true}) {
        const Side s = sideOf(performer);
        SCOPED_TRACE(performer ? "performer" : "client");
        PaymentBooking booking(ctx, s.side);
        {
            SCOPED_TRACE("the card's paid sum");
            QList<int> orders;
            const int invoice = invoiceOf(s, {30000, 50000, 20000}, &orders);
            booking.AddInstalment({false, orders[0]}, QDate(2023, 3, 10), Money::fromKopecks(30000), {}, QStringLiteral("1"));
            Money applied;
            booking.ReceivePayment(invoice, Money::fromKopecks(20000), day, QStringLiteral("1"), &applied);
            for (const std::int64_t lower : {20000, 0}) {
                SCOPED_TRACE(lower);
                booking.SetInvoicePaid(invoice, Money::fromKopecks(lower), QDate(2023, 3, 20), std::nullopt);
                EXPECT_EQ(stored(s, invoice), Money::fromKopecks(lower));
                EXPECT_TRUE(paid(s, orders[0]));
                EXPECT_EQ(paidOn(s, orders[0]), QDate(2023, 3, 10));
                EXPECT_EQ(held(s, orders[0]), Money::fromKopecks(30000));
                EXPECT_FALSE(paid(s, orders[1]));
                EXPECT_EQ(held(s, orders[1]), Money());
            }
        }
        {
            SCOPED_TRACE("the invoice's part payments");
            QList<int> orders;
            const int invoice = invoiceOf(s, {100000, 50000}, &orders);
            booking.AddInstalment({false, orders[0]}, QDate(2023, 3, 10), Money::fromKopecks(100000), {}, QStringLiteral("1"));
            const InstalmentOwner own{true, invoice};
            booking.AddInstalment(own, QDate(2023, 3, 12), Money::fromKopecks(50000), {}, QStringLiteral("1"));
            EXPECT_TRUE(paid(s, orders[0]));
            EXPECT_EQ(paidOn(s, orders[0]), QDate(2023, 3, 10));
            booking.DeleteInstalment(own, booking.Instalments(own).first().id);
            EXPECT_EQ(stored(s, invoice), Money());
            EXPECT_TRUE(paid(s, orders[0]));
            EXPECT_EQ(paidOn(s, orders[0]), QDate(2023, 3, 10));
            EXPECT_EQ(held(s, orders[0]), Money::fromKopecks(100000));
            EXPECT_FALSE(paid(s, orders[1]));
        }
    }
}

KV_INSTANTIATE_DB_TEST(PaidSumTest);
