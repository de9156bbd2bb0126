// kalvaro-sample-orders: a new database full of made-up orders, to try the
// program and to measure it.
//
//   kalvaro-sample-orders --file /tmp/orders/DataBASE.KV --orders 100000
//   KALVARO_DB_PASSWORD=... kalvaro-sample-orders --server 127.0.0.1:3306 --user kv --database orders
#include "OrdersGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    auto option = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    kv::db::ConnectionParams p;
    if (!option(QStringLiteral("--server")).isEmpty()) {
        const QStringList hp = option(QStringLiteral("--server")).split(u':');
        p.backend = kv::db::Backend::MariaDB;
        p.host = hp.value(0);
        p.port = hp.value(1, QStringLiteral("3306")).toInt();
        p.user = option(QStringLiteral("--user"));
        p.password = qEnvironmentVariable("KALVARO_DB_PASSWORD");
        p.database = option(QStringLiteral("--database"));
    } else if (!option(QStringLiteral("--file")).isEmpty()) {
        p.filePath = QFileInfo(option(QStringLiteral("--file"))).absoluteFilePath();
        p.createIfMissing = true;
        if (QFileInfo::exists(p.filePath)) {
            err << "Файл уже существует: " << p.filePath << "\n";
            return 1;
        }
    } else {
        err << "kalvaro-sample-orders --file ПУТЬ [--orders N]\n"
               "kalvaro-sample-orders --server ХОСТ[:ПОРТ] --user ПОЛЬЗОВАТЕЛЬ --database БАЗА [--orders N]\n"
               "Создает новую базу данных с выдуманными заказами (пароль сервера: KALVARO_DB_PASSWORD).\n";
        return 2;
    }
    kv::gen::GeneratorOptions o;
    o.orders = option(QStringLiteral("--orders")).isEmpty() ? 100000 : option(QStringLiteral("--orders")).toInt();
    o.progress = [&err](int n) {
        err << n << "\n";
        err.flush();
    };
    try {
        kv::db::Database db;
        db.open(p);
        QTemporaryDir scratch;
        kv::gen::CreateCurrentDatabase(db, scratch.path() + u'/');
        const kv::gen::GeneratedCounts c = kv::gen::GenerateOrders(db, o);
        err << "Заказов: " << c.orders << ", клиентов: " << c.clients << ", исполнителей: " << c.performers << "\n";
    } catch (const kv::db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
