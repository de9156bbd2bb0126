#include "documents/DocumentCounter.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

using db::Query;

namespace {

// The last number kept under the key; 0 when there is none or it is no
// number.
int lastIssued(db::Database& db, const QString& key, bool locked)
{
    Query q(db, QStringLiteral("select Значение from Константы where Ключ=:Ключ") + (locked ? db.dialect().forUpdate() : QString()));
    q.bind(QStringLiteral("Ключ"), key).open();
    if (q.eof())
        return 0;
    bool ok = false;
    const int n = q.str(QStringLiteral("Значение")).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

}  // namespace

int NextDocumentNumber(AppContext& ctx, const QString& key)
{
    return lastIssued(ctx.db(), key, false) + 1;
}

int IssueDocumentNumber(AppContext& ctx, const QString& key, int typed, int offered, const std::function<void(int)>& make)
{
    db::Database& db = ctx.db();
    db::Transaction t(db);
    // The row made when missing, then held until the paper is made: two
    // workstations issuing at once wait for each other here.
    Query row(db, db.dialect().insertIgnore(QStringLiteral("Константы"), {QStringLiteral("Ключ")}));
    row.bind(QStringLiteral("Ключ"), key).exec();
    const int last = lastIssued(db, key, true);
    const int number = typed == offered && last >= offered ? last + 1 : typed;
    make(number);
    Query store(db, QStringLiteral("update Константы set Значение=:Значение where Ключ=:Ключ"));
    store.bind(QStringLiteral("Значение"), QString::number(number)).bind(QStringLiteral("Ключ"), key).exec();
    t.commit();
    return number;
}

}  // namespace kv
