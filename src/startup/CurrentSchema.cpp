/*
 * Works out the tables as the upgrade steps leave them by replaying the steps in memory over the
 * base schema. Each operation edits the list of definitions through the small helpers, so later
 * steps see the results of earlier ones and the order decides the outcome. The result also serves
 * as the source of text column lengths.
 */
#include "startup/CurrentSchema.h"

#include "platform/db/TextColumns.h"
#include "startup/NewDatabase.h"
#include "startup/SchemaUpgrade.h"
#include "startup/SchemaUpgradeRoutines.h"

#include <algorithm>

namespace kv {

namespace {

// The pointer leads into the list and is good only until a table is added to it.
db::TableDef* findTable(QList<db::TableDef>& tables, const QString& name)
{
    for (db::TableDef& t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// A known column is replaced where it stands, a new one goes to the end, and an unknown table is
// passed over.
void setColumn(QList<db::TableDef>& tables, const QString& table, const db::ColumnDef& column)
{
    db::TableDef* t = findTable(tables, table);
    if (!t)
        return;
    for (db::ColumnDef& c : t->columns) {
        if (c.name.compare(column.name, Qt::CaseInsensitive) == 0) {
            c = column;
            return;
        }
    }
    t->columns << column;
}

void dropColumn(QList<db::TableDef>& tables, const QString& table, const QString& column)
{
    if (db::TableDef* t = findTable(tables, table)) {
        t->columns.removeIf(
            [&](const db::ColumnDef& c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
    }
}

void apply(QList<db::TableDef>& tables, const UpgradeOp& op)
{
    // Operations meant only for the file database are left out, so the result describes the
    // server's form.
    if (op.only == UpgradeOp::Only::File)
        return;
    switch (op.type) {
    case UpgradeOp::Add:
    case UpgradeOp::Change:
        setColumn(tables, op.table, op.column);
        break;
    case UpgradeOp::Rename:
        // The old name goes first, then the new definition is set: ID, A, B with A renamed to C
        // becomes ID, B, C.
        dropColumn(tables, op.table, op.columns.value(0));
        setColumn(tables, op.table, op.column);
        break;
    case UpgradeOp::Drop:
        dropColumn(tables, op.table, op.column.name);
        break;
    case UpgradeOp::Create:
        // A table already in the list keeps its columns; creating it again changes nothing.
        if (!findTable(tables, op.tableDef.name)) {
            db::TableDef t = op.tableDef;
            // A step's table starts with its counter.
            db::ColumnDef id;
            id.name = QStringLiteral("ID");
            id.kind = db::ColumnKind::Counter;
            if (!t.column(id.name))
                t.columns.prepend(id);
            tables << t;
        }
        break;
    case UpgradeOp::Code:
        for (const auto& [table, column] : upgrade::RoutineColumnTypes(op.text))
            setColumn(tables, table, column);
        break;
    default:
        break;
    }
}

}  // namespace

QList<db::TableDef> CurrentTables()
{
    QList<db::TableDef> tables = BaseSchema().tables;
    for (const UpgradeStep& step : UpgradeSteps()) {
        for (const QList<UpgradeOp>* section : {&step.first, &step.main, &step.always}) {
            for (const UpgradeOp& op : *section)
                apply(tables, op);
        }
    }
    return tables;
}

void UseCurrentSchemaLengths()
{
    // Only the function is registered here; the replay runs when the source is called.
    db::SetTextColumnsSource([] { return db::TextColumns::FromTables(CurrentTables()); });
}

}  // namespace kv
