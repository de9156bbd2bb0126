/*
 * Fills the map of tables with their columns and indexes, using one pair of queries for SQLite and
 * another for the server. The first lookup triggers the reading, and later calls return at once.
 */
#include "startup/SchemaCatalogue.h"

#include "platform/db/Query.h"

namespace kv::upgrade {

using db::Query;

void SchemaCatalogue::load()
{
    if (m_loaded)
        return;
    QString columns, indexes;
    if (m_db.isServer()) {
        // Base tables only: a view of the same name does not hold the change.
        columns = QStringLiteral(
            "select c.table_name as T, c.column_name as C from information_schema.columns c "
            "join information_schema.tables t on t.table_schema=c.table_schema and t.table_name=c.table_name "
            "where c.table_schema=database() and t.table_type='BASE TABLE'");
        indexes = QStringLiteral("select table_name as T, index_name as I from information_schema.statistics "
                                 "where table_schema=database()");
    } else {
        columns = QStringLiteral("select m.name as T, p.name as C from sqlite_master m, pragma_table_xinfo(m.name) p "
                                 "where m.type='table'");
        indexes = QStringLiteral("select tbl_name as T, name as I from sqlite_master where type='index'");
    }
    Query c(m_db, columns);
    c.open();
    for (; !c.eof(); c.next())
        m_tables[key(c.str(QStringLiteral("T")))].columns.insert(key(c.str(QStringLiteral("C"))));
    Query i(m_db, indexes);
    i.open();
    for (; !i.eof(); i.next()) {
        // Looked up without inserting: an index row must not add a table that the first query did
        // not find, as hasTable would then report it.
        const auto t = m_tables.find(key(i.str(QStringLiteral("T"))));
        if (t != m_tables.end())
            t->indexes.insert(key(i.str(QStringLiteral("I"))));
    }
    // Set last, so a query that throws leaves the next lookup to read again.
    m_loaded = true;
}

}  // namespace kv::upgrade
