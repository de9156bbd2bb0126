#include "order/OrderNumbering.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDateTime>

#include <algorithm>

namespace kv {

using db::Query;

namespace {

QString counterKey(int year, int firmId)
{
    return QStringLiteral("%1/%2").arg(year).arg(firmId);
}

void bindYear(Query& q, int year, int firmId)
{
    q.bind(QStringLiteral("Y0"), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    q.bind(QStringLiteral("Y1"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    if (firmId != 0)
        q.bind(QStringLiteral("F"), firmId);
}

// Makes the row of the key when missing and locks it until the transaction
// ends (the file database's transaction holds the whole file already).
// Gives the number kept there, -1 while the year was never counted.
qint64 lockCounter(db::Database& db, const QString& key)
{
    Query make(db);
    if (db.isServer())
        make.sql(QStringLiteral("insert into НомераЗаказов (Ключ) values (:Ключ) on duplicate key update Ключ=Ключ"));
    else
        make.sql(QStringLiteral("insert into НомераЗаказов (Ключ) values (:Ключ) on conflict (Ключ) do nothing"));
    make.bind(QStringLiteral("Ключ"), key).exec();
    Query q(db, QStringLiteral("select Номер from НомераЗаказов where Ключ=:Ключ") + db.dialect().forUpdate());
    q.bind(QStringLiteral("Ключ"), key).open();
    if (q.eof() || q.isNull(QStringLiteral("Номер")))
        return -1;
    return std::max<qint64>(0, NumericOrderNumber(q.str(QStringLiteral("Номер"))));
}

void writeCounter(db::Database& db, const QString& key, qint64 n)
{
    Query q(db, QStringLiteral("update НомераЗаказов set Номер=:Номер where Ключ=:Ключ"));
    q.bind(QStringLiteral("Номер"), QString::number(n)).bind(QStringLiteral("Ключ"), key).exec();
}

// The largest numeric number among the orders of the year, 0 when none.
qint64 largestStored(db::Database& db, int year, int firmId)
{
    Query q(db);
    q.add(QStringLiteral("select OrderNum from Заказы where НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1"));
    if (firmId != 0)
        q.add(QStringLiteral("and Фирма_ID=:F"));
    q.add(QStringLiteral("and OrderNum is not null and OrderNum<>''"));
    bindYear(q, year, firmId);
    q.open();
    qint64 largest = 0;
    for (; !q.eof(); q.next())
        largest = std::max(largest, NumericOrderNumber(q.str(QStringLiteral("OrderNum"))));
    return largest;
}

bool taken(db::Database& db, int year, int firmId, const QString& number)
{
    Query q(db);
    q.add(QStringLiteral("select ID from Заказы where OrderNum=:N and НачалоЗаказа>=:Y0 and НачалоЗаказа<:Y1"));
    if (firmId != 0)
        q.add(QStringLiteral("and Фирма_ID=:F"));
    q.add(db::Dialect::limit(1));
    q.bind(QStringLiteral("N"), number);
    bindYear(q, year, firmId);
    q.open();
    return !q.eof();
}

}  // namespace

qint64 NumericOrderNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return -1;
    qint64 n = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

QString TakeNextOrderNumber(db::Database& db, int year, int firmId)
{
    const QString key = counterKey(year, firmId);
    qint64 largest = lockCounter(db, key);
    if (largest < 0)
        largest = largestStored(db, year, firmId);
    if (largest < 1) {
        writeCounter(db, key, 0);
        return {};
    }
    qint64 next = largest + 1;
    if (taken(db, year, firmId, QString::number(next)))
        next = std::max(largestStored(db, year, firmId), largest) + 1;
    writeCounter(db, key, next);
    return QString::number(next);
}

void NoteOrderNumber(db::Database& db, int year, int firmId, const QString& number)
{
    const qint64 n = NumericOrderNumber(number);
    if (n < 1)
        return;
    const QString key = counterKey(year, firmId);
    const qint64 kept = lockCounter(db, key);
    if (kept < 0)
        writeCounter(db, key, std::max(largestStored(db, year, firmId), n));
    else if (n > kept)
        writeCounter(db, key, n);
}

}  // namespace kv
