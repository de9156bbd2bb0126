#include "startup/OneShotScript.h"

#include "platform/db/SqlText.h"

namespace kv {

void RunScript(db::Database& db, const QString& script)
{
    const QStringList statements = db::splitStatements(script, db.isServer());
    db::Transaction tx(db);
    for (const QString& sql : statements)
        db.exec(sql);
    tx.commit();
}

}  // namespace kv
