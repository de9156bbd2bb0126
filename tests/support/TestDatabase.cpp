#include "support/TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "startup/ConnectionSettings.h"
#include "startup/NewDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

namespace kv::test {

namespace {

// Columns and tables of the current schema that the base does not have yet.
const char* kCurrentAdditions = R"(
table ИспКонтакты
  ID                counter
  Исп_ID            integer
  ФИО               text(60)
  Телефон           text(255)
  Активно           flag default on

table Платежи
  ID                counter
  ПлатДок           integer
  Клиент_ID         integer
  НомерДок          integer
  ДатаДок           datetime

table ИспПлатежи
  ID                counter
  ПлатДок           integer
  Исполнитель_ID    integer
  НомерДок          integer
  ДатаДок           datetime
)";

struct Added {
    const char* table;
    const char* column;
    const char* type;
};

const Added kAddedColumns[] = {
    {"Протокол", "User_ID", "integer"},
    {"Протокол", "Описание", "memo"},
    {"Пользователи", "ST", "integer default 0"},
    {"Пользователи", "PC", "text(50)"},
    {"Пользователи", "Отдел_ID", "integer default 0"},
    {"Заказы", "УПД_ID", "integer default 0"},
    {"Заказы", "SentState", "integer default 0"},
    {"Заказы", "ИспКонтакт_ID", "integer default 1"},
    {"Заказы", "OrderNum", "integer"},
    {"Заказы", "Состояние_ID", "integer default 0"},
    {"Заказы", "CltNum", "text(50)"},
    {"Заказы", "CloseOrder", "flag"},
    {"Клиенты", "CltDayForDoc", "integer default 0"},
    {"Клиенты", "DayForPay", "integer"},
    {"Клиенты", "LimitAction", "byte"},
    {"Исполнители", "DayForPay", "integer"},
    {"Исполнители", "LimitAction", "byte"},
    {"Исполнители", "WrkDayForDoc", "integer default 0"},
    {"Оплата", "WrkNal", "integer default 0"},
    {"Оплата", "Валюта_ID", "integer default 1"},
    {"Оплата", "ВалютаКлт", "money"},
    {"Оплата", "ВалютаИсп", "money"},
    {"Оплата", "BonusSum", "money"},
    {"Оплата", "BonusPayment", "flag"},
    {"Оплата", "BonusPayDate", "datetime"},
    {"Оплата", "SubSum", "money"},
    {"Оплата", "Insurance", "money"},
};

void buildCurrentSchema(db::Database& db)
{
    AdminAccount admin;
    admin.login = kAdminLogin;
    admin.password = kAdminPassword;
    CreateBaseDatabase(db, admin);
    const db::SchemaDef extra = db::SchemaDef::parse(QString::fromUtf8(kCurrentAdditions));
    CreateTables(db, extra);
    db.exec(QStringLiteral("insert into ИспКонтакты (ID, Исп_ID, ФИО, Активно) values (1, -1, '', 0)"));
    for (const Added& a : kAddedColumns) {
        db::ColumnDef c;
        c.name = QString::fromUtf8(a.column);
        QString error;
        db::ColumnDef::parseType(QString::fromUtf8(a.type), &c, &error);
        db.exec(db.dialect().addColumn(QString::fromUtf8(a.table), c));
    }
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

TestDatabase::TestDatabase(db::Backend backend)
{
    if (backend == db::Backend::SQLite) {
        const QString path = m_dir.file(kDatabaseFileName);
        QFile::copy(templateFile(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_params.backend = backend;
        m_params.filePath = path;
    } else {
        const QString tpl = serverTemplate();
        const QString name = serverPrefix() + QString::number(g_serverCounter.fetchAndAddRelaxed(1));
        db::Database admin;
        admin.open(serverParams());
        admin.exec(QStringLiteral("drop database if exists %1").arg(name));
        admin.exec(QStringLiteral("create database %1 character set utf8mb4 collate utf8mb4_general_ci").arg(name));
        db::Query tables(admin, QStringLiteral("select table_name as T from information_schema.tables "
                                               "where table_schema=:S"));
        tables.bind(QStringLiteral("S"), tpl);
        tables.open();
        for (; !tables.eof(); tables.next()) {
            const QString t = tables.str(QStringLiteral("T"));
            admin.exec(QStringLiteral("create table %1.`%3` like %2.`%3`").arg(name, tpl, t));
            admin.exec(QStringLiteral("insert into %1.`%3` select * from %2.`%3`").arg(name, tpl, t));
        }
        m_params = serverParams();
        m_params.database = name;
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

}  // namespace kv::test
