/*
 * Creates the base database in an empty one on each backend, reads back the rows it must hold, and
 * checks the cases that are refused. The fixture only opens the empty database; each test calls
 * CreateBaseDatabase itself, so a test can also look at the state before it. The last test needs
 * no database: it feeds malformed text to the schema parser.
 */
#include "platform/db/Query.h"
#include "platform/sys/PasswordHash.h"
#include "shell/RightsKeys.h"
#include "startup/NewDatabase.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace kv;
using kv::db::Query;

class NewDatabase : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == db::Backend::SQLite) {
            m_params.filePath = m_dir.file("DataBASE.KV");
            // The temporary folder starts without the file, so opening has to create it.
            m_params.createIfMissing = true;
        } else {
            db::Database admin;
            admin.open(test::serverParams());
            // The process id keeps test runs going on at the same time apart: process 4242 uses
            // kvt_new_4242. Tests of one process reuse the name, hence the drop before the create.
            m_name = QStringLiteral("kvt_new_%1").arg(QCoreApplication::applicationPid());
            admin.exec("drop database if exists " + m_name);
            admin.exec("create database " + m_name);
            m_params = test::serverParams();
            m_params.database = m_name;
        }
        m_db.open(m_params);
    }
    void TearDown() override
    {
        // The connection is closed before its database is dropped through another one. An empty
        // m_name means SQLite, where there is no server database to drop.
        m_db.close();
        if (!m_name.isEmpty()) {
            db::Database admin;
            admin.open(test::serverParams());
            admin.exec("drop database if exists " + m_name);
        }
    }

    test::TempDir m_dir;
    QString m_name;
    db::ConnectionParams m_params;
    db::Database m_db;
};
KV_INSTANTIATE_DB_TEST(NewDatabase);

TEST_P(NewDatabase, HoldsFormatRowsAndTheAdministrator)
{
    AdminAccount admin;
    admin.password = "Секрет-42";
    CreateBaseDatabase(m_db, admin);

    Query v(m_db, "select Значение from Константы where Ключ='Ver_DB'");
    v.open();
    EXPECT_EQ(v.str("Значение"), "3.0");

    Query u(m_db, "select * from Пользователи where Логин=:Логин");
    u.bind("Логин", "ADMIN").open();  // logins compare without case on both backends
    // Stops the test here if the row is missing, because the reads below need a current row.
    ASSERT_EQ(u.recordCount(), 1);
    EXPECT_TRUE(u.boolean("Active"));
    EXPECT_EQ(u.integer("Status_ID"), 1);
    EXPECT_NE(u.str("Пароль"), "Секрет-42");
    EXPECT_TRUE(verifyPassword(u.str("Пароль"), "Секрет-42"));

    Query r(m_db, "select Поле, Чтение, Изменение from Полномочия where Status_ID=1");
    r.open();
    EXPECT_EQ(r.recordCount(), int(rightKeys().size()));
    // The number is pinned beside the comparison with rightKeys(), so a right added or lost shows
    // up here even when list and table still agree.
    EXPECT_EQ(r.recordCount(), 218);
    for (; !r.eof(); r.next()) {
        EXPECT_TRUE(r.boolean("Изменение"));
        // Every right may be changed, but Чтение is set just for the keys that isFieldRight
        // accepts.
        EXPECT_EQ(r.boolean("Чтение"), isFieldRight(r.str("Поле")));
    }

    // Placeholders with ID 1 for the journal's joins.
    for (const char* t : {"Исполнители", "Авто", "Водители", "Статусы"}) {
        Query p(m_db, QStringLiteral("select ID from %1 where ID=1").arg(QString::fromUtf8(t)));
        p.open();
        EXPECT_EQ(p.recordCount(), 1) << t;
    }
}

TEST_P(NewDatabase, RefusesAFilledDatabaseAndAnEmptyPassword)
{
    AdminAccount admin;
    // The account still has its empty password. The refusal must come before anything is written,
    // or the database would no longer count as empty and the creation below would be refused too.
    EXPECT_THROW(CreateBaseDatabase(m_db, admin), db::DbError);
    EXPECT_TRUE(IsEmptyDatabase(m_db));
    admin.password = "x";
    CreateBaseDatabase(m_db, admin);
    try {
        CreateBaseDatabase(m_db, admin);
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("не пуста"));
    }
}

TEST(SchemaText, MalformedTextNamesItsLine)
{
    // One flaw each: a length that is no number, a repeated column, a row of an undeclared table,
    // a row with an undeclared column, a column outside a table, an unknown keyword.
    const char* bad[] = {
        "table T\n  A text(x)\n",
        "table T\n  A integer\n  A integer\n",
        "row T\n  A = 1\n",
        "table T\n  A integer\nrow T\n  B = 1\n",
        "  A integer\n",
        "something T\n",
    };
    for (const char* text : bad) {
        try {
            db::SchemaDef::parse(QString::fromUtf8(text));
            FAIL() << text;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains("строка")) << text;
        }
    }
    EXPECT_NO_THROW(BaseSchema());
}
