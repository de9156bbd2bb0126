// Many rows in one insert ("insert into T (…) values (…), (…)"), every value
// bound, and the keys of the rows made. A database tells the keys of an
// insert's rows its own way: the file database gives them back ("returning
// ID"); the server gives the first, the others following it by the
// server's step when it numbers the rows of one statement in a run (as its
// tables do unless the server interleaves the numbers of concurrent
// inserts, innodb_autoinc_lock_mode 2). Where neither holds, rows whose
// keys are wanted are inserted one at a time.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace kv::db {

class Database;

struct InsertKeys {
    enum Way { OneEach, Returning, InARun };
    Way way = OneEach;
    int step = 1;  // InARun: the difference of two keys one after the other
};

// How the database tells the keys of an insert's rows (one statement).
// Database errors reach the caller.
InsertKeys HowInsertKeys(Database& db);
// The same from what the database says: its version (file database), the
// server's innodb_autoinc_lock_mode (-1 unknown) and auto_increment_increment.
InsertKeys HowInsertKeys(bool server, const QString& version, int lockMode, int step);

// The rows in one insert (in a few, each of at most some thousand values on
// the server, some hundred on the file database). With keys: the keys of the rows made, in the rows'
// order (OneEach: an insert per row); without: none. Database errors reach
// the caller.
QList<qlonglong> InsertRows(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                            const InsertKeys* keys = nullptr);

}  // namespace kv::db
