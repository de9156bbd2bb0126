/*
 * Builds the list of bank accounts to choose from for one owner as two parallel lists, titles and
 * ids, which must grow together because a single index, such as current, serves both.
 */
#include "documents/OwnerBanks.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace kv {

OwnerBanks ReadOwnerBanks(db::Database& db, BankListOwner owner, int ownerId)
{
    // The owner's table, the bank column of its own account, its key in Банки.
    const char* table = owner == BankListOwner::Firm ? "Фирмы" : owner == BankListOwner::Client ? "Клиенты" : "Исполнители";
    const char* bank = owner == BankListOwner::Firm ? "BankName" : owner == BankListOwner::Client ? "Банк" : "ИспБанк";
    const char* key = owner == BankListOwner::Firm ? "Firm_ID" : owner == BankListOwner::Client ? "Client_ID" : "Worker_ID";
    OwnerBanks r;
    // Table and column names cannot be bound as parameters, so they go into the text; they come
    // only from the literals above, while the ID is bound.
    db::Query own(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(QString::fromUtf8(bank), QString::fromUtf8(table)));
    own.bind(QStringLiteral("ID"), ownerId).open();
    const QString name = own.eof() ? QString() : own.str(QString::fromUtf8(bank)).trimmed();
    r.titles << (name.isEmpty() ? QStringLiteral("Основной") : name);
    r.ids << 0;
    if (ownerId == 0)
        return r;
    db::Query q(db, QStringLiteral("select ID, Title, MainBank from Банки where %1=:ID and Active=:Да order by Title")
                        .arg(QString::fromUtf8(key)));
    q.bind(QStringLiteral("ID"), ownerId).bind(QStringLiteral("Да"), db.dialect().GetBool(true)).open();
    for (; !q.eof(); q.next()) {
        r.titles << q.str(QStringLiteral("Title"));
        r.ids << q.integer(QStringLiteral("ID"));
        // The index is that of the row just added: the own account holds 0, so a marked second
        // account gives 2. If several are marked, the last by title wins.
        if (q.boolean(QStringLiteral("MainBank")))
            r.current = int(r.ids.size()) - 1;
    }
    return r;
}

}  // namespace kv
