// Tables declared as data, in the neutral notation of the schema:
//
//   table Константы
//     Ключ      text(255) key
//     Значение  memo
//   row Константы
//     Ключ = Ver_DB
//     Значение = 3.0
//
// Column types: counter, integer, double, datetime, flag, byte, text(n), memo,
// money, blob; followed optionally by "default <value>" ("default on" for a
// flag that starts true), "key" (the table's key when it has no counter),
// "unique" (no two rows share a value; the server names the key after the
// column) and "server <type>" (the server's own spelling where it differs from the
// mapping, such as "byte server tinyint(1)").
// Row values run to the end of the line; "" is an empty text, null is NULL.
// '#' starts a comment line.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {

enum class ColumnKind { Counter, Integer, Double, DateTime, Flag, Byte, Text, Memo, Money, Blob };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Integer;
    int length = 0;                       // text(n)
    std::optional<QString> defaultValue;  // neutral: "0", "on", "off", a number
    bool key = false;
    bool unique = false;
    QString serverType;                   // the server's spelling, when given
    // An expression over the row's other columns: the column is computed from
    // them whenever the row is read (a virtual generated column), and nothing
    // writes it.
    QString computed;

    // Parses "text(50) default on key" and the like, and "integer computed
    // EXPRESSION" (the rest of the text is the expression); false on an
    // unknown type.
    static bool parseType(const QString& typeText, ColumnDef* out, QString* error);
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    const ColumnDef* column(const QString& name) const;
};

struct RowDef {
    QString table;
    QList<QPair<QString, QString>> values;  // column, neutral literal ("" text, null)
};

struct SchemaDef {
    QList<TableDef> tables;
    QList<RowDef> rows;

    const TableDef* table(const QString& name) const;

    // Throws DbError with the line number on a malformed text.
    static SchemaDef parse(const QString& text);
};

}  // namespace kv::db
