/*
 * Checks how an order's payment limit dates follow from a start date, the delay in business days
 * set for its client or worker, and the invoice date where LimitAction is 1. A test inserts
 * counterparties and invoices first, passes their IDs to the order, and then asks for the client's
 * or the worker's date with a default delay.
 */
#include "platform/db/Query.h"
#include "shell/DueDates.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;

class DueDates : public DbTest {
protected:
    // Binds the values under the map's keys, written without the colon, and returns the new row's
    // ID for the next insert to refer to.
    int insert(const QString& sql, const QVariantMap& values)
    {
        Query q(db(), sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bind(it.key(), it.value());
        q.exec();
        return int(q.lastInsertId());
    }
    int client(const QVariant& dayForPay, int limitAction)
    {
        return insert("insert into Клиенты (Организация, DayForPay, LimitAction) values ('ООО Тест', :D, :L)",
                      {{"D", dayForPay}, {"L", limitAction}});
    }
    int worker(const QVariant& dayForPay, int limitAction)
    {
        return insert("insert into Исполнители (Исполнитель, DayForPay, LimitAction) values ('ИП Тест', :D, :L)",
                      {{"D", dayForPay}, {"L", limitAction}});
    }
    int invoice(const QString& table, const QDateTime& date)
    {
        // A table name cannot be bound as a value, so it goes into the text of the statement.
        return insert(QString("insert into %1 (ПлатДок, НомерДок, ДатаДок) values (1, 7, :Д)").arg(table),
                      {{"Д", date}});
    }
    // An invoice ID of 0 stands for an order that has no invoice.
    int order(int clientId, int workerId, int invoiceId = 0, int workerInvoiceId = 0)
    {
        return insert("insert into Заказы (Клиент_ID, Исполнитель_ID, Счет_ID, ИспСчет_ID) values (:C, :W, :I, :J)",
                      {{"C", clientId}, {"W", workerId}, {"I", invoiceId}, {"J", workerInvoiceId}});
    }

    const QDateTime from{QDate(2025, 3, 14), QTime(10, 0)};  // a Friday
};
KV_INSTANTIATE_DB_TEST(DueDates);

TEST_P(DueDates, TheCounterpartysOwnDelay)
{
    const int o = order(client(5, 0), worker(2, 0));
    EXPECT_EQ(GetClientLimitDate(db(), from, o, 3), AddBusinessDay(from, 5));
    // Five business days from Friday the 14th step over one weekend and end on Friday the 21st;
    // the worker's two end on Tuesday the 18th.
    EXPECT_EQ(GetClientLimitDate(db(), from, o, 3).date(), QDate(2025, 3, 21));
    EXPECT_EQ(GetWorkerLimitDate(db(), from, o, 3).date(), QDate(2025, 3, 18));
}

TEST_P(DueDates, WithoutOwnDelayTheDefault)
{
    // A delay of 0 and a null one both count as not set: the default 3 gives Wednesday the 19th,
    // the default 1 Monday the 17th.
    const int o = order(client(0, 0), worker(QVariant(), 0));
    EXPECT_EQ(GetClientLimitDate(db(), from, o, 3).date(), QDate(2025, 3, 19));
    EXPECT_EQ(GetWorkerLimitDate(db(), from, o, 1).date(), QDate(2025, 3, 17));
}

TEST_P(DueDates, CountedFromTheInvoiceWhenTheCounterpartyAsks)
{
    const QDateTime invoiceDate(QDate(2025, 4, 30), QTime(0, 0));
    const int o = order(client(1, 1), worker(2, 1), invoice("Платежи", invoiceDate),
                        invoice("ИспПлатежи", QDateTime(QDate(2025, 6, 11), QTime(0, 0))));
    // From Wednesday 30 April one business day skips the holidays and the weekend to Monday 5 May.
    // From 11 June two days count Monday the 16th and Tuesday the 17th.
    EXPECT_EQ(GetClientLimitDate(db(), from, o, 3).date(), QDate(2025, 5, 5));   // 1 and 2 May off
    EXPECT_EQ(GetWorkerLimitDate(db(), from, o, 3).date(), QDate(2025, 6, 17));  // 12 and 13 June off

    // No invoice yet: from the date given.
    const int noInvoice = order(client(1, 1), worker(1, 1));
    EXPECT_EQ(GetClientLimitDate(db(), from, noInvoice, 3).date(), QDate(2025, 3, 17));
    EXPECT_EQ(GetWorkerLimitDate(db(), from, noInvoice, 3).date(), QDate(2025, 3, 17));
}

TEST_P(DueDates, ADeletedOrderTakesTheDefault)
{
    const int c = client(10, 0);
    // The client's ID is stored with its sign reversed, so the client's own 10 days are not used
    // and the default 2 applies.
    const int o = order(-c, worker(10, 0));
    EXPECT_EQ(GetClientLimitDate(db(), from, o, 2).date(), QDate(2025, 3, 18));
    // An order that does not exist alike.
    EXPECT_EQ(GetWorkerLimitDate(db(), from, 99999, 2).date(), QDate(2025, 3, 18));
}
