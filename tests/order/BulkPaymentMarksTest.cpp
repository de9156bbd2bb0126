// The paid marks set on many orders at once and the invoices of those
// orders: each invoice's paid sum and date counted again from what its
// orders hold, the part payments, the notices and the audit, and the
// command run while other workstations book payments of the same orders.
#include "../journal/SampleOrders.h"
#include "order/BulkOrders.h"
#include "finance/PaymentBooking.h"
#include "support/ContextDbTest.h"
#include "support/Contender.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using db::Query;

class BulkPaymentMarksTest : public ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        addSampleOrders(db());
        ctx.rights().FIELD_CLT_PAY.Change = true;
        ctx.rights().FIELD_WRK_PAY.Change = true;
        ctx.rights().FIELD_DSP_PAY.Change = true;
        ctx.rights().FIELD_PEACE = FieldRight{true, true};
        // Invoice 1: orders 1 (100) and 4 (200); invoice 2: orders 2 (300)
        // and 6 (400). The same on the performer's side.
        for (const char* table : {"Платежи", "ИспПлатежи"}) {
            db().exec(QStringLiteral("insert into %1 (ПлатДок, НомерДок, СуммаДок, СуммаОплач) values (1, 11, 300, 0)")
                          .arg(QString::fromUtf8(table)));
            db().exec(QStringLiteral("insert into %1 (ПлатДок, НомерДок, СуммаДок, СуммаОплач) values (1, 12, 700, 0)")
                          .arg(QString::fromUtf8(table)));
        }
        db().exec(QStringLiteral("update Заказы set Счет_ID=1, ИспСчет_ID=1 where ID in (1, 4)"));
        db().exec(QStringLiteral("update Заказы set Счет_ID=2, ИспСчет_ID=2 where ID in (2, 6)"));
        for (const auto& [id, sum] : {std::pair{1, 100}, {4, 200}, {2, 300}, {6, 400}}) {
            Query q(db(), QStringLiteral("update Оплата set СуммаКлиенту=:S, СуммаИсполнителю=:S, СуммаДиспетчеру=:S where Заказ_ID=:ID"));
            q.bind(QStringLiteral("S"), sum).bind(QStringLiteral("ID"), id).exec();
        }
        notices.clear();
    }

    QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

    void part(const QString& table, int order, int sum, int invoice = 0)
    {
        const QString link = table == QStringLiteral("ЧастОпл") ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID");
        Query q(db());
        if (invoice != 0) {
            q.sql(QStringLiteral("insert into %1 (Заказ_ID, %1Сум, %1Дата, %2) values (:Z, :S, :D, :I)").arg(table, link));
            q.bind(QStringLiteral("I"), invoice);
        } else {
            q.sql(QStringLiteral("insert into %1 (Заказ_ID, %1Сум, %1Дата) values (:Z, :S, :D)").arg(table));
        }
        q.bind(QStringLiteral("Z"), order).bind(QStringLiteral("S"), sum).bind(QStringLiteral("D"), day(2024, 3, 1)).exec();
    }

    // The paid part of an invoice as its orders hold it, counted here on
    // its own: the paid orders by their sums, the unpaid ones by their part
    // payments.
    double expectedPaid(bool client, int invoice)
    {
        const QString link = client ? QStringLiteral("Счет_ID") : QStringLiteral("ИспСчет_ID");
        const QString sum = client ? QStringLiteral("СуммаКлиенту") : QStringLiteral("СуммаИсполнителю");
        const QString flag = client ? QStringLiteral("ОплатаКлиента") : QStringLiteral("ОплатаИсполнителю");
        const QString parts = client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
        Query q(db());
        q.add(QStringLiteral("select coalesce(sum(case when o.%1=:Y then o.%2 else 0 end), 0)").arg(flag, sum));
        q.add(QStringLiteral("+ coalesce(sum(case when o.%1=:Y then 0 else (select coalesce(sum(p.%2Сум), 0) from %2 p where p.Заказ_ID=z.ID) end), 0) as N")
                  .arg(flag, parts));
        q.add(QStringLiteral("from Заказы z join Оплата o on o.Заказ_ID=z.ID where z.%1=:I").arg(link));
        q.bind(QStringLiteral("Y"), db().dialect().GetBool(true)).bind(QStringLiteral("I"), invoice).open();
        return q.value(QStringLiteral("N")).toDouble();
    }
    double paidOf(bool client, int invoice)
    {
        return cell(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"), QStringLiteral("СуммаОплач"), invoice).toDouble();
    }
    QDate paidDayOf(bool client, int invoice)
    {
        return cell(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"), QStringLiteral("ДатаОплСч"), invoice)
            .toDateTime()
            .date();
    }
    int count(const QString& sql)
    {
        Query q(db(), sql);
        q.open();
        return q.integer(q.fieldNames().first());
    }
    bool noticed(const QString& table, int id)
    {
        for (const Change& c : notices)
            if (c.table == table && (c.id == id || c.id == 0))
                return true;
        return false;
    }
};

TEST_P(BulkPaymentMarksTest, EachInvoiceHoldsWhatItsOrdersHoldAfterTheMarks)
{
    for (const bool client : {true, false}) {
        SCOPED_TRACE(client ? "client" : "performer");
        const QString parts = client ? QStringLiteral("ЧастОпл") : QStringLiteral("ВодЧастОпл");
        db().exec(QStringLiteral("delete from ") + parts);
        // Order 4: 50 typed by hand; order 6: 70 from its invoice and 30 typed.
        part(parts, 4, 50);
        part(parts, 6, 70, 2);
        part(parts, 6, 30);
        auto mark = [&](bool paid, const QDate& d, const QString& po, bool clear) {
            BulkMarks m;
            (client ? m.clientPayment : m.workerPayment) = PaymentMark{paid, d, po, clear};
            return m;
        };
        auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            for (const int invoice : {1, 2})
                EXPECT_DOUBLE_EQ(paidOf(client, invoice), expectedPaid(client, invoice)) << "invoice " << invoice;
        };
        ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 2}, mark(true, QDate(2024, 3, 7), QStringLiteral("п/п 5"), true)).ok());
        check("paid");
        EXPECT_DOUBLE_EQ(paidOf(client, 1), 150.0);
        EXPECT_DOUBLE_EQ(paidOf(client, 2), 400.0);
        EXPECT_EQ(paidDayOf(client, 1), QDate(2024, 3, 7));
        EXPECT_EQ(paidDayOf(client, 2), QDate(2024, 3, 7));
        // Not paid, the part payments kept.
        ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 6}, mark(false, {}, {}, false)).ok());
        check("unpaid, parts kept");
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + parts), 3);
        EXPECT_EQ(paidDayOf(client, 2), QDate(2024, 3, 7)) << "the invoice still paid in part keeps its day";
        // Not paid, the part payments of these orders deleted, no others.
        notices.clear();
        ASSERT_TRUE(ApplyBulkMarks(ctx, {4}, mark(false, {}, {}, true)).ok());
        check("unpaid, parts deleted");
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + parts), 2);
        EXPECT_DOUBLE_EQ(paidOf(client, 1), 0.0);
        EXPECT_FALSE(paidDayOf(client, 1).isValid()) << "an invoice paid nothing has no day";
        EXPECT_TRUE(noticed(client ? QStringLiteral("Платежи") : QStringLiteral("ИспПлатежи"), 1));
        EXPECT_TRUE(noticed(QStringLiteral("Заказы"), 4));
    }
    const QStringList log = logActions();
    EXPECT_TRUE(log.contains(QStringLiteral("Установка оплаты клиента по заказу № 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("Отмена оплаты клиента по заказу № 6")));
    EXPECT_TRUE(log.contains(QStringLiteral("Установка оплаты исполнителю по заказу № 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("Отмена оплаты исполнителю по заказу № 4")));
}

TEST_P(BulkPaymentMarksTest, OrdersInTheTrashOrOfAnotherFirmAreRefusedWithNothingWritten)
{
    BulkMarks m;
    m.clientPayment = PaymentMark{true, QDate(2024, 3, 7), {}, true};
    // Order 7 is in the trash.
    EXPECT_FALSE(ApplyBulkMarks(ctx, {1, 7}, m).ok());
    // A user of the first firm alone: order 2 is of the second.
    db().exec(QStringLiteral("update Пользователи set UserFirmList='1' where ID=1"));
    ctx.session().UserFirmList = QStringLiteral("1");
    ctx.session().Limits.firmList = QStringLiteral("1");
    EXPECT_FALSE(ApplyBulkMarks(ctx, {1, 2}, m).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Оплата where ОплатаКлиента<>0")), 0);
    EXPECT_DOUBLE_EQ(paidOf(true, 1), 0.0);
    EXPECT_TRUE(logActions().isEmpty() || !logActions().last().startsWith(QStringLiteral("Установка оплаты")));
}

// A workstation is storing a part payment that pays order 4 in full (its
// invoice 1 counted with it) while another sets order 1 paid from the
// journal: the marks wait for it and count it, so invoice 1 is paid in full
// (they read the invoice's orders as they were when the command began and
// wrote 100 as its paid sum).
TEST_P(BulkPaymentMarksTest, MarksSetWhileAnotherOrderOfTheInvoiceIsPaidInPartCountIt)
{
    auto observer = tdb().openSecond();
    {
        db::Transaction hold(ctx.db());
        PaymentBooking(ctx, BookSide::Client).AddInstalment({false, 4}, QDate(2024, 3, 6), Money::fromKopecks(20000), {},
                                                            QStringLiteral("4"));
        test::Contender other(tdb(), [&](AppContext& c) {
            c.session().UserID = 1;
            c.rights().FIELD_CLT_PAY.Change = true;
            BulkMarks m;
            m.clientPayment = PaymentMark{true, QDate(2024, 3, 7), {}, true};
            ASSERT_TRUE(ApplyBulkMarks(c, {1}, m).ok());
        });
        EXPECT_TRUE(other.waitUntilBlocked(*observer));
        hold.commit();
        ASSERT_NO_THROW(other.finish());
    }
    EXPECT_DOUBLE_EQ(paidOf(true, 1), 300.0);
    EXPECT_DOUBLE_EQ(paidOf(true, 1), expectedPaid(true, 1));
}

// A workstation is saving order 1 (the order and its invoice locked, its
// money row not yet written) when another sets it paid from the journal,
// or its due date by the documents delivered: the command waits for the
// save, and neither fails on the other's locks.
TEST_P(BulkPaymentMarksTest, MarksSetWhileTheOrderIsSavedWaitForTheSave)
{
    for (const bool documents : {false, true}) {
        SCOPED_TRACE(documents ? "documents delivered" : "paid marks");
        auto observer = tdb().openSecond();
        {
            db::Transaction hold(ctx.db(), db::Isolation::ReadCommitted);
            db::Database& mine = ctx.db();
            Query(mine, QStringLiteral("select ID from Заказы where ID=1") + mine.dialect().forUpdate()).open();
            Query(mine, QStringLiteral("select ID from Платежи where ID=1") + mine.dialect().forUpdate()).open();
            test::Contender other(tdb(), [&](AppContext& c) {
                c.session().UserID = 1;
                c.rights().FIELD_CLT_PAY.Change = true;
                c.rights().FIELD_CONTROL.Change = true;
                if (documents) {
                    DocumentMark mk;
                    mk.kindId = 1;
                    mk.done = true;
                    mk.date = QDate(2024, 3, 7);
                    mk.action = 11000;
                    ASSERT_TRUE(ApplyDocumentMarks(c, {1}, {mk}, 5).ok());
                } else {
                    BulkMarks m;
                    m.clientPayment = PaymentMark{true, QDate(2024, 3, 7), {}, true};
                    ASSERT_TRUE(ApplyBulkMarks(c, {1}, m).ok());
                }
            });
            EXPECT_TRUE(other.waitUntilBlocked(*observer));
            EXPECT_NO_THROW(Query(mine, QStringLiteral("update Оплата set СуммаПрибыли=0 where Заказ_ID=1")).exec());
            EXPECT_NO_THROW(hold.commit());
            ASSERT_NO_THROW(other.finish());
        }
    }
    EXPECT_DOUBLE_EQ(paidOf(true, 1), 100.0);
    Query term(db(), QStringLiteral("select КлтСрок from Оплата where Заказ_ID=1"));
    term.open();
    EXPECT_TRUE(term.boolean(QStringLiteral("КлтСрок")));
}

// "Удалить предоплату" deletes the part payments of the orders: the lists of
// them that are open (an order's part payments) are told, as for a part
// payment deleted in the list itself; the orders without any are not.
TEST_P(BulkPaymentMarksTest, PartPaymentsDeletedByTheMarksAreNoticed)
{
    for (const QString& parts : {QStringLiteral("ЧастОпл"), QStringLiteral("ВодЧастОпл"), QStringLiteral("ДспЧастОпл")}) {
        SCOPED_TRACE(parts.toStdString());
        part(parts, 4, 50);
        notices.clear();
        BulkMarks m;
        const PaymentMark unpaid{false, {}, {}, true};
        if (parts == QStringLiteral("ЧастОпл"))
            m.clientPayment = unpaid;
        else if (parts == QStringLiteral("ВодЧастОпл"))
            m.workerPayment = unpaid;
        else
            m.dispPayment = unpaid;
        ASSERT_TRUE(ApplyBulkMarks(ctx, {1, 4}, m).ok());
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + parts), 0);
        EXPECT_TRUE(noticed(parts, 4));
        bool other = false;
        for (const Change& c : notices)
            other = other || (c.table == parts && c.id == 1);
        EXPECT_FALSE(other) << "order 1 had no part payments";
    }
}

KV_INSTANTIATE_DB_TEST(BulkPaymentMarksTest);

}  // namespace
}  // namespace kv::test
