// The fixtures of the schema upgrade's tests: a workstation's program and
// data folders, helpers that take changes back from a current database,
// a new database made at the first step, and a current one whose counter
// is not known yet.
#pragma once

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "startup/DesktopStartup.h"
#include "startup/NewDatabase.h"
#include "startup/SchemaUpgrade.h"
#include "startup/StartupFailure.h"
#include "support/FakeHttpServer.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using kv::db::Query;
using kv::test::DbTest;
using kv::test::FakeHttpServer;
using kv::test::TempDir;
using kv::test::TestDatabase;

namespace {

// A program folder and a data folder for one workstation.
struct Workstation {
    TempDir prog;
    TempDir data;

    SchemaUpgradeOptions options(const QString& host = {}) const
    {
        SchemaUpgradeOptions o;
        o.programDir = prog.path();
        o.workDir = data.path();
        o.settings.serviceHost = host;
        return o;
    }
    // The counter its data folder kept before the databases kept their own.
    void setFolderCounter(bool server, int n) const
    {
        IniFile(data.file("properties.ini")).writeInteger("Common", UpgradeCounterKey(server), n);
    }
};

void setCounter(db::Database& db, int n)
{
    WriteUpgradeCounter(db, n);
}

int counter(db::Database& db)
{
    return ReadUpgradeCounter(db);
}

// The counter (and the note beside it) taken out: a database as a data
// folder without a counter found it before.
void forgetCounter(db::Database& db)
{
    for (const bool server : {false, true})
        for (const QString& key : {UpgradeCounterKey(server), QString(UpgradeCounterKey(server) + "Begun")}) {
            Query q(db, "delete from Константы where Ключ=:K");
            q.bind("K", key).exec();
        }
}

// The shipped steps whose numbers are listed.
QList<UpgradeStep> onlySteps(std::initializer_list<int> numbers)
{
    QList<UpgradeStep> out;
    for (const UpgradeStep& s : UpgradeSteps())
        if (std::find(numbers.begin(), numbers.end(), s.number) != numbers.end())
            out << s;
    return out;
}

QList<UpgradeStep> stepsUpTo(int last)
{
    return UpgradeSteps().mid(0, last);
}

// Everything a step could change: tables, columns, indexes and rows.
QString snapshot(db::Database& db)
{
    QStringList out;
    QStringList tables;
    if (db.isServer()) {
        Query c(db, "select table_name as T, column_name as C, column_type as Y, column_default as D "
                    "from information_schema.columns where table_schema=database() order by table_name, ordinal_position");
        c.open();
        for (; !c.eof(); c.next())
            out << c.str("T") + "." + c.str("C") + " " + c.str("Y") + " " + c.str("D");
        Query i(db, "select table_name as T, index_name as I, column_name as C from information_schema.statistics "
                    "where table_schema=database() order by table_name, index_name, seq_in_index");
        i.open();
        for (; !i.eof(); i.next())
            out << "index " + i.str("T") + " " + i.str("I") + " " + i.str("C");
        Query t(db, "select table_name as T from information_schema.tables where table_schema=database() "
                    "order by table_name");
        t.open();
        for (; !t.eof(); t.next())
            tables << t.str("T");
    } else {
        Query m(db, "select type, name, sql from sqlite_master where name<>'sqlite_sequence' order by type, name");
        m.open();
        for (; !m.eof(); m.next()) {
            out << m.str("type") + " " + m.str("name") + " " + m.str("sql");
            if (m.str("type") == "table")
                tables << m.str("name");
        }
    }
    for (const QString& t : tables) {
        Query r(db, QStringLiteral("select * from %1 order by 1").arg(db.dialect().quoteName(t)));
        r.open();
        for (; !r.eof(); r.next()) {
            QStringList cells;
            for (int c = 0; c < r.fieldNames().size(); ++c)
                cells << r.value(c).toString();
            // The counter moves as the steps are confirmed.
            if (t == "Константы" && cells.value(0).contains("DatabaseStructure"))
                continue;
            out << t + ": " + cells.join('|');
        }
    }
    return out.join('\n');
}

// The tables with their columns and types, and the indexes with their
// columns, in name order (a column made again goes to the table's end).
QStringList schemaOf(db::Database& db)
{
    QStringList out;
    QString columns, indexes;
    if (db.isServer()) {
        columns = "select table_name as T, column_name as C, column_type as Y from information_schema.columns "
                  "where table_schema=database()";
        indexes = "select table_name as T, index_name as I, column_name as C, non_unique as U "
                  "from information_schema.statistics where table_schema=database()";
    } else {
        columns = "select m.name as T, p.name as C, p.type as Y from sqlite_master m, pragma_table_xinfo(m.name) p "
                  "where m.type='table'";
        indexes = "select m.tbl_name as T, m.name as I, i.name as C, 1 - l.\"unique\" as U from sqlite_master m, "
                  "pragma_index_info(m.name) i, pragma_index_list(m.tbl_name) l where m.type='index' and l.name=m.name";
    }
    Query c(db, columns);
    c.open();
    for (; !c.eof(); c.next())
        out << c.str("T") + "." + c.str("C") + " " + c.str("Y");
    Query i(db, indexes);
    i.open();
    for (; !i.eof(); i.next())
        out << "index " + i.str("T") + " " + i.str("I") + " (" + i.str("C") + ")" + (i.integer("U") ? "" : " unique");
    out.sort();
    return out;
}

bool hasColumn(db::Database& db, const QString& table, const QString& column)
{
    try {
        Query(db, QStringLiteral("select %1 from %2 where ID=1").arg(column, table)).open();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

int count(db::Database& db, const QString& sql)
{
    Query q(db, sql);
    q.open();
    return q.integer(q.fieldNames().first());
}

// With its index: SQLite drops no column that an index holds.
void dropColumn(db::Database& db, const QString& table, const QString& column)
{
    if (!db.isServer())
        db.exec(QStringLiteral("drop index if exists %1").arg(db.dialect().indexName(table, column)));
    db.exec(db.dialect().dropColumn(table, column));
}

void dropIndex(db::Database& db, const QString& table, const QString& column, bool unique = false)
{
    const QString name = unique ? QStringLiteral("ID") : db.dialect().indexName(table, column);
    if (db.isServer())
        db.exec(QStringLiteral("drop index `%1` on `%2`").arg(name, table));
    else
        db.exec(QStringLiteral("drop index %1").arg(name));
}

}  // namespace

class NewDatabaseUpgrade : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        m_tdb = std::make_unique<TestDatabase>(GetParam(), TestDatabase::Content::Empty);
        AdminAccount admin;
        admin.password = QStringLiteral("Пароль-1");
        CreateBaseDatabase(db(), admin);
    }
    db::Database& db() { return m_tdb->db(); }
    TestDatabase& tdb() { return *m_tdb; }
    bool server() const { return GetParam() == db::Backend::MariaDB; }

private:
    std::unique_ptr<TestDatabase> m_tdb;
};

// A current database whose counter is not known yet: every step runs.
class SchemaUpgradeRun : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        forgetCounter(db());
    }
};
