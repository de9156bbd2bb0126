/*
 * Collects rows as one flat list of converted values and writes them as multi-row inserts. add()
 * calls flush() when the batch is full; flush() takes its SQL from statement() and binds the
 * values by position.
 */
#include "BatchInsert.h"

#include "platform/db/DbError.h"

#include <QSqlError>

namespace kv::scratch {

BatchInsert::BatchInsert(db::Database& db, const QString& table, const QStringList& columns, int batch)
    : m_db(db), m_table(table), m_columns(columns), m_batch(batch)
{
}

void BatchInsert::add(const QVariantList& values)
{
    // Binding is positional, so a short row would shift the values of the rows after it.
    if (values.size() != m_columns.size())
        throw db::DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(values.size()).arg(m_columns.size()));
    for (const QVariant& v : values)
        m_values << m_db.dialect().toDatabase(v);
    if (++m_rows == m_batch)
        flush();
}

void BatchInsert::flush()
{
    if (m_rows == 0)
        return;
    // A full batch reuses its prepared statement.
    std::unique_ptr<QSqlQuery> partial;
    QSqlQuery* q = nullptr;
    // A smaller remainder needs its own statement, as the number of marks differs.
    if (m_rows == m_batch && m_full) {
        q = m_full.get();
    } else {
        auto prepared = std::make_unique<QSqlQuery>(m_db.qt());
        const QString sql = statement(m_rows);
        if (!prepared->prepare(sql))
            throw db::DbError(db::errorText(prepared->lastError()), sql);
        q = prepared.get();
        if (m_rows == m_batch)
            m_full = std::move(prepared);
        else
            partial = std::move(prepared);
    }
    for (qsizetype i = 0; i < m_values.size(); ++i)
        q->bindValue(int(i), m_values[i]);
    if (!q->exec())
        throw db::DbError(db::errorText(q->lastError()), q->lastQuery());
    // Reached only after a successful exec, so a failed write keeps its rows buffered.
    m_values.clear();
    m_rows = 0;
}

QString BatchInsert::statement(int rows) const
{
    // Two columns and two rows give "values (?,?),(?,?)".
    const QStringList marks(m_columns.size(), QStringLiteral("?"));
    const QString row = u'(' + marks.join(u',') + u')';
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(m_table, m_columns.join(QStringLiteral(", ")), QStringList(rows, row).join(u','));
}

}  // namespace kv::scratch
