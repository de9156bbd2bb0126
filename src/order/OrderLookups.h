// Look-ups of the names the order window shows: the ID of the row whose name
// column equals the text (the server's collation and the file database's
// compare without regard to case), among the active rows, and where the
// caller asks a second time among all rows. Two rows of one name resolve to
// the lower ID. Used by the checks and the storing of orders.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kv {

namespace db {
class Database;
}

namespace orderdb {

using Binds = QList<QPair<QString, QVariant>>;

// "select ID from table where condition [and active=True] order by ID";
// 0 when nothing is found. condition binds its own parameters.
int FindID(db::Database& db, const QString& table, const QString& condition, const Binds& binds,
           const QString& activeColumn, bool secondTry);

// By one name column: FindID(db, table, "column=:Имя", {{"Имя", name}}, ...).
int FindByName(db::Database& db, const QString& table, const QString& column, const QString& name,
               const QString& activeColumn, bool secondTry);

// The text of one column of the row with the ID, "" when there is none.
QString NameOf(db::Database& db, const QString& table, const QString& column, int id);

// A text as it is stored: empty rather than Null.
inline QString Text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
// A text cut to the length of its column.
inline QString Cut(const QString& s, int length) { return Text(s.left(length)); }

}  // namespace orderdb
}  // namespace kv
