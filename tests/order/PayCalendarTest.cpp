/*
 * Runs the payment calendar against a database and checks that its per-day totals and its journal
 * condition pick the same orders. SetUp inserts two clients and a performer, the tests add orders,
 * part payments and stages, and journal() runs a JournalCondition as SQL to turn it into order
 * IDs. The first argument of Load and JournalCondition chooses the side: false for the clients'
 * payments, true for the performers'. Dates lie around a last shown day of 9 April 2023, so a due
 * date can fall before, on or after the limit.
 */
#include "OrderTestSupport.h"
#include "order/PayCalendar.h"
#include "platform/db/Query.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class PayCalendarTest : public test::ContextDbTest {
protected:
    void SetUp() override
    {
        ContextDbTest::SetUp();
        alpha = row(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Альфа', :Да)"));
        beta = row(QStringLiteral("insert into Клиенты (Организация, Активно) values ('Бета', :Да)"));
        carrier = row(QStringLiteral("insert into Исполнители (Исполнитель, Активно) values ('Перевозчик', :Да)"));
    }
    // Runs one statement and returns the last inserted ID, which callers use to link rows; the
    // update further down ignores it. The flags :Да and :Нет are bound here through the dialect,
    // so a statement has only to mention them. The match is by substring: :Д and :ДИ do not
    // trigger it.
    int row(const QString& sql, const QVariantMap& values = {})
    {
        Query q(db(), sql);
        if (sql.contains(QStringLiteral(":Да")))
            q.bind(QStringLiteral("Да"), db().dialect().GetBool(true));
        if (sql.contains(QStringLiteral(":Нет")))
            q.bind(QStringLiteral("Нет"), db().dialect().GetBool(false));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    // Amounts in these tests are in kopecks, so money(40000) is 400 roubles.
    static QVariant money(qint64 kopecks) { return QVariant::fromValue(Money::fromKopecks(kopecks)); }
    // An unpaid order with a due date for the client and for the performer.
    int order(int client, qint64 sum, const QDateTime& clientDue, const QDateTime& performerDue, bool paid = false)
    {
        // The order goes in first because its payment row needs the new ID in Заказ_ID.
        const int id = row(QStringLiteral("insert into Заказы (Клиент_ID, Исполнитель_ID, Фирма_ID) values (:К, :И, 1)"),
                           {{QStringLiteral("К"), client}, {QStringLiteral("И"), carrier}});
        // The paid argument reaches the client's mark alone; the performer's is bound to :Нет in
        // each order. Both due-date flags are switched on. The performer gets half the sum, so
        // 100000 for the client means 50000 for him.
        row(QStringLiteral("insert into Оплата (Заказ_ID, СуммаКлиенту, СуммаИсполнителю, ОплатаКлиента, ОплатаИсполнителю, "
                           "КлтСрок, КлтСрокДата, ИспСрок, ИспСрокДата) values (:ID, :С, :СИ, :О, :Нет, :Да, :Д, :Да, :ДИ)"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("С"), money(sum)},
             {QStringLiteral("СИ"), money(sum / 2)},
             {QStringLiteral("О"), db().dialect().GetBool(paid)},
             {QStringLiteral("Д"), clientDue},
             {QStringLiteral("ДИ"), performerDue}});
        return id;
    }
    static QDateTime at(int m, int d, int h = 0) { return QDateTime(QDate(2023, m, d), QTime(h, 0)); }
    // Returns the IDs of the orders that meet the condition, in ascending order, so the expected
    // lists can be written in the order of insertion.
    QList<int> journal(const SqlCondition& c)
    {
        // render fills this map with the condition's parameters while it builds the text, so it
        // must run before the bind loop.
        QVariantMap values;
        const QString text = c.render(values);
        // The brackets keep an "or" inside the condition from loosening the join of orders with
        // their payments.
        Query q(db(), QStringLiteral("select Заказы.ID from Заказы, Оплата where Оплата.Заказ_ID=Заказы.ID and (") + text
                          + QStringLiteral(") order by Заказы.ID"));
        for (auto it = values.begin(); it != values.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        QList<int> ids;
        for (; !q.eof(); q.next())
            ids << q.integer(QStringLiteral("ID"));
        return ids;
    }

    int alpha = 0, beta = 0, carrier = 0;
};

TEST_P(PayCalendarTest, TheClientsDuePaymentsAreBookedByTheirDate)
{
    // Due at 18:00, while the next order is due at midnight: both must land on 15 March, so the
    // time of day must not split a date.
    const int a1 = order(alpha, 100000, at(3, 15, 18), at(3, 15));
    order(alpha, 50000, at(3, 15), at(3, 15));
    order(beta, 30000, at(2, 15), at(3, 15));   // overdue from February
    order(beta, 70000, at(3, 15), at(3, 15), true);  // paid
    order(beta, 90000, at(4, 20), at(3, 15));   // after the last shown day
    // A part payment of 400 lowers what is still expected from the first order to 600.
    row(QStringLiteral("insert into ЧастОпл (Заказ_ID, ЧастОплСум) values (:ID, :С)"), {{QStringLiteral("ID"), a1}, {QStringLiteral("С"), money(40000)}});

    PayCalendar calendar(ctx);
    const QMap<QDate, PayCalendarDay> days = calendar.Load(false, QDate(2023, 4, 9));
    // The February debt stays although it is overdue. 20 April is missing because it lies after
    // the last shown day.
    ASSERT_EQ(days.keys(), (QList<QDate>{QDate(2023, 2, 15), QDate(2023, 3, 15)}));
    const PayCalendarDay& march = days[QDate(2023, 3, 15)];
    // The two orders of one client merge into a single line, and the paid order of the other
    // client adds none.
    ASSERT_EQ(march.lines.size(), 1);
    EXPECT_EQ(march.lines[0].first, QStringLiteral("Альфа"));
    EXPECT_EQ(march.lines[0].second, Money::fromKopecks(110000));  // 1000 - 400 + 500
    EXPECT_EQ(march.total, Money::fromKopecks(110000));
    EXPECT_EQ(days[QDate(2023, 2, 15)].total, Money::fromKopecks(30000));
    // The hint has one line per name, a blank line and the total. The currency suffix is appended
    // as passed, with its leading space.
    EXPECT_EQ(PayCalendar::Hint(march, QStringLiteral(" руб.")),
              QStringLiteral("Альфа = %1 руб.\n\n= %1 руб.").arg(MoneyToStr(Money::fromKopecks(110000))));

    // Within the user's data scope only.
    ctx.session().UserCond = QStringLiteral("and (Клиенты.ID in (%1))").arg(beta);
    // The calendar was built before the scope was set, so Load has to read the session at each
    // call. Of the second client's orders just the February one is unpaid and within the limit.
    EXPECT_EQ(calendar.Load(false, QDate(2023, 4, 9)).keys(), QList<QDate>{QDate(2023, 2, 15)});
}

// The performer's half of the order, 50000, and the stage's 20000 fall on 10 March and make one
// line of 70000. The client's due date, 1 March, must not show up on this side.
TEST_P(PayCalendarTest, APerformersOrderAndStageOfOneDayShareALine)
{
    const int o = order(alpha, 100000, at(3, 1), at(3, 10));
    row(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум, ИспОпл, ИспСрок, ИспСрокДата) "
                       "values (:ID, :И, :С, :Нет, :Да, :Д)"),
        {{QStringLiteral("ID"), o}, {QStringLiteral("И"), carrier}, {QStringLiteral("С"), money(20000)}, {QStringLiteral("Д"), at(3, 10, 12)}});
    PayCalendar calendar(ctx);
    const QMap<QDate, PayCalendarDay> days = calendar.Load(true, QDate(2023, 4, 9));
    ASSERT_EQ(days.keys(), QList<QDate>{QDate(2023, 3, 10)});
    ASSERT_EQ(days.first().lines.size(), 1);
    EXPECT_EQ(days.first().lines[0].second, Money::fromKopecks(70000));
}

