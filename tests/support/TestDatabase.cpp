#include "support/TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "shell/AppContext.h"
#include "startup/ConnectionSettings.h"
#include "startup/DesktopStartup.h"
#include "startup/NewDatabase.h"
#include "startup/SchemaUpgrade.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

namespace kv::test {

namespace {

// The current schema: a new database as the tool makes it, brought up to date
// by every upgrade step. The steps need a program folder and a data folder;
// scratch ones serve, and no web service is set, so nothing is fetched.
void buildCurrentSchema(db::Database& db)
{
    AdminAccount admin;
    admin.login = kAdminLogin;
    admin.password = kAdminPassword;
    CreateBaseDatabase(db, admin);
    TempDir folders;
    SchemaUpgradeOptions options;
    options.programDir = folders.path();
    options.workDir = folders.path();
    RunSchemaUpgrade(db, options);
}

QString templateFile()
{
    static TempDir* dir = new TempDir;  // lives for the whole test program
    static const QString path = [] {
        const QString p = dir->file(kDatabaseFileName);
        db::Database db;
        db::ConnectionParams params;
        params.filePath = p;
        params.createIfMissing = true;
        db.open(params);
        buildCurrentSchema(db);
        db.close();
        return p;
    }();
    return path;
}

QAtomicInt g_serverCounter;

QString serverPrefix()
{
    return QStringLiteral("kvt_%1_").arg(QCoreApplication::applicationPid());
}

// The template database on the server, built once.
QString serverTemplate()
{
    static const QString name = [] {
        const QString n = serverPrefix() + QStringLiteral("tpl");
        db::Database admin;
        admin.open(serverParams());
        admin.exec(QStringLiteral("drop database if exists %1").arg(n));
        admin.exec(QStringLiteral("create database %1 character set utf8mb4 collate utf8mb4_general_ci").arg(n));
        admin.close();
        db::ConnectionParams p = serverParams();
        p.database = n;
        db::Database db;
        db.open(p);
        buildCurrentSchema(db);
        db.close();
        std::atexit([] {
            db::Database a;
            a.open(serverParams());
            a.exec(QStringLiteral("drop database if exists %1").arg(serverPrefix() + QStringLiteral("tpl")));
        });
        return n;
    }();
    return name;
}

}  // namespace

bool serverAvailable()
{
    return !qEnvironmentVariableIsEmpty("KALVARO_TEST_MYSQL_HOST");
}

std::vector<db::Backend> availableBackends()
{
    std::vector<db::Backend> b{db::Backend::SQLite};
    if (serverAvailable())
        b.push_back(db::Backend::MariaDB);
    return b;
}

std::string backendName(const ::testing::TestParamInfo<db::Backend>& info)
{
    return info.param == db::Backend::SQLite ? "SQLite" : "MariaDB";
}

db::ConnectionParams serverParams()
{
    db::ConnectionParams p;
    p.backend = db::Backend::MariaDB;
    p.host = qEnvironmentVariable("KALVARO_TEST_MYSQL_HOST");
    p.port = qEnvironmentVariable("KALVARO_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt();
    p.user = qEnvironmentVariable("KALVARO_TEST_MYSQL_USER");
    p.password = qEnvironmentVariable("KALVARO_TEST_MYSQL_PASSWORD");
    return p;
}

TestDatabase::TestDatabase(db::Backend backend, Content content)
{
    if (backend == db::Backend::SQLite) {
        const QString path = m_dir.file(kDatabaseFileName);
        if (content == Content::Empty) {
            m_params.backend = backend;
            m_params.filePath = path;
            m_params.createIfMissing = true;
            m_db.open(m_params);
            m_params.createIfMissing = false;
            return;
        }
        QFile::copy(templateFile(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_params.backend = backend;
        m_params.filePath = path;
    } else {
        const QString name = serverPrefix() + QString::number(g_serverCounter.fetchAndAddRelaxed(1));
        db::Database admin;
        admin.open(serverParams());
        admin.exec(QStringLiteral("drop database if exists %1").arg(name));
        admin.exec(QStringLiteral("create database %1 character set utf8mb4 collate utf8mb4_general_ci").arg(name));
        m_params = serverParams();
        m_params.database = name;
        if (content == Content::Empty) {
            m_db.open(m_params);
            return;
        }
        const QString tpl = serverTemplate();
        db::Query tables(admin, QStringLiteral("select table_name as T from information_schema.tables "
                                               "where table_schema=:S"));
        tables.bind(QStringLiteral("S"), tpl);
        tables.open();
        for (; !tables.eof(); tables.next()) {
            const QString t = tables.str(QStringLiteral("T"));
            admin.exec(QStringLiteral("create table %1.`%3` like %2.`%3`").arg(name, tpl, t));
            admin.exec(QStringLiteral("insert into %1.`%3` select * from %2.`%3`").arg(name, tpl, t));
        }
    }
    m_db.open(m_params);
}

TestDatabase::~TestDatabase()
{
    m_db.close();
    if (m_params.backend == db::Backend::MariaDB) {
        try {
            db::Database admin;
            admin.open(serverParams());
            admin.exec(QStringLiteral("drop database if exists %1").arg(m_params.database));
        } catch (const db::DbError&) {
        }
    }
}

std::unique_ptr<db::Database> TestDatabase::openSecond() const
{
    auto second = std::make_unique<db::Database>();
    second->open(m_params);
    return second;
}

void StartContext(AppContext& ctx, const TestDatabase& t)
{
    ctx.env().Mode = RunMode::Interactive;
    ctx.env().ProgramDir = t.dir().path();
    RunDesktopCreate(ctx.env(), ctx.db(), ctx.settings(), {});
}

}  // namespace kv::test
