// Rows written in bulk, as the sample generators fill a new database: many
// rows to one insert statement, every value bound.
#pragma once

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace kv::scratch {

// Rows of one table inserted `batch` at a time (the values as the dialect
// stores them); what is left is written by flush() or at the end.
class BatchInsert {
public:
    BatchInsert(db::Database& db, const QString& table, const QStringList& columns, int batch = 8);
    ~BatchInsert() { flush(); }
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // One row: a value for each column, in their order.
    void add(const QVariantList& values);
    void flush();

private:
    QString statement(int rows) const;

    db::Database& m_db;
    std::unique_ptr<QSqlQuery> m_full;  // the statement of a full batch, kept
    QString m_table;
    QStringList m_columns;
    int m_batch;
    int m_rows = 0;
    QVariantList m_values;
};

}  // namespace kv::scratch
