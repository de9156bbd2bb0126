#include "support/TestDatabase.h"

#include "ScratchDatabase.h"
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

#include <stdexcept>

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
    // The last steps confirm themselves at the next start: the counter the
    // database keeps is then at the last step, as a program's second start
    // leaves it.
    RunSchemaUpgrade(db, options);
}

QString templateFile()
{
    // Lives for the whole test program and goes with it: the programs run
    // hundreds of times a day on a shared machine, and a left template
    // each time filled its temporary folder.
    static TempDir dir;
    static const QString path = [] {
        const QString p = dir.file(kDatabaseFileName);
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
        scratch::MakeServerDatabase(n);
        db::Database db;
        db.open(scratch::ServerParams(n));
        buildCurrentSchema(db);
        db.close();
        std::atexit([] { scratch::DropServerDatabase(serverPrefix() + QStringLiteral("tpl")); });
        return n;
    }();
    return name;
}

}  // namespace

bool serverAvailable()
{
    return scratch::HaveServer();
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
    return scratch::ServerParams();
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
        // A copy that fails (a full disk) says so, rather than as a
        // missing database file later.
        QFile from(templateFile());
        if (!from.copy(path))
            throw std::runtime_error(QStringLiteral("The test database was not copied to %1: %2")
                                         .arg(path, from.errorString())
                                         .toStdString());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_params.backend = backend;
        m_params.filePath = path;
    } else {
        const QString name = serverPrefix() + QString::number(g_serverCounter.fetchAndAddRelaxed(1));
        scratch::MakeServerDatabase(name);
        db::Database admin;
        admin.open(serverParams());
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
            scratch::DropServerDatabase(m_params.database);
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
