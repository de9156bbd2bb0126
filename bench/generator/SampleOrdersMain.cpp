// kalvaro-sample-orders: a new database full of made-up orders, to try the
// program and to measure it.
//
//   kalvaro-sample-orders --file /tmp/orders/DataBASE.KV --orders 100000
//   KALVARO_DB_PASSWORD=... kalvaro-sample-orders --server 127.0.0.1:3306 --user kv --database orders
#include "OrdersGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    return kv::gen::RunSampleOrders(app.arguments().mid(1), err);
}
