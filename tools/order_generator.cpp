// order-generator: sample orders in a database, for benchmarks and for
// looking at a journal of many orders.
//
//   build/tools/order-generator (--file PATH | --database NAME) [--count N] [--until yyyy-MM-dd]
//
// --file: a database file of the current schema; --database: a database on
// the server named by KALVARO_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD.
// Adds the reference rows of the samples (once) and N orders (1000 by
// default) spread over the four years before --until (today by default).
#include "OrderGenerator.h"
#include "ScratchDatabase.h"

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace kv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    db::ConnectionParams params;
    bool have = false;
    int count = 1000;
    QDate until = QDate::currentDate();
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (scratch::ReadWorkerDatabase(args[i], args[i + 1], &params)) {
            have = true;
        } else if (args[i] == u"--count") {
            count = args[i + 1].toInt();
        } else if (args[i] == u"--until") {
            until = QDate::fromString(args[i + 1], Qt::ISODate);
        }
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!have || count < 0 || !until.isValid()) {
        err << "order-generator (--file PATH | --database NAME) [--count N] [--until yyyy-MM-dd]\n";
        return 2;
    }
    try {
        db::Database db;
        db.open(params);
        QElapsedTimer t;
        t.start();
        ordergen::AddSampleReferences(db);
        const int last = ordergen::GenerateOrders(db, count, until);
        out << count << " orders, the last one " << last << ", in " << t.elapsed() << " ms\n";
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
