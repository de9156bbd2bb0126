/*
 * Works out by what date an order is to be paid, for the client's side and the performer's side
 * with one routine. The two public functions only choose a Side, a set of table and column names,
 * and limitDate builds its queries from it. It reads the counterparty's terms, settles the
 * starting date and the number of days, and leaves the counting to AddBusinessDay.
 */
#include "shell/DueDates.h"

#include "platform/db/Query.h"

namespace kv {

namespace {

// These names go into the SQL text as they are, so they must stay constants of the program; values
// such as the order's ID are bound instead.
struct Side {
    const char* table;        // the counterparties
    const char* reference;    // the order's column that points to one
    const char* payments;     // the counterparty's payment documents
    const char* invoice;      // the order's column that points to its invoice
};

const Side kClient{"Клиенты", "Клиент_ID", "Платежи", "Счет_ID"};
const Side kWorker{"Исполнители", "Исполнитель_ID", "ИспПлатежи", "ИспСчет_ID"};

QDateTime limitDate(db::Database& db, const Side& side, const QDateTime& fromDate, int orderId,
                    int defaultDays, const StopDays& stopDays)
{
    const QString table = QString::fromUtf8(side.table);
    db::Query q(db);
    // DayForPay and LimitAction stand without a table name, so a column of the same name in Заказы
    // would make the query ambiguous.
    q.add(QStringLiteral("select DayForPay, LimitAction from %1, Заказы").arg(table));
    q.add(QStringLiteral("where Заказы.ID=:ID"));
    q.add(QStringLiteral("and %1.ID=%2").arg(table, QString::fromUtf8(side.reference)));
    q.bind(QStringLiteral("ID"), orderId);
    q.open();
    int days = 0;
    int limitAction = 0;
    if (!q.eof()) {
        days = q.integer(QStringLiteral("DayForPay"));
        limitAction = q.integer(QStringLiteral("LimitAction"));
    }

    QDateTime from = fromDate;
    if (limitAction == 1) {
        db::Query inv(db);
        inv.add(QStringLiteral("select ДатаДок from %1 where ID=").arg(QString::fromUtf8(side.payments)));
        inv.add(QStringLiteral("(select %1 from Заказы where ID=:ID)").arg(QString::fromUtf8(side.invoice)));
        inv.bind(QStringLiteral("ID"), orderId);
        inv.open();
        if (!inv.eof()) {
            const QDateTime invoiceDate = inv.dateTime(QStringLiteral("ДатаДок"));
            // A missing invoice or one without a valid date leaves fromDate as the start.
            if (invoiceDate.isValid())
                from = invoiceDate;
        }
    }
    // Zero means no delay of its own, and so does a missing row: with defaultDays 3, a DayForPay
    // of 5 gives 5 days and a DayForPay of 0 gives 3.
    if (days == 0)
        days = defaultDays;
    return AddBusinessDay(from, days, stopDays);
}

}  // namespace

QDateTime GetClientLimitDate(db::Database& db, const QDateTime& fromDate, int orderId, int defaultDays,
                             const StopDays& stopDays)
{
    return limitDate(db, kClient, fromDate, orderId, defaultDays, stopDays);
}

QDateTime GetWorkerLimitDate(db::Database& db, const QDateTime& fromDate, int orderId, int defaultDays,
                             const StopDays& stopDays)
{
    return limitDate(db, kWorker, fromDate, orderId, defaultDays, stopDays);
}

}  // namespace kv
