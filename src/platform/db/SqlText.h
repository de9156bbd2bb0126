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

// server: the server's dialect (MariaDB/MySQL) rather than SQLite's. On the
// server a backslash escapes the next character inside a string literal, "#"
// starts a comment to the end of the line, and "--" starts one only when a
// blank or a control character follows it.
PositionalSql toPositional(const QString& sql, bool server);

// The statements of a script, split at semicolons outside string literals,
// quoted identifiers and comments; comments are left out (each one leaves a
// blank, so that the words around it stay apart; on the server a comment
// right after "--" stays), empty statements dropped.
QStringList splitStatements(const QString& script, bool server);

}  // namespace kv::db
