#include "startup/OneShotScript.h"

#include "platform/db/SqlText.h"
#include "platform/ini/Windows1251.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

void RunScriptFile(db::Database& db, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(f.errorString());
    const QByteArray bytes = f.readAll();
    f.close();
    const QStringList statements = db::splitStatements(ScriptText(bytes), db.isServer());
    db::Transaction tx(db);
    for (const QString& sql : statements)
        db.exec(sql);
    // The file goes before the script is kept: one that stayed would be
    // offered, and run, again at every start.
    if (!f.remove())
        throw db::DbError(QStringLiteral("Скрипт не выполнен: файл \"%1\" не удается удалить после выполнения (%2).")
                              .arg(QDir::toNativeSeparators(path), f.errorString()));
    try {
        tx.commit();
    } catch (const db::DbError&) {
        // Not kept: the file is offered again.
        QSaveFile back(path);
        if (back.open(QIODevice::WriteOnly) && back.write(bytes) == bytes.size())
            back.commit();
        throw;
    }
}

}  // namespace kv
