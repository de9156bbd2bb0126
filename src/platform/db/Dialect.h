// Everything that differs between the file database (SQLite) and the server
// (MariaDB/MySQL): Boolean values, date forms, row limits, column types and
// the statements that build the schema.
#pragma once

#include "platform/db/Schema.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::db {

enum class Backend { SQLite, MariaDB };

class Dialect {
public:
    explicit Dialect(Backend backend = Backend::SQLite) : m_backend(backend) {}

    Backend backend() const { return m_backend; }
    // True for the server: the program's InternetServer.
    bool isServer() const { return m_backend == Backend::MariaDB; }

    // Value of a Boolean parameter: 1/0 on the server, a Boolean on the file.
    QVariant GetBool(bool b) const;
    // Reads a Boolean column: the server's 1, the file's true; null is false.
    bool GetBoolValue(const QVariant& v) const;

    // A value as it goes to the database: dates in the dialect's form, money
    // exact, Booleans through GetBool.
    QVariant toDatabase(const QVariant& v) const;

    // Date forms. The text form "dd.MM.yyyy HH:mm:ss" is what both dialects'
    // conversions read; bind it as a parameter and wrap the marker:
    //   textToDateTime(":С") gives CDate(:С) or STR_TO_DATE(:С, '%d.%m.%Y %H:%i:%s').
    static QString dateTimeText(const QDateTime& dt);
    QString textToDateTime(const QString& expr) const;
    // The day of a date and time: DateValue(x) or DATE(x).
    QString dateOf(const QString& expr) const;
    // " limit n" / " limit n offset m", the same in both dialects here.
    static QString limit(int count, int offset = 0);
    // A select over tables joined in the order they are written, the first
    // one read first (the planner may not start elsewhere): the select's
    // first word(s) and the tables joined. "select STRAIGHT_JOIN" and
    // "A, B" on the server, "select" and "A cross join B" in the file
    // database; the join conditions stay in the where clause.
    QString selectInWrittenOrder() const;
    QString tablesInWrittenOrder(const QStringList& tables) const;
    // A table of a select read along one of its indexes (given as for
    // createIndex, "A+B" for several columns), and no other way: "T FORCE
    // INDEX (I)" on the server, "T INDEXED BY T_I" in the file database. For
    // a statement whose rows come in that index's order and whose other
    // conditions only thin them out, which a planner may otherwise answer by
    // merging indexes and sorting everything they match.
    QString tableAlong(const QString& table, const QString& index) const;

    // A select whose lists of keys ("column in (1, 2, ...)") the server
    // estimates from its indexes' statistics instead of looking every key
    // up in the index before reading: for statements of short tables looked
    // up by lists of keys, one index each, where that looking up costs more
    // than the reading (it grows with the table, the reading does not). The
    // file database estimates no lists that way: the statement unchanged.
    QString keysEstimatedByStatistics(const QString& select) const;

    // A comparison of two amounts of money in a statement, decided in
    // kopecks: compareMoney("Сумма", ">", "Оплачено") gives
    // "round(Сумма, 2) > round(Оплачено, 2)". Use it wherever a statement
    // compares money (a debt with 0, a payment with a sum): on the file
    // database money is a REAL, and a sum or a difference of REALs carries
    // binary noise (0.1 + 0.2 is not 0.3) that a plain comparison would
    // count; on the server the same holds for anything mixed with a double.
    // The same in both dialects here.
    static QString compareMoney(const QString& left, const QString& op, const QString& right);

    // Inserts a row, or updates the columns `values` of the row whose key
    // (a primary or unique key of the table) is already there, in one
    // statement that two workstations may run at once. Parameters are named
    // after the columns: upsert("Константы", {"Ключ"}, {"Значение"}) binds
    // :Ключ and :Значение.
    QString upsert(const QString& table, const QStringList& keys, const QStringList& values) const;
    // Inserts a row of the key unless one is there already (then nothing),
    // in one statement; parameters named after the key's columns.
    QString insertIgnore(const QString& table, const QStringList& keys) const;
    // A condition: the text expression is 1 to maxDigits digits 0-9 and
    // nothing else.
    QString digitsOnly(const QString& expr, int maxDigits) const;
    // A text of digits as a whole number.
    QString textToInteger(const QString& expr) const;
    // The end of a select inside a transaction that is to change what it
    // read: on the server the rows read stay locked against other writers
    // until the transaction ends (" for update"); the file database's
    // transaction holds the write lock of the whole file from its start
    // (BEGIN IMMEDIATE), so nothing is added there.
    QString forUpdate() const;

    // Schema statements. Names are quoted on the server, where some of them
    // (Load) are reserved words.
    QString quoteName(const QString& name) const;
    QString columnType(const ColumnDef& c) const;
    QString createTable(const TableDef& t) const;
    // A table made by an upgrade step: the counter ID first; on the server it
    // carries the extra index Auto_Increment_Key as well.
    QString createStepTable(const TableDef& t) const;
    QString addColumn(const QString& table, const ColumnDef& c) const;
    QString dropColumn(const QString& table, const QString& column) const;
    // A change of a column's type. SQLite keeps a type affinity per column
    // and stores any value in any column, so there is nothing to change:
    // the result is empty and the caller runs nothing.
    QString changeColumn(const QString& table, const ColumnDef& c) const;
    // Server only: a column renamed with its new type; empty on SQLite.
    QString renameColumn(const QString& table, const QString& from, const ColumnDef& to) const;
    // Index names are per table on the server, per database on SQLite: there
    // the name is the table's and the column's. An index over several columns
    // is given as "A+B": its name joins them with "_" ("Done_Счет_ID").
    QString indexName(const QString& table, const QString& column) const;
    QString createIndex(const QString& table, const QString& column, bool unique = false) const;

    // An insert of a declared row; values follow the columns' kinds.
    QString insertRow(const TableDef& t, const RowDef& r, QVariantList* values) const;
    QVariant literalValue(const ColumnDef& c, const QString& literal) const;

private:
    Backend m_backend;
};

}  // namespace kv::db
