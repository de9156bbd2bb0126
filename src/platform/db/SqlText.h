#pragma once

#include <QString>
#include <QStringList>

namespace kv::db {

// A statement whose named parameters (":Имя", ":User_ID") were replaced by
// positional markers, with the names in the order of their markers. Names may
// be in any alphabet; a name used twice gets two markers. Text inside string
// literals, quoted identifiers and comments is left alone.
struct PositionalSql {
    QString sql;
    QStringList names;
};

// backslashEscapes: the server dialect, where a backslash escapes the next
// character inside a string literal.
PositionalSql toPositional(const QString& sql, bool backslashEscapes);

// The statements of a script, split at semicolons outside string literals,
// quoted identifiers and comments; empty statements are dropped.
QStringList splitStatements(const QString& script, bool backslashEscapes);

}  // namespace kv::db
