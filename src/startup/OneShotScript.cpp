#include "startup/OneShotScript.h"

#include "platform/db/SqlText.h"
#include "platform/ini/Windows1251.h"

namespace kv {

QString ScriptText(const QByteArray& bytes)
{
    return DecodeLegacyText(bytes);
}

void RunScript(db::Database& db, const QString& script)
{
    const QStringList statements = db::splitStatements(script, db.isServer());
    db::Transaction tx(db);
    for (const QString& sql : statements)
        db.exec(sql);
    tx.commit();
}

}  // namespace kv
