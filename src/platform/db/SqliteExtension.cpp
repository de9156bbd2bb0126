// kalvaro-sqlite: the collation CI and the functions of the file database as
// a loadable SQLite extension beside the program, so that the stock sqlite3
// shell can check and query a database file:
//
//   sqlite3 DataBASE.KV
//   sqlite> .load ./kalvaro-sqlite
//
// The registration is the program's own (registerSqliteFunctions).
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/db/SqliteFunctions.h"

// The name SQLite looks for when the file is loaded without naming an entry
// point: "sqlite3_" + the letters of the file name + "_init".
extern "C" __attribute__((visibility("default"))) int sqlite3_kalvarosqlite_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    QString error;
    if (!kv::db::registerSqliteFunctions(db, &error)) {
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("%s", error.toUtf8().constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
