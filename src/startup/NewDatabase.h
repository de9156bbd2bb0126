// A new database: the base tables of format "3.0", the rows every database
// starts with, the administrator's profile with every right, and one
// administrator account.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QString>

namespace kv {

struct AdminAccount {
    QString login = QStringLiteral("admin");
    QString password;  // required; kept only as a salted hash
    QString fullName = QStringLiteral("Администратор");
};

// The base schema shipped with the program.
const db::SchemaDef& BaseSchema();

// Creates the base tables and rows in an empty database (a new file, or an
// empty server database). Throws DbError when the database is not empty, the
// password is empty or a statement fails.
void CreateBaseDatabase(db::Database& db, const AdminAccount& admin);

// Creates the tables of a schema (no rows).
void CreateTables(db::Database& db, const db::SchemaDef& schema);
// Inserts the declared rows of a schema.
void InsertRows(db::Database& db, const db::SchemaDef& schema);

// Whether the database holds no tables at all.
bool IsEmptyDatabase(db::Database& db);

}  // namespace kv
