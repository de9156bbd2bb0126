// A fresh database of the current schema for each test, on SQLite always and
// on MariaDB when the test run has a server (KALVARO_TEST_MYSQL_HOST, _PORT,
// _USER, _PASSWORD). The schema is built once per test program and copied.
#pragma once

#include "platform/db/Database.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kv {
class AppContext;
}

namespace kv::test {

inline const QString kAdminLogin = QStringLiteral("admin");
inline const QString kAdminPassword = QStringLiteral("Пароль-1");

std::vector<db::Backend> availableBackends();
bool serverAvailable();
std::string backendName(const ::testing::TestParamInfo<db::Backend>& info);

// Connection values of the test server (no database chosen).
db::ConnectionParams serverParams();

class TestDatabase {
public:
    // Current: a copy of the current schema with its rows. Empty: a database
    // without any table (for building a new one).
    enum class Content { Current, Empty };
    explicit TestDatabase(db::Backend backend, Content content = Content::Current);
    ~TestDatabase();

    db::Database& db() { return m_db; }
    // A second, independent connection to the same database (another workstation).
    std::unique_ptr<db::Database> openSecond() const;
    const db::ConnectionParams& params() const { return m_params; }
    db::Backend backend() const { return m_params.backend; }
    // A scratch folder; the file database lives in it as DataBASE.KV.
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    db::ConnectionParams m_params;
    db::Database m_db;
};

// Prepares a run's context as the program does at start (settings read,
// connected, paths and the format checked; no upgrade) over a file test
// database, whose folder serves as the program folder.
void StartContext(AppContext& ctx, const TestDatabase& t);

// A test that runs once per available backend with a fresh database.
class DbTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override { m_tdb = std::make_unique<TestDatabase>(GetParam()); }
    void TearDown() override { m_tdb.reset(); }
    db::Database& db() { return m_tdb->db(); }
    TestDatabase& tdb() { return *m_tdb; }
    bool server() const { return GetParam() == db::Backend::MariaDB; }

private:
    std::unique_ptr<TestDatabase> m_tdb;
};

}  // namespace kv::test

#define KV_INSTANTIATE_DB_TEST(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::kv::test::availableBackends()), \
                             ::kv::test::backendName)
