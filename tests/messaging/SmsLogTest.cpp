/*
 * Checks how the SMS journal is read and updated, and how stored result and state words are turned
 * into text for the user. Rows are inserted straight into SMS_Log, so dates, ids and states are
 * exact and no gateway is involved. The tests then ask SmsLog for periods, for messages still
 * awaiting a final state, and for the effect of storing a new state.
 */
#include "messaging/SmsLog.h"
#include "platform/db/Query.h"
#include "shell/Clock.h"
#include "support/ContextDbTest.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class SmsLogTest : public test::ContextDbTest {
protected:
    void add(const QDateTime& at, const QString& id, const QString& result, const QString& state)
    {
        Query q(db());
        q.add(QStringLiteral("insert into SMS_Log (SendDate, PhoneNum, MesText, MesID, SendRes, MesState)"));
        q.add(QStringLiteral("values (:SendDate, '79161234567', 'текст', :MesID, :SendRes, :MesState)"));
        q.bind(QStringLiteral("SendDate"), at).bind(QStringLiteral("MesID"), id).bind(QStringLiteral("SendRes"), result);
        q.bind(QStringLiteral("MesState"), state).exec();
    }
    // Keeps the order of the rows, so comparisons also check how Load sorts them.
    QStringList ids(const QList<SmsLogRow>& rows)
    {
        QStringList out;
        for (const SmsLogRow& r : rows)
            out << r.messageId;
        return out;
    }
};

TEST(SmsLogWords, TranslatedOrShownAsStored)
{
    EXPECT_EQ(SmsSendResultText(QStringLiteral("accepted")), "Успешно принято");
    EXPECT_EQ(SmsSendResultText(QStringLiteral("not enough credits")), "Баланс пуст");
    // The match is case-sensitive: "Accepted" is not a known word and is shown as stored.
    EXPECT_EQ(SmsSendResultText(QStringLiteral("Accepted")), "Accepted");
    EXPECT_EQ(SmsDeliveryStateText(QStringLiteral("delivered")), "Доставлено");
    EXPECT_EQ(SmsDeliveryStateText(QStringLiteral("smsc reject")), "Сообщение отвергнуто SMSC");
    EXPECT_EQ(SmsDeliveryStateText(QStringLiteral("Ошибка запроса")), "Ошибка запроса");
}

TEST_P(SmsLogTest, PeriodsPendingAndStates)
{
    const QDate day(2026, 3, 10);
    // The four rows sit on both sides of the day's two midnights, so an error of one second at
    // either end changes the result.
    add(QDateTime(day.addDays(-1), QTime(23, 59, 59)), QStringLiteral("1"), QStringLiteral("accepted"), QStringLiteral("delivered"));
    add(QDateTime(day, QTime(0, 0)), QStringLiteral("2"), QStringLiteral("accepted"), QString());
    add(QDateTime(day, QTime(23, 59, 59)), QStringLiteral("3'; --"), QStringLiteral("accepted"), QStringLiteral("queued"));
    add(QDateTime(day.addDays(1), QTime(0, 0)), QString(), QStringLiteral("Ошибка: нет ответа"), QString());

    // Both dates are included in full, and the later message comes first.
    EXPECT_EQ(ids(SmsLog(ctx).Load(std::pair{day, day})), (QStringList{"3'; --", "2"}));
    EXPECT_EQ(ids(SmsLog(ctx).Load(std::nullopt)).size(), 4);
    EXPECT_EQ(SmsLog(ctx).Span(), (std::pair{day.addDays(-1), day.addDays(1)}));
    // Delivered messages and rows without an id are not asked for again.
    EXPECT_EQ(SmsLog(ctx).Pending(), (QStringList{"3'; --", "2"}));

    // A failed query keeps the last real state.
    EXPECT_EQ(SmsLog(ctx).StoreState(QStringLiteral("3'; --"), QStringLiteral("Ошибка запроса")), "queued");
    EXPECT_EQ(SmsLog(ctx).StoreState(QStringLiteral("3'; --"), QStringLiteral("delivered")), "delivered");
    EXPECT_EQ(SmsLog(ctx).StoreState(QStringLiteral("2"), QStringLiteral("Ошибка запроса")), "Ошибка запроса");
    // Row 2 had no earlier state, so the error text was stored, and the message is still to be
    // asked about.
    EXPECT_EQ(SmsLog(ctx).Pending(), QStringList{"2"});
    EXPECT_EQ(SmsLog(ctx).Load(std::pair{day, day}).first().state, "delivered");
}

TEST_P(SmsLogTest, EmptyJournalSpansToday)
{
    // A fixed clock makes "today" a known date, which an empty journal returns as both ends of its
    // span.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0)));
    ctx.setClock(clock);
    EXPECT_EQ(SmsLog(ctx).Span(), (std::pair{QDate(2026, 5, 1), QDate(2026, 5, 1)}));
    EXPECT_TRUE(SmsLog(ctx).Load(std::nullopt).isEmpty());
}

KV_INSTANTIATE_DB_TEST(SmsLogTest);