TEST_P(PayCalendarTest, TheJournalGetsTheDayOrEverythingUpToIt)
{
    const int due14 = order(alpha, 100000, at(3, 14, 18), at(3, 14));
    // Due at 23:00 on the 15th, which still counts as that day. The performer's date is the 20th,
    // so this order is absent from the performers' list up to the 15th.
    const int due15 = order(alpha, 100000, at(3, 15, 23), at(3, 20));
    order(alpha, 100000, at(3, 16), at(3, 16));
    // The order itself is due in May, past the limit, so it can be found just through its stage of
    // 2 April.
    const int stage = order(beta, 100000, at(5, 1), at(5, 1));
    row(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум, ИспОпл, ИспСрок, ИспСрокДата) "
                       "values (:ID, :И, :С, :Нет, :Да, :Д)"),
        {{QStringLiteral("ID"), stage}, {QStringLiteral("И"), carrier}, {QStringLiteral("С"), money(100)}, {QStringLiteral("Д"), at(4, 2)}});
    PayCalendar calendar(ctx);
    const QDate last(2023, 4, 9);
    // The third argument chooses between the single day (false) and everything up to it (true).
    // The order due on the 16th stays out of both, though it is before the last shown day.
    EXPECT_EQ(journal(calendar.JournalCondition(false, QDate(2023, 3, 15), false, last)), QList<int>{due15});
    EXPECT_EQ(journal(calendar.JournalCondition(false, QDate(2023, 3, 15), true, last)), (QList<int>{due14, due15}));
    // Performers: the orders due up to the 15th and the stages due up to
    // the last shown day, the same on both databases.
    EXPECT_EQ(journal(calendar.JournalCondition(true, QDate(2023, 3, 15), true, last)), (QList<int>{due14, stage}));
}

