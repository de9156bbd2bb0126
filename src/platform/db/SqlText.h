#pragma once

#include <QList>
#include <QPair>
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
    QList<qsizetype> marks;  // where each name's "?" stands in sql
};

// server: the server's dialect (MariaDB/MySQL) rather than SQLite's. On the
// server a backslash escapes the next character inside a string literal, "#"
// starts a comment to the end of the line, and "--" starts one only when a
// blank or a control character follows it.
PositionalSql toPositional(const QString& sql, bool server);

// The columns that an insert or an update writes straight from named
// parameters: "insert into T (A, B) values (:A, :x)" (a row or several, or
// "replace into"; the upserts of Dialect too) and "update T set A=:A,
// B = :x where ..." give the table T and the pairs (A, A) and (B, x). A
// value that is anything but one parameter (an expression, a literal, a
// select) writes no column here; any other statement gives nothing.
struct WrittenColumns {
    QString table;
    QList<QPair<QString, QString>> parameters;  // parameter name, column
};
WrittenColumns writtenColumns(const QString& sql, bool server);

// The statements of a script, split at semicolons outside string literals,
// quoted identifiers and comments; comments are left out (each one leaves a
// blank, so that the words around it stay apart; on the server a comment
// right after "--" stays), empty statements dropped.
QStringList splitStatements(const QString& script, bool server);

}  // namespace kv::db
