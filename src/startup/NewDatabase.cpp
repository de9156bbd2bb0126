/*
 * Turns an empty database into a usable one from a schema held in the program's resources.
 * CreateBaseDatabase checks its input and that the database is empty, creates the tables, then
 * writes the schema's rows, the administrator's rights and the account in one transaction. The
 * refusals and failures it finds are thrown as DbError.
 */
#include "startup/NewDatabase.h"

#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "shell/RightsKeys.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace kv {

using db::DbError;
using db::Query;

// Parsed at the first call and kept for the life of the process, so the reference stays valid. If
// reading or parsing throws, nothing is kept and the next call tries again.
const db::SchemaDef& BaseSchema()
{
    static const db::SchemaDef schema = [] {
        QFile f(QStringLiteral(":/startup/schema/base.schema"));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Нет описания базовой схемы"));
        return db::SchemaDef::parse(QString::fromUtf8(f.readAll()));
    }();
    return schema;
}

// The SQLite count leaves out sqlite_sequence, which SQLite makes itself for autoincrement keys.
// On the server views count too, as information_schema.tables lists them.
bool IsEmptyDatabase(db::Database& db)
{
    Query q(db);
    if (db.isServer())
        q.sql(QStringLiteral("select count(*) as N from information_schema.tables where table_schema=database()"));
    else
        q.sql(QStringLiteral("select count(*) as N from sqlite_master where type='table' and name<>'sqlite_sequence'"));
    q.open();
    return q.integer(QStringLiteral("N")) == 0;
}

void CreateTables(db::Database& db, const db::SchemaDef& schema)
{
    for (const db::TableDef& t : schema.tables)
        db.exec(db.dialect().createTable(t));
}

void InsertRows(db::Database& db, const db::SchemaDef& schema)
{
    for (const db::RowDef& r : schema.rows) {
        QVariantList values;
        const QString sql = db.dialect().insertRow(*schema.table(r.table), r, &values);
        QSqlQuery q(db.qt());
        if (!q.prepare(sql))
            throw DbError(q.lastError().text(), sql);
        // Bound by position: the values must stay in the order of the placeholders in the
        // statement from insertRow.
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError().databaseText(), sql);
    }
}

void CreateBaseDatabase(db::Database& db, const AdminAccount& admin)
{
    if (admin.login.trimmed().isEmpty() || admin.password.isEmpty())
        throw DbError(QStringLiteral("Не заданы логин и пароль администратора"));
    if (!IsEmptyDatabase(db))
        throw DbError(QStringLiteral("База данных не пуста: новая база создается только в пустой базе"));

    const db::SchemaDef& schema = BaseSchema();
    // Created before the transaction opens, so a rollback takes back the rows, rights and account
    // but not the tables.
    CreateTables(db, schema);

    db::Transaction tx(db);
    InsertRows(db, schema);

    // Every right for the administrator's profile (ID 1).
    const db::Dialect& d = db.dialect();
    for (const RightKey& r : rightKeys()) {
        const QString key = QString::fromLatin1(r.key);
        Query q(db);
        q.add(QStringLiteral("insert into Полномочия (Status_ID, Поле, Чтение, Изменение)"));
        q.add(QStringLiteral("values (:Status_ID, :Поле, :Чтение, :Изменение)"));
        // Reading is granted only for keys that isFieldRight accepts, changing for every key.
        q.bind(QStringLiteral("Status_ID"), 1)
            .bind(QStringLiteral("Поле"), key)
            .bind(QStringLiteral("Чтение"), d.GetBool(isFieldRight(key)))
            .bind(QStringLiteral("Изменение"), d.GetBool(true));
        q.exec();
    }

    Query u(db);
    u.add(QStringLiteral("insert into Пользователи (ФИО, Логин, Пароль, Status_ID, Active, OnlyOwnOrders)"));
    u.add(QStringLiteral("values (:ФИО, :Логин, :Пароль, :Status_ID, :Active, :OnlyOwnOrders)"));
    // Status_ID 1 ties the account to the profile given the rights above. The login is stored
    // trimmed, so " admin " becomes "admin", while the password is hashed exactly as given.
    u.bind(QStringLiteral("ФИО"), admin.fullName)
        .bind(QStringLiteral("Логин"), admin.login.trimmed())
        .bind(QStringLiteral("Пароль"), hashPassword(admin.password))
        .bind(QStringLiteral("Status_ID"), 1)
        .bind(QStringLiteral("Active"), d.GetBool(true))
        .bind(QStringLiteral("OnlyOwnOrders"), d.GetBool(false));
    u.exec();
    tx.commit();
}

}  // namespace kv