// A paid mark left empty (orders brought by the accounting exchange carry
// none until they are stored again) means not paid: the calendar and the
// journal's day count such an order and such a stage.
TEST_P(PayCalendarTest, AnEmptyPaidMarkIsNotPaid)
{
    const int o = order(alpha, 100000, at(3, 15), at(3, 16));
    row(QStringLiteral("update Оплата set ОплатаКлиента=null, ОплатаИсполнителю=null where Заказ_ID=:ID"), {{QStringLiteral("ID"), o}});
    const int staged = order(beta, 100000, at(5, 1), at(5, 1), true);
    // Unlike the other stage inserts, this one gives no value for ИспОпл.
    row(QStringLiteral("insert into Привлечены (Заказ_ID, Исполнитель_ID, ИспСум, ИспСрок, ИспСрокДата) values (:ID, :И, :С, :Да, :Д)"),
        {{QStringLiteral("ID"), staged}, {QStringLiteral("И"), carrier}, {QStringLiteral("С"), money(20000)}, {QStringLiteral("Д"), at(4, 2)}});
    PayCalendar calendar(ctx);
    const QDate last(2023, 4, 9);
    const QMap<QDate, PayCalendarDay> clients = calendar.Load(false, last);
    ASSERT_EQ(clients.keys(), QList<QDate>{QDate(2023, 3, 15)});
    EXPECT_EQ(clients.first().total, Money::fromKopecks(100000));
    const QMap<QDate, PayCalendarDay> performers = calendar.Load(true, last);
    // The first day comes from the order with cleared marks, the second from the stage. The staged
    // order's own date in May is past the limit.
    ASSERT_EQ(performers.keys(), (QList<QDate>{QDate(2023, 3, 16), QDate(2023, 4, 2)}));
    EXPECT_EQ(performers[QDate(2023, 3, 16)].total, Money::fromKopecks(50000));
    EXPECT_EQ(performers[QDate(2023, 4, 2)].total, Money::fromKopecks(20000));
    EXPECT_EQ(journal(calendar.JournalCondition(false, QDate(2023, 3, 15), false, last)), QList<int>{o});
    // For the single day the stage of 2 April is left out; up to the day it is included, since
    // stages run to the last shown day.
    EXPECT_EQ(journal(calendar.JournalCondition(true, QDate(2023, 3, 16), false, last)), QList<int>{o});
    EXPECT_EQ(journal(calendar.JournalCondition(true, QDate(2023, 3, 16), true, last)), (QList<int>{o, staged}));
}

// Parameterized tests run only once the suite is instantiated, so a new TEST_P of this fixture
// needs no further registration.
KV_INSTANTIATE_DB_TEST(PayCalendarTest);
