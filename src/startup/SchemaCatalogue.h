// What the upgrade knows of the database's own schema.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace kv::upgrade {

// The tables, columns and indexes the database holds, read from its own
// catalogue (SQLite: sqlite_master and table_info; the server:
// information_schema) at the first step that asks, and kept up to date with
// the changes the steps make: under the upgrade lock nobody else changes the
// schema. It alone decides whether a change is there; a statement that fails
// stops the upgrade whatever its message.
class SchemaCatalogue {
public:
    explicit SchemaCatalogue(db::Database& db) : m_db(db) {}

    bool hasTable(const QString& table) { return find(table) != nullptr; }
    bool hasColumn(const QString& table, const QString& column)
    {
        const Table* t = find(table);
        return t && t->columns.contains(key(column));
    }
    // Index names as Dialect::indexName gives them.
    bool hasIndex(const QString& table, const QString& name)
    {
        const Table* t = find(table);
        return t && t->indexes.contains(key(name));
    }

    void tableCreated(const db::TableDef& t)
    {
        Table& made = m_tables[key(t.name)];
        made.columns.insert(key(QStringLiteral("ID")));
        for (const db::ColumnDef& c : t.columns)
            made.columns.insert(key(c.name));
    }
    void columnAdded(const QString& table, const QString& column) { m_tables[key(table)].columns.insert(key(column)); }
    void columnDropped(const QString& table, const QString& column) { m_tables[key(table)].columns.remove(key(column)); }
    void indexCreated(const QString& table, const QString& name) { m_tables[key(table)].indexes.insert(key(name)); }

private:
    struct Table {
        QSet<QString> columns;
        QSet<QString> indexes;
    };

    // Names compare as both databases compare them: without regard to case.
    static QString key(const QString& name) { return name.toCaseFolded(); }

    const Table* find(const QString& table)
    {
        load();
        const auto it = m_tables.constFind(key(table));
        return it == m_tables.constEnd() ? nullptr : &*it;
    }

    void load();

    db::Database& m_db;
    QHash<QString, Table> m_tables;
    bool m_loaded = false;
};

}  // namespace kv::upgrade
