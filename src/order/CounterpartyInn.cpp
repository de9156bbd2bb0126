/*
 * Reads the combined tax number of an active client or performer and keeps the part before the
 * slash.
 */
#include "order/CounterpartyInn.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kv {

QString InnOf(const QString& innKpp)
{
    const qsizetype slash = innKpp.indexOf(QLatin1Char('/'));
    return (slash >= 0 ? innKpp.left(slash) : innKpp).trimmed();
}

QString CounterpartyInn(db::Database& db, bool performer, int id)
{
    if (id <= 0)
        return {};
    // The flag chooses the column here and the table below, and the two must stay in step. An
    // inactive counterparty gives an empty result.
    const QString column = performer ? QStringLiteral("ИспИННКПП") : QStringLiteral("ИННКПП");
    db::Query q(db);
    q.add(QStringLiteral("select %1 from %2 where ID=:ID and Активно=:A")
              .arg(column, performer ? QStringLiteral("Исполнители") : QStringLiteral("Клиенты")));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("A"), db.dialect().GetBool(true)).open();
    return q.eof() ? QString() : InnOf(q.str(column));
}

}  // namespace kv
