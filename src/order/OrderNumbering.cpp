#include "order/OrderNumbering.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kv {

using db::Query;

namespace {

QString counterKey(int year, int firmId)
{
    return QStringLiteral("%1/%2").arg(year).arg(firmId);
}

// Makes the row of the key when missing and locks it until the transaction
// ends (the file database's transaction holds the whole file already).
void lockYear(db::Database& db, const QString& key)
{
    Query make(db, db.dialect().insertIgnore(QStringLiteral("НомераЗаказов"), {QStringLiteral("Ключ")}));
    make.bind(QStringLiteral("Ключ"), key).exec();
    Query q(db, QStringLiteral("select Ключ from НомераЗаказов where Ключ=:Ключ") + db.dialect().forUpdate());
    q.bind(QStringLiteral("Ключ"), key).open();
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

qint64 LargestOrderNumber(db::Database& db, int year, int firmId)
{
    // One step down the index of the numbers, however many orders the year
    // holds.
    Query q(db, QStringLiteral("select max(НомерЧисло) as M from Заказы where ГодНомера=:Y"));
    if (firmId != 0)
        q.add(QStringLiteral("and Фирма_ID=:F")).bind(QStringLiteral("F"), firmId);
    q.bind(QStringLiteral("Y"), year);
    q.open();
    return q.eof() ? 0 : std::max<qint64>(0, q.int64(QStringLiteral("M")));
}

QString TakeNextOrderNumber(db::Database& db, int year, int firmId)
{
    lockYear(db, counterKey(year, firmId));
    const qint64 largest = LargestOrderNumber(db, year, firmId);
    // The number after 18 nines would not count as a number itself, and
    // every later save would be given it again: none then.
    constexpr qint64 kLargestCounted = 999999999999999999LL;
    if (largest < 1 || largest >= kLargestCounted)
        return {};
    return QString::number(largest + 1);
}

void NoteOrderNumber(db::Database& db, int year, int firmId, const QString& number)
{
    if (NumericOrderNumber(number) < 1)
        return;
    lockYear(db, counterKey(year, firmId));
}

}  // namespace kv
