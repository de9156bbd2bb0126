// Sample orders for tests, benchmarks and tools: the reference rows they name
// (clients with contacts, performers with contacts, vehicles, trailers,
// drivers, services, staff, expense and document kinds, a tariff), full order
// records as the order window would hand them to the storing, and many
// stored orders at once, written straight into the tables.
//
// The names are fixed ("Клиент 3", "Водитель 2", "ГАЗель [А003ВС]"), so a
// process that did not add the rows can still build records that name them.
//
//   build/tools/order-generator (--file PATH | --database NAME) [--count N] [--references]
#pragma once

#include "order/OrderRecord.h"

#include <QDateTime>
#include <QList>

namespace kv {

namespace db {
class Database;
}

namespace ordergen {

struct SampleSizes {
    int clients = 20;
    int performers = 10;
};

// Adds the reference rows (once per database; a second call adds nothing).
void AddSampleReferences(db::Database& db, const SampleSizes& sizes = {});

// Builds full records over the reference rows of a database.
class SampleOrders {
public:
    explicit SampleOrders(db::Database& db, const SampleSizes& sizes = {});

    // Order n (any number; it picks client, performer and driver by it):
    // 10 information values, 2 expenses, 5 services, 3 staff, 2 documents,
    // from start for `days` days (a week by default) with its driver, the
    // pages of services shown.
    OrderRecord order(int n, const QDateTime& start, int days = 7) const;
    // The same record changed as a second save would change it: sums,
    // texts, one day less, another value of each row.
    static void change(OrderRecord& r, int generation);

    const SampleSizes& sizes() const { return m_sizes; }

private:
    SampleSizes m_sizes;
    QList<QPair<int, QString>> m_positions;  // information positions: ID, name
    QList<QPair<int, QString>> m_services;
    QList<QPair<int, QString>> m_expenses;
    QList<QPair<int, QString>> m_documents;
};

// Writes count stored orders straight into the tables (Заказы, Оплата, a few
// Инфо, УчетУслуг and BusyInfo rows each, numbered per year), spread over
// the four years before `until`. Runs in transactions of its own; the
// reference rows must be there. Returns the last order's ID.
int GenerateOrders(db::Database& db, int count, const QDate& until, const SampleSizes& sizes = {}, quint32 seed = 1);

}  // namespace ordergen
}  // namespace kv
